#pragma once

#include "varlok/instrument/Envelope.h"
#include "varlok/instrument/VoiceSettings.h"

#include <cstdint>

namespace qov::varlok {

/// One pitched layer of the synth voice (body or tail): a sine or a drawn wave at the note plus its tune
/// and a falling pitch offset, through an optional tanh drive, shaped by its attack-hold-decay envelope.
///
/// The offset starts at pitchAmount semitones and falls to 0 over pitchTime as (1 - t)^exponent. Four
/// samples are worked out at a time, one per lane; only the phase runs sample by sample, in double. Once the
/// pitch has landed and no glide runs, the frequency is constant and is worked out once, in double, which
/// also keeps long tails in tune.
class OscLayer {
public:
    /// [audio-thread] Takes the settings at once; running counts, phase and envelope keep running. A wave's
    /// mean and peak are measured when the pointer changes (a table never changes while it is given).
    void setup(const OscLayerSettings& settings, double sampleRateHz) noexcept;

    /// [audio-thread] A new strike: envelope from its start, phase 0, the pitch back at its top.
    void restart() noexcept;
    void stop() noexcept { envelope_.stop(); }
    void resetPhase() noexcept { phase_ = 0; }
    [[nodiscard]] bool active() const noexcept { return envelope_.active(); }

    /// [audio-thread] Adds `count` samples (at most 32) to `acc`. The first `glideSteps` samples glide, with
    /// their notes in `notes` (readable in whole fours); the rest play `note`. Without a glide `notes` may
    /// be null.
    void render(float* acc, std::uint32_t count, float note, const float* notes,
                std::uint32_t glideSteps) noexcept;

    /// [audio-thread] One sample at `note`.
    float next(float note) noexcept {
        float sample = 0;
        render(&sample, 1, note, nullptr, 0);
        return sample;
    }

    [[nodiscard]] double phase() const noexcept { return phase_; }
    [[nodiscard]] float waveMean() const noexcept { return waveMean_; }
    [[nodiscard]] float waveNormaliser() const noexcept { return waveNormaliser_; }

private:
    /// The phase increments of the next four samples, the first `glideSteps` of them gliding on `notes`.
    /// A sample whose pitch has landed and that does not glide takes the steady increment, so that each
    /// sample's frequency depends on nothing but its own counts, however the block is cut.
    void increments(float note, const float* notes, std::uint32_t glideSteps, std::uint32_t steps,
                    double* out) noexcept;
    /// The increment of a note whose pitch has landed, in double; worked out again when the note changes.
    [[nodiscard]] double steadyIncrement(float note) noexcept {
        if (note != steadyNote_ || tune_ != steadyTune_) {
            retune(note);
        }
        return steadyIncrement_;
    }
    void retune(float note) noexcept;
    void measureWave(const WaveTable& wave) noexcept;

    Envelope envelope_;
    double phase_ = 0; ///< turns, 0..1
    std::uint32_t pitchCount_ = 0;
    std::uint32_t pitchLength_ = 1;
    float pitchTimeMs_ = -1; ///< what the pitch length and exponent were worked out from
    float pitchCurve_ = 0;
    float pitchExponent_ = 1;
    float pitchAmount_ = 24;
    float tune_ = 0;
    float levelGain_ = 1;
    float drive_ = 0;
    float driveNormaliser_ = 1;
    float waveMean_ = 0;
    float waveNormaliser_ = 0;
    const WaveTable* wave_ = nullptr;
    const WaveTable* measuredWave_ = nullptr;
    double sampleRateHz_ = 48000;
    float highestHz_ = 21600; ///< 0.45 of the rate
    float steadyNote_ = -1e9f;
    float steadyTune_ = 0;
    double steadyIncrement_ = 0;
};

} // namespace qov::varlok
