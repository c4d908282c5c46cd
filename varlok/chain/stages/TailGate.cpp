#include "varlok/chain/stages/TailGate.h"

#include "kit/dsp/FastMath.h"

namespace qov::varlok {

void TailGate::open() noexcept {
    gain_ = 1;
    rampLength_ = 0;
    armed_ = false;
    countdown_ = 0;
}

void TailGate::rampTo(float target, std::uint32_t samples) noexcept {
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
    if (rampLength_ != 0) {
        ++rampPosition_;
        if (rampPosition_ >= rampLength_) {
            gain_ = rampTo_;
            rampLength_ = 0;
        } else {
            const float t = static_cast<float>(rampPosition_) / static_cast<float>(rampLength_);
            // 0.5 - 0.5 cos(pi t), written as sin^2(pi t / 2), which stays exact near t = 0.
            const float half = kit::dsp::sinTurns(0.25f * t);
            const float shape = half * half;
            gain_ = rampFrom_ + (rampTo_ - rampFrom_) * shape;
        }
    }
    return gain_;
}

} // namespace qov::varlok
