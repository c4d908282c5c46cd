/*
 * Renders a short click one sample at a time: a cosine, blended by the noise share with
 * band-passed noise, under a squared half-sine envelope. configure turns the settings into
 * coefficients, start fixes the length and rewinds, and next ends the click by setting the length
 * to 0. next divides by that length, so it may be called only while running() holds.
 */
#include "varlok/chain/stages/HitClick.h"

#include "kit/dsp/FastMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qov::varlok {

void HitClick::configure(double sampleRateHz, float hz, float lengthMs, float noise, float levelDb) noexcept {
    sampleRateHz_ = sampleRateHz;
    lengthMs_ = lengthMs;
    noise_ = noise;
    // The cap keeps the argument of the tangent at or below 0.45 pi, short of its pole at pi / 2.
    const double f = std::min(static_cast<double>(hz), 0.45 * sampleRateHz);
    const double halfTurnsPerSample = std::numbers::pi * f / sampleRateHz;
    increment_ = f / sampleRateHz;
    gain_ = static_cast<float>(std::pow(10.0, static_cast<double>(levelDb) / 20));
    g_ = static_cast<float>(std::tan(halfTurnsPerSample));
    k_ = 0.5f;
    a1_ = 1 / (1 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
    // White noise in -1..1 has an RMS of 1 / sqrt 3; this band-pass passes pi f / (2 rate) of its power.
    noiseNormaliser_ = static_cast<float>(0.35 * std::sqrt(3.0) / std::sqrt(halfTurnsPerSample / 2));
}

void HitClick::start() noexcept {
    position_ = 0;
    length_ = static_cast<std::uint32_t>(
        std::max(1.0, std::round(static_cast<double>(lengthMs_) * sampleRateHz_ / 1000)));
    phase_ = 0;
}

float HitClick::next() noexcept {
    // Taken at mid-sample, the envelope is symmetric: with 96 samples it runs from 0.5 / 192 to
    // 95.5 / 192 of a turn.
    const float envelope =
        kit::dsp::sinTurns(static_cast<float>((position_ + 0.5) / (2.0 * static_cast<double>(length_))));
    const float osc = kit::dsp::cosTurns(static_cast<float>(phase_ - std::floor(phase_)));
    phase_ += increment_;
    float noise = 0;
    if (noise_ > 0) {
        noiseState_ ^= noiseState_ << 13;
        noiseState_ ^= noiseState_ >> 17;
        noiseState_ ^= noiseState_ << 5;
        const float white = static_cast<float>(static_cast<double>(noiseState_) * 0x1p-31 - 1);
        const float drive = white - s2_;
        const float band = a1_ * s1_ + a2_ * drive;
        const float low = s2_ + a2_ * s1_ + a3_ * drive;
        s1_ = 2 * band - s1_;
        s2_ = 2 * low - s2_;
        noise = k_ * band * noiseNormaliser_;
    }
    const float mixed = osc + (noise - osc) * noise_;
    if (++position_ >= length_) {
        length_ = 0;
    }
    return envelope * envelope * gain_ * mixed;
}

} // namespace qov::varlok
