/*
 * Turns down a stereo signal while its key level is low. derive converts the settings into linear
 * thresholds, coefficients and a hold in samples; follow uses them to move the detector, the open
 * state and the gain by one key; advance then blends that gain with the on weight. When the gate
 * is off and faded out, process runs follow alone, so the state stays current while the samples
 * pass. Settings and switching take effect without resetting the followed state.
 */
#include "varlok/chain/stages/Gate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qov::varlok {

namespace {

constexpr double detectorFallMs = 10;
constexpr double onGlideMs = 10;
constexpr float gainArrival = 0.000001f;

/// The one-pole coefficient for a glide of `timeMs`; a time of 0 or less (or none at all) is instant.
float glideCoefficient(float timeMs, double sampleRateHz) noexcept {
    if (!(timeMs > 0)) {
        return 1;
    }
    // With 60 ms at 48 kHz each step covers about 0.000347 of the remaining distance, which comes
    // to 63 percent after 60 ms.
    return static_cast<float>(1.0 - std::exp(-1000.0 / (static_cast<double>(timeMs) * sampleRateHz)));
}

float finiteOrZero(float x) noexcept {
    // An infinite key would leave the detector stuck, as its fall subtracts from the level, and a
    // NaN would spread through it.
    return std::isfinite(x) ? x : 0.0f;
}

} // namespace

void Gate::prepare(double sampleRateHz) noexcept {
    sampleRateHz_ = sampleRateHz;
    detectorCoefficient_ = SmoothedValue::coefficientFor(detectorFallMs, sampleRateHz);
    weight_.prepare(onGlideMs, sampleRateHz);
    // Has to come before reset, which starts the gain at the closed gain derived here.
    derive();
    reset();
}

void Gate::applySettings(const GateSettings& settings) noexcept {
    if (settings == settings_) {
        return; // the chain hands them over every sub-block while anything is modulated
    }
    settings_ = settings;
    derive();
}

void Gate::derive() noexcept {
    const GateSettings& settings = settings_;
    const double thresholdDb = settings.thresholdDb;
    const double hysteresisDb = std::max(0.0f, settings.hysteresisDb);
    openThreshold_ = static_cast<float>(std::pow(10.0, thresholdDb / 20));
    // With -40 dB and 6 dB of hysteresis the gate opens at 0.01 and closes below about 0.005.
    // Negative hysteresis counts as 0, so the closing threshold is not above the opening one.
    closeThreshold_ = static_cast<float>(std::pow(10.0, (thresholdDb - hysteresisDb) / 20));
    attackCoefficient_ = glideCoefficient(settings.attackMs, sampleRateHz_);
    releaseCoefficient_ = glideCoefficient(settings.releaseMs, sampleRateHz_);
    const double holdSamples =
        settings.holdMs > 0 ? std::round(static_cast<double>(settings.holdMs) * sampleRateHz_ / 1000) : 0;
    // 25 ms at 48 kHz gives 1200 samples. The cap keeps very long or infinite holds within the
    // integer's range.
    holdLength_ = static_cast<std::int32_t>(std::min(holdSamples, 1e9));
    // pow(10, -inf) is 0: minus infinity closes to silence.
    closedGain_ =
        std::min(1.0f, static_cast<float>(std::pow(10.0, static_cast<double>(settings.rangeDb) / 20)));
}

void Gate::setOn(bool on) noexcept {
    on_ = on;
    weight_.target = on ? 1.0f : 0.0f;
}

void Gate::reset() noexcept {
    followed_ = {.level = 0, .gain = closedGain_, .open = false, .holdCounter = 0};
    weight_.jump(on_ ? 1.0f : 0.0f);
}

inline void Gate::follow(Followed& state, float key) const noexcept {
    key = finiteOrZero(key);
    if (key > state.level) {
        state.level = key;
    } else {
        state.level += (key - state.level) * detectorCoefficient_;
    }

    float wanted = closedGain_;
    if (state.level >= openThreshold_) {
        state.open = true;
        state.holdCounter = holdLength_;
        wanted = 1;
    } else if (state.open) {
        // Between the thresholds the gate keeps its state: with the values 0.01 and 0.005, a level
        // of 0.007 holds an open gate open but does not open a closed one.
        if (state.level >= closeThreshold_) {
            state.holdCounter = holdLength_;
            wanted = 1;
        } else if (state.holdCounter >= 1) {
            // A hold of 1200 keeps the gain aimed at 1 for 1200 samples below the closing
            // threshold; the next one closes the gate and starts the release. Any rise to that
            // threshold reloads the full hold.
            --state.holdCounter;
            wanted = 1;
        } else {
            state.open = false;
        }
    }

    // The glide lands on its target when close, or when a step no longer moves it (a slow glide in float
    // would otherwise stall a hair short of fully open). At its target a step changes nothing.
    if (state.gain != wanted) {
        const float next =
            state.gain + (wanted - state.gain) * (state.open ? attackCoefficient_ : releaseCoefficient_);
        state.gain = (std::abs(wanted - next) < gainArrival || next == state.gain) ? wanted : next;
    }
}

float Gate::advance(float key) noexcept {
    follow(followed_, key);
    const float weight = weight_.step();
    const float gain = followed_.gain;
    // Blends towards a gain of 1 as the weight falls: gain 0.1 at weight 0.25 gives 0.025 + 0.75 =
    // 0.775.
    return weight == 1 ? gain : gain * weight + (1 - weight);
}

void Gate::followOnly(const float* keys, std::size_t count) noexcept {
    Followed state = followed_;
    for (std::size_t i = 0; i < count; ++i) {
        follow(state, keys[i]);
    }
    followed_ = state;
}

void Gate::step(float key, float& left, float& right) noexcept {
    const float gain = advance(key);
    // At weight 0 the samples are not even rewritten, so non-finite ones pass unchanged too.
    if (weight_.current != 0) {
        left = finiteOrZero(left) * gain;
        right = finiteOrZero(right) * gain;
    }
}

void Gate::process(const float* keys, float* left, float* right, std::size_t count) noexcept {
    // Tested once per block: if the fade-out ends inside it, step leaves the remaining samples
    // alone by itself.
    if (resting()) {
        followOnly(keys, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        step(keys[i], left[i], right[i]);
    }
}

void Gate::processKeyedBySelf(float* left, float* right, std::size_t count) noexcept {
    std::array<float, 32> keys; // filled before use
    for (std::size_t done = 0; done < count; done += keys.size()) {
        const std::size_t n = std::min(keys.size(), count - done);
        for (std::size_t i = 0; i < n; ++i) {
            // The keys of a chunk are taken before process overwrites its samples, so the detector
            // hears the input and not the gated output. A count of 70 runs as 32, 32 and 6, with
            // the state carried across.
            keys[i] =
                std::max(std::abs(finiteOrZero(left[done + i])), std::abs(finiteOrZero(right[done + i])));
        }
        process(keys.data(), left + done, right + done, n);
    }
}

} // namespace qov::varlok
