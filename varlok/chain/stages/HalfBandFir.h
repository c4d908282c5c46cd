#pragma once

#include "kit/dsp/Float4.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>

// The half-band low-passes of the oversampler, one x2 step each way, run over whole blocks.
//
// A half-band filter of N taps (N = 4k + 1, M = (N - 1) / 2 its centre) has every other tap zero, apart from
// the centre. An up step therefore emits per input x two outputs: the centre tap alone on x delayed, and a
// symmetric M-tap filter folded to M / 2 products; a down step takes the centre tap on the even inputs and
// the folded filter on the odd ones. This computes exactly the filter of N taps over the zero-stuffed (up)
// or full-rate (down) signal, only without the products that are zero.
//
// Signals above the base rate are kept in polyphase form: at P times the base rate a block is P arrays
// (phases) of one value per base-rate sample, phase p holding the samples P m + p. Each filter then works
// phase by phase with vectors over m, and nothing is ever interleaved.

namespace qov::varlok {

/// [main-thread] The taps of the half-band low-pass of `taps.size()` (17 or 65) taps: a sinc cut at a quarter
/// of the rate under a Kaiser window of beta 8, scaled so that the taps sum to 1 (DC passes with gain 1).
/// Computed in double precision; the taps two, four, ... away from the centre are exactly 0.
void designHalfBand(std::span<double> taps) noexcept;

/// Where a block at P times the base rate lives: phase p, base-rate sample m at first[p * stride + m].
struct PhaseView {
    float* first = nullptr;
    std::size_t stride = 0;
    std::size_t phases = 1;

