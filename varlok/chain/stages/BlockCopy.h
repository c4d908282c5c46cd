#pragma once

#include "kit/dsp/Float4.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qov::varlok {

/// Copies `count` samples four at a time, front to back: for the short runs of a sub-block, where a call
/// into the C library costs more than the copy. Safe for overlapping runs when `to` lies before `from`.
inline void copySamples(float* to, const float* from, std::size_t count) noexcept {
    using kit::dsp::Float4;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        Float4::load(from + i).store(to + i);
    }
    for (; i < count; ++i) {
        to[i] = from[i];
    }
}

/// Sets `count` samples to `value`, four at a time.
inline void fillSamples(float* to, float value, std::size_t count) noexcept {
    using kit::dsp::Float4;
    const Float4 v(value);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        v.store(to + i);
    }
    for (; i < count; ++i) {
        to[i] = value;
    }
}

/// `count` samples of a ring from `start` on, wrapping at its end; `count` at most the ring's length.
inline void readRing(const std::vector<float>& ring, std::size_t start, std::size_t count,
                     float* out) noexcept {
    const std::size_t first = std::min(count, ring.size() - start);
    copySamples(out, ring.data() + start, first);
    copySamples(out + first, ring.data(), count - first);
}

/// `count` samples into a ring from `start` on, wrapping at its end.
inline void writeRing(std::vector<float>& ring, std::size_t start, std::size_t count,
                      const float* in) noexcept {
    const std::size_t first = std::min(count, ring.size() - start);
    copySamples(ring.data() + start, in, first);
    copySamples(ring.data(), in + first, count - first);
}

} // namespace qov::varlok
