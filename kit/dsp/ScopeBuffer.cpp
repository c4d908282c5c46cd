#include "kit/dsp/ScopeBuffer.h"

#include <algorithm>
#include <cmath>

namespace kit {

void ScopeBuffer::prepare(double sampleRateHz) noexcept {
    sampleRateHz_ = sampleRateHz;
    columnLength_ = static_cast<std::uint32_t>(std::max(1L, std::lround(sampleRateHz * 0.001)));
    openSamples_ = 0;
}

void ScopeBuffer::write(const float* left, const float* right, std::uint32_t n, const Transport& transport) noexcept {
    const double beatsPerSample = transport.tempo / (sampleRateHz_ * 60);
    std::uint64_t written = written_.load(std::memory_order_relaxed);
    for (std::uint32_t i = 1; i <= n; ++i) {
        const float v = (left[i - 1] + right[i - 1]) * 0.5f;
        if (openSamples_ == 0) {
            openMinimum_ = openMaximum_ = v;
        } else {
            openMinimum_ = std::min(openMinimum_, v);
            openMaximum_ = std::max(openMaximum_, v);
        }
        if (++openSamples_ == columnLength_) {
            AtomicColumn& column = columns_[written & (columnCount - 1)];
            column.minimum.store(openMinimum_, std::memory_order_relaxed);
            column.maximum.store(openMaximum_, std::memory_order_relaxed);
            const double start = transport.songPosition +
                                 (static_cast<double>(i) - static_cast<double>(columnLength_)) * beatsPerSample;
            column.beats.store(transport.playing ? start : -1.0, std::memory_order_relaxed);
            written_.store(++written, std::memory_order_release);
            openSamples_ = 0;
        }
    }
}

ScopeBuffer::Column ScopeBuffer::column(std::uint64_t k) const noexcept {
    const AtomicColumn& column = columns_[k & (columnCount - 1)];
    return {column.minimum.load(std::memory_order_relaxed), column.maximum.load(std::memory_order_relaxed),
            column.beats.load(std::memory_order_relaxed)};
}

void SampleRing::write(const float* left, const float* right, std::uint32_t n) noexcept {
    const std::uint64_t written = written_.load(std::memory_order_relaxed);
    for (std::uint32_t i = 0; i < n; ++i) {
        samples_[(written + i) & (capacity - 1)].store((left[i] + right[i]) * 0.5f, std::memory_order_relaxed);
    }
    written_.store(written + n, std::memory_order_release);
}

} // namespace kit
