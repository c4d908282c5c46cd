#pragma once

#include <algorithm>
#include <cmath>

namespace qov::varlok {

/// A setting held to lo..hi; a value that is not a number at all leaves the setting at `previous`.
inline float limitSetting(float value, float lo, float hi, float previous) noexcept {
    return std::isfinite(value) ? std::clamp(value, lo, hi) : previous;
}

} // namespace qov::varlok
