/*
 * Runs stereo audio through two curve-shaping stages in series, in one or more bands and at a
 * raised rate if asked, and mixes the result with an equally delayed dry signal. Settings arrive
 * as targets; process then cuts the audio into blocks and picks a path for each: dry, settled,
 * gliding or per sample. The wet paths write setting values into a track and hand stretches with
 * one RunShape to runSegment, which splits, upsamples, shapes, sums and downsamples. A new band
 * count, and normally a new factor, waits until the wet signal has faded out. Queued samples must
 * be flushed before any state they use changes.
 */
#include "varlok/chain/stages/Distortion.h"

#include "kit/dsp/Float4.h"
#include "varlok/chain/FilterSection.h"
#include "varlok/chain/stages/BandSplit.h"
#include "varlok/chain/stages/CurveShaper.h"
#include "varlok/chain/stages/Oversampler.h"
#include "varlok/chain/stages/SettingLimits.h"
#include "varlok/chain/stages/ZeroNonFinite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <span>

namespace qov::varlok {
namespace {

using kit::dsp::Float4;

constexpr std::size_t chunk = oversamplerBlock;
// A loop in steps of four touches indexes 0 to 7 for a count of 5, so the buffers carry spare
// samples past the block.
constexpr std::size_t padded = chunk + 4; ///< vector loops round up to four
constexpr std::size_t historyFrames = LatencyRing::length;
constexpr double glideMs = 20;
constexpr double splitGlideMs = 50;
// In samples. While a split frequency glides, the crossovers are designed again after this many
// steps, not at each one, so the coefficients lag the glide by at most 15 samples.
constexpr std::uint32_t crossoverInterval = 16;
constexpr double dcBlockerHz = 5;
constexpr float lowestSplitHz = 20;
constexpr float highestSplitHz = 16000;
// Keeps a crossover below half the sample rate. At 22050 Hz the limit is 9922.5 Hz, which is lower
// than highestSplitHz.
constexpr double highestCrossover = 0.45; ///< of the sample rate

using Samples = std::array<float, padded>;
using HighBlock = PhaseBuffer<maxOversampling, 0, chunk>; ///< one block at the highest rate

float weight(bool on) noexcept {
    return on ? 1.0f : 0.0f;
}

/// Mid and side into left and right (l = m + s, r = m - s) or back (m = (l + r) / 2, s = (l - r) / 2).
void mixPair(float& a, float& b, bool toLeftRight) noexcept {
    // Sum and difference are both taken before a or b is written, because each needs the two old
    // values. Left 1 and right 0 give mid 0.5 and side 0.5, which give 1 and 0 back.
    const float sum = a + b;
    const float difference = a - b;
    a = toLeftRight ? sum : sum * 0.5f;
    b = toLeftRight ? difference : difference * 0.5f;
}

// Works in place: a goes in as mid and comes out as left, b goes in as side and comes out as
// right. Each phase needs room for count rounded up to four.
void toLeftRight(const PhaseView& a, const PhaseView& b, std::size_t count) noexcept {
    for (std::size_t p = 0; p < a.phases; ++p) {
        float* x = a.phase(p);
        float* y = b.phase(p);
        for (std::size_t i = 0; i < count; i += 4) {
            const Float4 u = Float4::load(x + i);
            const Float4 v = Float4::load(y + i);
            (u + v).store(x + i);
            (u - v).store(y + i);
        }
    }
}

void toMidSide(const PhaseView& a, const PhaseView& b, std::size_t count) noexcept {
    const Float4 half(0.5f);
    for (std::size_t p = 0; p < a.phases; ++p) {
        float* x = a.phase(p);
        float* y = b.phase(p);
        for (std::size_t i = 0; i < count; i += 4) {
            const Float4 u = Float4::load(x + i);
            const Float4 v = Float4::load(y + i);
            ((u + v) * half).store(x + i);
            ((u - v) * half).store(y + i);
        }
    }
}

bool allOne(const float* values, std::size_t count) noexcept {
    return std::all_of(values, values + count, [](float v) { return v == 1; });
}

} // namespace

/// One stage inside one band: its gains with the band's drive offset, and a DC blocker per signal part.
struct BandStage {
    DistoStage::Gains gains;
    // Kept per band and stage because its table values belong to this band's drive offset; bands
    // with different offsets would keep displacing each other's entries.
    DistoStage::GainCache cache;
    // Index 0 is left and 1 is right for a linked stage; otherwise they are mid and side. This
    // follows the stage's stereo mode, not the layout the filters hold.
    std::array<DcBlockerState, 2> dc{};
};

/// One band: the upsamplers of its two signal parts (mid and side, or left and right), both stages' state
/// in it, its glides, and its newest inputs (to fill new filters at once).
struct DistoBand {
    std::array<Upsampler, 2> up;
    std::array<BandStage, Distortion::stageCount> stage;
    SmoothedValue onWeight;
    SmoothedValue driveDb;
    // Filled after the band split, in the layout the upsamplers use at that time, so a change of
    // layout has to convert it as well.
    std::array<LatencyRing, 2> history;
};

/// The values of the settings at each sample of the block (index = sample), or at index 0 for a settled
/// block.
struct Distortion::Track {
    struct Stage {
        Samples bias, morph, crossfade;
    };
    struct Band {
        Samples driveGain, outputGain, weight;
    };
    std::array<Stage, stageCount> stage;
    std::array<std::array<Band, stageCount>, maxBands> band; ///< [band][stage]
    // Share of the wet signal per sample. A steady run returns before reading it, so
    // fillSteadyTrack leaves it alone.
    Samples active;
};

/// What must stay the same over a run of samples that go through the filters together, in one word:
/// per stage five bits (stereo mode, on weight above 0, crossfading, morph settled), then whether each band
/// and stage is shaped, then the warm-up's "discard".
struct Distortion::RunShape {
    std::uint32_t bits = 0;

    // shapeNow copies DistoStage::shape here unchanged, so this width and the offsets 2, 3 and 4
    // used below must match the layout of that field.
    static constexpr unsigned stageBits = 5;
    static constexpr unsigned shapedAt = stageBits * stageCount;
    // With two stages and three bands, the stage fields take bits 0 to 9, the shaped flags bits 10
    // to 15, and this is bit 16. The sum has to stay below 32.
    static constexpr unsigned discardAt = shapedAt + maxBands * stageCount;

