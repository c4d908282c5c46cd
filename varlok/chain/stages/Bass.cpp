/*
 * Shapes the low end of a stereo signal in place: a boost, a mono fold of the lows, and a split
 * that moves the lows into a ring buffer. addCleanSub later mixes those lows back in from the
 * ring, cleanSubDelay_ samples late. process advances writeIndex_ and addCleanSub counts back from
 * it, so addCleanSub must follow process with the same count. trailingZeros_ tracks how much of
 * the newest ring content is silent, which lets both sides skip work once the section is off.
 */
#include "varlok/chain/stages/Bass.h"

#include "varlok/chain/stages/ZeroNonFinite.h"

#include <algorithm>

namespace qov::varlok {

namespace {

constexpr float minBoostHz = 30, maxBoostHz = 120;
constexpr float minBoostGainDb = -12, maxBoostGainDb = 18;
constexpr float minBoostQ = 0.3f, maxBoostQ = 6;
constexpr float minMonoHz = 20, maxMonoHz = 500;
constexpr float minCleanSubHz = 30, maxCleanSubHz = 300;

/// Held to lo..hi; not-a-number passes through for the section to ignore.
float held(float value, float lo, float hi) noexcept {
    // Both comparisons inside clamp are false for not-a-number, so it comes back unchanged; a
    // boost frequency of 500 becomes 120.
    return std::clamp(value, lo, hi);
}

} // namespace

Bass::Bass()
    : lowRingLeft_(std::make_unique<float[]>(ringFrames)),
      lowRingRight_(std::make_unique<float[]>(ringFrames)) {}

void Bass::prepare(double sampleRateHz) noexcept {
    sampleRateHz_ = sampleRateHz;
    boost_.prepare(sampleRateHz);
    mono_.prepare(sampleRateHz);
    cleanSub_.prepare(sampleRateHz);
}

void Bass::take(const BassSettings& settings, bool snap) noexcept {
    // Kept as requested, before the limits, so that repeating an out-of-range value still compares
    // equal in apply.
    taken_ = settings;
    anyTaken_ = true;
    const EqBandSettings boost{.on = settings.boostOn,
                               .shape = settings.boostShape == BassBoostShelf ? EqLowShelf : EqBell,
                               .hz = held(settings.boostHz, minBoostHz, maxBoostHz),
                               .gainDb = held(settings.boostGainDb, minBoostGainDb, maxBoostGainDb),
                               .q = held(settings.boostQ, minBoostQ, maxBoostQ)};
    const float monoHz = held(settings.monoHz, minMonoHz, maxMonoHz);
    const float cleanSubHz = held(settings.cleanSubHz, minCleanSubHz, maxCleanSubHz);
    if (snap) {
        boost_.applySnap(boost);
        mono_.applySnap(settings.monoOn, monoHz);
        cleanSub_.applySnap(settings.cleanSubOn, cleanSubHz);
    } else {
        boost_.apply(boost);
        mono_.apply(settings.monoOn, monoHz);
        cleanSub_.apply(settings.cleanSubOn, cleanSubHz);
    }
}

void Bass::apply(const BassSettings& settings) noexcept {
    // The chain applies at every sub-block while anything is modulated, mostly the same settings again.
    if (!anyTaken_ || !(settings == taken_)) {
        take(settings, false);
    }
}

void Bass::applySnap(const BassSettings& settings) noexcept {
    take(settings, true);
    std::fill_n(lowRingLeft_.get(), ringFrames, 0.0f);
    std::fill_n(lowRingRight_.get(), ringFrames, 0.0f);
    writeIndex_ = 0;
    // Matches the rings just emptied: writeZeros and addCleanSub can return early from the start.
    trailingZeros_ = ringFrames;
}

void Bass::setCleanSubDelay(std::uint32_t samples) noexcept {
    // The limit keeps the oldest sample read, 8192 + 32 back, well inside the 16384 of the ring.
    cleanSubDelay_ = std::min(samples, maxCleanSubDelay);
}

void Bass::process(float* left, float* right, std::size_t count) noexcept {
    // The helpers hold their bands in stack arrays of chunkFrames, so a count of 70 runs as 32, 32
    // and 6.
    for (std::size_t done = 0; done < count; done += chunkFrames) {
        processChunk(left + done, right + done, std::min(chunkFrames, count - done));
    }
}

void Bass::processChunk(float* left, float* right, std::size_t count) noexcept {
    const bool monoIdle = mono_.idle();
    const bool cleanSubIdle = cleanSub_.idle();
    if (!boost_.idle() || !monoIdle || !cleanSubIdle) {
        // The filters are recursive: one not-a-number in their states would stay there and spoil
        // the samples after it.
        zeroNonFinite(left, right, count);
        // Section by section over the chunk: each hears only its predecessor's output, so this equals
        // running every sample through all three in turn.
        boost_.process(left, right, count);
        if (!monoIdle) {
            runMono(left, right, count);
        }
    }
    if (cleanSubIdle) {
        // The ring has to move on with time even when the section is off, so that delayed lows
        // still play out and silence follows them.
        writeZeros(count);
    } else {
        runCleanSub(left, right, count);
    }
    // Moves on even if writeZeros skipped its writes. The mask works because the ring length is a
    // power of two: 16380 + 32 = 16412 wraps to 28.
    writeIndex_ = (writeIndex_ + static_cast<std::uint32_t>(count)) & ringMask;
}

void Bass::runMono(float* left, float* right, std::size_t count) noexcept {
    if (mono_.steady()) {
        float bands[4 * chunkFrames];
        mono_.splitBlock(left, right, bands, count);
        for (std::size_t i = 0; i < count; ++i) {
            const float* b = bands + 4 * i; // low left, low right, high left, high right
            // The half keeps the level of lows that are equal in both channels: 0.4 and 0.4 give
            // 0.4.
            const float mono = (b[0] + b[1]) * 0.5f;
            left[i] = b[2] + mono;
            right[i] = b[3] + mono;
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!mono_.step()) {
            continue;
        }
        const CrossoverBands bands = mono_.split(left[i], right[i]);
        const float mono = (bands.lowLeft + bands.lowRight) * 0.5f;
        const float weight = mono_.weight();
        const float monoLeft = bands.highLeft + mono;
        const float monoRight = bands.highRight + mono;
        // A weight of 1 takes the mono signal as it is, without the rounding of the blend, which
        // agrees with the steady path above.
        left[i] = weight == 1 ? monoLeft : left[i] + (monoLeft - left[i]) * weight;
        right[i] = weight == 1 ? monoRight : right[i] + (monoRight - right[i]) * weight;
    }
}

void Bass::runCleanSub(float* left, float* right, std::size_t count) noexcept {
    float lowLeft[chunkFrames], lowRight[chunkFrames];
    if (cleanSub_.steady()) {
        float bands[4 * chunkFrames];
        cleanSub_.splitBlock(left, right, bands, count);
        for (std::size_t i = 0; i < count; ++i) {
            const float* b = bands + 4 * i; // low left, low right, high left, high right
            lowLeft[i] = b[0];
            lowRight[i] = b[1];
            left[i] = b[2];
            right[i] = b[3];
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            if (!cleanSub_.step()) {
                // The input stays whole in left and right for this sample, so the ring must get
                // nothing.
                lowLeft[i] = lowRight[i] = 0;
                continue;
            }
            const CrossoverBands bands = cleanSub_.split(left[i], right[i]);
            const float weight = cleanSub_.weight();
            left[i] = weight == 1 ? bands.highLeft : left[i] + (bands.highLeft - left[i]) * weight;
            right[i] = weight == 1 ? bands.highRight : right[i] + (bands.highRight - right[i]) * weight;
            // Scaled by the same weight as the highs, so the lows are not counted twice in a fade:
            // at 0.25 the direct path keeps 0.75 of the full input plus 0.25 of the highs, and the
            // ring gets 0.25 of the lows.
            lowLeft[i] = bands.lowLeft * weight;
            lowRight[i] = bands.lowRight * weight;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = (writeIndex_ + static_cast<std::uint32_t>(i)) & ringMask;
        lowRingLeft_[index] = lowLeft[i];
        lowRingRight_[index] = lowRight[i];
    }
    // Reset without looking at the values; zeros among them only cost some extra work later.
    trailingZeros_ = 0;
}

void Bass::writeZeros(std::size_t count) noexcept {
    if (trailingZeros_ >= ringFrames) {
        return; // the whole ring already holds zeros
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = (writeIndex_ + static_cast<std::uint32_t>(i)) & ringMask;
        lowRingLeft_[index] = 0;
        lowRingRight_[index] = 0;
    }
    // Capped at the ring length. In chunks of 32 it takes 512 silent ones before the writes above
    // are skipped.
    trailingZeros_ = std::min(ringFrames, trailingZeros_ + count);
}

void Bass::addCleanSub(float* left, float* right, std::size_t count) noexcept {
    // The read below covers the oldest `count` of the newest cleanSubDelay_ + count samples. With
    // a delay of 100 and a count of 32, 132 trailing zeros are enough to skip it.
    if (trailingZeros_ >= cleanSubDelay_ + count) {
        return; // everything this would read is 0
    }
    // May wrap below zero, which the mask puts right: 10 - 32 - 100 = -122 becomes index 16262.
    // With a delay of 0 this is the first sample of the last block.
    const std::uint32_t start = writeIndex_ - static_cast<std::uint32_t>(count) - cleanSubDelay_;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = (start + static_cast<std::uint32_t>(i)) & ringMask;
        left[i] += lowRingLeft_[index];
        right[i] += lowRingRight_[index];
    }
}

} // namespace qov::varlok
