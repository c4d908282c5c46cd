#pragma once

#include "kit/dsp/Float4.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

// Small whole-block steps of the chain, four samples at a time with a plain tail, so that no loop reads or
// writes past `count`.

namespace qov::varlok {

/// `to` = `from`, with every sample that is not finite replaced by 0.
inline void copyFinite(float* to, const float* from, std::size_t count) noexcept {
    using kit::dsp::Float4;
    const Float4 largest(std::numeric_limits<float>::max());
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const Float4 x = Float4::load(from + i);
        // NaN compares false, so it is dropped with the infinities.
        select(abs(x) <= largest, x, Float4()).store(to + i);
    }
    for (; i < count; ++i) {
        to[i] = std::isfinite(from[i]) ? from[i] : 0.0f;
    }
}

/// (left + right) * 0.5 per sample.
inline void meanOf(const float* left, const float* right, std::size_t count, float* mean) noexcept {
    using kit::dsp::Float4;
    const Float4 half(0.5f);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        ((Float4::load(left + i) + Float4::load(right + i)) * half).store(mean + i);
    }
    for (; i < count; ++i) {
        mean[i] = (left[i] + right[i]) * 0.5f;
    }
}

/// max(|left|, |right|) per sample.
inline void louderOf(const float* left, const float* right, std::size_t count, float* louder) noexcept {
    using kit::dsp::Float4;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        max(abs(Float4::load(left + i)), abs(Float4::load(right + i))).store(louder + i);
    }
    for (; i < count; ++i) {
        louder[i] = std::max(std::abs(left[i]), std::abs(right[i]));
    }
}

/// The largest magnitude of `count` samples; 0 for none.
inline float peakOf(const float* x, std::size_t count) noexcept {
    using kit::dsp::Float4;
    Float4 largest;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        largest = max(largest, abs(Float4::load(x + i)));
    }
    float peak = largest.maxLane();
    for (; i < count; ++i) {
        peak = std::max(peak, std::abs(x[i]));
    }
    return peak;
}

/// Both channels times one gain.
inline void scaleSamples(float* left, float* right, std::size_t count, float gain) noexcept {
    using kit::dsp::Float4;
    const Float4 g(gain);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        (Float4::load(left + i) * g).store(left + i);
        (Float4::load(right + i) * g).store(right + i);
    }
    for (; i < count; ++i) {
        left[i] *= gain;
        right[i] *= gain;
    }
}

} // namespace qov::varlok
