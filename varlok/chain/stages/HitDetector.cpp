/*
 * Turns a sub-block into a list of hit positions, either by following the level of the input or
 * sidechain or by copying note-on times. detect empties the list, picks the source and returns a
 * span over the object's own array, so the result holds only until the next detect. The follower's
 * peak, average and hold counter carry over between calls, so a sound that spans sub-blocks is
 * judged as one. prepare has to come first: until then the hold is 0 and the peak never falls.
 */
#include "varlok/chain/stages/HitDetector.h"

#include "kit/dsp/Float4.h"
#include "varlok/chain/stages/HitSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace qov::varlok {

namespace {

constexpr double peakFallMs = 10;
constexpr double averageMs = 40;
constexpr double holdMs = 60;

float magnitude(float sample) noexcept {
    const float x = std::abs(sample);
    return x < std::numeric_limits<float>::infinity() ? x : 0.0f; // NaN and infinity count as silence
}

kit::dsp::Float4 magnitude(kit::dsp::Float4 samples) noexcept {
    using kit::dsp::Float4;
    const Float4 x = abs(samples);
    return select(x < Float4(std::numeric_limits<float>::infinity()), x, Float4());
}

/// levels[i] = the louder magnitude of left[i] and right[i]; a missing side counts as silence.
void levelsOf(const float* left, const float* right, std::uint32_t count, float* levels) noexcept {
    using kit::dsp::Float4;
    if (left != nullptr && right != nullptr) {
        std::uint32_t i = 0;
        for (; i + 4 <= count; i += 4) {
            // Both finite by now, so maxps is max: the same as std::max below.
            max(magnitude(Float4::load(left + i)), magnitude(Float4::load(right + i))).store(levels + i);
        }
        for (; i < count; ++i) {
            levels[i] = std::max(magnitude(left[i]), magnitude(right[i]));
        }
        return;
    }
    const float* side = left != nullptr ? left : right;
    for (std::uint32_t i = 0; i < count; ++i) {
        levels[i] = side != nullptr ? magnitude(side[i]) : 0.0f;
    }
}

} // namespace

void HitDetector::prepare(double sampleRateHz) noexcept {
    // Per-sample factors that shrink a level to 1 / e in the given time: at 48000 Hz the peak
    // takes 480 samples and the average 1920.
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
    // NaN fails the comparison and counts as 0, as negative values do. Sensitivity 0 gives a
    // threshold of about 0.5 (-6 dB), 1 gives 0.001 (-60 dB).
    const double s = sensitivity >= 0 ? std::min(sensitivity, 1.0f) : 0.0f;
    threshold_ = static_cast<float>(std::pow(10.0, (-6 - 54 * s) / 20));
}

void HitDetector::clear() noexcept {
    peak_ = 0;
    average_ = 0;
    holdCounter_ = 0;
}

void HitDetector::record(std::uint32_t position) noexcept {
    // A repeat of the last position, such as two notes of a chord, is stored once; when the array
    // is full, further hits are dropped.
    if (hitCount_ < hits_.size() && (hitCount_ == 0 || hits_[hitCount_ - 1] != position)) {
        hits_[hitCount_++] = position;
    }
}

void HitDetector::follow(const float* left, const float* right, std::uint32_t count) noexcept {
    // It runs on every sub-block of the effect: the levels first, then the follower on copies, which stay
    // in registers.
    float peak = peak_;
    float average = average_;
    std::int32_t hold = holdCounter_;
    const float averageRise = 1 - averageCoefficient_;
    std::array<float, 32> levels; // filled before use
    for (std::uint32_t done = 0; done < count; done += levels.size()) {
        const auto n = std::min(static_cast<std::uint32_t>(levels.size()), count - done);
        levelsOf(left != nullptr ? left + done : nullptr, right != nullptr ? right + done : nullptr, n,
                 levels.data());
        for (std::uint32_t i = 0; i < n; ++i) {
            peak = std::max(peak * peakDecay_, levels[i]);
            // The average still excludes this sample, so a jump out of silence meets an average
            // near 0. At 48000 Hz a hit sets the hold to 2880, and the earliest next hit is 2881
            // samples later.
            if (hold == 0 && peak >= threshold_ && peak >= 2 * average) {
                record(done + i);
                hold = holdLength_;
            } else if (hold > 0) {
                --hold;
            }
            average += averageRise * (peak - average);
        }
    }
    peak_ = peak;
    average_ = average;
    holdCounter_ = hold;
}

std::span<const std::uint32_t> HitDetector::detect(const float* left, const float* right, std::uint32_t count,
                                                   const ChainInputs& inputs) noexcept {
    hitCount_ = 0;
    switch (source_) {
    case HitSettings::Sidechain:
        // Without a sidechain the follower goes back to silence, so no stale level or hold is left
        // when one returns.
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
