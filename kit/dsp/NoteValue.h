#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kit {

/// The rate choices of everything that can follow the song's tempo (the LFOs, the phaser, the tail gate):
/// Free, then whole to thirty-second notes, each plain, dotted and triplet.
inline constexpr std::array<std::string_view, 19> rateNames{
    "Free", "1/1",  "1/1.", "1/1T", "1/2",   "1/2.",  "1/2T", "1/4",   "1/4.", "1/4T",
    "1/8",  "1/8.", "1/8T", "1/16", "1/16.", "1/16T", "1/32", "1/32.", "1/32T"};

/// [any-thread] The length of one cycle of a rate choice, in beats: "1/1" is 4, "1/1." 6, "1/1T" 8/3,
/// "1/4" 1. 0 for "Free" and for any index outside 1..18, which means "not synced".
double noteValueBeats(std::int32_t index);

} // namespace kit
