/*
 * Turns a cutoff, a Q and a sample rate into the numbers the inline `next` runs on. `tune`
 * compares its inputs with the last ones and hands fresh coefficients to `setCoefficients`, which
 * leaves the integrators alone, so a sounding filter can be retuned.
 */
#include "varlok/instrument/NoiseFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qov::varlok {

FilterCoefficients filterCoefficients(double cutoffHz, double q, double sampleRateHz) noexcept {
    // At the 0.45 limit the tangent's argument is 0.45 pi, short of its pole at pi / 2, so g stays
    // near 6.31 at most.
    const double w = std::min(cutoffHz, 0.45 * sampleRateHz) * std::numbers::pi;
    return {
        .g = static_cast<float>(std::tan(w / sampleRateHz)),
        .k = static_cast<float>(1 / q),
        .outputGain =
            static_cast<float>(0.7071067811865476 / std::max(0.001, std::sqrt(w / (q * 3 * sampleRateHz)))),
    };
}

void NoiseFilter::setCoefficients(const FilterCoefficients& coefficients) noexcept {
    coefficients_ = coefficients;
    const float g = coefficients.g;
    // Solves the filter's feedback loop ahead of time, which leaves `next` without a division per
    // sample.
    a1_ = 1 / (1 + g * (g + coefficients.k));
    a2_ = g * a1_;
    a3_ = g * a2_;
    bandGain_ = coefficients.k * coefficients.outputGain;
}

void NoiseFilter::tune(double cutoffHz, double q, double sampleRateHz) noexcept {
    if (cutoffHz != cutoffHz_ || q != q_ || sampleRateHz != sampleRateHz_) {
        cutoffHz_ = cutoffHz;
        q_ = q;
        sampleRateHz_ = sampleRateHz;
        setCoefficients(filterCoefficients(cutoffHz, q, sampleRateHz));
    }
}

} // namespace qov::varlok
