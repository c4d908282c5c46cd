/*
 * Turns a curve pair into one table of values and slopes for a given morph, and skips the work
 * while the morph stays the same and no new pair has been taken.
 */
#include "varlok/chain/stages/CurveBank.h"

namespace qov::varlok {

void CurveBank::blend(float morph) noexcept {
    if (blendValid && blendMorph == morph) {
        return;
    }
    const float* a = pair.a.data();
    const float* b = pair.b.data();
    // Written as a negation so that NaN also gives curve A alone.
    if (!(morph > 0)) {
        for (std::size_t n = 0; n < curveSteps; ++n) {
            blendTable[2 * (n + 2)] = a[n];
            blendTable[2 * (n + 2) + 1] = a[n + 1] - a[n];
        }
    } else {
        const float m = morph < 1 ? morph : 1;
        const float keep = 1 - m;
        for (std::size_t n = 0; n < curveSteps; ++n) {
            blendTable[2 * (n + 2)] = m * b[n] + keep * a[n];
            blendTable[2 * (n + 2) + 1] = m * (b[n + 1] - b[n]) + keep * (a[n + 1] - a[n]);
        }
    }
    blendMorph = morph;
    blendValid = true;
}

} // namespace qov::varlok
