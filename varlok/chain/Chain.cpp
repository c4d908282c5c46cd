#include "varlok/chain/Chain.h"

#include "kit/dsp/Modulation.h"
#include "kit/dsp/NoteValue.h"
#include "kit/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace qov::varlok {
namespace {

/// Live and render oversampling choices: "Off" (or "Same") 1, then 2x, 4x, 8x and 16x.
std::uint64_t oversamplingFactor(std::int32_t choice) noexcept {
    return std::uint64_t{1} << std::clamp(choice, 0, 4);
}

constexpr std::uint32_t keyMask = 127;
constexpr std::uint32_t distortionFixedLatency = 39;

} // namespace

Chain::Chain(kit::Modulation& modulation, std::int32_t mode) : modulation_(modulation), mode_(mode) {}

std::uint32_t Chain::latencySamples(double sampleRateHz, std::int32_t mode) noexcept {
    const std::uint32_t hits = mode == EffectMode ? HitTools::lookaheadSamples(sampleRateHz) : 0;
    return hits + Limiter::latencySamples(sampleRateHz) + distortionFixedLatency;
}

// --- Parameter readers ------------------------------------------------------------------------------------

double Chain::paramValue(kit::ParamId id) const noexcept { return modulation_.value(id); }

std::int32_t Chain::paramInt(kit::ParamId id) const noexcept {
    const double value = paramValue(id);
    return std::isfinite(value) ? static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0)) : 0;
}

NoteTuning Chain::noteTuning(kit::ParamId note, kit::ParamId cents, kit::ParamId follow,
                             kit::ParamId transpose) const noexcept {
    return {.note = static_cast<float>(paramValue(note)),
            .cents = static_cast<float>(paramValue(cents)),
            .follow = paramOn(follow),
            .transpose = static_cast<float>(paramValue(transpose))};
}

EqSettings Chain::eqSettings(kit::ParamId firstId) const noexcept {
    EqSettings settings;
    const auto mapped = [&](kit::ParamId id) { return modulation_.targets().indexOf(id) >= 0; };
    const auto readCut = [&](EqCutSettings& cut, kit::ParamId base) {
        if (mapped(base)) {
            cut.on = paramOn(base);
        }
        if (mapped(base + 1)) {
            cut.hz = static_cast<float>(paramValue(base + 1));
        }
        if (mapped(base + 2)) {
            cut.slope = paramInt(base + 2);
        }
    };
    readCut(settings.lowCut, firstId + EqOffsetLowCutOn);
    readCut(settings.highCut, firstId + EqOffsetHighCutOn);
    for (std::size_t b = 0; b < settings.bands.size(); ++b) {
        const kit::ParamId base = firstId + EqOffsetBandOn + static_cast<kit::ParamId>(b) * eqBandStride;
        EqBandSettings& band = settings.bands[b];
        if (mapped(base)) {
            band.on = paramOn(base);
        }
        if (mapped(base + 1)) {
            band.shape = paramInt(base + 1);
        }
        if (mapped(base + 2)) {
            band.hz = static_cast<float>(paramValue(base + 2));
        }
        if (mapped(base + 3)) {
            band.gainDb = static_cast<float>(paramValue(base + 3));
        }
        if (mapped(base + 4)) {
            band.q = static_cast<float>(paramValue(base + 4));
        }
    }
    return settings;
}

HitSettings Chain::hitSettings() const noexcept {
    return {.source = paramInt(HitSource),
            .sensitivity = paramFraction(HitSensitivity),
            .dropOn = paramOn(DropOn),
            .dropPitch = static_cast<float>(paramValue(DropPitch)),
            .dropTimeMs = static_cast<float>(paramValue(DropTime)),
            .dropCurve = paramFraction(DropCurve),
            .clickOn = paramOn(ClickOn),
            .clickHz = static_cast<float>(paramValue(ClickTone)),
            .clickLengthMs = static_cast<float>(paramValue(ClickLength)),
            .clickNoise = paramFraction(ClickNoise),
            .clickLevelDb = static_cast<float>(paramValue(ClickLevel)),
            .tailOn = paramOn(TailOn),
            .tailLengthMs = static_cast<float>(paramValue(TailLength)),
            .tailBeats = kit::noteValueBeats(paramInt(TailRate)),
            .tailReleaseMs = static_cast<float>(paramValue(TailRelease))};
}

