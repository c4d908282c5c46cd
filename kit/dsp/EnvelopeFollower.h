#pragma once

#include <cstdint>

namespace kit {

/// Follows the level of a stereo signal: rises with the attack time, falls with the release time. Its
/// reading is limited to 1; the envelope itself is not.
///
/// [audio-thread]
struct EnvelopeFollower {
    double sampleRateHz = 48000;
    float envelope = 0;
    float attackCoefficient = 1;
    float releaseCoefficient = 0.01f;

    /// Both coefficients from their times, 1 - exp(-1 / (ms * 0.001 * rate)); the exponentials run only
    /// when a time or the rate has changed since the last call.
    void setTimes(double attackMs, double releaseMs) noexcept;

    /// Follows max(|left|, |right|) over `frames` samples; non-finite samples count as 0. Either pointer may
    /// be null for silence. Returns the reading.
    float process(const float* left, const float* right, std::uint32_t frames) noexcept;

    [[nodiscard]] float reading() const noexcept { return envelope < 1 ? envelope : 1.0f; }

private:
    double attackMs_ = -1;
    double releaseMs_ = -1;
    double coefficientsRateHz_ = 0;
};

} // namespace kit
