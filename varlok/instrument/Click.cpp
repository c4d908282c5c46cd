/*
 * Renders a kick's click by adding a windowed mix of sine and filtered noise to a buffer, four
 * samples at a time. setup supplies the settings, start rewinds the count, phase and filter, and
 * render carries them on from call to call until the length is reached.
 */
#include "varlok/instrument/Click.h"

#include "kit/dsp/FastMath.h"
#include "varlok/instrument/SettingMath.h"

#include <algorithm>

namespace qov::varlok {

using kit::dsp::Float4;

void Click::setup(bool on, float levelDb, float toneHz, float lengthMs, float noiseShare,
                  double sampleRateHz) noexcept {
    on_ = on;
    // The length is worked out again only when the time or rate changes. At 48 kHz, 2 ms gives 96
    // samples and a window step of 0.5 / 96, so the window peaks at sample 48. The floor of 2
    // keeps the division away from zero.
    if (lengthMs != lengthMs_ || sampleRateHz != sampleRateHz_) {
        lengthMs_ = lengthMs;
        length_ = std::max<std::uint32_t>(2, samplesForMs(clampSetting(lengthMs, 0.5f, 10), sampleRateHz));
        windowStep_ = 0.5f / static_cast<float>(length_);
    }
    // The tone's sine stops at 0.45 of the rate; its noise filter keeps to 200..12000 Hz.
    const double tone = std::isfinite(toneHz) ? static_cast<double>(toneHz) : 0.0;
    increment_ = std::min(0.45 * sampleRateHz, tone) / sampleRateHz;
    filter_.tune(clampSetting(toneHz, 200, 12000), 2, sampleRateHz);
    // Switching off only silences a running click, which still counts to its end.
    gain_ = on ? kit::dsp::dbToGain(levelDb) : 0.0f;
    // Stored after the length check, which compares with the previous rate.
    sampleRateHz_ = sampleRateHz;
    noiseShare_ = clampSetting(noiseShare, 0, 1);
}

void Click::start() noexcept {
    if (on_) {
        active_ = true;
        count_ = 0;
        phase_ = 0;
        filter_.clearState();
    }
}

void Click::render(float* acc, std::uint32_t count) noexcept {
    if (!active_) {
        return;
    }
    // The step that reaches the length is the last.
    const std::uint32_t steps = std::min(count, count_ < length_ ? length_ - count_ : 1);
    const Float4 share(noiseShare_);
    for (std::uint32_t i = 0; i < steps; i += 4) {
        const std::uint32_t m = std::min<std::uint32_t>(4, steps - i);
        const Float4 c = Float4(static_cast<float>(count_)) + Float4(0, 1, 2, 3);
        const Float4 window = kit::dsp::sinTurns(c * Float4(windowStep_)); // sin(pi c / length)
        float turns[4];
        float noise[4] = {0, 0, 0, 0};
        for (std::uint32_t k = 0; k < 4; ++k) {
            turns[k] = static_cast<float>(phase_);
            // Unused lanes of a last partial group advance neither phase nor filter, so the next
            // call continues at the right sample.
            if (k < m) {
                phase_ += increment_;
                // One subtraction is enough, as the increment is at most 0.45 turns.
                if (phase_ >= 1) {
                    phase_ -= 1;
                }
                if (noiseShare_ > 0) {
                    noise[k] = filter_.next();
                }
            }
        }
        const Float4 tone = kit::dsp::sinTurns(Float4::load(turns));
        // A share of 0 leaves the pure tone, 1 the pure noise.
        const Float4 value = (tone + (Float4::load(noise) - tone) * share) * window * window * Float4(gain_);
        float lanes[4];
        value.store(lanes);
        for (std::uint32_t k = 0; k < m; ++k) {
            acc[i + k] += lanes[k];
        }
        count_ += m;
    }
    if (count_ >= length_) {
        active_ = false;
    }
}

} // namespace qov::varlok
