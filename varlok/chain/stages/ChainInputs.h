#pragma once

#include "kit/Process.h"

#include <cstdint>

namespace qov::varlok {

/// What a sub-block of the chain receives besides its stereo input. The effect fills it; the instrument
/// leaves it empty. Only the hit tools read it.
struct ChainInputs {
    static constexpr std::uint32_t mostNotes = 64;

    /// The sub-block's first sidechain frame; both null without a sidechain, the right alone for a mono one.
    const float* sidechainLeft = nullptr;
    const float* sidechainRight = nullptr;
    /// At most `mostNotes` events, their times counted from the sub-block's first frame.
    const kit::NoteEvent* notes = nullptr;
    std::uint32_t noteCount = 0;
};

} // namespace qov::varlok