    [[nodiscard]] std::int32_t mode(std::size_t s) const noexcept {
        return static_cast<std::int32_t>((bits >> (stageBits * s)) & 3);
    }
    /// On weight above 0: the stage counts for mid and side.
    [[nodiscard]] bool live(std::size_t s) const noexcept { return bit(stageBits * s + 2); }
    [[nodiscard]] bool crossfading(std::size_t s) const noexcept { return bit(stageBits * s + 3); }
    [[nodiscard]] bool morphSettled(std::size_t s) const noexcept { return bit(stageBits * s + 4); }
    /// The band's weight times the stage's is not 0.
    [[nodiscard]] bool shaped(std::size_t band, std::size_t s) const noexcept {
        // For band 2 and stage 1, with two stages, this is bit 10 + 2 * 2 + 1 = 15.
        return bit(shapedAt + band * stageCount + s);
    }
    /// Warm-up: run the filters, hear the dry input.
    [[nodiscard]] bool discard() const noexcept { return bit(discardAt); }
    /// The same with stage s's morph read per sample.
    [[nodiscard]] RunShape withMorphPerSample(std::size_t s) const noexcept {
        // With the bit cleared, runBands makes no single blend for the run, and shapeBand passes
        // the morph values on with blended false.
        return {bits & ~(std::uint32_t{1} << (stageBits * s + 4))};
    }
    bool operator==(const RunShape&) const = default;

private:
    [[nodiscard]] bool bit(std::size_t at) const noexcept { return ((bits >> at) & 1) != 0; }
};

// Flags for stages and bands. Block::moving marks those with a glide under way; recordValues takes
// the same type as a selection of what to write.
struct Distortion::Moving {
    std::array<bool, stageCount> stage{};
    std::array<bool, maxBands> band{};
};

// Samples recorded but not yet filtered, start being their position in the block and count 0
// meaning none. Their inputs, track values and output pointers belong to the present block, so the
// run must be flushed before the block ends.
struct Distortion::Run {
    std::size_t start = 0;
    std::size_t count = 0;
    RunShape shape;
};

// Allocated once by the constructor. The filters, histories and glides carry state from block to
// block, while the sample arrays are work space that gets overwritten.
struct Distortion::Block {
    std::array<DistoBand, maxBands> bands;
    std::array<BandSplit, 2> splits;
    std::array<Downsampler, 2> down;
    Track track{};
    Run run;
    // The caller's buffers, not owned, already advanced to the present block by processBlock.
    float* outLeft = nullptr;
    float* outRight = nullptr;
    Samples inLeft{}, inRight{}, dryLeft{}, dryRight{};
    std::array<Samples, 2> parts{};
    std::array<Samples, 2> partOut{};
    std::array<std::array<Samples, 2>, maxBands> bandIn{};
    std::array<HighBlock, 2> extraBand{}; ///< a band after the first, before it joins the sum
    std::array<float, shapeScratchSize(maxOversampling)> scratch{};
    DcBlocker dcBlocker;
    std::array<std::array<Samples, 2>, maxBands> replay{};
    Samples glideDrive{}, glideAutoGain{},
        glideTrim{};               ///< a gliding block's values of settings not in the track
    Moving moving;                 ///< stepped per sample in this block
    bool splitsSettled = false;    ///< at the block's start, so for the whole block
    std::uint32_t movingPairs = 0; ///< bit 2k + s: band k with stage s has values that change per sample
    std::uint32_t bandsLive = 0;   ///< band k's on weight above 0 at bit 2k
};

// The block has to exist before prepare is called, because prepare goes through its bands.
Distortion::Distortion() : block_(std::make_unique<Block>()) {
    splitLowHz_.jump(150);
    splitHighHz_.jump(2500);
    prepare(sampleRateHz_);
}

Distortion::~Distortion() = default;

kit::dsp::TripleBuffer<CurvePair>& Distortion::intake(std::size_t stage) noexcept {
    // An index past the end is taken as the last stage, so it can't reach outside the array.
    return stages_[std::min(stage, stageCount - 1)].intake();
}

// Sets glide times and the DC coefficient for the rate. The crossovers are designed in
// resetFilters, which applySnap reaches, so a snap after this call brings them to the new rate
// too.
void Distortion::prepare(double sampleRateHz) noexcept {
    sampleRateHz_ = sampleRateHz;
    for (DistoStage& stage : stages_) {
        stage.prepare(sampleRateHz);
    }
    for (DistoBand& band : block_->bands) {
        band.onWeight.prepare(glideMs, sampleRateHz);
        band.driveDb.prepare(glideMs, sampleRateHz);
    }
    active_.prepare(glideMs, sampleRateHz);
    splitLowHz_.prepare(splitGlideMs, sampleRateHz);
    splitHighHz_.prepare(splitGlideMs, sampleRateHz);
    updateDcBlocker();
}

void Distortion::updateDcBlocker() noexcept {
    // The factor can be 0 while applySnap forces a change, hence the lower bound of 1 before it is
    // used as a divisor.
    const auto factor = static_cast<double>(std::max<std::uint64_t>(currentFactor_, 1));
    // The blockers run at the raised rate, so the factor enters the exponent and the decay per
    // second stays the same. At 48000 Hz and factor 4 this is exp(-31.416 / 192000), about
    // 0.99984.
    dcCoefficient_ =
        static_cast<float>(std::exp(-2 * std::numbers::pi * dcBlockerHz / (factor * sampleRateHz_)));
    block_->dcBlocker = DcBlocker(dcCoefficient_, static_cast<std::size_t>(factor));
}

// --- Settings -------------------------------------------------------------------------------------------

void Distortion::applyTargets(const DistortionSettings& settings, bool offline) noexcept {
    // The stages take their settings first, since anyStageOn_ is read from them right after.
    for (std::size_t s = 0; s < stageCount; ++s) {
        stages_[s].applySmoothed(settings.stage[s]);
    }
    anyStageOn_ = stages_[0].on || stages_[1].on;
    const std::uint64_t live = validOversampling(settings.factor);
    const std::uint64_t render = validOversampling(settings.renderFactor);
    // Offline uses the larger of the two factors: live 2 and render 8 give 8 offline and 2 live.
    // The change is only requested here; setFactor carries it out.
    requestedFactor_ = offline ? std::max(live, render) : live;
    requestedBands_ = std::clamp<std::uint64_t>(settings.bands, 1, maxBands);
    splitLowHz_.target = limitSetting(settings.splitLowHz, lowestSplitHz, highestSplitHz, splitLowHz_.target);
    splitHighHz_.target =
        limitSetting(settings.splitHighHz, lowestSplitHz, highestSplitHz, splitHighHz_.target);
    for (std::size_t b = 0; b < maxBands; ++b) {
        DistoBand& band = block_->bands[b];
        band.onWeight.target = weight(settings.band[b].on);
        band.driveDb.target = limitSetting(settings.band[b].driveDb, -1000, 1000, band.driveDb.target);
    }
    // Taken from the largest of the three factors whether offline or not, so going offline and
    // back doesn't move the latency by itself.
    const std::uint32_t latency =
        oversamplingLatency(std::max({live, render, validOversampling(settings.latencyFactor)}));
    if (latency != latency_) {
        latency_ = latency;
        for (DistoBand& band : block_->bands) {
            for (Upsampler& up : band.up) {
                up.setFactor(currentFactor_);
            }
        }
        for (Downsampler& down : block_->down) {
            // The downsampler is told the latency as well as the factor, so that the wet path
            // stays in line with the dry rings, which read latency_ on each block.
            down.setFactor(currentFactor_, latency_);
        }
    }
}

void Distortion::applySmoothed(const DistortionSettings& settings, bool offline) noexcept {
    applyTargets(settings, offline);
    // Only a flip of the offline flag switches without a fade. A factor changed by the user while
    // the flag stays the same remains requested until processPerSample has faded to dry.
    if (offline != offline_ && requestedFactor_ != currentFactor_) {
        switchFactorAtOnce();
    }
    offline_ = offline;
}

void Distortion::applySnap(const DistortionSettings& settings, bool offline) noexcept {
    for (std::size_t s = 0; s < stageCount; ++s) {
        // The snap comes before applyTargets, so resetFilters below sees the stages at their final
        // curves and gains.
        stages_[s].applySnap(settings.stage[s]);
    }
    applyTargets(settings, offline);
    offline_ = offline;
    splitLowHz_.jump(splitLowHz_.target);
    splitHighHz_.jump(splitHighHz_.target);
    for (DistoBand& band : block_->bands) {
        band.onWeight.jump(band.onWeight.target);
        band.driveDb.jump(band.driveDb.target);
    }
    // Forgetting the factor makes the pending change set up every filter for the requested one.
    currentFactor_ = 0;
    // Must run before resetFilters: it brings the factor and band count up to date, and the reset
    // then clears the filters that will be used.
    applyPendingChange();
    resetFilters();
    // Jumps to full wet at once when a stage is on, so there is no fade and no warm-up after a
    // snap.
    active_.jump(weight(anyStageOn_));
    warmUp_ = 0;
    dryLeft_.clear();
    dryRight_.clear();
    // Drops samples still queued instead of filtering them, as the filters they were meant for
    // have just been reset.
    block_->run.count = 0;
}

// --- Changes of structure -------------------------------------------------------------------------------

void Distortion::applyPendingChange() noexcept {
    if (requestedBands_ != currentBands_) {
        block_->moving.band.fill(true); // the track holds values only for the bands in use before
    }
    // The two bit masks below loop over currentBands_, so the new count is stored before they are
    // rebuilt.
    currentBands_ = requestedBands_;
    updateBandsLive();
    updateMovingPairs();
    if (requestedFactor_ != currentFactor_) {
        setFactor(requestedFactor_);
    }
}

void Distortion::setFactor(std::uint64_t factor) noexcept {
    // Stored first because updateDcBlocker reads it. Changing the factor here without converting
    // or refilling the filters is left to the callers: they either reset or replay.
    currentFactor_ = factor;
    for (DistoBand& band : block_->bands) {
        for (Upsampler& up : band.up) {
            up.setFactor(factor);
        }
    }
    for (Downsampler& down : block_->down) {
        down.setFactor(factor, latency_);
    }
    updateDcBlocker();
}

// Brings the wet path to the state it would have after long silence. It covers all bands, also
// those not in use, so a later change of band count finds them in order.
void Distortion::resetFilters() noexcept {
    Block& b = *block_;
    std::array<float, stageCount> atSilence{};
    for (std::size_t s = 0; s < stageCount; ++s) {
        atSilence[s] = stages_[s].curveAtSilence();
    }
    for (DistoBand& band : b.bands) {
        for (std::size_t p = 0; p < 2; ++p) {
            band.up[p].reset();
            band.history[p].clear();
        }
        for (std::size_t s = 0; s < stageCount; ++s) {
            BandStage& stage = band.stage[s];
            // Also refreshes the stored gains, which the settled path and recordValues read
            // without computing them again. With a curve value of 0.1 at silence and an output
            // gain of 2, the blocker starts from a previous input of 0.2.
            stage.gains = stages_[s].gains(band.driveDb.current, stage.cache);
            // Each blocker starts as if it had always heard silence, which a biased curve shapes into a
            // constant (and a silent stage 1 hands stage 2 silence): silence then comes out as silence, and
            // a sound starts without the step of the bias' offset.
            const DcBlockerState rest{.previousIn = atSilence[s] * stage.gains.output, .previousOut = 0};
            stage.dc = {rest, rest};
        }
    }
    for (std::size_t p = 0; p < 2; ++p) {
        b.down[p].reset();
        b.splits[p].clear();
    }
    updateCrossovers();
}

// Designs both crossovers from the present glide values and gives them to the splits of both
// signal parts alike, which useLeftRight relies on when it mixes their memories.
void Distortion::updateCrossovers() noexcept {
    const double highest = highestCrossover * sampleRateHz_;
    // Low is bounded by highest first, so the clamp below has a valid range. A low split of 3000
    // Hz with a high split of 1000 Hz puts both at 3000 Hz.
    const double lowHz = std::min(highest, static_cast<double>(splitLowHz_.current));
    const double highHz = std::clamp(static_cast<double>(splitHighHz_.current), lowHz, highest);
    std::array<FilterSection, 4> low{};
    std::array<FilterSection, 4> high{};
    designLr4(low, lowHz, sampleRateHz_);
    designLr4(high, highHz, sampleRateHz_);
    for (BandSplit& split : block_->splits) {
        split.low.setCoefficients(low);
        split.high.setCoefficients(high);
        // The all-pass takes the coefficients of the high crossover, so the two must be updated
        // together.
        split.allPass.setCoefficients(high);
    }
    crossoverCountdown_ = crossoverInterval;
}

void Distortion::switchFactorAtOnce() noexcept {
    if (silent()) {
        // Nothing is heard: the change is taken at the next sample, and a warm-up starts from the beginning.
        warmUp_ = 0;
        return;
    }
    // From here on the filters run at the new factor; the replay below gives them a past before
    // the next real sample arrives.
    setFactor(requestedFactor_);
    // Fill the new, empty filters with the newest 64 samples of every band, as if the factor had always
    // been in use, and throw the outputs away. The DC blockers keep the state they have: it tracks the same
    // signal, only shifted by the change in the filters' delay, which leaves a small offset that fades with
    // the blocker's 32 ms.
    Block& b = *block_;
    // Saved and put back afterwards, because the replay runs the shaping as well and would move
    // these states on by samples they have already seen.
    std::array<std::array<std::array<DcBlockerState, 2>, stageCount>, maxBands> dc{};
    for (std::size_t k = 0; k < maxBands; ++k) {
        for (std::size_t s = 0; s < stageCount; ++s) {
            dc[k][s] = b.bands[k].stage[s].dc;
        }
    }
    // The replay uses the settings as they stand, held at index 0, which is why runBands is called
    // with steady true.
    fillSteadyTrack();
    updateBandsLive();
    const RunShape shape = shapeNow(true);
    std::array<float, historyFrames> newest{};
    float* outputs[2] = {b.partOut[0].data(), b.partOut[1].data()};
    // Each pass reads a full chunk beginning at start, so historyFrames has to be a multiple of
    // chunk.
    for (std::size_t start = 0; start < historyFrames; start += chunk) {
        float* inputs[maxBands][2]{};
        for (std::size_t k = 0; k < currentBands_; ++k) {
            for (std::size_t p = 0; p < 2; ++p) {
                b.bands[k].history[p].copyNewest(newest.data(), historyFrames);
                std::copy_n(newest.data() + start, chunk, b.replay[k][p].data());
                inputs[k][p] = b.replay[k][p].data();
            }
        }
        // Calls runBands and not runSegment: the histories hold samples already split into bands,
        // so they must pass neither the crossovers nor the history rings a second time.
        runBands(inputs, 0, chunk, shape, true, outputs);
    }
    for (std::size_t k = 0; k < maxBands; ++k) {
        for (std::size_t s = 0; s < stageCount; ++s) {
            b.bands[k].stage[s].dc = dc[k][s];
        }
    }
}

// --- Per sample -----------------------------------------------------------------------------------------

bool Distortion::stagesSettled() const noexcept {
    return stages_[0].settled() && stages_[1].settled();
}

// Looks at bands in use only, so a glide left open in an unused band doesn't keep blocks off the
// faster paths. The split frequencies count even with one band.
bool Distortion::bandsSettled() const noexcept {
    if (!splitLowHz_.settled() || !splitHighHz_.settled()) {
        return false;
    }
    for (std::size_t k = 0; k < currentBands_; ++k) {
        const DistoBand& band = block_->bands[k];
        if (!band.onWeight.settled() || !band.driveDb.settled()) {
            return false;
        }
    }
    return true;
}

void Distortion::clearDc(std::size_t stage) noexcept {
    for (DistoBand& band : block_->bands) {
        band.stage[stage].dc = {};
    }
}

void Distortion::clearDcOfMutedStages() noexcept {
    for (std::size_t s = 0; s < stageCount; ++s) {
        // A stage at weight 0 is skipped by shapeBand, so its blockers would otherwise hold the
        // state from when it was last heard and give it back on return.
        if (stages_[s].onWeight.current <= 0) {
            clearDc(s);
        }
    }
}

// Moves splits and bands on by one sample. It comes after the stages have stepped, because the
// gains computed here read their new values and their changed flag.
void Distortion::stepBands() noexcept {
    Block& b = *block_;
    if (!b.splitsSettled) {
        if (!splitLowHz_.settled() || !splitHighHz_.settled()) {
            splitLowHz_.step();
            splitHighHz_.step();
            if (crossoverCountdown_ > 0) {
                --crossoverCountdown_;
            }
            // The second condition designs the filters once more on the step where both glides
            // land, so they end exactly on the target instead of up to 15 samples short of it.
            if (crossoverCountdown_ == 0 || (splitLowHz_.settled() && splitHighHz_.settled())) {
                flushRun(); // the samples before this one keep the crossovers they had
                updateCrossovers();
            }
        }
    }
    for (std::size_t k = 0; k < currentBands_; ++k) {
        DistoBand& band = b.bands[k];
        bool moving = false;
        if (b.moving.band[k]) {
            // Asked before the step: on the sample where the drive lands it is settled afterwards,
            // yet the gains still have to be computed for that last value.
            moving = !band.driveDb.settled();
            band.onWeight.step();
            band.driveDb.step();
        }
        for (std::size_t s = 0; s < stageCount; ++s) {
            if (moving || stages_[s].changed) {
                band.stage[s].gains = stages_[s].gains(band.driveDb.current, band.stage[s].cache);
            }
        }
    }
    updateBandsLive();
}

// A pair counts as moving when either its stage or its band moves, as its gains and weight depend
// on both. With two bands in use and only stage 1 moving, bits 1 and 3 are set, which is 10.
void Distortion::updateMovingPairs() noexcept {
    Block& b = *block_;
    std::uint32_t pairs = 0;
    for (std::size_t k = 0; k < currentBands_; ++k) {
        for (std::size_t s = 0; s < stageCount; ++s) {
            pairs |= static_cast<std::uint32_t>(b.moving.stage[s] || b.moving.band[k])
                     << (k * stageCount + s);
        }
    }
    b.movingPairs = pairs;
}

void Distortion::updateBandsLive() noexcept {
    Block& b = *block_;
    std::uint32_t live = 0;
    for (std::size_t k = 0; k < currentBands_; ++k) {
        // Spaced by stageCount so that shapeNow can fill the flags of a whole stage with one
        // shift.
        live |= static_cast<std::uint32_t>(b.bands[k].onWeight.current > 0) << (k * stageCount);
    }
    b.bandsLive = live;
}

Distortion::RunShape Distortion::shapeNow(bool discard) const noexcept {
    const Block& b = *block_;
    std::uint32_t bits = static_cast<std::uint32_t>(discard) << RunShape::discardAt;
    std::uint32_t shapedBits = 0;
    for (std::size_t s = 0; s < stageCount; ++s) {
        const std::uint32_t stage = stages_[s].shape;
        bits |= stage << (RunShape::stageBits * s);
        // Weights are 0 or at least 0.0001 (where the glide lands), so the product is 0 only when one is.
        const std::uint32_t live = (stage >> 2) & 1;
        // live is 0 or 1, so the product is either nothing or the full band mask. Bands 0 and 2
        // live give 010001 in binary; for stage 1 the shift makes it 100010.
        shapedBits |= (live * b.bandsLive) << s;
    }
    return {bits | shapedBits << RunShape::shapedAt};
}

// Adds one sample to the queued run, or starts a new one when the shape differs. Indexes must
// follow each other without gaps, since a run is stored as start and count only; processPerSample
// flushes before it skips a sample.
void Distortion::record(std::size_t index, bool discard) noexcept {
    Block& b = *block_;
    const RunShape shape = shapeNow(discard);
    // Flushed before this sample is added, so the run is filtered with the shape its own samples
    // had.
    if (b.run.count > 0 && !(shape == b.run.shape)) {
        flushRun();
    }
    if (b.run.count == 0) {
        b.run.start = index;
        b.run.shape = shape;
    }
    Track& track = b.track;
    for (std::size_t s = 0; s < stageCount; ++s) {
        if (b.moving.stage[s]) {
            const DistoStage& stage = stages_[s];
            track.stage[s].bias[index] = stage.bias.current;
            track.stage[s].morph[index] = stage.morph.current;
            track.stage[s].crossfade[index] = stage.crossfade.current;
        }
    }
    // Bit 2k + s: band k with stage s changes per sample.
    for (std::uint32_t pending = b.movingPairs; pending != 0; pending &= pending - 1) {
        const auto bit = static_cast<std::size_t>(std::countr_zero(pending));
        const std::size_t k = bit / stageCount;
        const std::size_t s = bit % stageCount;
        const DistoBand& band = b.bands[k];
        Track::Band& values = track.band[k][s];
        values.driveGain[index] = band.stage[s].gains.drive;
        values.outputGain[index] = band.stage[s].gains.output;
        values.weight[index] = band.onWeight.current * stages_[s].onWeight.current;
    }
    track.active[index] = active_.current;
    ++b.run.count;
}

// Writes the present values over a range of track indexes without stepping anything. It takes the
// stored gains as they are, so these have to be up to date.
void Distortion::recordValues(std::size_t from, std::size_t to, const Moving& which) noexcept {
    Block& b = *block_;
    Track& track = b.track;
    for (std::size_t s = 0; s < stageCount; ++s) {
        const DistoStage& stage = stages_[s];
        for (std::size_t i = from; which.stage[s] && i < to; ++i) {
            track.stage[s].bias[i] = stage.bias.current;
            track.stage[s].morph[i] = stage.morph.current;
            track.stage[s].crossfade[i] = stage.crossfade.current;
        }
        for (std::size_t k = 0; k < maxBands; ++k) {
            // A settled stage is written for moving bands as well; record then overwrites those
            // entries sample by sample.
            if (!which.stage[s] && !which.band[k]) {
                continue;
            }
            const DistoBand& band = b.bands[k];
            Track::Band& values = track.band[k][s];
            const DistoStage::Gains gains = band.stage[s].gains;
            const float bandWeight = band.onWeight.current * stage.onWeight.current;
            for (std::size_t i = from; i < to; ++i) {
                values.driveGain[i] = gains.drive;
                values.outputGain[i] = gains.output;
                values.weight[i] = bandWeight;
            }
        }
    }
}

void Distortion::fillSteadyTrack() noexcept {
    // Writes index 0 alone, so the result may only be read by a run with steady true.
    recordValues(0, 1, Moving{{true, true}, {true, true, true}});
}

void Distortion::flushRun() noexcept {
    Run& run = block_->run;
    if (run.count > 0) {
        const std::size_t count = run.count;
        // Emptied here because runSegment doesn't do it; a second flush would otherwise filter the
        // same samples again and move the filter memories on twice.
        run.count = 0;
        runSegment(run.start, count, run.shape, false);
    }
}

// --- Blocks ---------------------------------------------------------------------------------------------

void Distortion::process(float* left, float* right, std::size_t count) noexcept {
    for (std::size_t done = 0; done < count; done += chunk) {
        processBlock(left + done, right + done, std::min(chunk, count - done));
    }
}

void Distortion::processBlock(float* left, float* right, std::size_t count) noexcept {
    Block& b = *block_;
    // The input is copied first because left and right are also the output buffers, and a run may
    // write them before later samples have been read.
    std::copy_n(left, count, b.inLeft.data());
    std::copy_n(right, count, b.inRight.data());
    // Done before anything with memory sees the input: one NaN in a recursive filter or a delay
    // would keep coming out after the input is fine again.
    zeroNonFinite(b.inLeft.data(), b.inRight.data(), count);
    // Runs on each path, so the dry rings are current whenever a fade, an untouched signal part or
    // a dry block needs them.
    dryLeft_.process(b.inLeft.data(), b.dryLeft.data(), count, latency_);
    dryRight_.process(b.inRight.data(), b.dryRight.data(), count, latency_);
    b.outLeft = left;
    b.outRight = right;

    if (silent() && !anyStageOn_ && stagesSettled()) {
        // Off and settled: the delayed dry input, with what each of its samples would do.
        clearDcOfMutedStages();
        // Nothing wet is heard here, so a new factor or band count can be taken without a fade.
        applyPendingChange();
        warmUp_ = 0;
        std::copy_n(b.dryLeft.data(), count, left);
        std::copy_n(b.dryRight.data(), count, right);
        return;
    }
    // The block paths skip the active weight, the band glides and structural changes, so each of
    // those has to be at rest. What fails a test here goes to the per-sample path.
    if (active_.current == 1 && active_.target == 1 && anyStageOn_ && !changePending() && bandsSettled()) {
        if (stagesSettled()) {
            processSettledBlock(count);
            return;
        }
        if (stages_[0].glidesOnly() && stages_[1].glidesOnly()) {
            processGlidingBlock(count);
            return;
        }
    }
    processPerSample(count);
}

void Distortion::processGlidingBlock(std::size_t count) noexcept {
    // Only the stages' continuous settings move, and nothing changes the block's structure: every value is
    // worked out per sample at once, setting by setting, and the whole block is one run.
    Block& b = *block_;
    Track& track = b.track;
    warmUp_ = 0;
    clearDcOfMutedStages();
    updateBandsLive();
    // Taken before glide moves the stages: a morph that lands within the block would otherwise be
    // flagged as settled for samples where it was still moving.
    RunShape shape = shapeNow(false);
    for (std::size_t s = 0; s < stageCount; ++s) {
        DistoStage& stage = stages_[s];
        // Read before glide, after which a drive that lands in this block would look as if it had
        // never moved.
        const bool driveMoves = !stage.driveDb.settled();
        if (!stage.morph.settled()) {
            shape =
                shape.withMorphPerSample(s); // a morph that settles within the block still comes per sample
        }
        const DistoStage::GlideTrack values{b.glideDrive.data(), track.stage[s].bias.data(),
                                            track.stage[s].morph.data(), b.glideAutoGain.data(),
                                            b.glideTrim.data()};
        // Called once per stage, since it advances the stage's state; each band below reads the
        // same values. The drive, auto-gain and trim arrays are shared by the stages and
        // overwritten by the next one.
        stage.glide(count, values);
        for (std::size_t k = 0; k < currentBands_; ++k) {
            DistoBand& band = b.bands[k];
            BandStage& state = band.stage[s];
            Track::Band& out = track.band[k][s];
            // One value serves the block, as neither the band weight nor the stage's on weight
            // moves on this path.
            std::fill_n(out.weight.data(), count, band.onWeight.current * stage.onWeight.current);
            const float bandDriveDb = band.driveDb.current;
            if (driveMoves) {
                for (std::size_t i = 0; i < count; ++i) {
                    const DistoStage::Gains gains =
                        stage.gainsAt(bandDriveDb, values.driveDb[i], values.morph[i], values.autoGain[i],
                                      values.trimDb[i], state.cache);
                    out.driveGain[i] = gains.drive;
                    out.outputGain[i] = gains.output;
                }
            } else {
                // One call brings the cache to the drive; the rest of the block shares its table values.
                (void)stage.gainsAt(bandDriveDb, values.driveDb[0], values.morph[0], values.autoGain[0],
                                    values.trimDb[0], state.cache);
                std::fill_n(out.driveGain.data(), count, state.cache.driveGain);
                stage.outputGains(values, count, state.cache, out.outputGain.data());
            }
            // Leaves the gains of the last sample behind, as stepping would, so a settled block
            // that follows can use them directly.
            state.gains = {out.driveGain[count - 1], out.outputGain[count - 1]};
        }
    }
    // This run is not steady, so runSegment reads the active weight; the path is taken only when
    // that weight is 1.
    std::fill_n(track.active.data(), count, 1.0f);
    runSegment(0, count, shape, false);
}

void Distortion::processSettledBlock(std::size_t count) noexcept {
    warmUp_ = 0;
    clearDcOfMutedStages();
    // Index 0 then stands for each sample of the block, whatever its length, and the steady flag
    // below makes shapeBand read it that way.
    fillSteadyTrack();
    updateBandsLive();
    runSegment(0, count, shapeNow(false), true);
}

void Distortion::processPerSample(std::size_t count) noexcept {
    Block& b = *block_;
    b.run.count = 0;
    // What is settled now stays so for the block (targets change only between blocks): its values go into
    // the whole track at once, and its stage is not stepped.
    Moving settledOnes{};
    for (std::size_t s = 0; s < stageCount; ++s) {
        b.moving.stage[s] = !stages_[s].settled();
        settledOnes.stage[s] = !b.moving.stage[s];
    }
    for (std::size_t k = 0; k < maxBands; ++k) {
        const DistoBand& band = b.bands[k];
        // Checked for unused bands too, because applyPendingChange may bring them into use in the
        // middle of the block.
        b.moving.band[k] = !band.onWeight.settled() || !band.driveDb.settled();
        settledOnes.band[k] = !b.moving.band[k] && settledOnes.stage[0] && settledOnes.stage[1];
    }
    // Comes before updateMovingPairs and the sample loop, so that record only has to write what
    // moves.
    recordValues(0, count, settledOnes);
    updateMovingPairs();
    clearDcOfMutedStages();
    b.splitsSettled = splitLowHz_.settled() && splitHighHz_.settled();
    updateBandsLive();
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t s = 0; s < stageCount; ++s) {
            if (b.moving.stage[s]) {
                stages_[s].step();
            }
        }
        for (std::size_t s = 0; s < stageCount; ++s) {
            // A muted stage's DC blockers are cleared; a settled one was cleared at the block's start.
            if (b.moving.stage[s] && stages_[s].onWeight.current <= 0) {
                // If the weight reaches 0 at sample 10, samples 0 to 9 are still queued and need
                // the blocker states, so they are filtered before the states are cleared.
                if (b.run.count > 0 && b.run.shape.live(s)) {
                    flushRun(); // the run used the stage's DC blockers
                }
                clearDc(s);
            }
        }
        if (silent()) {
            // The queued samples belong to the old factor and band count, so they are filtered
            // before the change on the next line. While the warm-up lasts this makes each run one
            // sample long.
            flushRun();
            applyPendingChange();
            if (!anyStageOn_) {
                warmUp_ = 0;
                b.outLeft[i] = b.dryLeft[i];
                b.outRight[i] = b.dryRight[i];
                continue;
            }
            // Zero means the warm-up is just beginning, so old filter memories are cleared once
            // and then left to fill.
            if (warmUp_ == 0) {
                resetFilters();
            }
            // The filters are fed while the dry signal is heard and the active weight stands
            // still. With a latency of 40, samples 1 to 40 go here and sample 41 begins the
            // fade-in.
            if (warmUp_ < latency_) {
                ++warmUp_;
                stepBands();
                record(i, true);
                continue;
            }
        }
        warmUp_ = 0;
        // A pending change pulls the target to 0, so the sound fades to dry, the branch above
        // takes the change and warms up, and the target then returns to 1.
        active_.target = weight(anyStageOn_ && !changePending());
        active_.step();
        stepBands();
        record(i, false);
    }
    // The last run can't wait for the next block, which brings other buffers and rewrites the
    // track.
    flushRun();
}

