/*
 * Renders the kick as the sum of two pitched layers, a click and a noise layer, and decides
 * whether a note strikes anew or only bends the pitch. noteOn() sets up the glide or the restart;
 * renderBlock() then advances the glide, mixes the parts, applies the gains and declicks. The two
 * meet in lastOutput_: a block stores its final sample there, and the next strike starts its
 * declick from it.
 */
#include "varlok/instrument/SynthVoice.h"

#include "kit/dsp/FastMath.h"
#include "varlok/instrument/SettingMath.h"

#include <algorithm>

namespace qov::varlok {

void SynthVoice::prepare(double sampleRateHz) noexcept {
    sampleRateHz_ = sampleRateHz;
    declick_.prepare(sampleRateHz);
    // Must come after the rate is stored, since setup() hands sampleRateHz_ to the parts.
    setup(settings_);
    clear();
}

void SynthVoice::setup(const VoiceSettings& settings) noexcept {
    settings_ = settings;
    body_.setup(settings.body, sampleRateHz_);
    tail_.setup(settings.tail, sampleRateHz_);
    noise_.setup(settings, sampleRateHz_);
    click_.setup(settings.clickOn, settings.clickLevelDb, settings.clickToneHz, settings.clickLengthMs,
                 settings.clickNoise, sampleRateHz_);
    levelGain_ = kit::dsp::dbToGain(settings.levelDb);
}

void SynthVoice::clear() noexcept {
    body_.stop();
    tail_.stop();
    noise_.stop();
    click_.stop();
    body_.resetPhase();
    tail_.resetPhase();
    noise_.clearFilter();
    click_.clearFilter();
    glideLength_ = 0;
    declick_.offset = 0;
    lastOutput_ = 0;
}

void SynthVoice::noteOn(float note, float velocity) noexcept {
    if (settings_.legato && isSounding()) {
        // A glide still under way is picked up at the pitch it has reached; the velocity gain
        // stays that of the last strike.
        glideStart_ = currentNote_;
        glideTarget_ = note;
        glideCount_ = 0;
        glideLength_ = samplesForMs(clampSetting(settings_.glideMs, 0, 2000), sampleRateHz_);
        if (glideLength_ == 0) {
            currentNote_ = note;
        }
        return;
    }
    declick_.offset = lastOutput_;
    currentNote_ = note;
    glideLength_ = 0;
    // Velocity 0.5 with amount 0.5 gives 1 - 0.5 * 0.5 = 0.75; amount 0 gives 1 whatever the
    // velocity.
    velocityGain_ = 1 - (1 - clampSetting(velocity, 0, 1)) * clampSetting(settings_.velocityAmount, 0, 1);
    body_.restart(); // even when off: an off body has no level
    if (settings_.tail.on) {
        tail_.restart();
    } else {
        tail_.stop();
    }
    noise_.start(settings_.noiseOn);
    click_.start();
}

void SynthVoice::render(float* out, std::uint32_t count) noexcept {
    while (count > 0) {
        const std::uint32_t block = std::min(count, maxBlock);
        renderBlock(out, block);
        out += block;
        count -= block;
    }
}

void SynthVoice::renderBlock(float* out, std::uint32_t count) noexcept {
    float notes[maxBlock];
    std::uint32_t glideSteps = 0; // the first samples of the block glide
    // Runs ahead of the silence check, so a glide counts on to its target even after the parts
    // have ended. A glide of 4 samples from 60 to 64 plays 61, 62, 63, 64.
    if (glideLength_ != 0) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (glideLength_ != 0) {
                ++glideSteps;
                ++glideCount_;
                const float done =
                    std::min(1.0f, static_cast<float>(glideCount_) / static_cast<float>(glideLength_));
                currentNote_ = glideStart_ + (glideTarget_ - glideStart_) * done;
                if (glideCount_ >= glideLength_) {
                    glideLength_ = 0;
                }
            }
            notes[i] = currentNote_;
        }
        std::fill(notes + count, notes + ((count + 3) & ~3u), currentNote_); // the layers read whole fours
    }
    if (!isSounding()) {
        std::fill(out, out + count, 0.0f);
        lastOutput_ = 0;
        return;
    }

    float sum[maxBlock];
    std::fill(sum, sum + count, 0.0f);
    body_.render(sum, count, currentNote_, notes, glideSteps);
    tail_.render(sum, count, currentNote_, notes, glideSteps);
    click_.render(sum, count);
    noise_.render(sum, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i] = sum[i] * levelGain_ * velocityGain_;
    }
    // Works on the levelled signal, because the offset was itself taken from levelled output.
    declick_.apply(out, count);
    lastOutput_ = out[count - 1];
}

} // namespace qov::varlok
