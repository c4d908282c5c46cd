#pragma once

#include <cstdint>

namespace qov::varlok {

/// A state-variable band-pass's coefficients: g = tan(pi f / r), k = 1 / Q, and a gain that keeps the
/// band's loudness about even across frequencies and widths.
struct FilterCoefficients {
    float g = 0.3f;
    float k = 1;
    float outputGain = 1;
};

/// The coefficients for a cutoff (held to at most 0.45 of the rate) and a Q, worked out in double.
[[nodiscard]] FilterCoefficients filterCoefficients(double cutoffHz, double q, double sampleRateHz) noexcept;

/// Band-passed white noise: a 32-bit xorshift generator into a trapezoidal state-variable filter.
///
/// The generator runs on from note to note; a note clears only the filter's integrators.
class NoiseFilter {
public:
    static constexpr std::uint32_t seed = 0x9e3779b9;

    /// [audio-thread] Keeps the states.
    void setCoefficients(const FilterCoefficients& coefficients) noexcept;
    /// [audio-thread] The coefficients for that cutoff, Q and rate; worked out only when one of them changed.
    void tune(double cutoffHz, double q, double sampleRateHz) noexcept;
    void clearState() noexcept { s1_ = s2_ = 0; }

    /// [audio-thread] One sample of band-passed noise.
    float next() noexcept {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        const float x = static_cast<float>(state_) * 0x1p-31f - 1;
        const float d = x - s2_;
        const float band = a1_ * s1_ + a2_ * d;
        const float low = s2_ + a2_ * s1_ + a3_ * d;
        s1_ = 2 * band - s1_;
        s2_ = 2 * low - s2_;
        return band * bandGain_;
    }

    [[nodiscard]] const FilterCoefficients& coefficients() const noexcept { return coefficients_; }

private:
    FilterCoefficients coefficients_;
    double cutoffHz_ = 0; ///< what `tune` last worked from
    double q_ = 0;
    double sampleRateHz_ = 0;
    float a1_ = 1;
    float a2_ = 0;
    float a3_ = 0;
    float bandGain_ = 1; ///< k x output gain
    float s1_ = 0;
    float s2_ = 0;
    std::uint32_t state_ = seed;
};

} // namespace qov::varlok