// --- Runs -----------------------------------------------------------------------------------------------

void Distortion::useLeftRight(bool leftRight) noexcept {
    // Converting twice in the same direction would corrupt the memories, so the present layout is
    // remembered and compared. The DC blocker states stay out of this: for a linked stage they are
    // left and right in both layouts.
    if (leftRight == leftRight_) {
        return;
    }
    leftRight_ = leftRight;
    // Every filter is linear and both parts have the same ones, so mixing their memories mixes the signals
    // they will put out.
    const auto mixSpans = [leftRight](std::span<float> a, std::span<float> b) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            mixPair(a[i], b[i], leftRight);
        }
    };
    const auto mixStates = [&](auto& first, auto& second) {
        // The first filter's pieces are collected, then matched with the second's by order of
        // visit. Both filters must therefore report the same pieces, of the same lengths and in
        // the same order.
        std::array<std::span<float>, 64> spans{}; // the downsampler has 31 pieces
        std::size_t n = 0;
        first.visitState([&](std::span<float> s) { spans[n++] = s; });
        std::size_t i = 0;
        second.visitState([&](std::span<float> s) { mixSpans(spans[i++], s); });
    };
    Block& b = *block_;
    for (DistoBand& band : b.bands) {
        mixStates(band.up[0], band.up[1]);
        // The histories are converted along with the filters, because switchFactorAtOnce replays
        // them in the layout then in use.
        mixSpans(band.history[0].samples(), band.history[1].samples());
    }
    mixStates(b.down[0], b.down[1]);
    std::array<float*, 24> states{};
    std::size_t n = 0;
    b.splits[0].visitState([&](float& z) { states[n++] = &z; });
    std::size_t i = 0;
    b.splits[1].visitState([&](float& z) { mixPair(*states[i++], z, leftRight); });
}

