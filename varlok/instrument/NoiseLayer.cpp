/*
 * Adds enveloped, filtered noise to a voice's buffer. `setup` feeds the envelope, filter and gain,
 * `start` strikes or silences the layer, and `render` mixes in samples until the envelope runs
 * out.
 */
#include "varlok/instrument/NoiseLayer.h"

#include "kit/dsp/FastMath.h"
#include "varlok/instrument/SettingMath.h"

#include <algorithm>
#include <cmath>

namespace qov::varlok {

using kit::dsp::Float4;

void NoiseLayer::setup(const VoiceSettings& voice, double sampleRateHz) noexcept {
    envelope_.setTimes(voice.noiseEnvelope, sampleRateHz);
    if (voice.noiseWidth != width_) {
        width_ = voice.noiseWidth;
        // Each third of the width halves the Q; width 0.5 gives 4 x 2^-1.5, about 1.41.
        q_ = 4 * std::exp2(-3 * static_cast<double>(clampSetting(width_, 0, 1))); // Q 4 (narrow) down to 0.5
    }
    filter_.tune(clampSetting(voice.noiseFreqHz, 100, 16000), q_, sampleRateHz);
    // Gain 0 mutes the noise but leaves a running envelope counting.
    gain_ = voice.noiseOn ? kit::dsp::dbToGain(voice.noiseLevelDb) : 0.0f;
}

void NoiseLayer::start(bool on) noexcept {
    if (on) {
        envelope_.restart();
        filter_.clearState();
    } else {
        envelope_.stop();
    }
}

void NoiseLayer::render(float* acc, std::uint32_t count) noexcept {
    if (!envelope_.active()) {
        return;
    }
    const std::uint32_t steps = std::min(count, envelope_.stepsLeft()); // the filter runs only this far
    for (std::uint32_t i = 0; i < steps; i += 4) {
        // The last group may be short: 10 steps run as 4, 4 and 2, so envelope and generator
        // advance by exactly 10.
        const std::uint32_t m = std::min<std::uint32_t>(4, steps - i);
        float envelope[4];
        (envelope_.next4(m) * Float4(gain_)).store(envelope);
        for (std::uint32_t k = 0; k < m; ++k) {
            acc[i + k] += filter_.next() * envelope[k];
        }
    }
}

} // namespace qov::varlok
