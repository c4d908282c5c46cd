/*
 * Multiplies both channels by one sine carrier whose pitch comes from the tuned note and the
 * ratio. Settings and keys only move targets; process() steps the glides sample by sample and,
 * once they rest, gives modulate() the remaining block in one piece. The carrier's speed is cached
 * in phaseIncrement_, so retune() has to follow each change of the gliding note or the sample
 * rate.
 */
#include "varlok/chain/stages/Ring.h"

#include "kit/dsp/FastMath.h"
#include "varlok/chain/stages/SettingLimits.h"
#include "varlok/chain/stages/ZeroNonFinite.h"

#include <algorithm>
#include <cmath>

namespace qov::varlok {

namespace {

constexpr double noteGlideMs = 10;
constexpr double mixGlideMs = 20;
constexpr double onGlideMs = 10;

} // namespace

void Ring::prepare(double sampleRateHz) noexcept {
    sampleRateHz_ = sampleRateHz;
    pitch_.note.prepare(noteGlideMs, sampleRateHz);
    mix_.prepare(mixGlideMs, sampleRateHz);
    onWeight_.prepare(onGlideMs, sampleRateHz);
    retune();
}

void Ring::takeTargets(const RingSettings& settings) noexcept {
    ratio_ = limitSetting(settings.ratio, 0.125f, 16.0f, ratio_);
    // The ratio becomes an offset in semitones: 2 gives 12, 0.125 gives -36. Its lower limit is
    // above 0, which keeps the logarithm finite.
    pitch_.tune(settings.tuning, static_cast<float>(12 * std::log2(static_cast<double>(ratio_))));
    mix_.target = limitSetting(settings.mix, 0.0f, 1.0f, mix_.target);
    onWeight_.target = settings.on ? 1.0f : 0.0f;
}

void Ring::apply(const RingSettings& settings) noexcept {
    takeTargets(settings);
}

void Ring::applySnap(const RingSettings& settings) noexcept {
    takeTargets(settings);
    pitch_.note.jump(pitch_.note.target);
    mix_.jump(mix_.target);
    onWeight_.jump(onWeight_.target);
    phase_ = 0;
    retune();
}

void Ring::noteOn(float key) noexcept {
    pitch_.noteOn(key);
}

void Ring::retune() noexcept {
    // Keeps the carrier below half the rate: at 48 kHz, higher notes are held at 21600 Hz.
    carrierHz_ = std::min(0.45 * sampleRateHz_, noteHz(pitch_.note.current));
    phaseIncrement_ = carrierHz_ / sampleRateHz_;
}

void Ring::modulate(float* left, float* right, std::size_t count, float wet) noexcept {
    using kit::dsp::Float4;
    const Float4 wet4(wet);
    std::size_t i = 0;
    // The phase still advances sample by sample, so the carrier does not depend on how a block is
    // split.
    for (; i + 4 <= count; i += 4) { // four carrier samples in one go
        float turns[4];
        for (float& t : turns) {
            t = static_cast<float>(phase_);
            advancePhase();
        }
        const Float4 carrier = kit::dsp::sinTurns(Float4::load(turns));
        const Float4 x = Float4::load(left + i);
        const Float4 y = Float4::load(right + i);
        (x + (x * carrier - x) * wet4).store(left + i);
        (y + (y * carrier - y) * wet4).store(right + i);
    }
    // Takes the last one to three samples, and the single ones that process() sends during a
    // glide.
    for (; i < count; ++i) {
        const float carrier = kit::dsp::sinTurns(static_cast<float>(phase_));
        advancePhase();
        const float x = left[i];
        const float y = right[i];
        left[i] = x + (x * carrier - x) * wet;
        right[i] = y + (y * carrier - y) * wet;
    }
}

void Ring::process(float* left, float* right, std::size_t count) noexcept {
    // Comes before zeroNonFinite(), so an idle stage leaves the buffers untouched. With the phase
    // back at 0, the next fade-in starts the carrier from there.
    if (onWeight_.current == 0 && onWeight_.target == 0) {
        phase_ = 0;
        return;
    }
    zeroNonFinite(left, right, count);
    for (std::size_t i = 0; i < count; ++i) {
        if (onWeight_.current == 0 && onWeight_.target == 0) {
            phase_ = 0;
            return; // nothing moves any more in this block: the rest passes unchanged
        }
        if (pitch_.note.settled() && mix_.settled() && onWeight_.settled()) {
            modulate(left + i, right + i, count - i, onWeight_.current * mix_.current);
            return;
        }
        // retune() computes a power of two, so it runs only when the note moves.
        if (!pitch_.note.settled()) {
            pitch_.note.step();
            retune();
        }
        mix_.step();
        onWeight_.step();
        modulate(left + i, right + i, 1, onWeight_.current * mix_.current);
    }
}

} // namespace qov::varlok