// Takes count samples from the block's input to the output, with one shape for the whole stretch.
// It moves filter memories on, so each sample may pass here once and in order.
void Distortion::runSegment(std::size_t start, std::size_t count, const RunShape& shape,
                            bool steady) noexcept {
    Block& b = *block_;
    const bool anyLive = shape.live(0) || shape.live(1);
    if (anyLive) {
        // Stages that are all Linked work on left and right: no mid and side between them.
        bool allLinked = true;
        for (std::size_t s = 0; s < stageCount; ++s) {
            allLinked = allLinked && (!shape.live(s) || shape.mode(s) == StereoLinked);
        }
        // With no stage live the layout stays as it was, which spares a conversion that nothing
        // would profit from. A stage at weight 0 has no say in the choice.
        useLeftRight(allLinked);
    }
    const float* inLeft = b.inLeft.data() + start;
    const float* inRight = b.inRight.data() + start;
    if (leftRight_) {
        std::copy_n(inLeft, count, b.parts[0].data());
        std::copy_n(inRight, count, b.parts[1].data());
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            b.parts[0][i] = (inLeft[i] + inRight[i]) * 0.5f;
            b.parts[1][i] = (inLeft[i] - inRight[i]) * 0.5f;
        }
    }
    float* bandInputs[maxBands][2]{};
    if (currentBands_ == 1) {
        // A single band uses the parts directly and passes no crossover.
        bandInputs[0][0] = b.parts[0].data();
        bandInputs[0][1] = b.parts[1].data();
    } else {
        for (std::size_t k = 0; k < currentBands_; ++k) {
            bandInputs[k][0] = b.bandIn[k][0].data();
            bandInputs[k][1] = b.bandIn[k][1].data();
        }
        const float* parts[2] = {b.parts[0].data(), b.parts[1].data()};
        splitBands(b.splits[0], b.splits[1], parts, count, currentBands_, bandInputs);
    }
    for (std::size_t k = 0; k < currentBands_; ++k) {
        for (std::size_t p = 0; p < 2; ++p) {
            b.bands[k].history[p].write(bandInputs[k][p], count);
        }
    }
    float* outputs[2] = {b.partOut[0].data(), b.partOut[1].data()};
    // Also runs when the output is discarded or no stage is live, so the filter memories follow
    // the signal and are ready when a stage comes in.
    runBands(bandInputs, start, count, shape, steady, outputs);

    const float* dryLeft = b.dryLeft.data() + start;
    const float* dryRight = b.dryRight.data() + start;
    float* outLeft = b.outLeft + start;
    float* outRight = b.outRight + start;
    if (shape.discard()) {
        // During the warm-up the caller hears the delayed input, while the results above only
        // served to fill the filters.
        std::copy_n(dryLeft, count, outLeft);
        std::copy_n(dryRight, count, outRight);
        return;
    }
    float* wetLeft = outputs[0];
    float* wetRight = outputs[1];
    if (leftRight_) {
        if (!anyLive) {
            // Without a live stage the delayed input itself is used, free of any trace of the
            // resampling filters and crossovers.
            wetLeft = b.dryLeft.data() + start;
            wetRight = b.dryRight.data() + start;
        }
    } else {
        bool midProcessed = false;
        bool sideProcessed = false;
        for (std::size_t s = 0; s < stageCount; ++s) {
            midProcessed = midProcessed || (shape.live(s) && shape.mode(s) != StereoSide);
            sideProcessed = sideProcessed || (shape.live(s) && shape.mode(s) != StereoMid);
        }
        for (std::size_t i = 0; i < count; ++i) {
            // A part that no live stage works on comes from the delayed input. With one live stage
            // in StereoMid, mid is the processed signal and side the dry one. This needs the wet
            // path to be late by the same latency as the dry rings.
            const float mid = midProcessed ? outputs[0][i] : (dryLeft[i] + dryRight[i]) * 0.5f;
            const float side = sideProcessed ? outputs[1][i] : (dryLeft[i] - dryRight[i]) * 0.5f;
            outputs[0][i] = mid + side;
            outputs[1][i] = mid - side;
        }
    }
    // A settled block is fully wet and has no active values in the track, so it must leave before
    // they are read.
    if (steady) {
        std::copy_n(wetLeft, count, outLeft);
        std::copy_n(wetRight, count, outRight);
        return;
    }
    const float* active = b.track.active.data() + start;
    for (std::size_t i = 0; i < count; ++i) {
        const float a = active[i];
        // At exactly 1 the wet sample is copied, since the formula could round to a slightly
        // different value. At 0.25, a dry 1 and a wet 0 give 0.75.
        outLeft[i] = a == 1 ? wetLeft[i] : dryLeft[i] + (wetLeft[i] - dryLeft[i]) * a;
        outRight[i] = a == 1 ? wetRight[i] : dryRight[i] + (wetRight[i] - dryRight[i]) * a;
    }
}

