#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qov::varlok {

/// The last 64 samples of one signal, read a fixed number of samples back: the distortion's dry rings, the
/// compensation rings that give every oversampling factor the same latency, and the bands' recent inputs.
///
/// Kept as a window that slides along a longer buffer rather than as a ring with a position: the newest 64
/// samples always lie in one piece, oldest first, so a block goes in and comes out as plain copies, and
/// the window moves back to the start of the buffer only once every few blocks.
class LatencyRing {
public:
    static constexpr std::size_t length = 64;
    static constexpr std::uint32_t maxDelay = length - 1;
    static constexpr std::size_t maxBlock = 64;

    /// [audio-thread]
    void clear() noexcept {
        buffer_.fill(0);
        end_ = length;
    }

    /// [audio-thread] Per sample: the sample goes in, and the one `delay` (0..63) samples back comes out.
    /// `count` at most 64; `in` and `out` must not overlap.
    void process(const float* in, float* out, std::size_t count, std::uint32_t delay) noexcept {
        write(in, count);
        std::copy_n(buffer_.data() + end_ - count - std::min(delay, maxDelay), count, out);
    }

    /// [audio-thread] Only writes: `count` (at most 64) samples go in.
    void write(const float* in, std::size_t count) noexcept {
        if (end_ + count > buffer_.size()) {
            std::copy_n(buffer_.data() + end_ - length, length, buffer_.data());
            end_ = length;
        }
        std::copy_n(in, count, buffer_.data() + end_);
        end_ += count;
    }

    /// [audio-thread] The newest `count` (at most 64) samples, oldest first.
    void copyNewest(float* out, std::size_t count) const noexcept {
        std::copy_n(buffer_.data() + end_ - count, count, out);
    }

    /// [audio-thread] The 64 samples, oldest first: two rings that took the same counts hold samples of the
    /// same times at the same places, so their signals can be mixed sample by sample.
    std::span<float, length> samples() noexcept {
        return std::span<float, length>(buffer_.data() + end_ - length, length);
    }

private:
    std::array<float, length * 8> buffer_{};
    std::size_t end_ = length;
};

} // namespace qov::varlok
