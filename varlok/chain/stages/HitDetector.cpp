#include "varlok/chain/stages/HitDetector.h"

#include "varlok/chain/stages/HitSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qov::varlok {

namespace {

constexpr double peakFallMs = 10;
constexpr double averageMs = 40;
constexpr double holdMs = 60;

float magnitude(const float* samples, std::uint32_t i) noexcept {
    if (samples == nullptr) {
        return 0;
    }
    const float x = std::abs(samples[i]);
    return x < std::numeric_limits<float>::infinity() ? x : 0.0f; // NaN and infinity count as silence
}

} // namespace

void HitDetector::prepare(double sampleRateHz) noexcept {
    peakDecay_ = static_cast<float>(std::exp(-1000.0 / (peakFallMs * sampleRateHz)));
    averageCoefficient_ = static_cast<float>(std::exp(-1000.0 / (averageMs * sampleRateHz)));
    holdLength_ = static_cast<std::int32_t>(holdMs * sampleRateHz / 1000);
    clear();
    hitCount_ = 0;
}

void HitDetector::applySettings(std::int32_t source, float sensitivity) noexcept {
    if (source != source_) {
        clear();
    }
    source_ = source;
    sensitivity_ = sensitivity;
    const double s = sensitivity >= 0 ? std::min(sensitivity, 1.0f) : 0.0f;
    threshold_ = static_cast<float>(std::pow(10.0, (-6 - 54 * s) / 20));
}

void HitDetector::clear() noexcept {
    peak_ = 0;
    average_ = 0;
    holdCounter_ = 0;
}

void HitDetector::record(std::uint32_t position) noexcept {
    if (hitCount_ < hits_.size() && (hitCount_ == 0 || hits_[hitCount_ - 1] != position)) {
        hits_[hitCount_++] = position;
    }
}

void HitDetector::follow(const float* left, const float* right, std::uint32_t count) noexcept {
    for (std::uint32_t i = 0; i < count; ++i) {
        const float level = std::max(magnitude(left, i), magnitude(right, i));
        peak_ = std::max(peak_ * peakDecay_, level);
        if (holdCounter_ == 0 && peak_ >= threshold_ && peak_ >= 2 * average_) {
            record(i);
            holdCounter_ = holdLength_;
        } else if (holdCounter_ > 0) {
            --holdCounter_;
        }
        average_ += (1 - averageCoefficient_) * (peak_ - average_);
    }
}

std::span<const std::uint32_t> HitDetector::detect(const float* left, const float* right, std::uint32_t count,
                                                   const ChainInputs& inputs) noexcept {
    hitCount_ = 0;
    switch (source_) {
    case HitSettings::Sidechain:
        if (inputs.sidechainLeft == nullptr && inputs.sidechainRight == nullptr) {
            clear();
        } else {
            follow(inputs.sidechainLeft, inputs.sidechainRight, count);
        }
        break;
    case HitSettings::Notes:
        for (std::uint32_t e = 0; e < inputs.noteCount && inputs.notes != nullptr; ++e) {
            const kit::NoteEvent& event = inputs.notes[e];
            if (event.on && event.time < count) {
                record(event.time);
            }
        }
        break;
    default:
        follow(left, right, count);
        break;
    }
    return {hits_.data(), hitCount_};
}

} // namespace qov::varlok