// Upsamples, shapes and sums the bands, then downsamples the sum. It reads settings from the track
// at start, or at index 0 when steady, and writes no history, which lets the replay use it.
void Distortion::runBands(float* (*bandInputs)[2], std::size_t start, std::size_t count,
                          const RunShape& shape, bool steady, float* const* outputs) noexcept {
    Block& b = *block_;
    for (std::size_t s = 0; s < stageCount; ++s) {
        bool used = false;
        for (std::size_t k = 0; k < currentBands_; ++k) {
            used = used || shape.shaped(k, s);
        }
        // A settled morph holds for the whole run, so the blended curve is worked out once here
        // and shared by the bands. Banks no band will use are left alone.
        if (used && shape.morphSettled(s)) {
            const float morph = b.track.stage[s].morph[steady ? 0 : start];
            stages_[s].currentBank().blend(morph);
            if (shape.crossfading(s)) {
                stages_[s].otherBank().blend(morph);
            }
        }
    }
    const PhaseView sum[2] = {b.down[0].input(), b.down[1].input()};
    for (std::size_t k = 0; k < currentBands_; ++k) {
        // The first band goes straight into the downsamplers' input and overwrites what was there,
        // which spares clearing it. Later bands use the extra buffers and are added, so band 0 has
        // to come first.
        PhaseView work[2] = {sum[0], sum[1]};
        if (k > 0) {
            for (std::size_t p = 0; p < 2; ++p) {
                work[p] = {b.extraBand[p].phase(0), HighBlock::stride, currentFactor_};
            }
        }
        for (std::size_t p = 0; p < 2; ++p) {
            // Done for bands without shaping too: they still belong in the sum, and their delay
            // has to match the others.
            b.bands[k].up[p].process(bandInputs[k][p], count, work[p]);
        }
        shapeBand(k, start, count, shape, steady, work[0], work[1]);
        if (k > 0) {
            for (std::size_t p = 0; p < 2; ++p) {
                for (std::size_t f = 0; f < currentFactor_; ++f) {
                    float* total = sum[p].phase(f);
                    const float* band = work[p].phase(f);
                    for (std::size_t j = 0; j < count; j += 4) {
                        (Float4::load(total + j) + Float4::load(band + j)).store(total + j);
                    }
                }
            }
        }
    }
    for (std::size_t p = 0; p < 2; ++p) {
        b.down[p].process(count, outputs[p]);
    }
}

