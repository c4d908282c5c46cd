/*
 * Computes the four biquads of a crossover from one frequency, with trigonometry that runs once
 * per call and not per sample.
 */
#include "varlok/chain/FilterSection.h"

#include <cmath>
#include <numbers>

namespace qov::varlok {

void designLr4(std::array<FilterSection, 4>& sections, double frequencyHz, double sampleRateHz) noexcept {
    const double w = 2 * std::numbers::pi * frequencyHz / sampleRateHz;
    const double alpha = std::sin(w) / std::numbers::sqrt2;
    const double c = std::cos(w);
    const double norm = 1 + alpha;
    const auto a1 = static_cast<float>(-2 * c / norm);
    const auto a2 = static_cast<float>((1 - alpha) / norm);
    for (std::size_t i = 0; i < 4; ++i) {
        FilterSection& s = sections[i];
        const bool lowPass = i < 2;
        // Both sides share a1 and a2. At a quarter of the sample rate c is 0, so b0 is 0.5 / norm
        // in all four.
        s.b0 = s.b2 = static_cast<float>((lowPass ? 1 - c : 1 + c) / 2 / norm);
        s.b1 = static_cast<float>((lowPass ? 1 - c : -(1 + c)) / norm);
        s.a1 = a1;
        s.a2 = a2;
    }
}

} // namespace qov::varlok
