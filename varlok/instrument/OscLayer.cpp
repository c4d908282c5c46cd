/*
 * Renders a pitched oscillator into a shared buffer, four samples at a time. `setup` turns
 * settings into cached lengths, gains and wave measurements, and `restart` sends the counts and
 * phase back to the start. For each group `render` takes the envelope, asks `increments` or the
 * cached steady value for the frequencies, steps the phase, then shapes the wave with drive and
 * level. The pitch count, phase and envelope have to advance by the same number of samples, or
 * pitch and loudness drift apart when blocks are cut differently.
 */
#include "varlok/instrument/OscLayer.h"

#include "kit/dsp/FastMath.h"
#include "varlok/instrument/SettingMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qov::varlok {

using kit::dsp::Float4;

void OscLayer::setup(const OscLayerSettings& settings, double sampleRateHz) noexcept {
    // Settings arrive at every sub-block while modulation runs: work out only what changed.
    const bool newRate = sampleRateHz != sampleRateHz_;
    if (newRate) {
        sampleRateHz_ = sampleRateHz;
        highestHz_ = static_cast<float>(0.45 * sampleRateHz);
        steadyNote_ = -1e9f; // worked out again at the new rate
    }
    envelope_.setTimes(settings.envelope, sampleRateHz);
    if (newRate || settings.pitchTimeMs != pitchTimeMs_) {
        pitchTimeMs_ = settings.pitchTimeMs;
        // At least 1, because the fall divides by this length.
        pitchLength_ =
            std::max<std::uint32_t>(1, samplesForMs(clampSetting(pitchTimeMs_, 1, 2000), sampleRateHz));
    }
    if (settings.pitchCurve != pitchCurve_) {
        pitchCurve_ = settings.pitchCurve;
        // Curve -1, 0 and 1 give exponents 0.25, 1 and 4: above 1 the pitch drops early and then
        // levels off, below 1 it holds and drops late.
        pitchExponent_ =
            static_cast<float>(std::exp2(2 * static_cast<double>(clampSetting(pitchCurve_, -1, 1))));
    }
    pitchAmount_ = clampSetting(settings.pitchAmount, 0, 48);
    // A NaN or infinite tune would reach the phase, which accumulates and would not recover until
    // it is reset.
    tune_ = std::isfinite(settings.tune) ? settings.tune : 0.0f;
    levelGain_ = settings.on ? kit::dsp::dbToGain(settings.levelDb) : 0.0f;
    const float drive = clampSetting(settings.drive, 0, 1) * 10;
    if (drive != drive_) {
        drive_ = drive;
        // Dividing by tanh(drive) brings a full-scale peak back to 1 whatever the drive: setting
        // 0.2 gives drive 2 and a factor of about 1.037. Drive 0 would divide by 0, so it takes 1.
        driveNormaliser_ = drive > 0 ? static_cast<float>(1 / std::tanh(static_cast<double>(drive))) : 1.0f;
    }
    wave_ = settings.wave;
    if (wave_ == nullptr) {
        measuredWave_ = nullptr; // mean and normaliser stay; a wave given again is measured again
    } else if (wave_ != measuredWave_) {
        measureWave(*wave_);
        measuredWave_ = wave_;
    }
}

void OscLayer::measureWave(const WaveTable& wave) noexcept {
    double sum = 0;
    for (const float value : wave) {
        sum += static_cast<double>(value);
    }
    waveMean_ = static_cast<float>(sum / static_cast<double>(wavePoints));
    float peak = 0;
    for (const float value : wave) {
        // The peak is measured from the mean, since playback subtracts the mean first. A wave
        // between 0 and 1 with mean 0.5 has peak 0.5 and normaliser 2, and so plays from -1 to 1.
        peak = std::max(peak, std::abs(value - waveMean_));
    }
    // A flat wave has nothing to play: the layer falls silent rather than blowing up its noise.
    waveNormaliser_ = peak > 0.000001f ? 1 / peak : 0.0f;
}

void OscLayer::restart() noexcept {
    envelope_.restart();
    phase_ = 0;
    pitchCount_ = 0;
}

void OscLayer::retune(float note) noexcept {
    steadyNote_ = note;
    steadyTune_ = tune_;
    // Note 69 with tune 0 is 440 Hz, which at 48000 Hz is an increment of about 0.00917 turns per
    // sample.
    const double hz = 440 * std::exp2((static_cast<double>(note) + static_cast<double>(tune_) - 69) / 12);
    steadyIncrement_ = std::min(static_cast<double>(highestHz_), hz) / sampleRateHz_;
}