// Runs the stages one after the other in the same buffers, so stage 1 shapes what stage 0 left. A
// pair with weight 0 leaves the samples as they are.
void Distortion::shapeBand(std::size_t band, std::size_t start, std::size_t count, const RunShape& shape,
                           bool steady, const PhaseView& part0, const PhaseView& part1) noexcept {
    Block& b = *block_;
    for (std::size_t s = 0; s < stageCount; ++s) {
        if (!shape.shaped(band, s)) {
            continue;
        }
        DistoStage& stage = stages_[s];
        const Track::Stage& stageTrack = b.track.stage[s];
        const Track::Band& bandTrack = b.track.band[band][s];
        // A settled block reads index 0 for every sample; a run its own samples, shared by all phases.
        const std::size_t first = steady ? 0 : start;
        ShapeRun run;
        run.driveGain = bandTrack.driveGain.data() + first;
        run.bias = stageTrack.bias.data() + first;
        run.outputGain = bandTrack.outputGain.data() + first;
        run.weight = bandTrack.weight.data() + first;
        run.morph = stageTrack.morph.data() + first;
        run.crossfade = stageTrack.crossfade.data() + first;
        run.current = &stage.currentBank();
        // A null other bank tells the shaper that there is a single curve and no crossfade.
        run.other = shape.crossfading(s) ? &stage.otherBank() : nullptr;
        run.dcBlocker = &b.dcBlocker;
        run.perSample = !steady;
        // Tests just index 0 for a settled block, as the rest of the track isn't filled then. It
        // is true only if each weight of the run is exactly 1.
        run.fullWeight = allOne(run.weight, steady ? 1 : count);
        run.blended = shape.morphSettled(s);
        std::array<DcBlockerState, 2>& dc = b.bands[band].stage[s].dc;
        float* scratch = b.scratch.data();
        // In the left and right layout the live stages are all linked, and the parts already are
        // what a linked stage works on. The StereoMidSide case shapes each part by itself, without
        // a conversion.
        const std::int32_t mode = leftRight_ ? StereoMidSide : shape.mode(s); // left and right: each its own
        switch (mode) {
        case StereoLinked:
            // Here the filters hold mid and side, so the stage turns them into left and right for
            // the curve and back again for the next stage and the downsamplers.
            toLeftRight(part0, part1, count);
            shapeRun(part0, count, run, dc[0], scratch);
            shapeRun(part1, count, run, dc[1], scratch);
            toMidSide(part0, part1, count);
            break;
        case StereoMid:
            // Only mid is shaped. Side stays in part1 untouched, for the other stage to work on or
            // for runSegment to replace with the dry side.
            shapeRun(part0, count, run, dc[0], scratch);
            break;
        case StereoSide:
            shapeRun(part1, count, run, dc[1], scratch);
            break;
        default:
            shapeRun(part0, count, run, dc[0], scratch);
            shapeRun(part1, count, run, dc[1], scratch);
            break;
        }
    }
}

} // namespace qov::varlok
