/*
 * Runs a stereo feedback comb whose settings glide sample by sample. The apply methods set
 * targets; process then steps the glides, retunes the line when the note or the sign of the
 * polarity moves, and hands the samples to filter. Once the glides settle, the rest of the block
 * goes through filter in one call. prepare comes first, since it sizes the line and gives the
 * glides their rate.
 */
#include "varlok/chain/stages/Comb.h"

#include "varlok/chain/stages/SettingLimits.h"
#include "varlok/chain/stages/SoftKnee.h"
#include "varlok/chain/stages/ZeroNonFinite.h"

#include <cmath>
#include <numbers>

namespace qov::varlok {

namespace {

constexpr double noteGlideMs = 10;
constexpr double settingGlideMs = 20;
constexpr double onGlideMs = 10;
// Below 1 so that the loop decays: at 0.99 the input still enters with weight 0.01.
constexpr float highestResonance = 0.99f;
constexpr float loopLimit = 4; // what the loop's value stays below

} // namespace

void Comb::prepare(double sampleRateHz) {
    sampleRateHz_ = sampleRateHz;
    // At 48000 Hz this is 2402 samples, which the line rounds up to a ring of 4096 frames.
    const auto periodAt20Hz = static_cast<std::size_t>(std::ceil(sampleRateHz / 20)) + 2;
    line_.allocate(periodAt20Hz);
    pitch_.note.prepare(noteGlideMs, sampleRateHz);
    resonance_.prepare(settingGlideMs, sampleRateHz);
    polarity_.prepare(settingGlideMs, sampleRateHz);
    mix_.prepare(settingGlideMs, sampleRateHz);
    onWeight_.prepare(onGlideMs, sampleRateHz);
    retune();
    clear();
}

void Comb::takeTargets(const CombSettings& settings) noexcept {
    pitch_.tune(settings.tuning);
    resonance_.target = limitSetting(settings.resonance, 0.0f, highestResonance, resonance_.target);
    polarity_.target = settings.negative ? -1.0f : 1.0f;
    mix_.target = limitSetting(settings.mix, 0.0f, 1.0f, mix_.target);
    onWeight_.target = settings.on ? 1.0f : 0.0f;
}

void Comb::apply(const CombSettings& settings) noexcept {
    takeTargets(settings);
}

void Comb::applySnap(const CombSettings& settings) noexcept {
    takeTargets(settings);
    // The jumps come before retune, which reads the note and the polarity from their current
    // values.
    for (SmoothedValue* glide : {&pitch_.note, &resonance_, &polarity_, &mix_, &onWeight_}) {
        glide->jump(glide->target);
    }
    retune();
    clear();
}

void Comb::noteOn(float key) noexcept {
    pitch_.noteOn(key);
}

void Comb::retune() noexcept {
    tunedHz_ = loopHz(pitch_.note.current, sampleRateHz_);
    negative_ = polarity_.current < 0;
    // With negative polarity the lowest peak is half the note: make the allpass exact there.
    const double w = 2 * std::numbers::pi * tunedHz_ / sampleRateHz_ * (negative_ ? 0.5 : 1.0);
    line_.setDelay(sampleRateHz_ / tunedHz_, w);
}

void Comb::clear() noexcept {
    line_.clear();
    cleared_ = true;
}

void Comb::filter(float* left, float* right, std::size_t count) noexcept {
    using kit::dsp::Float4;
    const float resonance = resonance_.current;
    const Float4 feedback(resonance * polarity_.current);
    // At a peak the loop returns in phase, so resonance 0.8 settles at y = 0.2 / (1 - 0.8) = 1 for
    // an input of 1.
    const Float4 direct(1 - resonance);
    const Float4 wet(onWeight_.current * mix_.current);
    for (std::size_t i = 0; i < count; ++i) {
        const Float4 x(left[i], right[i], 0, 0);
        const Float4 y = feedback * line_.read() + direct * x;
        // Only what goes back into the line is limited; y reaches the output as it is.
        line_.write(softKneeFrame(y, loopLimit));
        float out[4];
        (x + (y - x) * wet).store(out);
        left[i] = out[0];
        right[i] = out[1];
    }
}

void Comb::process(float* left, float* right, std::size_t count) noexcept {
    if (onWeight_.current == 0 && onWeight_.target == 0 && cleared_) {
        return;
    }
    // A NaN or infinity in the loop would come back every period, so it must go before the line
    // sees it.
    zeroNonFinite(left, right, count);
    for (std::size_t i = 0; i < count; ++i) {
        if (onWeight_.current == 0 && onWeight_.target == 0) {
            if (!cleared_) {
                clear(); // so that switching on again starts from silence
            }
            return; // nothing moves any more in this block: the rest passes unchanged
        }
        cleared_ = false;

        if (pitch_.note.settled() && resonance_.settled() && polarity_.settled() && mix_.settled() &&
            onWeight_.settled()) {
            filter(left + i, right + i, count - i);
            return;
        }

        // Noted before the step, because the step that lands on the target must still retune.
        const bool moved = !pitch_.note.settled();
        pitch_.note.step();
        resonance_.step();
        polarity_.step();
        mix_.step();
        onWeight_.step();
        // A polarity glide from 1 to -1 passes through 0, so the feedback fades out and returns
        // inverted; the line is retuned for it just once, at the sign change.
        if (moved || (polarity_.current < 0) != negative_) {
            retune();
        }
        filter(left + i, right + i, 1);
    }
}

} // namespace qov::varlok