void OscLayer::increments(float note, const float* notes, std::uint32_t glideSteps, std::uint32_t steps,
                          double* out) noexcept {
    // With a pitch length of 10 and a count of 8, two samples still fall: lanes 0 and 1 get their
    // own frequency and, without a glide, lanes 2 and 3 take the steady one.
    const std::uint32_t falling = pitchCount_ < pitchLength_ ? pitchLength_ - pitchCount_ : 0;
    const std::uint32_t own = std::max(falling, glideSteps); // samples that need their own frequency
    if (own > 0) {
        Float4 offset;
        if (falling > 0) {
            const Float4 length(static_cast<float>(pitchLength_));
            const Float4 c = Float4(static_cast<float>(pitchCount_)) + Float4(0, 1, 2, 3);
            const Float4 left = (length - c) / length; // 1 - t
            // Raises 1 - t to the exponent through logarithms. Halfway down with amount 24,
            // exponent 1 leaves 12 semitones and exponent 4 leaves 1.5.
            const Float4 fall = kit::dsp::exp2Fast(Float4(pitchExponent_) * kit::dsp::log2Fast(left));
            // Lanes at or past the end have no valid logarithm (1 - t is 0 or negative), so their
            // result is replaced here.
            offset = select(c < length, fall * Float4(pitchAmount_), Float4());
            // Moves on by the samples really played, not by four, and stops at the length so that
            // `render` can see the pitch has landed.
            pitchCount_ = std::min(pitchLength_, pitchCount_ + steps);
        }
        const Float4 notes4 = glideSteps > 0 ? Float4::load(notes) : Float4(note);
        const Float4 semitones = (notes4 + Float4(tune_) + offset - Float4(69.0f)) / Float4(12.0f);
        const Float4 hz = min(Float4(highestHz_), Float4(440.0f) * kit::dsp::exp2Fast(semitones));
        float lanes[4];
        hz.store(lanes);
        for (std::uint32_t k = 0; k < std::min<std::uint32_t>(own, 4); ++k) {
            out[k] = static_cast<double>(lanes[k]) / sampleRateHz_;
        }
    }
    if (own < 4) {
        const double steady = steadyIncrement(note);
        for (std::uint32_t k = own; k < 4; ++k) {
            out[k] = steady;
        }
    }
}

void OscLayer::render(float* acc, std::uint32_t count, float note, const float* notes,
                      std::uint32_t glideSteps) noexcept {
    if (!envelope_.active()) {
        return;
    }
    const std::uint32_t steps = std::min(count, envelope_.stepsLeft()); // later samples give 0
    for (std::uint32_t i = 0; i < steps; i += 4) {
        const std::uint32_t m = std::min<std::uint32_t>(4, steps - i);
        const Float4 envelope = envelope_.next4(m);

        double increment[4];
        const std::uint32_t gliding = glideSteps > i ? glideSteps - i : 0;
        if (gliding == 0 && pitchCount_ >= pitchLength_) { // landed: most of a kick
            const double steady = steadyIncrement(note);
            increment[0] = increment[1] = increment[2] = increment[3] = steady;
        } else {
            // `notes` is read four at a time even when fewer samples glide, hence the whole fours
            // asked of the caller.
            increments(note, gliding > 0 ? notes + i : nullptr, gliding, m, increment);
        }
        double phases[4];
        // All four lanes get a phase so the vector code has defined input, but only the m played
        // samples move the stored one.
        for (std::uint32_t k = 0; k < 4; ++k) {
            phases[k] = phase_;
            if (k < m) {
                phase_ += increment[k];
                // One subtraction is enough: the frequency limit keeps an increment at or below
                // 0.45 turns.
                if (phase_ >= 1) {
                    phase_ -= 1;
                }
            }
        }
        if (levelGain_ == 0) {
            continue; // an off layer keeps its pitch and phase running, so it can come back in tune
        }

        Float4 raw;
        if (wave_ == nullptr) {
            raw = kit::dsp::sinTurns(Float4(static_cast<float>(phases[0]), static_cast<float>(phases[1]),
                                            static_cast<float>(phases[2]), static_cast<float>(phases[3])));
        } else {
            const WaveTable& w = *wave_;
            float lanes[4];
            for (int k = 0; k < 4; ++k) {
                const double p = phases[k] * static_cast<double>(wavePoints);
                // The limit keeps the index inside the table should the product round up to
                // `wavePoints`; the modulo joins the last point to the first.
                const std::size_t at = std::min<std::size_t>(wavePoints - 1, static_cast<std::size_t>(p));
                const std::size_t next = (at + 1) % wavePoints;
                const auto f = static_cast<float>(p - static_cast<double>(at));
                lanes[k] = (w[at] + (w[next] - w[at]) * f - waveMean_) * waveNormaliser_;
            }
            raw = Float4::load(lanes);
        }
        if (drive_ > 0) {
            raw = kit::dsp::tanhFast(Float4(drive_) * raw) * Float4(driveNormaliser_);
        }
        const Float4 result = raw * Float4(levelGain_) * envelope;
        // A short last group is added one by one, because loading and storing four would touch
        // samples beyond `count`.
        if (m == 4) {
            (Float4::load(acc + i) + result).store(acc + i);
        } else {
            float lanes[4];
            result.store(lanes);
            for (std::uint32_t k = 0; k < m; ++k) {
                acc[i + k] += lanes[k];
            }
        }
    }
}

} // namespace qov::varlok
