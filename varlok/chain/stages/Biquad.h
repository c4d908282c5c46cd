#pragma once

#include <cstddef>

namespace qov::varlok {

/// The five coefficients of a second-order section, a0 normalised to 1. The default passes its input.
struct BiquadCoefficients {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

/// One second-order section of the EQ for both channels, in transposed direct form II and double precision:
/// low bells and cuts near 20 Hz put the poles so close to the unit circle that single precision would add
/// audible noise and detune them. The channels always share their coefficients; each keeps its own states,
/// side by side, so that the compiler runs both channels in one register.
struct Biquad {
    static constexpr std::size_t left = 0, right = 1;

    BiquadCoefficients coefficients;
    double z1[2] = {};
    double z2[2] = {};

    /// One sample of one channel.
    double process(std::size_t channel, double x) noexcept {
        const BiquadCoefficients& c = coefficients;
        const double y = c.b0 * x + z1[channel];
        z1[channel] = c.b1 * x - c.a1 * y + z2[channel];
        z2[channel] = c.b2 * x - c.a2 * y;
        return y;
    }

    /// A stereo block in place, each output rounded to single precision; the same arithmetic as `process`.
    void process(float* leftSamples, float* rightSamples, std::size_t count) noexcept {
        const BiquadCoefficients c = coefficients;
        double s1[2] = {z1[0], z1[1]};
        double s2[2] = {z2[0], z2[1]};
        for (std::size_t i = 0; i < count; ++i) {
            const double x[2] = {static_cast<double>(leftSamples[i]), static_cast<double>(rightSamples[i])};
            double y[2];
            for (std::size_t ch = 0; ch < 2; ++ch) {
                y[ch] = c.b0 * x[ch] + s1[ch];
                s1[ch] = c.b1 * x[ch] - c.a1 * y[ch] + s2[ch];
                s2[ch] = c.b2 * x[ch] - c.a2 * y[ch];
            }
            leftSamples[i] = static_cast<float>(y[0]);
            rightSamples[i] = static_cast<float>(y[1]);
        }
        z1[0] = s1[0];
        z1[1] = s1[1];
        z2[0] = s2[0];
        z2[1] = s2[1];
    }

    void clear() noexcept { z1[0] = z1[1] = z2[0] = z2[1] = 0; }
};

} // namespace qov::varlok
