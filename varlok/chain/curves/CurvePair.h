#pragma once

#include "varlok/chain/curves/CurveTable.h"

namespace qov::varlok {

/// The curve A and curve B tables of a distortion stage with both auto-gain tables, one plain block so that
/// handing a pair over is a copy.
struct CurvePair {
    CurveValues a{};
    CurveValues b{};
    AutoGainValues autoGainA{};
    AutoGainValues autoGainB{};
};

/// [any-thread] The curve at x (limited to -1..1), morphed from A towards B; with morph exactly 0 B is not
/// read.
float lookupCurve(const CurvePair& pair, float x, float morph) noexcept;

/// Copies both tables and computes both auto-gain tables.
CurvePair makeCurvePair(const CurveValues& a, const CurveValues& b);

} // namespace qov::varlok
