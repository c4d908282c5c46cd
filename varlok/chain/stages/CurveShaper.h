#pragma once

#include "kit/dsp/Float4.h"
#include "varlok/chain/stages/CurveBank.h"
#include "varlok/chain/stages/HalfBandFir.h"

#include <cstddef>

namespace qov::varlok {

/// A one-pole DC blocker's memory: o = s - previous input + coefficient * previous output.
struct DcBlockerState {
    float previousIn = 0;
    float previousOut = 0;
};

/// The DC blocker of a signal in P phases, set up once per rate and factor.
///
/// Per sample o = d + c o_previous with d = s - s_previous. Over the P phases of one base-rate sample that
/// unrolls to o(m, P - 1) = a(m) + c^P o(m - 1, P - 1) with a(m) = sum of c^(P - 1 - p) d(m, p): a
/// first-order recursion in m alone, which runs four base-rate samples at a time as
/// o_k = a_k + C a_(k-1) + C^2 a_(k-2) + C^3 a_(k-3) + C^(k+1) o_(-1) (C = c^P, lanes k = 0..3). The other
/// phases then follow from it by the plain step, with vectors over m. The differences are taken exactly as
/// one step takes them, so a constant input still gives exactly nothing.
struct DcBlocker {
    float coefficient = 1;
    kit::dsp::Float4 shift1, shift2, shift3, carry; ///< the four-sample unrolling for C = c^P

    DcBlocker() noexcept : DcBlocker(1, 1) {}
    DcBlocker(float c, std::size_t phases) noexcept;
};

/// How one stage shapes one signal over a run of base-rate samples, at the oversampled rate. Each pointer
/// holds one value per base-rate sample (all phases of a sample share it), or a single value for the whole
/// run when `perSample` is false.
struct ShapeRun {
    const float* driveGain = nullptr;
    const float* bias = nullptr;
    const float* outputGain = nullptr;
    const float* weight = nullptr; ///< the band's on weight times the stage's
    const float* morph = nullptr;
    const float* crossfade = nullptr;   ///< read while crossfading
    const CurveBank* current = nullptr; ///< the bank in use
    const CurveBank* other = nullptr;   ///< the bank crossfaded from; null when no crossfade runs
    const DcBlocker* dcBlocker = nullptr;
    bool perSample = false;
    bool fullWeight = false; ///< the weight is 1 throughout: the shaped signal replaces the input
    bool blended = false;    ///< the morph is settled and both banks hold its blend
};

/// Every array of shapeRun's scratch: [4 before][32 samples][4 after].
inline constexpr std::size_t shapeScratchStride = 40;

/// Room that shapeRun needs in its scratch for up to 32 base-rate samples in `phases` phases.
[[nodiscard]] constexpr std::size_t shapeScratchSize(std::size_t phases) noexcept {
    return (3 * phases + 2) * shapeScratchStride;
}

/// [audio-thread] Shapes `count` (at most 32) base-rate samples of every phase of `signal` in place, per
/// sample in time order: u = v * drive + bias; y = the curve at u (morphed, crossfaded); s = y * output gain;
/// o = the DC blocker of s; the result is v + (o - v) * weight. Each phase has room for four more samples,
/// which the vector loops may overwrite.
void shapeRun(const PhaseView& signal, std::size_t count, const ShapeRun& run, DcBlockerState& dc,
              float* scratch) noexcept;

/// [any-thread] The curve of a bank's blend at four inputs: the vector form of the table lookup, which
/// limits each input to -1..1 (NaN to -1) so that no index leaves the table.
void lookupBlend(const CurveBank& bank, const float* x, float* y) noexcept;

} // namespace qov::varlok