    [[nodiscard]] float* phase(std::size_t p) const noexcept { return first + p * stride; }
};

/// P phases of up to `Capacity` base-rate samples each, behind `History` samples of the previous blocks,
/// with room for the vector loops to round up.
template <std::size_t P, std::size_t History, std::size_t Capacity> class PhaseBuffer {
public:
    static constexpr std::size_t phases = P;
    static constexpr std::size_t history = History;
    static constexpr std::size_t stride = (History + Capacity + 4 + 3) / 4 * 4;

    [[nodiscard]] float* phase(std::size_t p) noexcept { return data_.data() + p * stride + History; }
    [[nodiscard]] const float* phase(std::size_t p) const noexcept {
        return data_.data() + p * stride + History;
    }
    [[nodiscard]] PhaseView view() noexcept { return {phase(0), stride, P}; }

    /// Where the samples of `time` (any sign, in samples of this rate from base-rate sample 0's phase 0) and
    /// every P-th after it lie, from the start of the storage: phase time mod P, base-rate sample
    /// floor(time / P).
    static constexpr std::ptrdiff_t offsetOf(std::ptrdiff_t time) noexcept {
        const auto p = static_cast<std::ptrdiff_t>(P);
        const std::ptrdiff_t base = (time >= 0 ? time : time - p + 1) / p; // floor
        return (time - base * p) * static_cast<std::ptrdiff_t>(stride) +
               static_cast<std::ptrdiff_t>(History) + base;
    }
    [[nodiscard]] const float* storage() const noexcept { return data_.data(); }

    /// Keeps the last History samples of each phase for the next block.
    void shift(std::size_t count) noexcept {
        if constexpr (History > 0) {
            for (std::size_t p = 0; p < P; ++p) {
                float* x = phase(p);
                std::copy_n(x + count - History, History, x - History);
            }
        }
    }

    void clearHistory() noexcept {
        for (std::size_t p = 0; p < P; ++p) {
            std::fill_n(phase(p) - History, History, 0.0f);
        }
    }

    /// Calls visit(span) on each phase's history.
    template <class Visit> void visitState(Visit&& visit) noexcept {
        for (std::size_t p = 0; p < P; ++p) {
            visit(std::span<float>(phase(p) - History, History));
        }
    }

private:
    std::array<float, P * stride> data_{};
};

/// One x2 up step on a signal of P phases: for each input x, the filter over (x, 0) emits 2 * (the output
/// one position back) and then 2 * (the output at the newest position), the phases 2p and 2p + 1 of the
/// result.
template <std::size_t Taps, std::size_t P, std::size_t Capacity> class HalfBandUp {
public:
    static_assert((Taps - 1) % 4 == 0);
    static constexpr std::size_t oddTaps = (Taps - 1) / 2;  ///< taps at odd distance from the centre
    static constexpr std::size_t folds = oddTaps / 2;       ///< products after folding the symmetric pairs
    static constexpr std::size_t centreDelay = oddTaps / 2; ///< in input samples
    using Input = PhaseBuffer<P, (oddTaps - 1 + P - 1) / P, Capacity>;

    /// [main-thread]
    HalfBandUp() noexcept {
        std::array<double, Taps> h{};
        designHalfBand(h);
        for (std::size_t j = 0; j < folds; ++j) {
            folded_[j] = kit::dsp::Float4(static_cast<float>(2 * h[2 * j + 1]));
        }
        centre_ = kit::dsp::Float4(static_cast<float>(2 * h[oddTaps]));
    }

    /// [audio-thread] Silence in the history.
    void reset() noexcept { input_.clearHistory(); }

    /// [audio-thread] Where the next block's inputs go before `process`.
    [[nodiscard]] PhaseView input() noexcept { return input_.view(); }

    template <class Visit> void visitState(Visit&& visit) noexcept { input_.visitState(visit); }

    /// [audio-thread] `count` (at most Capacity) base-rate samples of each of the P input phases into the 2P
    /// phases of `out`, whose phases have room for four more.
    void process(std::size_t count, const PhaseView& out) noexcept {
        [&]<std::size_t... Phase>(std::index_sequence<Phase...>) {
            (processPhase<Phase>(count, out), ...);
        }
        (std::make_index_sequence<P>{});
        input_.shift(count);
    }

private:
    /// The input phase `Phase` (time P m + Phase) gives the outputs 2 (P m + Phase) and the one after it:
    /// the phases 2 Phase and 2 Phase + 1. Every tap's position in the storage is a constant.
    template <std::size_t Phase> void processPhase(std::size_t count, const PhaseView& out) noexcept {
        using kit::dsp::Float4;
        constexpr auto n = static_cast<std::ptrdiff_t>(Phase);
        const float* x = input_.storage();
        float* odd = out.phase(2 * Phase + 1);
        for (std::size_t m = 0; m < count; m += 4) {
            const Float4 sum = [&]<std::size_t... J>(std::index_sequence<J...>) {
                return ((folded_[J] *
                         (Float4::load(x + Input::offsetOf(n - static_cast<std::ptrdiff_t>(J)) + m) +
                          Float4::load(x + Input::offsetOf(n - static_cast<std::ptrdiff_t>(oddTaps - 1 - J)) +
                                       m))) +
                        ...);
            }
            (std::make_index_sequence<folds>{});
            sum.store(odd + m);
        }
        const float* delayed = x + Input::offsetOf(n - static_cast<std::ptrdiff_t>(centreDelay));
        float* even = out.phase(2 * Phase);
        for (std::size_t m = 0; m < count; m += 4) {
            (centre_ * Float4::load(delayed + m)).store(even + m);
        }
    }

    std::array<kit::dsp::Float4, folds> folded_;
    kit::dsp::Float4 centre_;
    Input input_;
};

/// One x2 down step on a signal of P phases: for each pair (u, v), push u, take the filter output, push v.
/// The result has P / 2 phases.
template <std::size_t Taps, std::size_t P, std::size_t Capacity> class HalfBandDown {
public:
    static_assert((Taps - 1) % 4 == 0 && P % 2 == 0);
    static constexpr std::size_t oddTaps = (Taps - 1) / 2;
    static constexpr std::size_t folds = oddTaps / 2;
    static constexpr std::size_t centreDelay = oddTaps / 2; ///< in output samples
    using Input = PhaseBuffer<P, (2 * oddTaps - 1 + P - 1) / P, Capacity>;

    /// [main-thread]
    HalfBandDown() noexcept {
        std::array<double, Taps> h{};
        designHalfBand(h);
        for (std::size_t j = 0; j < folds; ++j) {
            folded_[j] = kit::dsp::Float4(static_cast<float>(h[2 * j + 1]));
        }
        centre_ = kit::dsp::Float4(static_cast<float>(h[oddTaps]));
    }

    /// [audio-thread]
    void reset() noexcept { input_.clearHistory(); }

    /// [audio-thread] Where the next block goes, in P phases.
    [[nodiscard]] PhaseView input() noexcept { return input_.view(); }

    template <class Visit> void visitState(Visit&& visit) noexcept { input_.visitState(visit); }

    /// [audio-thread] `count` base-rate samples of the P input phases into the P / 2 phases of `out`, whose
    /// phases have room for four more.
    void process(std::size_t count, const PhaseView& out) noexcept {
        [&]<std::size_t... Phase>(std::index_sequence<Phase...>) {
            (processPhase<Phase>(count, out), ...);
        }
        (std::make_index_sequence<P / 2>{});
        input_.shift(count);
    }

private:
    /// The output phase q: n = (P / 2) m + q, where u[k] is the input 2k and v[k] the input 2k + 1.
    template <std::size_t Q> void processPhase(std::size_t count, const PhaseView& out) noexcept {
        using kit::dsp::Float4;
        constexpr auto twice = static_cast<std::ptrdiff_t>(2 * Q);
        constexpr auto taps = static_cast<std::ptrdiff_t>(oddTaps);
        const float* x = input_.storage();
        const float* centre = x + Input::offsetOf(twice - 2 * static_cast<std::ptrdiff_t>(centreDelay));
        float* y = out.phase(Q);
        for (std::size_t m = 0; m < count; m += 4) {
            const Float4 sum = [&]<std::size_t... J>(std::index_sequence<J...>) {
                // v[n - 1 - j] + v[n - M + j]
                return (centre_ * Float4::load(centre + m)) +
                       ((folded_[J] *
                         (Float4::load(x + Input::offsetOf(twice - 1 - 2 * static_cast<std::ptrdiff_t>(J)) +
                                       m) +
                          Float4::load(
                              x + Input::offsetOf(twice + 1 - 2 * taps + 2 * static_cast<std::ptrdiff_t>(J)) +
                              m))) +
                        ...);
            }
            (std::make_index_sequence<folds>{});
            sum.store(y + m);
        }
    }

    std::array<kit::dsp::Float4, folds> folded_;
    kit::dsp::Float4 centre_;
    Input input_;
};

} // namespace qov::varlok
