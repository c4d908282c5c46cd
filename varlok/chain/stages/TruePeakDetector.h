#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qov::varlok {

/// The peak level of one channel between its samples, for the limiter.
///
/// Three 32-tap Kaiser-windowed sinc interpolators (beta 4) read the signal at 1/4, 1/2 and 3/4 of the way
/// from the sample 16 positions back to the next one: four times oversampling. Each of the sample and the
/// three positions that stands out above both neighbours on a downward-curved parabola is raised to that
/// parabola's top, which catches most of what falls between the four points: the result sits at most a
/// small fraction of a decibel below the true peak of the band-limited signal.
///
/// The 1/4 and 3/4 filters mirror each other and the 1/2 filter mirrors itself, so sums and differences
/// of mirrored samples serve all three with half the products.
///
/// Only a peak above the limiter's ceiling changes its gain, and most of a loud kick stays below it. So the
/// block version first bounds the outputs, four at a time, from the eight central taps summed exactly and
/// the largest sample for the others: a group whose bound stays under the ceiling skips the filters.
///
/// Every result describes the sample 16 positions back: the delay that the interpolators need.
class TruePeakDetector {
public:
    static constexpr std::size_t taps = 32;
    static constexpr std::size_t delaySamples = 16;
    static constexpr std::size_t mostPerBlock = 32;

    /// The interpolators, oldest sample first: filter k reads position (k + 1) / 4 after the sample 16 back.
    using Filters = std::array<std::array<float, taps>, 3>;

    /// [main-thread] The filters are designed once, in double precision, by the first detector.
    TruePeakDetector();

    /// [audio-thread] History and previous value to 0.
    void clear() noexcept;

    /// [audio-thread] `count` (at most 32) finite samples in, the true peaks around the samples 16 back out.
    /// A peak that cannot exceed `floor` may come out as any value up to `floor`, which spares the filters
    /// for quiet stretches; a floor below 0 gives every peak exactly. Returns the largest peak given.
    float truePeaks(const float* x, std::size_t count, float floor, float* peaks) noexcept;

    /// [audio-thread] `count` (at most 32) samples in, the magnitudes of the samples 16 back out. Returns the
    /// largest.
    float samplePeaks(const float* x, std::size_t count, float* peaks) noexcept;

    /// [audio-thread] Holds the same history as `other`: fed the same samples, both give the same peaks.
    [[nodiscard]] bool sameState(const TruePeakDetector& other) const noexcept;

private:
    /// Appends `count` samples to the 32 kept ones; sample i then sits at line_[i + 32], its 32 newest are
    /// line_[i + 1 .. i + 32], and line_ is zero beyond the block, so that groups may read past it.
    void append(const float* x, std::size_t count) noexcept;
    /// Keeps the 32 newest samples for the next block.
    void keep(std::size_t count) noexcept;
    /// The previous sample's 3/4 position, worked out from the kept samples when it was not yet.
    float previous() noexcept;

    // 32 kept, a block, and a pair of groups' reach past its end.
    alignas(16) std::array<float, taps + mostPerBlock + 8> line_{};
    float previous_ = 0;        // the 3/4 position's magnitude of the previous sample
    bool previousKnown_ = true; // else the last block bounded it only: previous() works it out
};

} // namespace qov::varlok
