/*
 * Runs stereo audio through a fixed series of effect stages, block by block, and blends the result
 * with a delayed copy of the input. Two ring buffers carry signals past the stages: one holds the
 * level keys that the gate listens to, the other the dry input, delayed to match the latency of
 * the processed path. prepare sizes everything for a sample rate, reset then sets the dry delay,
 * and process needs both. Along the way it feeds peaks, scopes and rings for display.
 */
#include "varlok/chain/Chain.h"

#include "kit/dsp/FastMath.h"
#include "kit/dsp/Modulation.h"
#include "varlok/chain/stages/BlockCopy.h"
#include "varlok/chain/stages/BlockMath.h"

#include <algorithm>
#include <cmath>

namespace qov::varlok {
namespace {

// The key ring has 128 slots, a power of two, so positions wrap with a bitwise and. The key delay
// plus one block must fit in it, or new keys would overwrite those still to be read.
constexpr std::uint32_t keyMask = 127;
constexpr std::uint32_t distortionFixedLatency = 39;

} // namespace

Chain::Chain(kit::Modulation& modulation, std::int32_t mode) : modulation_(modulation), mode_(mode) {
    findMappedParams();
}

// Static, so the figure can be had without a chain. Only the effect mode runs the hit tools, so
// only there does their lookahead count.
std::uint32_t Chain::latencySamples(double sampleRateHz, std::int32_t mode) noexcept {
    const std::uint32_t hits = mode == EffectMode ? HitTools::lookaheadSamples(sampleRateHz) : 0;
    return hits + Limiter::latencySamples(sampleRateHz) + distortionFixedLatency;
}

void Chain::prepare(double sampleRateHz) {
    sampleRateHz_ = sampleRateHz;
    if (mode_ == EffectMode) {
        hitTools_.prepare(sampleRateHz);
    }
    bass_.prepare(sampleRateHz);
    preEq_.prepare(sampleRateHz);
    distortion_.prepare(sampleRateHz);
    feedback_.prepare(sampleRateHz);
    ring_.prepare(sampleRateHz);
    comb_.prepare(sampleRateHz);
    phaser_.prepare(sampleRateHz);
    gate_.prepare(sampleRateHz);
    eq_.prepare(sampleRateHz);
    limiter_.prepare(sampleRateHz);
    inputGain_.prepare(20, sampleRateHz);
    outputGain_.prepare(20, sampleRateHz);
    mix_.prepare(20, sampleRateHz);
    dryWeight_.prepare(20, sampleRateHz);
    const std::uint32_t latency = latencySamples(sampleRateHz, mode_);
    // A delay of N samples needs N + 1 slots, since the current sample is stored as well.
    dryLeft_.assign(latency + 1, 0.0f);
    dryRight_.assign(latency + 1, 0.0f);
    dryWrite_ = 0;
    // A lower sample rate may shrink the ring, and a delay left from before must not reach beyond
    // it.
    dryDelay_ = std::min(dryDelay_, latency);
    inputScope_.prepare(sampleRateHz);
    outputScope_.prepare(sampleRateHz);
    inputRing_.prepare(sampleRateHz);
    outputRing_.prepare(sampleRateHz);
    preRing_.prepare(sampleRateHz);
}

void Chain::reset(bool offline) noexcept {
    curveSlots_.forcePull();
    applyParams(kit::Transport{}, offline, true);
    keyHistory_.fill(0);
    keyWrite_ = 0;
    const std::uint32_t hits = mode_ == EffectMode ? hitTools_.lookahead() : 0;
    // The delay follows the distortion's present latency and is capped at the ring's size less
    // one, the longest it can hold. prepare must have allocated the ring by now.
    dryDelay_ = std::min(static_cast<std::uint32_t>(dryLeft_.size() - 1),
                         hits + Limiter::latencySamples(sampleRateHz_) + distortion_.latency());
}

void Chain::noteOn(std::int32_t key) noexcept {
    // Negative keys carry no pitch, so the three tuned stages keep the note they had.
    if (key < 0) {
        return;
    }
    const auto note = static_cast<float>(key);
    feedback_.noteOn(note);
    ring_.noteOn(note);
    comb_.noteOn(note);
}

// --- Processing -------------------------------------------------------------------------------------------

void Chain::raisePeaks(std::array<std::atomic<float>, 2>& peaks, float largestLeft,
                       float largestRight) noexcept {
    // The stored value only rises here: a peak of 0.9 survives a following block of 0.3. Relaxed
    // order is enough because each value stands alone and guards no other data.
    if (largestLeft > peaks[0].load(std::memory_order_relaxed)) {
        peaks[0].store(largestLeft, std::memory_order_relaxed);
    }
    if (largestRight > peaks[1].load(std::memory_order_relaxed)) {
        peaks[1].store(largestRight, std::memory_order_relaxed);
    }
}

void Chain::applyGain(SmoothedValue& gain, Block& left, Block& right, std::uint32_t n) noexcept {
    // A settled gain is applied to the whole block at once, or skipped at exactly 1. While it
    // moves, one step per frame serves both channels, which keeps the stereo balance.
    if (gain.settled()) {
        if (gain.current != 1.0f) {
            scaleSamples(left.data(), right.data(), n, gain.current);
        }
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const float g = gain.step();
        left[i] *= g;
        right[i] *= g;
    }
}

void Chain::runGate(Block& left, Block& right, std::uint32_t n) noexcept {
    if (gateKeyedBySelf_) {
        gate_.processKeyedBySelf(left.data(), right.data(), n);
    } else {
        alignas(16) Block keys;
        // Reads the keys from keyDelay_ samples ago so that they line up with the delayed audio.
        // With the cursor at 10 and a delay of 39, reading starts at slot 99.
        readKeys((keyWrite_ - keyDelay_) & keyMask, n, keys.data());
        gate_.process(keys.data(), left.data(), right.data(), n);
    }
    // The cursor moves here and not in writeKeys, because the read position above is counted from
    // the block's first key. It moves in both branches, so the history stays continuous when the
    // keying changes.
    keyWrite_ = (keyWrite_ + n) & keyMask;
}

void Chain::readKeys(std::uint32_t from, std::uint32_t n, float* keys) const noexcept {
    // A span that crosses the end is copied in two parts: from slot 120, 32 keys split into 8 and
    // then 24 from slot 0.
    const std::uint32_t first = std::min(n, keyMask + 1 - from);
    copySamples(keys, keyHistory_.data() + from, first);
    copySamples(keys + first, keyHistory_.data(), n - first);
}

void Chain::writeKeys(const float* keys, std::uint32_t n) noexcept {
    const std::uint32_t first = std::min(n, keyMask + 1 - keyWrite_);
    copySamples(keyHistory_.data() + keyWrite_, keys, first);
    copySamples(keyHistory_.data(), keys + first, n - first);
}

void Chain::mixWithDry(const Block& rawLeft, const Block& rawRight, Block& left, Block& right,
                       std::uint32_t n) noexcept {
    const std::size_t length = dryLeft_.size();
    // dryWrite_ is the slot written last, so the block begins one after it.
    const std::size_t writeStart = dryWrite_ + 1 == length ? 0 : dryWrite_ + 1;
    if (n > length || dryDelay_ < n) {
        mixWithDryPerSample(rawLeft, rawRight, left, right, n);
        return;
    }
    // Sample i goes to writeStart + i and reads writeStart + i - delay. With the delay at least n, no read
    // reaches a sample of this block, so the block's reads may all come before its writes.
    alignas(16) Block dryLeft;
    alignas(16) Block dryRight;
    const bool settled = mix_.settled() && dryWeight_.settled();
    const bool wetOnly = settled && mix_.current == 1.0f && dryWeight_.current == 1.0f;
    if (!wetOnly) {
        // Reading has to come before writing. In a ring of 101 slots with a delay of 100, a block
        // of 32 written from slot 0 reads slots 1 to 32, most of which it then overwrites.
        const std::size_t readStart =
            writeStart >= dryDelay_ ? writeStart - dryDelay_ : writeStart + length - dryDelay_;
        readRing(dryLeft_, readStart, n, dryLeft.data());
        readRing(dryRight_, readStart, n, dryRight.data());
    }
    // The ring is filled even when only the wet signal is heard, so the right past is there once
    // the mix moves.
    writeRing(dryLeft_, writeStart, n, rawLeft.data());
    writeRing(dryRight_, writeStart, n, rawRight.data());
    dryWrite_ = static_cast<std::uint32_t>((writeStart + n - 1) % length);
    if (wetOnly) {
        return;
    }
    if (settled) {
        // The wet weight scales the difference from the dry signal: wet 0.8, dry 0.4 and weights
        // 0.5 and 1 give 0.6.
        blendDry(left.data(), dryLeft.data(), n, mix_.current, dryWeight_.current);
        blendDry(right.data(), dryRight.data(), n, mix_.current, dryWeight_.current);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const float wet = mix_.step();
        const float dry = dryWeight_.step();
        // With both weights at 1 the formula should give the wet sample back, but skipping it
        // avoids its rounding.
        if (wet != 1.0f || dry != 1.0f) {
            left[i] = wet * (left[i] - dryLeft[i]) + dry * dryLeft[i];
            right[i] = wet * (right[i] - dryRight[i]) + dry * dryRight[i];
        }
    }
}

void Chain::blendDry(float* wet, const float* dry, std::uint32_t n, float wetWeight,
                     float dryWeight) noexcept {
    using kit::dsp::Float4;
    const Float4 k(wetWeight);
    const Float4 l(dryWeight);
    std::uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const Float4 d = Float4::load(dry + i);
        (k * (Float4::load(wet + i) - d) + l * d).store(wet + i);
    }
    // Finishes what does not fill a group of four: of 10 samples, the last two.
    for (; i < n; ++i) {
        wet[i] = wetWeight * (wet[i] - dry[i]) + dryWeight * dry[i];
    }
}

