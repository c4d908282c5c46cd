/*
 * Reads a morphed value from two curve tables and fills such a pair from raw curves.
 */
#include "varlok/chain/curves/CurvePair.h"

#include "varlok/chain/curves/CurveMath.h"

#include <cmath>

namespace qov::varlok {

float lookupCurve(const CurvePair& pair, float x, float morph) noexcept {
    const CurvePosition at = curvePosition(x);
    const float a = interpolateCurve(pair.a.data(), at);
    // Morph 0 (NaN counts as 0) reads A alone; B is not touched.
    if (!(morph > 0)) {
        return a;
    }
    // A morph above 1 counts as 1, which gives B alone.
    const float weight = morph < 1 ? morph : 1;
    const float b = interpolateCurve(pair.b.data(), at);
    // With a = 0.8, b = 0.4 and weight 0.25 this is 0.1 + 0.6 = 0.7.
    return weight * b + (1 - weight) * a;
}

CurvePair makeCurvePair(const CurveValues& a, const CurveValues& b) {
    CurvePair pair;
    pair.a = a;
    pair.b = b;
    // Sweeps the whole drive range for each curve, so this costs far more than copying a finished
    // pair.
    pair.autoGainA = computeAutoGain(a);
    pair.autoGainB = computeAutoGain(b);
    return pair;
}

} // namespace qov::varlok
