#pragma once

#include "varlok/chain/stages/HalfBandFir.h"
#include "varlok/chain/stages/LatencyRing.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Oversampling by 1, 2, 4, 8 or 16: the 65-tap half-band between the base rate and 2x, then a 17-tap one for
// each further doubling. At F times the base rate a block has F phases (see HalfBandFir.h). Upsampling runs
// per band; the shaped bands are summed at the high rate and downsampled once (the filters are linear and
// every band has the same latency, so one downsampler for the sum gives the sum of the downsampled bands).

namespace qov::varlok {

/// Frames of the base rate per block.
inline constexpr std::size_t oversamplerBlock = 32;
inline constexpr std::uint64_t maxOversampling = 16;

/// The factor nearest below `factor` of 1, 2, 4, 8, 16.
[[nodiscard]] constexpr std::uint64_t validOversampling(std::uint64_t factor) noexcept {
    std::uint64_t valid = 1;
    while (valid < maxOversampling && valid * 2 <= factor) {
        valid *= 2;
    }
    return valid;
}

/// Base-rate samples of delay that the filters of a factor add: 1 -> 0, 2 -> 32, 4 -> 36, 8 -> 38, 16 -> 39.
[[nodiscard]] constexpr std::uint32_t oversamplingLatency(std::uint64_t factor) noexcept {
    switch (validOversampling(factor)) {
    case 1:
        return 0;
    case 2:
        return 32;
    case 4:
        return 36;
    case 8:
        return 38;
    default:
        return 39;
    }
}

/// One signal from the base rate up to the factor.
class Upsampler {
public:
    /// [audio-thread] Takes a factor (1, 2, 4, 8 or 16); the filters are cleared when it changes.
    void setFactor(std::uint64_t factor) noexcept;
    [[nodiscard]] std::uint64_t factor() const noexcept { return factor_; }

    /// [audio-thread]
    void reset() noexcept;

    /// [audio-thread] `count` (at most 32) samples in; out receives `factor` phases of count samples, each
    /// with room for four more.
    void process(const float* in, std::size_t count, const PhaseView& out) noexcept;

    /// [audio-thread] Calls `visit(span)` on every piece of filter memory, in the same order for any two
    /// upsamplers: their signals can then be mixed (mid and side into left and right) memory by memory.
    template <class Visit> void visitState(Visit&& visit) noexcept {
        to2_.visitState(visit);
        to4_.visitState(visit);
        to8_.visitState(visit);
        to16_.visitState(visit);
    }

private:
    HalfBandUp<65, 1, oversamplerBlock> to2_;
    HalfBandUp<17, 2, oversamplerBlock> to4_;
    HalfBandUp<17, 4, oversamplerBlock> to8_;
    HalfBandUp<17, 8, oversamplerBlock> to16_;
    std::uint64_t factor_ = 1;
};

/// One signal from the factor down to the base rate, then through the compensation ring, which delays it
/// by min(63, latency - oversamplingLatency(factor)) so that every factor has the same latency.
class Downsampler {
public:
    /// [audio-thread] Takes a factor and the latency to fill up to; clears the filters when the factor
    /// changes.
    void setFactor(std::uint64_t factor, std::uint32_t latency) noexcept;
    [[nodiscard]] std::uint64_t factor() const noexcept { return factor_; }
    [[nodiscard]] std::uint32_t compensation() const noexcept { return compensation_; }

    /// [audio-thread] The filters and the compensation ring to silence.
    void reset() noexcept;

    /// [audio-thread] Where the next block goes: `factor` phases of count samples, with room for four more.
    [[nodiscard]] PhaseView input() noexcept;

    /// [audio-thread] `count` (at most 32) base-rate samples out.
    void process(std::size_t count, float* out) noexcept;

    /// [audio-thread] Like Upsampler::visitState.
    template <class Visit> void visitState(Visit&& visit) noexcept {
        from16_.visitState(visit);
        from8_.visitState(visit);
        from4_.visitState(visit);
        from2_.visitState(visit);
        visit(std::span<float>(compensationRing_.samples()));
    }

private:
    HalfBandDown<17, 16, oversamplerBlock> from16_;
    HalfBandDown<17, 8, oversamplerBlock> from8_;
    HalfBandDown<17, 4, oversamplerBlock> from4_;
    HalfBandDown<65, 2, oversamplerBlock> from2_;
    PhaseBuffer<1, 0, oversamplerBlock> base_;
    std::array<float, oversamplerBlock + 4> downsampled_{};
    LatencyRing compensationRing_;
    std::uint64_t factor_ = 1;
    std::uint32_t compensation_ = 0;
};

} // namespace qov::varlok
