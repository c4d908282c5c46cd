#pragma once

// The logarithmic frequency axis that the spectrum and the frequency editors laid over it share: 20 Hz at a
// rect's left edge, 20 kHz at its right, three decades evenly spread.

#include "kit/Geometry.h"

#include <algorithm>
#include <cmath>

namespace kit::ui {

inline constexpr double axisLowHz = 20;
/// The axis spans this ratio from its left to its right edge.
inline constexpr double axisRatio = 1000;

/// The frequency under a horizontal position; positions outside the rect give its edges' frequencies.
[[nodiscard]] inline double frequencyAt(float px, Rect rect) noexcept {
    const double t =
        rect.w > 0 ? std::clamp(static_cast<double>(px - rect.x) / static_cast<double>(rect.w), 0.0, 1.0)
                   : 0.0;
    return axisLowHz * std::pow(axisRatio, t);
}

/// The horizontal position of a frequency, held inside the rect.
[[nodiscard]] inline float frequencyX(double hz, Rect rect) noexcept {
    const double t = hz > 0 ? std::clamp(std::log(hz / axisLowHz) / std::log(axisRatio), 0.0, 1.0) : 0.0;
    return rect.x + rect.w * static_cast<float>(t);
}

} // namespace kit::ui
