#pragma once

#include "varlok/chain/curves/CurveTable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// The two small pieces of arithmetic that every curve table shares: the lookup between its points and the
// normalisation of its peak.

namespace qov::varlok {

/// The position of x in a curve table: limited to -1..1, NaN as 0, so no input indexes outside the table.
struct CurvePosition {
    std::size_t index = 0; ///< 0..4095: the point at or below x
    float fraction = 0;    ///< 0..1 towards the next point
};

/// [any-thread]
inline CurvePosition curvePosition(float x) noexcept {
    if (std::isnan(x)) {
        x = 0;
    }
    const float position = (std::clamp(x, -1.0f, 1.0f) + 1) * 2048;
    const std::size_t index = std::min(static_cast<std::size_t>(position), curvePoints - 2);
    return {index, position - static_cast<float>(index)};
}

/// [any-thread] The straight line between the two table points around a position.
inline float interpolateCurve(const float* y, CurvePosition at) noexcept {
    return y[at.index] + (y[at.index + 1] - y[at.index]) * at.fraction;
}

/// Divides every value by the largest magnitude, so that it becomes exactly 1; a table whose peak is at or
/// below 1e-9 is left as it is (it is silence, and dividing would only blow up rounding noise).
inline void normalisePeak(CurveValues& y) noexcept {
    float peak = 0;
    for (const float value : y) {
        peak = std::max(peak, std::abs(value));
    }
    if (peak > 1e-9f) {
        for (float& value : y) {
            value /= peak;
        }
    }
}

/// x_i = i * 2 / 4096 - 1, in single precision as every table is sampled.
inline float curveInputAt(std::size_t index) noexcept {
    return static_cast<float>(index) * 2.0f / static_cast<float>(curvePoints - 1) - 1.0f;
}

} // namespace qov::varlok
