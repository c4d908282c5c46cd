// How the chain's parameters reach its stages: read once per piece of a host block, and between the
// sub-blocks of a piece only the ones the modulation moves, each stage deriving again only when one of its
// own changed.

#include "kit/dsp/FastMath.h"
#include "kit/dsp/Modulation.h"
#include "kit/dsp/NoteValue.h"
#include "varlok/chain/Chain.h"

#include <algorithm>
#include <cmath>

namespace qov::varlok {
namespace {

using kit::ParamId;

/// Live and render oversampling choices: "Off" (or "Same") 1, then 2x, 4x, 8x and 16x.
std::uint64_t oversamplingFactor(std::int32_t choice) noexcept {
    // The clamp keeps the shift between 0 and 4, so a choice outside the list still gives a factor
    // from 1 to 16. Choice 3 gives 1 << 3 = 8.
    return std::uint64_t{1} << std::clamp(choice, 0, 4);
}

// The largest key delay applyGroups hands on, with the low seven bits all set.
constexpr std::uint32_t keyMask = 127;

/// The parameters in groups that each reach one place; a bit each in a mask.
enum Group : std::uint32_t {
    // The bit positions follow the order of the first ids in groupOf, which returns 1 << index
    // into that list. A new group has to be put at the same place in both, and allGroups widened
    // to match.
    GainsGroup = 1u << 0,
    HitsGroup = 1u << 1,
    BassGroup = 1u << 2,
    PreEqGroup = 1u << 3,
    DistortionGroup = 1u << 4,
    FeedbackGroup = 1u << 5,
    RingGroup = 1u << 6,
    CombGroup = 1u << 7,
    PhaserGroup = 1u << 8,
    GateGroup = 1u << 9,
    EqGroup = 1u << 10,
    LimiterGroup = 1u << 11,
};
// Twelve groups, so bits 0 to 11 are set. applyParams passes this to have every stage's settings
// read again.
constexpr std::uint32_t allGroups = (1u << 12) - 1;

/// The group of a chain parameter, by the first id of each.
std::uint32_t groupOf(ParamId id) noexcept {
    // Must stay in ascending id order, with one entry for each Group bit. A group runs from its
    // own first id up to the one before the next entry.
    constexpr std::array<ParamId, 12> firsts{InputGain, HitSource,  BoostOn,    PreLowCutOn,
                                             Disto1On,  FeedbackOn, RingOn,     CombOn,
                                             PhaserOn,  GateOn,     EqLowCutOn, LimiterOn};
    std::uint32_t group = 0;
    // Walks up while the id has reached the next group's first id. DistoBands is id 72: it passes
    // 4, 19, 28 and 54 but not FeedbackOn at 83, so it stops at index 4, the DistortionGroup. The
    // size test comes first so that the last group never looks past the array; it also means any
    // id from LimiterOn up lands in LimiterGroup, which is why applyModulation filters by
    // chainParamCount beforehand.
    while (group + 1 < firsts.size() && id >= firsts[group + 1]) {
        ++group;
    }
    return 1u << group;
}

/// The chain's readers over any source of values: `Source::value(id)` and `Source::mapped(id)`.
template <class Source> struct Reader {
    // Held by reference, so the source has to outlive the reader; the callers keep it in a local
    // beside it.
    const Source& source;

    [[nodiscard]] double value(ParamId id) const noexcept { return source.value(id); }
    [[nodiscard]] float number(ParamId id) const noexcept { return static_cast<float>(value(id)); }
    // Switches are stored as numbers and may sit between 0 and 1 under modulation; they flip above
    // one half. NaN compares false and reads as off.
    [[nodiscard]] bool on(ParamId id) const noexcept { return value(id) > 0.5; }
    // Percent to a fraction: 35 becomes 0.35. The division is done in double and narrowed
    // afterwards.
    [[nodiscard]] float fraction(ParamId id) const noexcept { return static_cast<float>(value(id) / 100); }
    [[nodiscard]] std::int32_t whole(ParamId id) const noexcept {
        const double v = value(id);
        // Converting a double that doesn't fit an int32 is undefined behaviour, so NaN and
        // infinities become 0 and the rest is clamped to the int32 range first. The cast drops the
        // fraction, so a choice modulated to 2.9 is still choice 2.
        return std::isfinite(v) ? static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
    }

    [[nodiscard]] NoteTuning tuning(ParamId note, ParamId cents, ParamId follow,
                                    ParamId transpose) const noexcept {
        return {.note = number(note),
                .cents = number(cents),
                .follow = on(follow),
                .transpose = number(transpose)};
    }

    // Only mapped parameters overwrite the settings; an unmapped one leaves the default that
    // EqSettings starts with. One function serves both EQs because their ids have the same layout
    // from firstId on.
    [[nodiscard]] EqSettings eq(ParamId firstId) const noexcept {
        EqSettings settings;
        // Relies on the on, frequency and slope ids of a cut following one another in that order,
        // for the low cut and the high cut alike.
        const auto readCut = [&](EqCutSettings& cut, ParamId base) {
            if (source.mapped(base)) {
                cut.on = on(base);
            }
            if (source.mapped(base + 1)) {
                cut.hz = number(base + 1);
            }
            if (source.mapped(base + 2)) {
                cut.slope = whole(base + 2);
            }
        };
        readCut(settings.lowCut, firstId + EqOffsetLowCutOn);
        readCut(settings.highCut, firstId + EqOffsetHighCutOn);
        for (std::size_t b = 0; b < settings.bands.size(); ++b) {
            // For the Pre EQ, firstId is 28, so band index 2 starts at 28 + 6 + 2 * 5 = 44, which
            // is PreBand3On. The offsets 1 to 4 below are then shape, frequency, gain and Q.
            const ParamId base = firstId + EqOffsetBandOn + static_cast<ParamId>(b) * eqBandStride;
            EqBandSettings& band = settings.bands[b];
            if (source.mapped(base)) {
                band.on = on(base);
            }
            if (source.mapped(base + 1)) {
                band.shape = whole(base + 1);
            }
            if (source.mapped(base + 2)) {
                band.hz = number(base + 2);
            }
            if (source.mapped(base + 3)) {
                band.gainDb = number(base + 3);
            }
            if (source.mapped(base + 4)) {
                band.q = number(base + 4);
            }
        }
        return settings;
    }

    [[nodiscard]] HitSettings hits() const noexcept {
        return {.source = whole(HitSource),
                .sensitivity = fraction(HitSensitivity),
                .dropOn = on(DropOn),
                .dropPitch = number(DropPitch),
                .dropTimeMs = number(DropTime),
                .dropCurve = fraction(DropCurve),
                .clickOn = on(ClickOn),
                .clickHz = number(ClickTone),
                .clickLengthMs = number(ClickLength),
                .clickNoise = fraction(ClickNoise),
                .clickLevelDb = number(ClickLevel),
                .tailOn = on(TailOn),
                .tailLengthMs = number(TailLength),
                .tailBeats = kit::noteValueBeats(whole(TailRate)),
                .tailReleaseMs = number(TailRelease)};
    }

    [[nodiscard]] BassSettings bass() const noexcept {
        return {.boostOn = on(BoostOn),
                .boostShape = whole(BoostShape),
                .boostHz = number(BoostHz),
                .boostGainDb = number(BoostGain),
                .boostQ = number(BoostQ),
                .cleanSubOn = on(CleanSubOn),
                .cleanSubHz = number(CleanSubHz),
                .monoOn = on(MonoOn),
                .monoHz = number(MonoHz)};
    }

    // Gathers both stages, the band split and the oversampling. The curve choices are left out:
    // they go through curveChoices to the curve slots instead.
    [[nodiscard]] DistortionSettings distortion() const noexcept {
        DistortionSettings settings;
        for (std::size_t s = 0; s < settings.stage.size(); ++s) {
            const ParamId base = distoStageFirstParam(static_cast<int>(s));
            settings.stage[s] = {.on = on(base + DistoOffsetOn),
                                 .driveDb = number(base + DistoOffsetDrive),
                                 .bias = fraction(base + DistoOffsetBias),
                                 .morph = fraction(base + DistoOffsetMorph),
                                 .autoGain = on(base + DistoOffsetAutoGain),
                                 .trimDb = number(base + DistoOffsetTrim),
                                 .stereoMode = whole(base + DistoOffsetStereo)};
        }
        // The choice counts from 0 and the band count from 1: choices 0, 1 and 2 give 1, 2 and 3
        // bands. Clamping before the cast keeps a negative choice from wrapping to a huge unsigned
        // count.
        settings.bands = static_cast<std::uint64_t>(std::clamp(whole(DistoBands), 0, 2)) + 1;
        settings.splitLowHz = number(SplitLow);
        settings.splitHighHz = number(SplitHigh);
        const std::array<std::pair<ParamId, ParamId>, 3> bands{{{DistoBand1On, DistoBand1Drive},
                                                                {DistoBand2On, DistoBand2Drive},
                                                                {DistoBand3On, DistoBand3Drive}}};
        for (std::size_t b = 0; b < bands.size(); ++b) {
            settings.band[b] = {.on = on(bands[b].first), .driveDb = number(bands[b].second)};
        }
        settings.factor = oversamplingFactor(whole(Oversampling));
        settings.renderFactor = oversamplingFactor(whole(RenderOversampling));
        // Fixed at the highest factor oversamplingFactor can return, and so independent of both
        // the live and the render choice.
        settings.latencyFactor = 16;
        return settings;
    }

    // Ordered stage 1 A, stage 1 B, stage 2 A, stage 2 B, the order in which pullTables receives
    // them. A negative choice is raised to 0, since the cast to unsigned would otherwise turn it
    // into a huge index.
    [[nodiscard]] std::array<std::uint64_t, 4> curveChoices() const noexcept {
        return {static_cast<std::uint64_t>(std::max(0, whole(Disto1CurveA))),
                static_cast<std::uint64_t>(std::max(0, whole(Disto1CurveB))),
                static_cast<std::uint64_t>(std::max(0, whole(Disto2CurveA))),
                static_cast<std::uint64_t>(std::max(0, whole(Disto2CurveB)))};
    }

    [[nodiscard]] FeedbackSettings feedback() const noexcept {
        return {.on = on(FeedbackOn),
                .tuning = tuning(FeedbackNote, FeedbackCents, FeedbackFollow, FeedbackTranspose),
                .amount = fraction(FeedbackAmount),
                .driveDb = number(FeedbackDrive),
                .dampingHz = number(FeedbackDamping),
                .tone = fraction(FeedbackTone),
                .mix = fraction(FeedbackMix)};
    }

    [[nodiscard]] RingSettings ring() const noexcept {
        return {.on = on(RingOn),
                .tuning = tuning(RingNote, RingCents, RingFollow, RingTranspose),
                .ratio = number(RingRatio),
                .mix = fraction(RingMix)};
    }

    [[nodiscard]] CombSettings comb() const noexcept {
        return {.on = on(CombOn),
                .tuning = tuning(CombNote, CombCents, CombFollow, CombTranspose),
                .resonance = fraction(CombResonance),
                .negative = on(CombNegative),
                .mix = fraction(CombMix)};
    }

    [[nodiscard]] PhaserSettings phaser() const noexcept {
        // The stage choice is an index from 0 to 8 that stands for 4 to 12 stages, so choice 2
        // gives 6.
        return {.on = on(PhaserOn),
                .mode = whole(PhaserMode),
                .stages = static_cast<std::size_t>(std::clamp(whole(PhaserStages), 0, 8)) + 4,
                .rate = whole(PhaserRate),
                .rateHz = value(PhaserHz),
                .depth = fraction(PhaserDepth),
                .feedback = fraction(PhaserFeedback),
                .centreHz = number(PhaserCentre),
                .delayMs = number(PhaserDelay),
                .spread = fraction(PhaserSpread),
                .mix = fraction(PhaserMix)};
    }

    // The gate's switch and its key choice are not part of these settings; applyGroups reads them
    // separately. The range goes through gateRangeDb before the gate sees it.
    [[nodiscard]] GateSettings gate() const noexcept {
        return {.thresholdDb = number(GateThreshold),
                .hysteresisDb = number(GateHysteresis),
                .attackMs = number(GateAttack),
                .holdMs = number(GateHold),
                .releaseMs = number(GateRelease),
                .rangeDb = gateRangeDb(number(GateRange))};
    }

    [[nodiscard]] LimiterSettings limiter() const noexcept {
        return {.ceilingDb = number(Ceiling),
                .truePeak = on(TruePeak),
                .autoRelease = on(AutoRelease),
                .releaseMs = number(LimiterRelease)};
    }
};

/// Straight through the modulation: what the public readers give.
struct LiveValues {
    const kit::Modulation& modulation;
    [[nodiscard]] double value(ParamId id) const noexcept { return modulation.value(id); }
    // A parameter counts as mapped when the modulation's target list contains it; a negative index
    // means it isn't there.
    [[nodiscard]] bool mapped(ParamId id) const noexcept { return modulation.targets().indexOf(id) >= 0; }
};

} // namespace

/// The values as the chain read them last, for the stages.
struct Chain::TakenValues {
    // Reads the chain's stored copies rather than the modulation, so all stages in one applyGroups
    // call work from the same values, including those applyModulation has just written.
    const Chain& chain;
    [[nodiscard]] double value(ParamId id) const noexcept {
        // An id outside the chain's table reads as 0 instead of running past the array.
        return id < chainParamCount ? chain.values_[id] : 0.0;
    }
    [[nodiscard]] bool mapped(ParamId id) const noexcept { return id < chainParamCount && chain.mapped_[id]; }
};

// --- Parameter readers ------------------------------------------------------------------------------------

double Chain::paramValue(kit::ParamId id) const noexcept {
    return modulation_.value(id);
}

// Converts exactly as the stage settings do, so it gives 0 for a non-finite value and truncates
// toward zero.
std::int32_t Chain::paramInt(kit::ParamId id) const noexcept {
    const LiveValues live{modulation_};
    return Reader<LiveValues>{live}.whole(id);
}

NoteTuning Chain::noteTuning(kit::ParamId note, kit::ParamId cents, kit::ParamId follow,
                             kit::ParamId transpose) const noexcept {
    const LiveValues live{modulation_};
    return Reader<LiveValues>{live}.tuning(note, cents, follow, transpose);
}

EqSettings Chain::eqSettings(kit::ParamId firstId) const noexcept {
    const LiveValues live{modulation_};
    return Reader<LiveValues>{live}.eq(firstId);
}

// --- Settings ---------------------------------------------------------------------------------------------

void Chain::findMappedParams() noexcept {
    // Caches the target lookup for each id, so the EQ readers needn't search the list whenever
    // they run. It has to run before applyParams, and again if the target list changes, or the EQs
    // would go by stale flags.
    for (ParamId id = 0; id < chainParamCount; ++id) {
        mapped_[id] = modulation_.targets().indexOf(id) >= 0;
    }
}

void Chain::applyParams(const kit::Transport& transport, bool offline, bool snap) noexcept {
    modulation_.readValues(0, values_);
    // Remembered so that applyModulation can tell whether the routes have changed since this full
    // read.
    matrixRevision_ = modulation_.matrixRevision();
    applyGroups(allGroups, transport, offline, snap);
}

void Chain::applyModulation(const kit::Transport& transport, bool offline) noexcept {
    // The moved ids are enough only while the routes stay the same. After a change everything is
    // read again, but without a snap, so the stages go on from their present state.
    if (modulation_.matrixRevision() != matrixRevision_) {
        applyParams(transport, offline, false); // routes came or went: every value may have moved
        return;
    }
    std::uint32_t changed = 0;
    for (const ParamId id : modulation_.movedIds()) {
        // The list can hold ids of a product's own parameters, which lie after the chain's and
        // have no place in values_.
        if (id < chainParamCount) {
            const double value = modulation_.value(id);
            // An id reported as moved may have come back to the value already taken; then its
            // group's bit stays clear and its stage isn't derived again.
            if (!(value == values_[id])) {
                values_[id] = value;
                changed |= groupOf(id);
            }
        }
    }
    // Called even when nothing changed, because applyGroups also has work that depends on the
    // transport, the offline flag and newly published curves.
    applyGroups(changed, transport, offline, false);
}

// Works in a fixed order: refresh the cached settings, hand the curve tables over, set the gate,
// limiter and gains, then either snap or update the remaining stages, and last pass on the
// distortion's latency. A snap needs allGroups, because it uses the cached hit, distortion and
// phaser settings whatever the mask says.
void Chain::applyGroups(std::uint32_t groups, const kit::Transport& transport, bool offline,
                        bool snap) noexcept {
    const TakenValues taken{*this};
    const Reader<TakenValues> read{taken};
    transport_ = transport;
    // Kept in a member because the hit tools take their settings at every call along with the
    // tempo, even when no hit parameter changed.
    if ((groups & HitsGroup) != 0) {
        hits_ = read.hits();
    }
    if ((groups & DistortionGroup) != 0) {
        distortionSettings_ = read.distortion();
        curveChoices_ = read.curveChoices();
    }
    if ((groups & PhaserGroup) != 0) {
        phaserSettings_ = read.phaser();
    }
    // Handed over at every call: the curve slots and the distortion take what the editor published, and the
    // phaser follows the song position.
    curveSlots_.pullTables(distortion_.intake(0), distortion_.intake(1), curveChoices_);

    if ((groups & GateGroup) != 0) {
        gate_.applySettings(read.gate());
        // Only choice 1 keys the gate from itself; every other value clears the flag.
        gateKeyedBySelf_ = read.whole(GateKey) == 1;
        gate_.setOn(read.on(GateOn));
    }
    if ((groups & LimiterGroup) != 0) {
        limiter_.applySettings(read.limiter());
        limiter_.setOn(read.on(LimiterOn));
    }
    // Sets targets only; the current gains are left to move toward them unless the snap below
    // jumps them there.
    if ((groups & GainsGroup) != 0) {
        inputGain_.target = kit::dsp::dbToGain(read.number(InputGain));
        outputGain_.target = kit::dsp::dbToGain(read.number(OutputGain));
        mix_.target = read.fraction(Mix);
        // With Delta on the dry signal's weight goes to 0, otherwise it is 1. Kept apart from
        // dryWeight_ because both branches below need it, whether or not this group changed.
        dryTarget_ = read.on(Delta) ? 0.0f : 1.0f;
    }

    if (snap) {
        inputGain_.jump(inputGain_.target);
        outputGain_.jump(outputGain_.target);
        mix_.jump(mix_.target);
        dryWeight_.jump(dryTarget_);
        // Clears the stored dry signal and starts writing from the beginning, so nothing from
        // before the snap is mixed in afterwards.
        std::ranges::fill(dryLeft_, 0.0f);
        std::ranges::fill(dryRight_, 0.0f);
        dryWrite_ = 0;
        if (mode_ == EffectMode) {
            hitTools_.reset(hits_);
            hitTools_.applySettings(hits_, transport.tempo);
        }
        bass_.applySnap(read.bass());
        preEq_.applySnap(read.eq(PreLowCutOn));
        distortion_.applySnap(distortionSettings_, offline);
        feedback_.applySnap(read.feedback());
        ring_.applySnap(read.ring());
        comb_.applySnap(read.comb());
        phaser_.applySnap(phaserSettings_, transport);
        // The gate's settings and switch were already applied above, so only its running state is
        // left to reset; the limiter below is handled the same way.
        gate_.reset();
        eq_.applySnap(read.eq(EqLowCutOn));
        limiter_.reset();
    } else {
        dryWeight_.target = dryTarget_;
        if (mode_ == EffectMode) {
            hitTools_.applySettings(hits_, transport.tempo);
        }
        if ((groups & BassGroup) != 0) {
            bass_.apply(read.bass());
        }
        if ((groups & PreEqGroup) != 0) {
            preEq_.apply(read.eq(PreLowCutOn));
        }
        // Runs whatever the mask says, so a change of the offline flag reaches the distortion
        // without any parameter moving.
        distortion_.applySmoothed(distortionSettings_, offline);
        if ((groups & FeedbackGroup) != 0) {
            feedback_.apply(read.feedback());
        }
        if ((groups & RingGroup) != 0) {
            ring_.apply(read.ring());
        }
        if ((groups & CombGroup) != 0) {
            comb_.apply(read.comb());
        }
        phaser_.apply(phaserSettings_, transport);
        if ((groups & EqGroup) != 0) {
            eq_.apply(read.eq(EqLowCutOn));
        }
    }
    // Read after the distortion has taken its settings, so the latency belongs to them. The key
    // delay is capped at 127: a latency of 60 stays 60, one of 200 becomes 127. The clean sub gets
    // the full latency.
    keyDelay_ = std::min(distortion_.latency(), keyMask);
    bass_.setCleanSubDelay(distortion_.latency());
}

} // namespace qov::varlok