// Serves delays shorter than the block, where a read may need a sample of this same block. Each
// sample is therefore stored before its delayed partner is read, and a delay of 0 returns the
// sample just stored.
void Chain::mixWithDryPerSample(const Block& rawLeft, const Block& rawRight, Block& left, Block& right,
                                std::uint32_t n) noexcept {
    const auto length = static_cast<std::uint32_t>(dryLeft_.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        const float wet = mix_.step();
        const float dry = dryWeight_.step();
        dryWrite_ = dryWrite_ + 1 == length ? 0 : dryWrite_ + 1;
        dryLeft_[dryWrite_] = rawLeft[i];
        dryRight_[dryWrite_] = rawRight[i];
        if (wet == 1.0f && dry == 1.0f) {
            continue;
        }
        const std::uint32_t read =
            dryWrite_ >= dryDelay_ ? dryWrite_ - dryDelay_ : dryWrite_ + length - dryDelay_;
        const float dryLeft = dryLeft_[read];
        const float dryRight = dryRight_[read];
        left[i] = wet * (left[i] - dryLeft) + dry * dryLeft;
        right[i] = wet * (right[i] - dryRight) + dry * dryRight;
    }
}

void Chain::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                    std::uint32_t frames, const ChainInputs& inputs) noexcept {
    // At most maxFrames are handled per call; output samples after that are left untouched.
    const std::uint32_t n = std::min(frames, maxFrames);
    // Only the first n samples of each block are ever read.
    alignas(16) Block rawLeft;
    alignas(16) Block rawRight;
    alignas(16) Block mono;
    // A sample that is not a number would poison every filter after it.
    copyFinite(rawLeft.data(), inLeft, n);
    copyFinite(rawRight.data(), inRight, n);
    raisePeaks(inputPeaks_, peakOf(rawLeft.data(), n), peakOf(rawRight.data(), n));
    meanOf(rawLeft.data(), rawRight.data(), n, mono.data());
    inputScope_.writeMono(mono.data(), n, transport_);
    inputRing_.writeMono(mono.data(), n);

    alignas(16) Block left;
    alignas(16) Block right;
    // The raw copies stay unchanged for the dry path, so the input gain and all stages act on the
    // wet signal only. Since the input is copied first, the output may share its buffers.
    copySamples(left.data(), rawLeft.data(), n);
    copySamples(right.data(), rawRight.data(), n);
    applyGain(inputGain_, left, right, n);
    if (mode_ == EffectMode) {
        hitTools_.process(left.data(), right.data(), n, inputs);
    }
    alignas(16) Block keys;
    // The gate's keys are taken before the bass, distortion and later stages, so these do not
    // alter the level it reacts to.
    louderOf(left.data(), right.data(), n, keys.data());
    writeKeys(keys.data(), n);
    bass_.process(left.data(), right.data(), n);
    preEq_.process(left.data(), right.data(), n);
    meanOf(left.data(), right.data(), n, mono.data());
    preRing_.writeMono(mono.data(), n);
    distortion_.process(left.data(), right.data(), n);
    feedback_.process(left.data(), right.data(), n);
    ring_.process(left.data(), right.data(), n);
    comb_.process(left.data(), right.data(), n);
    phaser_.process(left.data(), right.data(), n);
    // The second call into bass_ comes after the phaser, so what it adds skips distortion to
    // phaser but still passes the gate, equaliser and limiter.
    bass_.addCleanSub(left.data(), right.data(), n);
    runGate(left, right, n);
    eq_.process(left.data(), right.data(), n);
    applyGain(outputGain_, left, right, n);
    limiter_.process(left.data(), right.data(), n);
    // The dry signal joins after the limiter, which is why its delay includes the limiter's
    // latency.
    mixWithDry(rawLeft, rawRight, left, right, n);

    copySamples(outLeft, left.data(), n);
    copySamples(outRight, right.data(), n);
    raisePeaks(outputPeaks_, peakOf(left.data(), n), peakOf(right.data(), n));
    meanOf(left.data(), right.data(), n, mono.data());
    outputScope_.writeMono(mono.data(), n, transport_);
    outputRing_.writeMono(mono.data(), n);
    if (transport_.playing) {
        // Moves the position on in beats: 480 frames at 120 bpm and 48000 Hz add 0.02. It comes
        // last so that both scopes see the position of the block's start.
        transport_.songPosition += n * transport_.tempo / (sampleRateHz_ * 60);
    }
}

} // namespace qov::varlok
