#pragma once

#include <array>
#include <cstddef>

namespace qov::varlok {

/// A biquad in transposed direct form II, single precision. A new section passes its input.
struct FilterSection {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;

    float process(float x) noexcept {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void process(float* samples, std::size_t count) noexcept {
        for (std::size_t i = 0; i < count; ++i) {
            samples[i] = process(samples[i]);
        }
    }

    void clear() noexcept { z1 = z2 = 0; }
};

/// The fourth-order Linkwitz-Riley crossover at `frequencyHz`: sections 0 and 1 the Butterworth low-pass,
/// 2 and 3 the Butterworth high-pass. Two Butterworth sections in a row make each side; the low and high
/// outputs sum to an all-pass. The sections' states are left as they are.
void designLr4(std::array<FilterSection, 4>& sections, double frequencyHz, double sampleRateHz) noexcept;

} // namespace qov::varlok
