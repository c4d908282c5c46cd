/*
 * Turns each row of the preset table into a complete state text by running its program on a
 * builder. The value setters write straight into the builder's parameter store, while routes and
 * macros wait in two lists until toStateText adds them to the modulation matrix. That delay
 * matters for macros: their links are measured from the values the finished program leaves, so the
 * order of calls within a preset doesn't change where a macro starts. The matrix must be complete
 * before the modulation's texts are collected and written together with the store.
 * VarlokFx::factoryPresets builds the list once and hands out a view of it.
 */
#include "varlok/effect/EffectPresets.h"

#include "kit/StateText.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/effect/EffectParams.h"
#include "varlok/effect/VarlokFx.h"

#include <algorithm>
#include <memory>

namespace qov::varlok {

// store_ has to stay declared before modulation_ in the class: members are built in declaration
// order, and the modulation engine is handed the store.
EffectPresetBuilder::EffectPresetBuilder()
    : store_(effectParams()), modulation_(store_, effectFirstModParam, kit::Modulation::maxMacros) {}

// The other value setters all end here. A write takes effect at once, so a later call for the same
// id wins, and isOn sees what the calls before it left.
EffectPresetBuilder& EffectPresetBuilder::set(kit::ParamId id, double value) {
    store_.setValue(id, value);
    return *this;
}

EffectPresetBuilder& EffectPresetBuilder::stage(int stage, double driveDb, int curveA, int curveB,
                                                double morphPercent, double biasPercent) {
    // Both stages share one layout, so the stage's first id plus a DistoOffset constant reaches
    // the matching parameter of either.
    const kit::ParamId first = distoStageFirstParam(stage);
    return set(first + DistoOffsetOn, 1)
        .set(first + DistoOffsetDrive, driveDb)
        .set(first + DistoOffsetCurveA, curveA)
        .set(first + DistoOffsetCurveB, curveB)
        .set(first + DistoOffsetMorph, morphPercent)
        .set(first + DistoOffsetBias, biasPercent)
        .set(first + DistoOffsetAutoGain, 1)
        .set(first + DistoOffsetTrim, 0)
        .set(first + DistoOffsetStereo, StereoLinked);
}

EffectPresetBuilder& EffectPresetBuilder::bands(double splitLowHz, double splitHighHz, double lowDriveDb,
                                                double midDriveDb, double highDriveDb, int bandChoice) {
    // All three bands get their switch and drive whatever bandChoice says; the choice itself is
    // stored one higher, so 0 is written as 1.
    return set(DistoBands, bandChoice + 1)
        .set(SplitLow, splitLowHz)
        .set(SplitHigh, splitHighHz)
        .set(DistoBand1On, 1)
        .set(DistoBand1Drive, lowDriveDb)
        .set(DistoBand2On, 1)
        .set(DistoBand2Drive, midDriveDb)
        .set(DistoBand3On, 1)
        .set(DistoBand3Drive, highDriveDb);
}

EffectPresetBuilder& EffectPresetBuilder::boost(double hz, double gainDb, double q, BassBoostShape shape) {
    return set(BoostOn, 1).set(BoostShape, shape).set(BoostHz, hz).set(BoostGain, gainDb).set(BoostQ, q);
}

EffectPresetBuilder& EffectPresetBuilder::click(double toneHz, double levelDb, double lengthMs,
                                                double noisePercent) {
    return set(ClickOn, 1)
        .set(ClickTone, toneHz)
        .set(ClickLevel, levelDb)
        .set(ClickLength, lengthMs)
        .set(ClickNoise, noisePercent);
}

EffectPresetBuilder& EffectPresetBuilder::comb(int note, double resonancePercent, double mixPercent,
                                               bool negative) {
    return set(CombOn, 1)
        .set(CombNote, note)
        .set(CombResonance, resonancePercent)
        .set(CombMix, mixPercent)
        .set(CombNegative, negative ? 1 : 0);
}

EffectPresetBuilder& EffectPresetBuilder::feedback(int note, double amountPercent, double driveDb,
                                                   double dampingHz, double mixPercent, double tonePercent) {
    return set(FeedbackOn, 1)
        .set(FeedbackNote, note)
        .set(FeedbackAmount, amountPercent)
        .set(FeedbackDrive, driveDb)
        .set(FeedbackDamping, dampingHz)
        .set(FeedbackMix, mixPercent)
        .set(FeedbackTone, tonePercent);
}

EffectPresetBuilder& EffectPresetBuilder::gate(double thresholdDb, double holdMs, double releaseMs,
                                               GateKeyChoice key) {
    return set(GateOn, 1)
        .set(GateKey, key)
        .set(GateThreshold, thresholdDb)
        .set(GateHold, holdMs)
        .set(GateRelease, releaseMs);
}

EffectPresetBuilder& EffectPresetBuilder::phaser(int rateChoice, double depthPercent, double feedbackPercent,
                                                 double centreHz, double mixPercent, int stages) {
    // The stage count is stored as its distance from 4: 4 stages write 0 and 12 write 8.
    return set(PhaserOn, 1)
        .set(PhaserMode, PhaserSettings::Phaser)
        .set(PhaserRate, rateChoice)
        .set(PhaserDepth, depthPercent)
        .set(PhaserFeedback, feedbackPercent)
        .set(PhaserCentre, centreHz)
        .set(PhaserMix, mixPercent)
        .set(PhaserStages, stages - 4);
}

EffectPresetBuilder& EffectPresetBuilder::eqBand(int band, EqShape shape, double hz, double gainDb,
                                                 double q) {
    // Relies on the ids of a band lying in the order on, shape, frequency, gain, Q, and on the
    // bands being eqBandStride apart. Band 3 starts at EqBand1On + 3 * eqBandStride, which
    // macroAir counts on being EqBand4On.
    const kit::ParamId first = EqBand1On + eqBandStride * static_cast<kit::ParamId>(band);
    return set(first, 1).set(first + 1, shape).set(first + 2, hz).set(first + 3, gainDb).set(first + 4, q);
}

EffectPresetBuilder& EffectPresetBuilder::route(kit::ModSource source, kit::ParamId param, double amount) {
    // Only queued: the amount is clamped, and the parameter checked, when addRoutes runs.
    routes_.push_back({.source = static_cast<std::uint8_t>(source), .param = param, .amount = amount});
    return *this;
}

EffectPresetBuilder& EffectPresetBuilder::macro(int number, std::string_view name,
                                                std::initializer_list<MacroGoal> targets) {
    // Name and goals are copied into owning containers, because the array behind an
    // initializer_list is gone once the caller's full expression ends. Macro 1 is kept as index 0.
    macros_.push_back({.macro = number - 1, .name = std::string(name), .targets = targets});
    return *this;
}

EffectPresetBuilder& EffectPresetBuilder::macroBody(int number, double gainDb) {
    // A boost the preset has already switched on keeps its own settings, and the macro then starts
    // from that gain. The fallback has 0 dB, so the macro moves from flat to gainDb.
    if (!isOn(BoostOn)) {
        boost(55, 0, 1, BassBoostPeak);
    }
    return macro(number, "Body", {{BoostGain, gainDb}});
}

EffectPresetBuilder& EffectPresetBuilder::macroPunch(int number, double levelDb) {
    // The fallback click sits at -48 dB, a gain of about 0.004, so it's barely there until the
    // macro raises it to levelDb.
    if (!isOn(ClickOn)) {
        click(3500, -48, 2, 0);
    }
    return macro(number, "Punch", {{ClickLevel, levelDb}});
}

EffectPresetBuilder& EffectPresetBuilder::macroAir(int number, double gainDb) {
    // A shelf at 0 dB leaves the sound as it is, so switching the band on changes nothing before
    // the macro moves.
    if (!isOn(EqBand4On)) {
        eqBand(3, EqHighShelf, 6000, 0, 0.707);
    }
    return macro(number, "Air", {{EqBand4Gain, gainDb}});
}

void EffectPresetBuilder::addRoutes() {
    kit::ModMatrix& matrix = modulation_.matrix();
    const kit::ModTargets& targets = modulation_.targets();
    for (const PendingRoute& route : routes_) {
        // The first route for a pair of source and parameter wins and later ones are dropped. Once
        // the matrix is full, the remaining routes are passed over without an error.
        if (!targets.accepts(route.param) || matrix.hasRoute(route.source, route.param) ||
            matrix.routeCount >= kit::ModMatrix::maxRoutes) {
            continue;
        }
        // The amount is held to -1..1, so 1.4 is stored as 1. The index is the parameter's place
        // among the modulation targets, looked up only after accepts has let the id through.
        matrix.addRoute({.source = route.source,
                         .param = route.param,
                         .amount = static_cast<float>(std::clamp(route.amount, -1.0, 1.0)),
                         .curve = static_cast<std::uint8_t>(kit::ModCurve::Linear),
                         .index = static_cast<std::uint32_t>(targets.indexOf(route.param))});
        modulation_.publishMatrix();
    }
}

void EffectPresetBuilder::addMacros() {
    kit::ModMatrix& matrix = modulation_.matrix();
    const kit::ModTargets& targets = modulation_.targets();
    for (const PendingMacro& pending : macros_) {
        modulation_.setMacroName(pending.macro, pending.name);
        for (const MacroGoal& target : pending.targets) {
            if (pending.macro < 0 || pending.macro >= kit::Modulation::maxMacros ||
                !targets.accepts(target.param) || matrix.hasLink(pending.macro, target.param) ||
                matrix.linkCount >= kit::ModMatrix::maxLinks) {
                continue;
            }
            const kit::ParamDef& definition = *store_.definition(target.param);
            // A link stores a distance in normalized units, not the goal itself. On a linear 0 to
            // 24 dB range, a parameter left at 6 with a goal of 18 gives 0.75 - 0.25 = 0.5; a goal
            // below the current value gives a negative distance. Normalizing both ends before
            // subtracting keeps this right for ranges that aren't linear.
            const double offset =
                definition.normalize(target.value) - definition.normalize(store_.value(target.param));
            matrix.addLink({.macro = pending.macro,
                            .param = target.param,
                            .from = 0,
                            .to = static_cast<float>(std::clamp(offset, -1.0, 1.0)),
                            .index = static_cast<std::uint32_t>(targets.indexOf(target.param))});
            modulation_.publishMatrix();
        }
    }
}

// Meant as the last call on a builder: a set made afterwards wouldn't move the links already
// measured from the old values.
std::string EffectPresetBuilder::toStateText() {
    addRoutes();
    addMacros();
    std::vector<kit::StateText> texts;
    modulation_.saveState(texts);
    return kit::writeState(store_, {}, texts);
}

std::vector<kit::FactoryPreset> buildEffectPresets() {
    std::vector<kit::FactoryPreset> presets;
    presets.reserve(effectPresetRows.size());
    // Each row starts from the defaults on its own builder, so no value, route or macro carries
    // over from the preset before it.
    for (const EffectPresetRow& row : effectPresetRows) {
        // A builder holds a whole modulation engine with its LFO tables: kept off the host thread's stack.
        const auto builder = std::make_unique<EffectPresetBuilder>();
        presets.push_back(
            {std::string(row.name), std::string(row.category), row.build(*builder).toStateText()});
    }
    return presets;
}

} // namespace qov::varlok

namespace qov {

std::span<const kit::FactoryPreset> VarlokFx::factoryPresets() const {
    // Built by the first call of any instance, under the one-time guard of a local static; shared and never
    // changed afterwards.
    static const std::vector<kit::FactoryPreset> presets = varlok::buildEffectPresets();
    // The span points into the static vector, so it stays valid after the instance that asked for
    // it is gone.
    return presets;
}

} // namespace qov
