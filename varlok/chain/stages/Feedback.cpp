/*
 * Adds a tuned, ringing feedback loop to a stereo signal. The setters write targets, and process
 * steps the glides one frame at a time, recomputing tuning and drive gain while their inputs move;
 * once everything has settled, the rest of the block runs with one set of constants. prepare has
 * to come first, as it sizes the delay line. When the on weight has faded to 0, the loop is
 * cleared once and then skipped until it is switched on again.
 */
#include "varlok/chain/stages/Feedback.h"

#include "kit/dsp/FastMath.h"
#include "varlok/chain/stages/SettingLimits.h"
#include "varlok/chain/stages/ZeroNonFinite.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace qov::varlok {

namespace {

constexpr double noteGlideMs = 10;
constexpr double settingGlideMs = 20;
constexpr double onGlideMs = 10;
constexpr double splitHz = 1000;
constexpr double lowestDampingHz = 200;
constexpr float highestDriveDb = 24;

} // namespace

void Feedback::prepare(double sampleRateHz) {
    sampleRateHz_ = sampleRateHz;
    // One period at 20 Hz plus two: 2402 at 48 kHz.
    const auto periodAt20Hz = static_cast<std::size_t>(std::ceil(sampleRateHz / 20)) + 2;
    line_.allocate(periodAt20Hz);
    pitch_.note.prepare(noteGlideMs, sampleRateHz);
    dampingHz_.prepare(settingGlideMs, sampleRateHz);
    amount_.prepare(settingGlideMs, sampleRateHz);
    driveDb_.prepare(settingGlideMs, sampleRateHz);
    tone_.prepare(settingGlideMs, sampleRateHz);
    mix_.prepare(settingGlideMs, sampleRateHz);
    onWeight_.prepare(onGlideMs, sampleRateHz);
    // The weight that the one-pole gives its old value, about 0.877 at 48 kHz. It depends on the
    // rate alone, so no setting has to refresh it.
    splitCoefficient_ = static_cast<float>(std::exp(-2 * std::numbers::pi * splitHz / sampleRateHz));
    retune();
    clear();
}

void Feedback::takeTargets(const FeedbackSettings& settings) noexcept {
    pitch_.tune(settings.tuning);
    amount_.target = limitSetting(settings.amount, 0.0f, 1.0f, amount_.target);
    driveDb_.target = limitSetting(settings.driveDb, 0.0f, highestDriveDb, driveDb_.target);
    // Not limited to its range here, so that it glides in Hz as set; the retune holds it there.
    dampingHz_.target =
        limitSetting(settings.dampingHz, 0.0f, std::numeric_limits<float>::max(), dampingHz_.target);
    tone_.target = limitSetting(settings.tone, -1.0f, 1.0f, tone_.target);
    mix_.target = limitSetting(settings.mix, 0.0f, 1.0f, mix_.target);
    onWeight_.target = settings.on ? 1.0f : 0.0f;
}

void Feedback::apply(const FeedbackSettings& settings) noexcept {
    takeTargets(settings);
}

void Feedback::applySnap(const FeedbackSettings& settings) noexcept {
    takeTargets(settings);
    // The jumps come before the drive gain and retune, which read the current values. process
    // recomputes those two only during a glide, so without the calls here they would keep their
    // old values. A new glide has to be added to this list, to prepare, to gliding and to the
    // steps in process.
    for (SmoothedValue* glide : {&pitch_.note, &dampingHz_, &amount_, &driveDb_, &tone_, &mix_, &onWeight_}) {
        glide->jump(glide->target);
    }
    driveGain_ = kit::dsp::dbToGain(driveDb_.current);
    retune();
    clear();
}

void Feedback::noteOn(float key) noexcept {
    pitch_.noteOn(key);
}

void Feedback::retune() noexcept {
    tunedHz_ = loopHz(pitch_.note.current, sampleRateHz_);
    const double dampingHz =
        std::clamp(static_cast<double>(dampingHz_.current), lowestDampingHz, 0.45 * sampleRateHz_);
    const double m = std::exp(-2 * std::numbers::pi * dampingHz / sampleRateHz_);
    dampingCoefficient_ = static_cast<float>(m);
    const double w = 2 * std::numbers::pi * tunedHz_ / sampleRateHz_;
    // The low-pass delays the note by its phase shift over w. At 48 kHz, a 100 Hz note with 8000
    // Hz damping has m = 0.351 and a delay of about 0.54 samples, so the line gets 479.46 of the
    // 480-sample period. Without this the loop would sound flat, more so with darker damping.
    const double dampingDelay = std::atan2(m * std::sin(w), 1 - m * std::cos(w)) / w;
    line_.setDelay(sampleRateHz_ / tunedHz_ - dampingDelay, w);
}

