/*
 * Turns a countdown and a single ramp into a gain for each sample. A hit sets the countdown and,
 * below full gain, an opening ramp; next or skip then moves both on, and the expired countdown
 * replaces the ramp with the release.
 */
#include "varlok/chain/stages/TailGate.h"

#include "kit/dsp/FastMath.h"

#include <algorithm>

namespace qov::varlok {

void TailGate::open() noexcept {
    gain_ = 1;
    rampLength_ = 0;
    armed_ = false;
    countdown_ = 0;
}

void TailGate::rampTo(float target, std::uint32_t samples) noexcept {
    // Starting from the present gain lets an interrupted ramp turn without a jump.
    rampFrom_ = gain_;
    rampTo_ = target;
    rampPosition_ = 0;
    rampLength_ = samples;
}

void TailGate::arm(std::uint64_t countdown, std::uint32_t openSamples) noexcept {
    armed_ = true;
    countdown_ = countdown;
    if (gain_ < 1) {
        rampTo(1, openSamples);
    } else {
        rampLength_ = 0;
    }
}

float TailGate::next(std::uint32_t releaseSamples) noexcept {
    if (armed_) {
        // A countdown of 3 passes three calls; the fourth starts the release.
        if (countdown_ == 0) {
            armed_ = false;
            if (releaseSamples == 0) {
                gain_ = 0;
                rampLength_ = 0;
            } else {
                rampTo(0, releaseSamples);
            }
        } else {
            --countdown_;
        }
    }
    moveRamp(1);
    return gain_;
}

void TailGate::skip(std::uint64_t count, std::uint32_t releaseSamples) noexcept {
    while (count > 0) {
        // The minimum below would be 0 steps here and the loop would never end.
        if (armed_ && countdown_ == 0) {
            next(releaseSamples);
            --count;
            continue;
        }
        // Until the countdown runs out nothing starts: it and a ramp only move on.
        const std::uint64_t steps = armed_ ? std::min(count, countdown_) : count;
        if (armed_) {
            countdown_ -= steps;
        }
        moveRamp(steps);
        count -= steps;
    }
}

void TailGate::moveRamp(std::uint64_t steps) noexcept {
    if (rampLength_ == 0) {
        return;
    }
    // Compared in 64 bits first, so the steps cast below fit.
    if (steps >= rampLength_ - rampPosition_) {
        gain_ = rampTo_;
        rampLength_ = 0;
        return;
    }
    rampPosition_ += static_cast<std::uint32_t>(steps);
    const float t = static_cast<float>(rampPosition_) / static_cast<float>(rampLength_);
    // 0.5 - 0.5 cos(pi t), written as sin^2(pi t / 2), which stays exact near t = 0.
    const float half = kit::dsp::sinTurns(0.25f * t);
    // Releasing from 1 over 4 samples, the first has t = 0.25, shape 0.146, gain 0.854.
    const float shape = half * half;
    gain_ = rampFrom_ + (rampTo_ - rampFrom_) * shape;
}

} // namespace qov::varlok
