#pragma once

#include "kit/dsp/FastMath.h"
#include "kit/dsp/Float4.h"

#include <cmath>

namespace qov::varlok {

/// Linear up to half the limit, then bending towards the limit without reaching it: keeps a feedback loop
/// bounded while leaving moderate levels untouched.
[[nodiscard]] inline float softKnee(float x, float limit) noexcept {
    const float half = limit * 0.5f;
    const float size = std::abs(x);
    if (size <= half) {
        return x;
    }
    const float bent = half + half * kit::dsp::tanhFast((size - half) / half);
    return std::copysign(bent, x);
}

/// A stereo frame in lanes 0 and 1 through the knee. Loud frames are rare, so quiet ones take a short cut
/// and come back whole; loud ones come back with lanes 2 and 3 at 0.
[[nodiscard]] inline kit::dsp::Float4 softKneeFrame(kit::dsp::Float4 frame, float limit) noexcept {
    float lanes[4];
    frame.store(lanes);
    if (std::abs(lanes[0]) <= limit * 0.5f && std::abs(lanes[1]) <= limit * 0.5f) {
        return frame;
    }
    return {softKnee(lanes[0], limit), softKnee(lanes[1], limit), 0, 0};
}

} // namespace qov::varlok
