/*
 * Plays a sample buffer at a pitch-dependent speed and adds it to the output. `start` works out
 * speed, velocity gain and an optional cut, and needs the rate from `prepare`; `render` then steps
 * a fractional position, reading through `sampleAt` and `frame`, until the buffer or the cut ends.
 * The buffer has to stay valid while a note runs, since every sample is read from it.
 */
#include "varlok/instrument/SamplePlayer.h"

#include "varlok/instrument/SettingMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace qov::varlok {

void SamplePlayer::prepare(double sampleRateHz) noexcept {
    sampleRateHz_ = sampleRateHz;
    fadeInLength_ = std::max<std::uint32_t>(1, samplesForMs(0.3, sampleRateHz));
}

void SamplePlayer::start(float pitch, float rootKey, float velocity, float velocityAmount,
                         float length) noexcept {
    // Cleared first, so a start that returns early also silences the previous note.
    running_ = false;
    if (buffer_ == nullptr || buffer_->left.size() < 2) {
        return;
    }
    // Twelve semitones above the root, a 44100 Hz buffer at 48000 Hz output moves 2 x 44100 /
    // 48000 = 1.8375 frames per sample.
    const double speed = std::exp2((static_cast<double>(pitch) - static_cast<double>(rootKey)) / 12) *
                         buffer_->rate / sampleRateHz_;
    if (!(speed > 0) || !std::isfinite(speed)) {
        return; // a buffer without a rate has no speed to play at
    }
    running_ = true;
    position_ = 0;
    done_ = 0;
    lengthCut_ = 0;
    fadeOutStart_ = 0;
    speed_ = speed;
    // The amount sets how far velocity can lower the gain: velocity 0.5 with amount 0.5 gives
    // 0.75.
    velocityGain_ = 1 - (1 - clampSetting(velocity, 0, 1)) * clampSetting(velocityAmount, 0, 1);
    const double scale = clampSetting(length, 0.1f, 4);
    if (scale < 1) {
        // A long sample played slowly can outlast any counter: the cut then stops at the largest count.
        const double cut = std::trunc(static_cast<double>(buffer_->left.size()) / speed * scale);
        constexpr double most = std::numeric_limits<std::uint32_t>::max();
        // 48000 frames at speed 2 with length 0.5 give a cut at 12000 output samples and a fade
        // from 6000. The minimum of 2 keeps the fade's divisor above 0 and the cut distinct from
        // 0, which means no cut.
        lengthCut_ = std::max<std::uint32_t>(2, cut >= most ? std::numeric_limits<std::uint32_t>::max()
                                                            : static_cast<std::uint32_t>(cut));
        fadeOutStart_ = lengthCut_ / 2;
    }
}

float SamplePlayer::frame(std::int64_t index) const noexcept {
    const auto last = static_cast<std::int64_t>(buffer_->left.size()) - 1;
    // Holding the index inside the buffer repeats the end frames for the interpolation's outer
    // points.
    const auto at = static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, last));
    if (buffer_->right.size() == buffer_->left.size()) {
        return (buffer_->left[at] + buffer_->right[at]) / 2;
    }
    return buffer_->left[at];
}

float SamplePlayer::sampleAt(double position) const noexcept {
    const double whole = std::trunc(position);
    const auto i = static_cast<std::int64_t>(whole);
    const auto f = static_cast<float>(position - whole);
    const float y0 = frame(i - 1);
    const float y1 = frame(i);
    const float y2 = frame(i + 1);
    const float y3 = frame(i + 2);
    // A cubic through four neighbours: f = 0 returns y1 exactly, and f = 0.5 gives (9 (y1 + y2) -
    // y0 - y3) / 16.
    return ((((y1 - y2) * 1.5f + (y3 - y0) * 0.5f) * f + (y0 - 2.5f * y1 + 2 * y2 - 0.5f * y3)) * f +
            (y2 - y0) * 0.5f) *
               f +
           y1;
}

void SamplePlayer::render(float* acc, std::uint32_t count) noexcept {
    if (!running_) {
        return;
    }
    const double end = static_cast<double>(buffer_->left.size() - 1);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Checked before the sample is made, which also keeps `lengthCut_ - done_` above 0 in the
        // fade below.
        if (position_ >= end || (lengthCut_ != 0 && done_ >= lengthCut_)) {
            running_ = false;
            return;
        }
        float gain = velocityGain_ * gain_;
        if (done_ < fadeInLength_) {
            gain *= static_cast<float>(done_) / static_cast<float>(fadeInLength_);
        }
        if (lengthCut_ != 0 && done_ >= fadeOutStart_) {
            gain *= static_cast<float>(lengthCut_ - done_) / static_cast<float>(lengthCut_ - fadeOutStart_);
        }
        acc[i] += sampleAt(position_) * gain;
        // The count stops at its maximum; wrapping to 0 would play the fade-in again.
        if (done_ != std::numeric_limits<std::uint32_t>::max()) {
            ++done_;
        }
        position_ += speed_;
    }
}

} // namespace qov::varlok
