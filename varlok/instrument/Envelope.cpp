/*
 * Turns attack, hold and decay times into sample counts and evaluates the envelope four steps at a
 * time. setTimes sends changed times through envelopeSamples to setLengths, which derives the
 * segment borders that next4 compares with the running count. Values come from that count and not
 * from the previous value, so new lengths can take effect in the middle of a run.
 */
#include "varlok/instrument/Envelope.h"

#include "kit/dsp/FastMath.h"
#include "varlok/instrument/SettingMath.h"

#include <algorithm>
#include <cmath>

namespace qov::varlok {

using kit::dsp::Float4;

EnvelopeLengths envelopeSamples(const EnvelopeTimes& times, double sampleRateHz) noexcept {
    return {
        .attack =
            std::max<std::uint32_t>(1, samplesForMs(clampSetting(times.attackMs, 0.1f, 100), sampleRateHz)),
        .hold = samplesForMs(clampSetting(times.holdMs, 0, 2000), sampleRateHz),
        .decay = std::max<std::uint32_t>(1, samplesForMs(clampSetting(times.decayMs, 1, 5000), sampleRateHz)),
        .exponent =
            static_cast<float>(std::exp2(2 * static_cast<double>(clampSetting(times.decayCurve, -1, 1)))),
    };
}

void Envelope::setTimes(const EnvelopeTimes& times, double sampleRateHz) noexcept {
    if (times.attackMs != times_.attackMs || times.holdMs != times_.holdMs ||
        times.decayMs != times_.decayMs || times.decayCurve != times_.decayCurve ||
        sampleRateHz != sampleRateHz_) {
        times_ = times;
        sampleRateHz_ = sampleRateHz;
        setLengths(envelopeSamples(times, sampleRateHz));
    }
}

void Envelope::setLengths(const EnvelopeLengths& lengths) noexcept {
    lengths_ = lengths;
    // The floor is repeated here because lengths can arrive without passing envelopeSamples, and
    // both attack and decay are divisors.
    lengths_.attack = std::max<std::uint32_t>(1, lengths.attack);
    lengths_.decay = std::max<std::uint32_t>(1, lengths.decay);
    // Summed in 64 bits, as three 32-bit lengths can exceed 32. Attack 48, hold 4800 and decay
    // 9600 give a decay start of 4848 and an end of 14448. The cap on endCount_ leaves room for
    // the + 1 in stepsLeft().
    const std::uint64_t decayStart = std::uint64_t{lengths_.attack} + lengths_.hold;
    const std::uint64_t end = decayStart + lengths_.decay;
    endCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, UINT32_MAX - 1));
    holdStart_ = static_cast<float>(lengths_.attack);
    decayStart_ = static_cast<float>(decayStart);
    end_ = static_cast<float>(end);
    attackSamples_ = static_cast<float>(lengths_.attack);
    inverseDecay_ = static_cast<float>(1.0 / static_cast<double>(lengths_.decay));
}

Float4 Envelope::next4(std::uint32_t steps) noexcept {
    const auto first = static_cast<float>(count_);
    const float last = first + 3;
    const Float4 c = Float4(first) + Float4(0, 1, 2, 3);
    // With half the decay remaining and exponent 2 this is 2^(2 * -1) = 0.25.
    const auto decay = [&] { // (remaining / decay)^exponent
        const Float4 remaining = (Float4(end_) - c) * Float4(inverseDecay_);
        return kit::dsp::exp2Fast(Float4(lengths_.exponent) * kit::dsp::log2Fast(remaining));
    };
    Float4 value;
    if (first >= holdStart_ && last < decayStart_) { // most of a kick holds or decays: one segment
        value = Float4(1.0f);
    } else if (first >= decayStart_ && last < end_) {
        value = decay();
    } else if (last < holdStart_) {
        value = c / Float4(attackSamples_);
    } else { // a segment ends within these four
        value = select(c < Float4(holdStart_), c / Float4(attackSamples_), Float4(1.0f));
        if (last >= decayStart_) {
            value = select(c < Float4(decayStart_), value, select(c < Float4(end_), decay(), Float4()));
        }
    }
    // Must come before count_ moves, since stepsLeft() reads it.
    if (steps >= stepsLeft()) {
        active_ = false;
    }
    count_ += steps;
    return value;
}

} // namespace qov::varlok