BassSettings Chain::bassSettings() const noexcept {
    return {.boostOn = paramOn(BoostOn),
            .boostShape = paramInt(BoostShape),
            .boostHz = static_cast<float>(paramValue(BoostHz)),
            .boostGainDb = static_cast<float>(paramValue(BoostGain)),
            .boostQ = static_cast<float>(paramValue(BoostQ)),
            .cleanSubOn = paramOn(CleanSubOn),
            .cleanSubHz = static_cast<float>(paramValue(CleanSubHz)),
            .monoOn = paramOn(MonoOn),
            .monoHz = static_cast<float>(paramValue(MonoHz))};
}

DistortionSettings Chain::distortionSettings() const noexcept {
    DistortionSettings settings;
    for (std::size_t s = 0; s < settings.stage.size(); ++s) {
        const kit::ParamId base = distoStageFirstParam(static_cast<int>(s));
        settings.stage[s] = {.on = paramOn(base + DistoOffsetOn),
                             .driveDb = static_cast<float>(paramValue(base + DistoOffsetDrive)),
                             .bias = paramFraction(base + DistoOffsetBias),
                             .morph = paramFraction(base + DistoOffsetMorph),
                             .autoGain = paramOn(base + DistoOffsetAutoGain),
                             .trimDb = static_cast<float>(paramValue(base + DistoOffsetTrim)),
                             .stereoMode = paramInt(base + DistoOffsetStereo)};
    }
    settings.bands = static_cast<std::uint64_t>(std::clamp(paramInt(DistoBands), 0, 2)) + 1;
    settings.splitLowHz = static_cast<float>(paramValue(SplitLow));
    settings.splitHighHz = static_cast<float>(paramValue(SplitHigh));
    const std::array<std::pair<kit::ParamId, kit::ParamId>, 3> bands{
        {{DistoBand1On, DistoBand1Drive}, {DistoBand2On, DistoBand2Drive}, {DistoBand3On, DistoBand3Drive}}};
    for (std::size_t b = 0; b < bands.size(); ++b) {
        settings.band[b] = {.on = paramOn(bands[b].first), .driveDb = static_cast<float>(paramValue(bands[b].second))};
    }
    settings.factor = oversamplingFactor(paramInt(Oversampling));
    settings.renderFactor = oversamplingFactor(paramInt(RenderOversampling));
    settings.latencyFactor = 16;
    return settings;
}

FeedbackSettings Chain::feedbackSettings() const noexcept {
    return {.on = paramOn(FeedbackOn),
            .tuning = noteTuning(FeedbackNote, FeedbackCents, FeedbackFollow, FeedbackTranspose),
            .amount = paramFraction(FeedbackAmount),
            .driveDb = static_cast<float>(paramValue(FeedbackDrive)),
            .dampingHz = static_cast<float>(paramValue(FeedbackDamping)),
            .tone = paramFraction(FeedbackTone),
            .mix = paramFraction(FeedbackMix)};
}

RingSettings Chain::ringSettings() const noexcept {
    return {.on = paramOn(RingOn),
            .tuning = noteTuning(RingNote, RingCents, RingFollow, RingTranspose),
            .ratio = static_cast<float>(paramValue(RingRatio)),
            .mix = paramFraction(RingMix)};
}

CombSettings Chain::combSettings() const noexcept {
    return {.on = paramOn(CombOn),
            .tuning = noteTuning(CombNote, CombCents, CombFollow, CombTranspose),
            .resonance = paramFraction(CombResonance),
            .negative = paramOn(CombNegative),
            .mix = paramFraction(CombMix)};
}

PhaserSettings Chain::phaserSettings() const noexcept {
    return {.on = paramOn(PhaserOn),
            .mode = paramInt(PhaserMode),
            .stages = static_cast<std::size_t>(std::clamp(paramInt(PhaserStages), 0, 8)) + 4,
            .rate = paramInt(PhaserRate),
            .rateHz = paramValue(PhaserHz),
            .depth = paramFraction(PhaserDepth),
            .feedback = paramFraction(PhaserFeedback),
            .centreHz = static_cast<float>(paramValue(PhaserCentre)),
            .delayMs = static_cast<float>(paramValue(PhaserDelay)),
            .spread = paramFraction(PhaserSpread),
            .mix = paramFraction(PhaserMix)};
}

GateSettings Chain::gateSettings() const noexcept {
    return {.thresholdDb = static_cast<float>(paramValue(GateThreshold)),
            .hysteresisDb = static_cast<float>(paramValue(GateHysteresis)),
            .attackMs = static_cast<float>(paramValue(GateAttack)),
            .holdMs = static_cast<float>(paramValue(GateHold)),
            .releaseMs = static_cast<float>(paramValue(GateRelease)),
            .rangeDb = gateRangeDb(static_cast<float>(paramValue(GateRange)))};
}

