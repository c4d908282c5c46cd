/*
 * Splits stereo samples into low and high bands at a frequency that can glide, and keeps the fade
 * weight that the caller blends with. apply only sets targets; step moves the weight and the glide
 * and redesigns the sections when due, and split then filters the sample. splitBlock does the
 * filtering of split for a whole block in vector lanes, without stepping anything. Both use the
 * states in sections_, so a caller can change between them from block to block.
 */
#include "varlok/chain/stages/BassCrossover.h"

#include "kit/dsp/Float4.h"
#include "varlok/chain/stages/EqDesign.h"

#include <algorithm>
#include <cmath>

namespace qov::varlok {

namespace {

constexpr double glideMs = 50;
constexpr double fadeMs = 20;

} // namespace

BassCrossover::BassCrossover() noexcept {
    // Starts the glide at the default frequency, so that it agrees with wantedHz_ before the first
    // apply.
    log2Hz_.jump(std::log2(wantedHz_));
}

void BassCrossover::prepare(double sampleRateHz) noexcept {
    sampleRateHz_ = sampleRateHz;
    log2Hz_.prepare(glideMs, sampleRateHz);
    onWeight_.prepare(fadeMs, sampleRateHz);
}

void BassCrossover::take(bool on, float hz) noexcept {
    on_ = on;
    // Besides not-a-number this turns away infinities, and an unchanged frequency skips the
    // logarithm.
    if (std::isfinite(hz) && hz != wantedHz_) {
        wantedHz_ = hz;
        log2Hz_.target = std::log2(hz);
    }
}

void BassCrossover::apply(bool on, float hz) noexcept {
    take(on, hz);
}

void BassCrossover::applySnap(bool on, float hz) noexcept {
    take(on, hz);
    log2Hz_.jump(log2Hz_.target);
    onWeight_.jump(on_ ? 1.0f : 0.0f);
    clearStates();
    // Comes after the jump, because the design reads the frequency from the glide.
    updateCoefficients();
}

void BassCrossover::clearStates() noexcept {
    for (auto& channel : sections_) {
        for (FilterSection& section : channel) {
            section.clear();
        }
    }
}

void BassCrossover::updateCoefficients() noexcept {
    const double hz =
        log2Hz_.settled() ? static_cast<double>(wantedHz_) : std::exp2(static_cast<double>(log2Hz_.current));
    // Keeps the design below a fixed fraction of the sample rate, which matters when the rate is
    // low.
    const double limitedHz = std::min(hz, designMaxFraction * sampleRateHz_);
    for (auto& channel : sections_) {
        designLr4(channel, limitedHz, sampleRateHz_);
    }
    refreshCountdown_ = refreshSamples;
}

bool BassCrossover::step() noexcept {
    onWeight_.target = on_ ? 1.0f : 0.0f;
    const float weight = onWeight_.step();
    // Nothing is heard here, so a pending glide can end at once. The next fade-in then starts at
    // the wanted frequency with empty states.
    if (weight == 0 && onWeight_.target == 0) {
        if (!log2Hz_.settled()) {
            log2Hz_.jump(log2Hz_.target);
            updateCoefficients();
        }
        clearStates();
        return false;
    }
    if (!log2Hz_.settled()) {
        log2Hz_.step();
        // Spreads the cost of the design over a glide: the countdown starts at 16 and is due at 1,
        // so every 16th gliding sample redesigns. Settling redesigns too, or the filter would stop
        // short of its target.
        const bool due = refreshCountdown_ < 2;
        if (refreshCountdown_ > 0) {
            --refreshCountdown_;
        }
        if (due || log2Hz_.settled()) {
            updateCoefficients();
        }
    }
    return true;
}

CrossoverBands BassCrossover::split(float leftSample, float rightSample) noexcept {
    auto& l = sections_[left];
    auto& r = sections_[right];
    return {.lowLeft = l[low2].process(l[low1].process(leftSample)),
            .lowRight = r[low2].process(r[low1].process(rightSample)),
            .highLeft = l[high2].process(l[high1].process(leftSample)),
            .highRight = r[high2].process(r[high1].process(rightSample))};
}

void BassCrossover::splitBlock(const float* leftIn, const float* rightIn, float* bands,
                               std::size_t count) noexcept {
    using kit::dsp::Float4;
    // One section in each lane: of the low side of the left channel, of the low side of the right, of the
    // high side of the left, of the high side of the right.
    struct Lanes {
        Float4 b0, b1, b2, a1, a2, z1, z2;

        Float4 process(Float4 x) noexcept {
            const Float4 y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    auto& l = sections_[left];
    auto& r = sections_[right];
    const auto gather = [&](std::size_t low, std::size_t high) {
        // Collects one field from four sections, in the lane order that scatter uses to write
        // back; the two orders must stay the same.
        const auto lanes = [&](float FilterSection::*field) {
            return Float4(l[low].*field, r[low].*field, l[high].*field, r[high].*field);
        };
        return Lanes{lanes(&FilterSection::b0), lanes(&FilterSection::b1), lanes(&FilterSection::b2),
                     lanes(&FilterSection::a1), lanes(&FilterSection::a2), lanes(&FilterSection::z1),
                     lanes(&FilterSection::z2)};
    };
    const auto scatter = [&](std::size_t low, std::size_t high, const Lanes& lanes) {
        float z1[4], z2[4];
        lanes.z1.store(z1);
        lanes.z2.store(z2);
        FilterSection* const sections[4] = {&l[low], &r[low], &l[high], &r[high]};
        for (std::size_t lane = 0; lane < 4; ++lane) {
            sections[lane]->z1 = z1[lane];
            sections[lane]->z2 = z2[lane];
        }
    };
    // The lanes are copies, so coefficients stay fixed for the block and the states return to
    // sections_ only through scatter.
    Lanes first = gather(low1, high1);
    Lanes second = gather(low2, high2);
    for (std::size_t i = 0; i < count; ++i) {
        const Float4 x(leftIn[i], rightIn[i], leftIn[i], rightIn[i]);
        // Frame i fills bands[4 * i] to bands[4 * i + 3]: frame 3 lands in 12 to 15, so bands
        // needs room for 4 * count floats.
        second.process(first.process(x)).store(bands + 4 * i);
    }
    scatter(low1, high1, first);
    scatter(low2, high2, second);
}

} // namespace qov::varlok
