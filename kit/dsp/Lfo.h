#pragma once

#include "kit/Process.h"

#include <cstdint>
#include <span>

namespace kit {

/// The LFO waves, numbered as the shape parameter counts them.
enum class LfoWave : std::int32_t { Sine = 0, Triangle = 1, Saw = 2, Square = 3, SampleHold = 4, Drawn = 5 };

/// What one LFO reads from its parameters for a sub-block.
struct LfoSettings {
    std::int32_t rate = 7; ///< a note-value choice; 0 (Free) runs at `hz`
    double hz = 1;
    std::int32_t wave = 0; ///< an LfoWave; anything else gives 0
    bool retrigger = false;
};

/// One low-frequency oscillator, stepped once per sub-block. A synced LFO without retrigger follows the song
/// position while the transport runs and runs on at the tempo's rate while it stands; with retrigger it never
/// locks to the song and restarts at every note.
///
/// [audio-thread]
struct Lfo {
    std::uint64_t seed = 0;
    double sampleRateHz = 48000;
    double phase = 0;       ///< 0 <= phase < 1
    std::int64_t cycle = 0; ///< whole cycles completed; numbers the sample-and-hold steps

    void restart() noexcept {
        phase = 0;
        ++cycle;
    }

    /// Locks to the song where it should, gives the value at the phase the sub-block starts with, then
    /// advances by `frames`. `drawn` is the rendered drawn shape, used by the Drawn wave.
    float step(const LfoSettings& settings, const Transport& transport, std::uint32_t frames,
               std::span<const float> drawn) noexcept;

    /// The value at the current phase, without moving.
    [[nodiscard]] float value(std::int32_t wave, std::span<const float> drawn) const noexcept;
};

} // namespace kit
