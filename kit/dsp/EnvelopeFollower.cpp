#include "kit/dsp/EnvelopeFollower.h"

#include "kit/dsp/Float4.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace kit {
namespace {

float coefficientFor(double ms, double sampleRateHz) noexcept {
    return static_cast<float>(1.0 - std::exp(-1.0 / (std::max(0.01, ms) * 0.001 * sampleRateHz)));
}

/// max(|left|, |right|) per sample into `levels`; NaN and infinity count as silence.
void levelsOf(const float* left, const float* right, std::uint32_t n, float* levels) noexcept {
    using dsp::Float4;
    constexpr float inf = std::numeric_limits<float>::infinity();
    const Float4 infinity(inf);
    std::uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const Float4 l = abs(Float4::load(left + i));
        const Float4 r = abs(Float4::load(right + i));
        max(select(l < infinity, l, Float4()), select(r < infinity, r, Float4())).store(levels + i);
    }
    for (; i < n; ++i) {
        const float l = std::fabs(left[i]);
        const float r = std::fabs(right[i]);
        levels[i] = std::max(l < inf ? l : 0.0f, r < inf ? r : 0.0f);
    }
}

} // namespace

void EnvelopeFollower::setTimes(double attackMs, double releaseMs) noexcept {
    if (attackMs == attackMs_ && releaseMs == releaseMs_ && sampleRateHz == coefficientsRateHz_) {
        return;
    }
    attackMs_ = attackMs;
    releaseMs_ = releaseMs;
    coefficientsRateHz_ = sampleRateHz;
    attackCoefficient = coefficientFor(attackMs, sampleRateHz);
    releaseCoefficient = coefficientFor(releaseMs, sampleRateHz);
}

float EnvelopeFollower::process(const float* left, const float* right, std::uint32_t frames) noexcept {
    // A missing channel is the other one; with both missing the follower hears silence.
    const float* l = left != nullptr ? left : right;
    const float* r = right != nullptr ? right : left;
    const float attack = attackCoefficient;
    const float release = releaseCoefficient;
    float env = envelope;
    constexpr std::uint32_t chunk = 32;
    std::array<float, chunk> levels{};
    for (std::uint32_t start = 0; start < frames; start += chunk) {
        const std::uint32_t n = std::min(chunk, frames - start);
        if (l != nullptr) {
            levelsOf(l + start, r + start, n, levels.data());
        } else {
            levels.fill(0);
        }
        for (std::uint32_t i = 0; i + 1 < n; ++i) {
            env += (levels[i] - env) * (levels[i] > env ? attack : release);
        }
        // A step too small to change the value arrives, or a float glide could stall short of its target
        // (a steady level, or silence at the smallest subnormal). Only a steady target can stall, so looking
        // at the last step of each chunk is enough.
        const float target = levels[n - 1];
        const float next = env + (target - env) * (target > env ? attack : release);
        env = next == env ? target : next;
    }
    envelope = env;
    return reading();
}

} // namespace kit
