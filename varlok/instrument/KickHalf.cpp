/*
 * Sums a synth voice and a sample player, scales them by the release gain, adds the declick and
 * mixes the result into the caller's buffer. releaseCountdown_ governs the ending: 0 means that no
 * release is set; otherwise it falls with the rendered samples, and endRelease stops both sources
 * when it runs out. Rendering records the last output and the voice's share of it, from which
 * noteOn and setSample work out the jump that the declick must hide.
 */
#include "varlok/instrument/KickHalf.h"

#include "kit/dsp/FastMath.h"
#include "varlok/instrument/SettingMath.h"

#include <algorithm>

namespace qov::varlok {

void KickHalf::prepare(double sampleRateHz) noexcept {
    sampleRateHz_ = sampleRateHz;
    voice_.prepare(sampleRateHz);
    player_.prepare(sampleRateHz);
    releaseLength_ = std::max<std::uint32_t>(1, samplesForMs(5, sampleRateHz));
    declick_.prepare(sampleRateHz);
    // Called directly because applySettings would find the stored settings equal to themselves and
    // do nothing.
    takeSettings(settings_);
    silence();
}

void KickHalf::applySettings(const HalfSettings& settings) noexcept {
    if (!(settings == settings_)) { // the same settings come at every piece
        takeSettings(settings);
    }
}

void KickHalf::takeSettings(const HalfSettings& settings) noexcept {
    settings_ = settings;
    const auto source = static_cast<KickSource>(settings.source);
    // A source number outside the known choices leaves the synth on and the sample off.
    synthOn_ = source != KickSource::Sample;
    sampleOn_ = source == KickSource::Sample || source == KickSource::Layer;

    // Length stretches the holds and decays; attacks stay.
    VoiceSettings voice = settings.voice;
    // Only the local copy is stretched, so settings_ keeps the plain times and taking it again
    // does not stretch twice: a 20 ms hold at length 2 gives 40 ms each time.
    const float length = clampSetting(settings.length, 0.1f, 4);
    voice.body.envelope.holdMs *= length;
    voice.body.envelope.decayMs *= length;
    voice.tail.envelope.holdMs *= length;
    voice.tail.envelope.decayMs *= length;
    voice.noiseEnvelope.holdMs *= length;
    voice.noiseEnvelope.decayMs *= length;
    voice.body.wave = source == KickSource::Drawn ? settings.drawnTable : nullptr;
    voice_.setup(voice);
    player_.setGain(kit::dsp::dbToGain(settings.sampleLevelDb));
}

void KickHalf::noteOn(float pitch, float velocity, std::uint32_t untilNextLength) noexcept {
    // With a 240-sample fade, a countdown of 240 strikes anew while 241 still lets a legato voice
    // carry on.
    const bool releaseEnding = releaseCountdown_ != 0 && releaseCountdown_ <= releaseLength_;
    if (!voice_.legato() || releaseEnding) {
        voice_.clear();
    }
    // A voice that carries on keeps its output; only the rest of the last output jumps. Its release gain
    // was 1 (it would strike anew inside the fade) and now becomes that of the new release.
    float carried = 0;
    if (synthOn_ && voice_.isSounding()) {
        // The gain at which the new release begins: 120 samples against a fade of 240 give 0.5. A
        // last output of 0.5 with a voice share of 0.4 then carries 0.2 and leaves 0.3 to the
        // declick.
        const float gain =
            untilNextLength == 0
                ? 1.0f
                : std::min(1.0f, static_cast<float>(untilNextLength) / static_cast<float>(releaseLength_));
        carried = lastVoiceOutput_ * gain;
    }
    declick_.offset += lastOutput_ - carried;
    // The declick holds this level now; left in place, it would be added twice by a second note
    // before the next render.
    lastOutput_ = 0;
    lastVoiceOutput_ = 0;

    if (synthOn_) {
        voice_.noteOn(pitch, velocity);
    }
    if (sampleOn_) {
        player_.start(pitch, settings_.sampleRoot, velocity, settings_.voice.velocityAmount,
                      settings_.length);
    } else {
        // renderRun plays any running sample whatever the source, so one from before a source
        // change has to be stopped here.
        player_.stop();
    }
    releaseCountdown_ = untilNextLength;
}

void KickHalf::shortenRelease(std::uint32_t samples) noexcept {
    // A countdown of 0 rings out and so counts as the longest: for 240 samples, 0 and 9000 both
    // become 240, while 100 stays.
    if (releaseCountdown_ == 0 || releaseCountdown_ > samples) {
        releaseCountdown_ = samples;
    }
}

void KickHalf::silence() noexcept {
    voice_.clear();
    player_.stop();
    releaseCountdown_ = 0;
    declick_.offset = 0;
    lastOutput_ = 0;
    lastVoiceOutput_ = 0;
}

void KickHalf::setSample(const kit::SampleData* buffer) noexcept {
    if (player_.running()) {
        declick_.offset += lastOutput_;
        // In a layer the voice is cut along with the sample, and the declick takes their joint
        // level. Without a running sample the voice plays on.
        voice_.clear();
        lastOutput_ = 0;
        lastVoiceOutput_ = 0;
        player_.stop();
        releaseCountdown_ = 0;
    }
    player_.setBuffer(buffer);
}

void KickHalf::endRelease() noexcept {
    voice_.clear();
    player_.stop();
    lastOutput_ = 0;
    lastVoiceOutput_ = 0;
}

void KickHalf::render(float* out, std::uint32_t count) noexcept {
    if (releaseCountdown_ == 0 && declick_.offset == 0 && !player_.running() &&
        !(synthOn_ && voice_.isSounding())) {
        lastOutput_ = 0; // silent, and nothing left to count down
        lastVoiceOutput_ = 0;
        return;
    }
    while (count > 0) {
        std::uint32_t run = std::min(count, SynthVoice::maxBlock);
        if (releaseCountdown_ != 0) {
            // Keeps the subtraction in renderRun from wrapping below zero.
            run = std::min(run, releaseCountdown_);
        }
        renderRun(out, run);
        out += run;
        count -= run;
    }
}

void KickHalf::renderRun(float* out, std::uint32_t count) noexcept {
    const bool voiceRuns = synthOn_ && voice_.isSounding();
    if (!voiceRuns && !player_.running()) {
        // Silent: only the release counts down and the declick fades.
        lastOutput_ = 0;
        lastVoiceOutput_ = 0;
        if (releaseCountdown_ != 0) {
            releaseCountdown_ -= count;
            if (releaseCountdown_ == 0) {
                endRelease();
            }
        }
        if (declick_.offset != 0) {
            float tail[SynthVoice::maxBlock] = {};
            declick_.apply(tail, count);
            for (std::uint32_t i = 0; i < count; ++i) {
                out[i] += tail[i];
            }
        }
        return;
    }

    float y[SynthVoice::maxBlock];
    if (voiceRuns) {
        voice_.render(y, count);
    } else {
        std::fill(y, y + count, 0.0f);
    }
    // Read before the player adds its sample to y, while y still holds the voice alone.
    const float lastVoice = y[count - 1];
    player_.render(y, count);

    float lastGain = 1;
    if (releaseCountdown_ != 0) {
        // Sample i has c = countdown - i steps left and the gain min(1, c / length): only the last 5 ms fade.
        const std::uint32_t fadeFrom =
            releaseCountdown_ > releaseLength_ ? releaseCountdown_ - releaseLength_ : 0;
        const float release = static_cast<float>(releaseLength_);
        // With 300 samples left and a fade of 240, i = 60 still has gain 1 and i = 61 has 239/240;
        // a run that ends earlier stays untouched.
        for (std::uint32_t i = fadeFrom; i < count; ++i) {
            lastGain = std::min(1.0f, static_cast<float>(releaseCountdown_ - i) / release);
            y[i] *= lastGain;
        }
    }
    // Taken before the declick is applied; otherwise the next restart would count the remaining
    // offset a second time.
    lastOutput_ = y[count - 1];
    lastVoiceOutput_ = lastVoice * lastGain;
    if (releaseCountdown_ != 0) {
        releaseCountdown_ -= count;
        if (releaseCountdown_ == 0) {
            endRelease(); // the sample of that last step still sounds
        }
    }
    declick_.apply(y, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i] += y[i];
    }
}

} // namespace qov::varlok
