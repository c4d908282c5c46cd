#pragma once

#include "varlok/chain/curves/CurvePair.h"

#include <array>
#include <cstddef>

namespace qov::varlok {

inline constexpr std::size_t curveSteps = curvePoints - 1; ///< table intervals

/// One bank of a distortion stage: a curve pair, and the pair blended at one morph as a value and a slope
/// per table interval. The lookup is linear in the table values, so m * B + (1 - m) * A looked up once gives
/// m * lookup(B) + (1 - m) * lookup(A) within rounding: a settled morph costs one lookup instead of two.
struct CurveBank {
    CurvePair pair;
    /// Interval n's value at [2 (n + 2)] and its slope right after it (the lookup's positions run 2 above
    /// the intervals): side by side, so that one load fetches both.
    std::array<float, 2 * (curveSteps + 2)> blendTable{};
    float blendMorph = 0;
    bool blendValid = false;

    /// [audio-thread] A new pair: the blend is built again when next needed.
    void take(const CurvePair& newPair) noexcept {
        pair = newPair;
        blendValid = false;
    }

    /// [audio-thread] Builds the blend at `morph` (0..1) unless it is there already. At morph 0 it is
    /// curve A alone, exactly, and B is not read.
    void blend(float morph) noexcept;
};

} // namespace qov::varlok