LimiterSettings Chain::limiterSettings() const noexcept {
    return {.ceilingDb = static_cast<float>(paramValue(Ceiling)),
            .truePeak = paramOn(TruePeak),
            .autoRelease = paramOn(AutoRelease),
            .releaseMs = static_cast<float>(paramValue(LimiterRelease))};
}

// --- Settings ---------------------------------------------------------------------------------------------

void Chain::applyParams(const kit::Transport& transport, bool offline, bool snap) noexcept {
    transport_ = transport;
    const HitSettings hits = hitSettings();
    const BassSettings bass = bassSettings();
    const EqSettings preEq = eqSettings(PreLowCutOn);
    const DistortionSettings distortion = distortionSettings();
    const FeedbackSettings feedback = feedbackSettings();
    const RingSettings ring = ringSettings();
    const CombSettings comb = combSettings();
    const PhaserSettings phaser = phaserSettings();
    const EqSettings eq = eqSettings(EqLowCutOn);

    const std::array<std::uint64_t, 4> choices{
        static_cast<std::uint64_t>(std::max(0, paramInt(Disto1CurveA))),
        static_cast<std::uint64_t>(std::max(0, paramInt(Disto1CurveB))),
        static_cast<std::uint64_t>(std::max(0, paramInt(Disto2CurveA))),
        static_cast<std::uint64_t>(std::max(0, paramInt(Disto2CurveB)))};
    curveSlots_.pullTables(distortion_.intake(0), distortion_.intake(1), choices);

    gate_.applySettings(gateSettings());
    gateKeyedBySelf_ = paramInt(GateKey) == 1;
    gate_.setOn(paramOn(GateOn));
    limiter_.applySettings(limiterSettings());
    limiter_.setOn(paramOn(LimiterOn));

    inputGain_.target = kit::dsp::dbToGain(static_cast<float>(paramValue(InputGain)));
    outputGain_.target = kit::dsp::dbToGain(static_cast<float>(paramValue(OutputGain)));
    mix_.target = paramFraction(Mix);
    const float dryTarget = paramOn(Delta) ? 0.0f : 1.0f;

    if (snap) {
        inputGain_.jump(inputGain_.target);
        outputGain_.jump(outputGain_.target);
        mix_.jump(mix_.target);
        dryWeight_.jump(dryTarget);
        std::ranges::fill(dryLeft_, 0.0f);
        std::ranges::fill(dryRight_, 0.0f);
        dryWrite_ = 0;
        if (mode_ == EffectMode) {
            hitTools_.reset(hits);
            hitTools_.applySettings(hits, transport.tempo);
        }
        bass_.applySnap(bass);
        preEq_.applySnap(preEq);
        distortion_.applySnap(distortion, offline);
        feedback_.applySnap(feedback);
        ring_.applySnap(ring);
        comb_.applySnap(comb);
        phaser_.applySnap(phaser, transport);
        gate_.reset();
        eq_.applySnap(eq);
        limiter_.reset();
    } else {
        dryWeight_.target = dryTarget;
        if (mode_ == EffectMode) {
            hitTools_.applySettings(hits, transport.tempo);
        }
        bass_.apply(bass);
        preEq_.apply(preEq);
        distortion_.applySmoothed(distortion, offline);
        feedback_.apply(feedback);
        ring_.apply(ring);
        comb_.apply(comb);
        phaser_.apply(phaser, transport);
        eq_.apply(eq);
    }
    keyDelay_ = std::min(distortion_.latency(), keyMask);
    bass_.setCleanSubDelay(distortion_.latency());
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
    dryLeft_.assign(latency + 1, 0.0f);
    dryRight_.assign(latency + 1, 0.0f);
    dryWrite_ = 0;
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
    dryDelay_ = std::min(static_cast<std::uint32_t>(dryLeft_.size() - 1),
                         hits + Limiter::latencySamples(sampleRateHz_) + distortion_.latency());
}

void Chain::noteOn(std::int32_t key) noexcept {
    if (key < 0) {
        return;
    }
    const auto note = static_cast<float>(key);
    feedback_.noteOn(note);
    ring_.noteOn(note);
    comb_.noteOn(note);
}

// --- Processing -------------------------------------------------------------------------------------------

