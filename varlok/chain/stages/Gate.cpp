#include "varlok/chain/stages/Gate.h"

#include <algorithm>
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
    return static_cast<float>(1.0 - std::exp(-1000.0 / (static_cast<double>(timeMs) * sampleRateHz)));
}

float finiteOrZero(float x) noexcept {
    return std::isfinite(x) ? x : 0.0f;
}

} // namespace

void Gate::prepare(double sampleRateHz) noexcept {
    sampleRateHz_ = sampleRateHz;
    detectorCoefficient_ = SmoothedValue::coefficientFor(detectorFallMs, sampleRateHz);
    weight_.prepare(onGlideMs, sampleRateHz);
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
    closeThreshold_ = static_cast<float>(std::pow(10.0, (thresholdDb - hysteresisDb) / 20));
    attackCoefficient_ = glideCoefficient(settings.attackMs, sampleRateHz_);
    releaseCoefficient_ = glideCoefficient(settings.releaseMs, sampleRateHz_);
    const double holdSamples =
        settings.holdMs > 0 ? std::round(static_cast<double>(settings.holdMs) * sampleRateHz_ / 1000) : 0;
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
    gain_ = closedGain_;
    level_ = 0;
    open_ = false;
    holdCounter_ = 0;
    weight_.jump(on_ ? 1.0f : 0.0f);
}

void Gate::follow(float key) noexcept {
    key = finiteOrZero(key);
    if (key > level_) {
        level_ = key;
    } else {
        level_ += (key - level_) * detectorCoefficient_;
    }

    float wanted = closedGain_;
    if (level_ >= openThreshold_) {
        open_ = true;
        holdCounter_ = holdLength_;
        wanted = 1;
    } else if (open_) {
        if (level_ >= closeThreshold_) {
            holdCounter_ = holdLength_;
            wanted = 1;
        } else if (holdCounter_ >= 1) {
            --holdCounter_;
            wanted = 1;
        } else {
            open_ = false;
        }
    }

    // The glide lands on its target when close, or when a step no longer moves it (a slow glide in float
    // would otherwise stall a hair short of fully open).
    const float next = gain_ + (wanted - gain_) * (open_ ? attackCoefficient_ : releaseCoefficient_);
    gain_ = (std::abs(wanted - next) < gainArrival || next == gain_) ? wanted : next;
}

float Gate::advance(float key) noexcept {
    follow(key);
    const float weight = weight_.step();
    return weight == 1 ? gain_ : gain_ * weight + (1 - weight);
}

void Gate::step(float key, float& left, float& right) noexcept {
    const float gain = advance(key);
    if (weight_.current != 0) {
        left = finiteOrZero(left) * gain;
        right = finiteOrZero(right) * gain;
    }
}

void Gate::process(const float* keys, float* left, float* right, std::size_t count) noexcept {
    if (resting()) {
        for (std::size_t i = 0; i < count; ++i) {
            follow(keys[i]);
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        step(keys[i], left[i], right[i]);
    }
}

void Gate::processKeyedBySelf(float* left, float* right, std::size_t count) noexcept {
    const bool resting = this->resting();
    for (std::size_t i = 0; i < count; ++i) {
        const float key = std::max(std::abs(finiteOrZero(left[i])), std::abs(finiteOrZero(right[i])));
        if (resting) {
            follow(key);
        } else {
            step(key, left[i], right[i]);
        }
    }
}

} // namespace qov::varlok
