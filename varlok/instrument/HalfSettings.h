#pragma once

#include "varlok/instrument/VoiceSettings.h"

#include <cstdint>

namespace qov::varlok {

/// What a half plays (`main_source`, `offbeat_source`).
enum class KickSource : std::int32_t {
    Synth = 0,
    Sample = 1,
    Layer = 2, ///< the synth and the sample together
    Drawn = 3, ///< the synth, its body reading the half's drawn wave
};

/// One half's settings: its voice and sample, and how long it sounds.
struct HalfSettings {
    std::int32_t source = static_cast<std::int32_t>(KickSource::Synth); ///< a KickSource
    VoiceSettings voice;
    float sampleRoot = 60; ///< the key at which the sample plays at its own speed
    float sampleLevelDb = 0;
    const WaveTable* drawnTable = nullptr; ///< the half's drawn wave in use, or null
    float key = 36;                        ///< the pitch when the half's own key starts it (Note to Voice)
    float length = 1;       ///< 0.1..4: scales holds and decays; below 1 it also cuts a sample short
    bool untilNext = false; ///< stop where the next half begins

    bool operator==(const HalfSettings&) const = default;
};

} // namespace qov::varlok
