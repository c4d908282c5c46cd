/*
 * Feeds two ring buffers for display: one reduces the signal to minimum and maximum columns of
 * about a millisecond, each with its song position, the other keeps the latest mono samples.
 * Stereo input is averaged in chunks of 32 on the stack and passed on to the mono writes. Each
 * ring expects a single writer, which stores the data relaxed and then raises a running count with
 * release order, so a reader that loads the count with acquire finds the data behind it complete.
 * ScopeBuffer::prepare sets the rate and column length its writes depend on.
 */
#include "kit/dsp/ScopeBuffer.h"

#include "kit/dsp/Float4.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

using dsp::Float4;

/// What the stereo writes take at a time.
constexpr std::uint32_t chunk = 32;

/// (left + right) * 0.5 for `n` (at most 32) samples.
void meansOf(const float* left, const float* right, std::uint32_t n, float* means) noexcept {
    const Float4 half(0.5f);
    std::uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ((Float4::load(left + i) + Float4::load(right + i)) * half).store(means + i);
    }
    // The up to three samples that don't fill a vector.
    for (; i < n; ++i) {
        means[i] = (left[i] + right[i]) * 0.5f;
    }
}

/// The smallest and largest of `n` (at least 1) samples.
void rangeOf(const float* x, std::uint32_t n, float& low, float& high) noexcept {
    float lowest = x[0];
    float highest = x[0];
    std::uint32_t i = 0;
    // The first four samples seed the lanes, each lane keeps its own extremes, and the lanes are
    // merged at the end. With n = 10, vectors cover samples 0 to 7 and the scalar loop takes 8 and
    // 9. Below four samples, the scalar loop does it all.
    if (n >= 4) {
        Float4 lows = Float4::load(x);
        Float4 highs = lows;
        for (i = 4; i + 4 <= n; i += 4) {
            const Float4 v = Float4::load(x + i);
            lows = min(lows, v);
            highs = max(highs, v);
        }
        lowest = lows.minLane();
        highest = highs.maxLane();
    }
    for (; i < n; ++i) {
        lowest = std::min(lowest, x[i]);
        highest = std::max(highest, x[i]);
    }
    low = lowest;
    high = highest;
}

} // namespace

void ScopeBuffer::prepare(double sampleRateHz) noexcept {
    sampleRateHz_ = sampleRateHz;
    // 48 samples at 48 kHz, 44 at 44.1 kHz. At least 1, because a length of 0 would give runs of 0
    // samples and writeMono would never advance.
    columnLength_ = static_cast<std::uint32_t>(std::max(1L, std::lround(sampleRateHz * 0.001)));
    // Drops a half-filled column; the finished columns and their count stay.
    openSamples_ = 0;
}

void ScopeBuffer::write(const float* left, const float* right, std::uint32_t n,
                        const Transport& transport) noexcept {
    alignas(16) float means[chunk];
    Transport at = transport;
    const double beatsPerSample = transport.tempo / (sampleRateHz_ * 60);
    for (std::uint32_t done = 0; done < n; done += chunk) {
        const std::uint32_t count = std::min(chunk, n - done);
        meansOf(left + done, right + done, count, means);
        // writeMono counts beats from the start of what it is given, so each chunk needs its own
        // position. Without this, every chunk would be stamped as if it began the block.
        at.songPosition = transport.songPosition + static_cast<double>(done) * beatsPerSample;
        writeMono(means, count, at);
    }
}

// A column may span several calls: its extremes and sample count stay in members until it is full,
// so block sizes needn't match the column length.
void ScopeBuffer::writeMono(const float* mono, std::uint32_t n, const Transport& transport) noexcept {
    const double beatsPerSample = transport.tempo / (sampleRateHz_ * 60);
    // Relaxed is enough here, since only this writer changes the count.
    std::uint64_t written = written_.load(std::memory_order_relaxed);
    // Run by run up to the end of the open column: the extremes of a run are those of its samples in any
    // order.
    for (std::uint32_t done = 0; done < n;) {
        const std::uint32_t run = std::min(n - done, columnLength_ - openSamples_);
        float low = 0;
        float high = 0;
        rangeOf(mono + done, run, low, high);
        // The first run of a column replaces the extremes of the previous one; later runs widen
        // them.
        openMinimum_ = openSamples_ == 0 ? low : std::min(openMinimum_, low);
        openMaximum_ = openSamples_ == 0 ? high : std::max(openMaximum_, high);
        openSamples_ += run;
        done += run;
        if (openSamples_ == columnLength_) {
            // The mask stands in for a modulo, so columnCount must be a power of two.
            AtomicColumn& column = columns_[written & (columnCount - 1)];
            column.minimum.store(openMinimum_, std::memory_order_relaxed);
            column.maximum.store(openMaximum_, std::memory_order_relaxed);
            // done is already past this run, so the column began columnLength_ samples before it,
            // possibly in an earlier call. With length 48 and 40 samples already open, the column
            // closes at done = 8 and starts 40 samples before this block.
            const double start =
                transport.songPosition +
                (static_cast<double>(done) - static_cast<double>(columnLength_)) * beatsPerSample;
            // -1 marks a column that closed while the song was stopped.
            column.beats.store(transport.playing ? start : -1.0, std::memory_order_relaxed);
            // Must follow the three stores: the release makes them visible to whoever acquires the
            // new count.
            written_.store(++written, std::memory_order_release);
            openSamples_ = 0;
        }
    }
}

// k is a column's running number, not a slot. A number more than columnCount columns old gives the
// newer column that has taken its slot.
ScopeBuffer::Column ScopeBuffer::column(std::uint64_t k) const noexcept {
    const AtomicColumn& column = columns_[k & (columnCount - 1)];
    return {column.minimum.load(std::memory_order_relaxed), column.maximum.load(std::memory_order_relaxed),
            column.beats.load(std::memory_order_relaxed)};
}

void SampleRing::write(const float* left, const float* right, std::uint32_t n) noexcept {
    alignas(16) float means[chunk];
    for (std::uint32_t done = 0; done < n; done += chunk) {
        const std::uint32_t count = std::min(chunk, n - done);
        meansOf(left + done, right + done, count, means);
        writeMono(means, count);
    }
}

void SampleRing::writeMono(const float* mono, std::uint32_t n) noexcept {
    const std::uint64_t written = written_.load(std::memory_order_relaxed);
    const auto start = static_cast<std::size_t>(written & (capacity - 1));
    // Splits the write where the ring ends: 10 slots before the end, 32 samples go as 10 there and
    // 22 from slot 0. With n up to capacity, no slot is written twice. The mask above needs a
    // power of two.
    const std::size_t first = std::min<std::size_t>(n, capacity - start);
    storeRun(samples_.data() + start, mono, first);
    storeRun(samples_.data(), mono + first, n - first);
    // Raised only after both runs are stored, so the count never covers samples not yet written.
    written_.store(written + n, std::memory_order_release);
}

void SampleRing::storeRun(std::atomic<float>* to, const float* from, std::size_t count) noexcept {
    // Four stores a round: the loop's own bookkeeping would otherwise cost more than the stores.
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        to[i].store(from[i], std::memory_order_relaxed);
        to[i + 1].store(from[i + 1], std::memory_order_relaxed);
        to[i + 2].store(from[i + 2], std::memory_order_relaxed);
        to[i + 3].store(from[i + 3], std::memory_order_relaxed);
    }
    // The remaining zero to three samples; an empty second run passes through both loops
    // untouched.
    for (; i < count; ++i) {
        to[i].store(from[i], std::memory_order_relaxed);
    }
}

} // namespace kit
