#pragma once

#include "varlok/instrument/HalfSettings.h"

#include <cstdint>

namespace qov::varlok {

/// How a note plays the halves (`kick_mode`).
enum class KickMode : std::int32_t {
    TwoVoices = 0, ///< the main half, then the offbeat half after the split
    Twice = 1,     ///< the main half, and the main half again after the split
    OneWave = 2,   ///< the main half alone
};

/// What a key means (`mapping`).
enum class NoteMapping : std::int32_t {
    NoteToPitch = 0, ///< every key starts a kick at its own pitch
    NoteToVoice = 1, ///< one key starts the main half, another the offbeat half, each at its own pitch
};

/// The kick engine's settings, copied whole. Modes are kept as the numbers read, so that any number is safe.
struct KickSettings {
    std::int32_t kickMode = static_cast<std::int32_t>(KickMode::TwoVoices);
    std::int32_t mapping = static_cast<std::int32_t>(NoteMapping::NoteToPitch);
    std::int32_t split = 0;       ///< the `split` choice, 0..6
    float splitFree = 50;         ///< percent of a beat, while split is "Free"
    float offbeatOffset = 0;      ///< semitones added to the offbeat's pitch
    std::int32_t mainKey = 36;    ///< Note to Voice: the key that starts the main half
    std::int32_t offbeatKey = 38; ///< Note to Voice: the key that starts the offbeat half
    HalfSettings main;
    HalfSettings offbeat;
};

/// The `split` choice "Free".
inline constexpr std::int32_t freeSplit = 6;

/// The split in beats: "1/8", "1/16", "1/8.", "1/16.", "1/8T", "1/4T", then "Free" (1..99 % of a beat);
/// any other choice counts as "1/8".
[[nodiscard]] double splitBeats(std::int32_t split, float splitFreePercent) noexcept;

} // namespace qov::varlok