void Feedback::clear() noexcept {
    line_.clear();
    dampingMemory_ = Float4();
    splitMemory_ = Float4();
    cleared_ = true;
}

bool Feedback::gliding() const noexcept {
    return !(pitch_.note.settled() && dampingHz_.settled() && amount_.settled() && driveDb_.settled() &&
             tone_.settled() && mix_.settled() && onWeight_.settled());
}

Feedback::Loop Feedback::loop() const noexcept {
    const float tone = tone_.current;
    // Dividing the amount by the drive keeps the loop gain of quiet signals at the amount: with
    // drive 4 and amount 0.5, an input of 0.01 returns as about 0.005, while loud ones level off
    // near 0.125. For the tone, 0.5 weights high by 1 and low by 0.5, and -0.25 gives 0.75 and 1.
    return {.damping = Float4(dampingCoefficient_),
            .drive = Float4(driveGain_),
            .amountPerDrive = Float4(amount_.current / driveGain_),
            .split = Float4(splitCoefficient_),
            .highGain = Float4(tone >= 0 ? 1.0f : 1 + tone),
            .lowGain = Float4(tone >= 0 ? 1 - tone : 1.0f),
            .wet = Float4(onWeight_.current * mix_.current)};
}

kit::dsp::Float4 Feedback::run(Float4 x, const Loop& loop) noexcept {
    const Float4 delayed = line_.read();
    const Float4 damped = delayed + (dampingMemory_ - delayed) * loop.damping;
    dampingMemory_ = damped;
    const Float4 ringing = kit::dsp::tanhFast(loop.drive * damped) * loop.amountPerDrive;
    // The input enters the line at full level whatever the wet weight, so the ringing builds up
    // even while the stage is still fading in.
    line_.write(ringing + x);
    const Float4 low = ringing + (splitMemory_ - ringing) * loop.split;
    splitMemory_ = low;
    return x + loop.wet * (loop.highGain * (ringing - low) + loop.lowGain * low);
}

void Feedback::runFrames(float* left, float* right, std::size_t count) noexcept {
    const Loop settled = loop();
    for (std::size_t i = 0; i < count; ++i) {
        float out[4];
        // Lanes 2 and 3 carry zeros, and their output is dropped.
        run(Float4(left[i], right[i], 0, 0), settled).store(out);
        left[i] = out[0];
        right[i] = out[1];
    }
}

void Feedback::process(float* left, float* right, std::size_t count) noexcept {
    if (onWeight_.current == 0 && onWeight_.target == 0 && cleared_) {
        return;
    }
    // A single NaN or infinity would keep circulating in the line and the filter memories, so the
    // input is cleaned before it gets there. A stage that is off has returned by now and leaves
    // such samples as they are.
    zeroNonFinite(left, right, count);
    for (std::size_t i = 0; i < count; ++i) {
        // Checked on each frame, because a fade-out can end in the middle of a block.
        if (onWeight_.current == 0 && onWeight_.target == 0) {
            if (!cleared_) {
                clear(); // so that switching on again starts from silence
            }
            return; // nothing moves any more in this block: the rest passes unchanged
        }
        cleared_ = false;

        if (!gliding()) {
            runFrames(left + i, right + i, count - i);
            return;
        }

        // Asked before the steps: the step that lands makes settled() true, and asking afterwards
        // would skip the recompute for the final value.
        const bool retuning = !pitch_.note.settled() || !dampingHz_.settled();
        const bool driving = !driveDb_.settled();
        pitch_.note.step();
        dampingHz_.step();
        amount_.step();
        driveDb_.step();
        tone_.step();
        mix_.step();
        onWeight_.step();
        if (retuning) {
            retune();
        }
        if (driving) {
            driveGain_ = kit::dsp::dbToGain(driveDb_.current);
        }
        runFrames(left + i, right + i, 1);
    }
}

} // namespace qov::varlok
