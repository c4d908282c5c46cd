#pragma once

// The conversions that the kick's settings steps share.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qov::varlok {

/// A count of samples: `samples` rounded half away from zero, held to 0..UINT32_MAX (NaN gives 0), so that no
/// setting, rate or tempo can overflow a counter.
[[nodiscard]] inline std::uint32_t roundSamples(double samples) noexcept {
    constexpr double most = std::numeric_limits<std::uint32_t>::max();
    if (!(samples > 0)) {
        return 0;
    }
    return samples >= most ? std::numeric_limits<std::uint32_t>::max()
                           : static_cast<std::uint32_t>(std::llround(samples));
}

/// The samples in `ms` milliseconds at `sampleRateHz`, rounded.
[[nodiscard]] inline std::uint32_t samplesForMs(double ms, double sampleRateHz) noexcept {
    return roundSamples(ms * sampleRateHz / 1000);
}

/// `value` held to lo..hi; NaN gives lo.
[[nodiscard]] inline float clampSetting(float value, float lo, float hi) noexcept {
    return std::isnan(value) ? lo : std::clamp(value, lo, hi);
}

} // namespace qov::varlok
