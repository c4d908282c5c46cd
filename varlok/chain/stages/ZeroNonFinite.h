#pragma once

#include "kit/dsp/Float4.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace qov::varlok {

/// Replaces every infinite or NaN sample of a stereo block by 0 in place, so that one bad sample cannot lock
/// a filter's state. Finite blocks, the usual case, are only scanned: x * 0 is NaN exactly when x is not
/// finite, and a sum of such products is NaN when any of them is.
inline void zeroNonFinite(float* left, float* right, std::size_t count) noexcept {
    using kit::dsp::Float4;
    const Float4 zero;
    Float4 probe;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        probe += Float4::load(left + i) * zero + Float4::load(right + i) * zero;
    }
    float tail = 0;
    for (; i < count; ++i) {
        tail += left[i] * 0.0f + right[i] * 0.0f;
    }
    if (!std::isnan(probe.sum() + tail)) {
        return;
    }
    for (float* samples : {left, right}) {
        for (std::size_t k = 0; k < count; ++k) {
            if (!(std::abs(samples[k]) <= std::numeric_limits<float>::max())) {
                samples[k] = 0;
            }
        }
    }
}

} // namespace qov::varlok