void Chain::raisePeaks(std::array<std::atomic<float>, 2>& peaks, const float* left, const float* right,
                       std::uint32_t n) noexcept {
    float largestLeft = 0;
    float largestRight = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        largestLeft = std::max(largestLeft, std::abs(left[i]));
        largestRight = std::max(largestRight, std::abs(right[i]));
    }
    if (largestLeft > peaks[0].load(std::memory_order_relaxed)) {
        peaks[0].store(largestLeft, std::memory_order_relaxed);
    }
    if (largestRight > peaks[1].load(std::memory_order_relaxed)) {
        peaks[1].store(largestRight, std::memory_order_relaxed);
    }
}

void Chain::applyGain(SmoothedValue& gain, Block& left, Block& right, std::uint32_t n) noexcept {
    if (gain.settled()) {
        const float settled = gain.current;
        if (settled != 1.0f) {
            for (std::uint32_t i = 0; i < n; ++i) {
                left[i] *= settled;
                right[i] *= settled;
            }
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
        Block keys{};
        for (std::uint32_t i = 0; i < n; ++i) {
            keys[i] = keyHistory_[(keyWrite_ - keyDelay_ + i) & keyMask];
        }
        gate_.process(keys.data(), left.data(), right.data(), n);
    }
    keyWrite_ = (keyWrite_ + n) & keyMask;
}

void Chain::mixWithDry(const Block& rawLeft, const Block& rawRight, Block& left, Block& right,
                       std::uint32_t n) noexcept {
    const auto length = static_cast<std::uint32_t>(dryLeft_.size());
    const bool wetOnly = mix_.settled() && dryWeight_.settled() && mix_.current == 1.0f && dryWeight_.current == 1.0f;
    for (std::uint32_t i = 0; i < n; ++i) {
        const float wet = mix_.step();
        const float dry = dryWeight_.step();
        dryWrite_ = dryWrite_ + 1 == length ? 0 : dryWrite_ + 1;
        dryLeft_[dryWrite_] = rawLeft[i];
        dryRight_[dryWrite_] = rawRight[i];
        if (wetOnly || (wet == 1.0f && dry == 1.0f)) {
            continue;
        }
        const std::uint32_t read = dryWrite_ >= dryDelay_ ? dryWrite_ - dryDelay_ : dryWrite_ + length - dryDelay_;
        const float dryLeft = dryLeft_[read];
        const float dryRight = dryRight_[read];
        left[i] = wet * (left[i] - dryLeft) + dry * dryLeft;
        right[i] = wet * (right[i] - dryRight) + dry * dryRight;
    }
}

void Chain::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                    std::uint32_t frames, const ChainInputs& inputs) noexcept {
    const std::uint32_t n = std::min(frames, maxFrames);
    Block rawLeft{};
    Block rawRight{};
    for (std::uint32_t i = 0; i < n; ++i) {
        // A sample that is not a number would poison every filter after it.
        rawLeft[i] = std::isfinite(inLeft[i]) ? inLeft[i] : 0.0f;
        rawRight[i] = std::isfinite(inRight[i]) ? inRight[i] : 0.0f;
    }
    raisePeaks(inputPeaks_, rawLeft.data(), rawRight.data(), n);
    inputScope_.write(rawLeft.data(), rawRight.data(), n, transport_);
    inputRing_.write(rawLeft.data(), rawRight.data(), n);

    Block left = rawLeft;
    Block right = rawRight;
    applyGain(inputGain_, left, right, n);
    if (mode_ == EffectMode) {
        hitTools_.process(left.data(), right.data(), n, inputs);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        keyHistory_[(keyWrite_ + i) & keyMask] = std::max(std::abs(left[i]), std::abs(right[i]));
    }
    bass_.process(left.data(), right.data(), n);
    preEq_.process(left.data(), right.data(), n);
    preRing_.write(left.data(), right.data(), n);
    distortion_.process(left.data(), right.data(), n);
    feedback_.process(left.data(), right.data(), n);
    ring_.process(left.data(), right.data(), n);
    comb_.process(left.data(), right.data(), n);
    phaser_.process(left.data(), right.data(), n);
    bass_.addCleanSub(left.data(), right.data(), n);
    runGate(left, right, n);
    eq_.process(left.data(), right.data(), n);
    applyGain(outputGain_, left, right, n);
    limiter_.process(left.data(), right.data(), n);
    mixWithDry(rawLeft, rawRight, left, right, n);

    std::copy_n(left.data(), n, outLeft);
    std::copy_n(right.data(), n, outRight);
    raisePeaks(outputPeaks_, outLeft, outRight, n);
    outputScope_.write(outLeft, outRight, n, transport_);
    outputRing_.write(outLeft, outRight, n);
    if (transport_.playing) {
        transport_.songPosition += n * transport_.tempo / (sampleRateHz_ * 60);
    }
}

} // namespace qov::varlok
