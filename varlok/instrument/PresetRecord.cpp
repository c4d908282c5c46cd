/*
 * Builds a preset by overwriting a table of parameter values and then writes it out as text. The
 * constructor lays down a baseline, and the chained setters go through `set`, directly or by way
 * of `choice`, so a later call wins over an earlier one. Macros and drawn waves are kept beside
 * the table. `toStateText` changes nothing and can be called at any point; it leaves out the
 * preset's name and category, which the caller has to carry separately.
 */
#include "varlok/instrument/PresetRecord.h"

#include "kit/NumberText.h"
#include "kit/StateText.h"
#include "kit/dsp/Modulation.h"

#include <algorithm>
#include <utility>

namespace qov::varlok {
namespace {

// The index counts from 0, so the third choice gives 2. The comparison is exact, including case
// and spaces.
double choiceIndex(kit::ParamId id, std::string_view choiceName) {
    const auto choices = instrumentParams()[id].choices;
    const auto found = std::ranges::find(choices, choiceName);
    return found == choices.end() ? -1.0 : static_cast<double>(found - choices.begin());
}

std::string_view keyOf(kit::ParamId id) {
    return instrumentParams()[id].key;
}

} // namespace

PresetRecord::PresetRecord(std::string presetName, std::string presetCategory)
    : name(std::move(presetName)), category(std::move(presetCategory)) {
    // Defaults go in first, so that the lines below override them and a parameter they don't
    // mention still has a value.
    for (const kit::ParamDef& definition : instrumentParams()) {
        values[definition.id] = definition.defaultValue;
    }
    set(Mix, 100).set(Delta, 0).set(Disto1On, 0).set(Disto2On, 0);
    set(LimiterOn, 1).set(Ceiling, -0.3).set(TruePeak, 1).set(AutoRelease, 1);
    choice(Oversampling, "Off").choice(RenderOversampling, "4x").choice(KickParam::Mapping, "Note to Pitch");
    // Both halves get the same start; a preset that wants noise or a tail turns it on through
    // `noise` or `tail`.
    for (const Half half : {Half::Main, Half::Offbeat}) {
        choice(halfParam(half, HalfOffsetSource), "Synth");
        set(half, HalfOffsetLength, 1).set(half, HalfOffsetUntilNext, 1);
        set(half, HalfOffsetNoise, 0).set(half, HalfOffsetTail, 0);
    }
}

PresetRecord& PresetRecord::set(kit::ParamId id, double value) {
    // `at` throws std::out_of_range for an id beyond the table. The returned reference is to this
    // same record, so one bound to a chain that began on a temporary dangles once the full
    // expression ends.
    values.at(id) = value;
    return *this;
}

PresetRecord& PresetRecord::choice(kit::ParamId id, std::string_view choiceName) {
    return set(id, choiceIndex(id, choiceName));
}

PresetRecord& PresetRecord::pitch(Half half, double semitones, double timeMs, double curvePercent) {
    return set(half, HalfOffsetPitch, semitones)
        .set(half, HalfOffsetPitchTime, timeMs)
        .set(half, HalfOffsetPitchCurve, curvePercent);
}

PresetRecord& PresetRecord::envelope(Half half, double attackMs, double holdMs, double decayMs,
                                     double decayCurvePercent) {
    return set(half, HalfOffsetAttack, attackMs)
        .set(half, HalfOffsetHold, holdMs)
        .set(half, HalfOffsetDecay, decayMs)
        .set(half, HalfOffsetDecayCurve, decayCurvePercent);
}

// Sets the level alone, unlike `click`, `noise` and `tail`, which also switch their part on.
PresetRecord& PresetRecord::level(Half half, double db) {
    return set(half, HalfOffsetLevel, db);
}

PresetRecord& PresetRecord::model(Half half, std::string_view modelName) {
    return choice(halfParam(half, HalfOffsetModel), modelName);
}

PresetRecord& PresetRecord::click(Half half, double db) {
    return set(half, HalfOffsetClick, 1).set(half, HalfOffsetClickLevel, db);
}

// Leaves the click level as it was, so switching the click on again brings back the earlier value.
PresetRecord& PresetRecord::noClick(Half half) {
    return set(half, HalfOffsetClick, 0);
}

PresetRecord& PresetRecord::noise(Half half, double db) {
    return set(half, HalfOffsetNoise, 1).set(half, HalfOffsetNoiseLevel, db);
}

PresetRecord& PresetRecord::tail(Half half, double db) {
    return set(half, HalfOffsetTail, 1).set(half, HalfOffsetTailLevel, db);
}

PresetRecord& PresetRecord::drawnWave(Half half, const kit::Shape& shape) {
    // The text is kept apart from the numeric values and is written out whenever it isn't empty,
    // even if a later call picks another source.
    waveTexts[halfIndex(half)] = shape.toText();
    return choice(halfParam(half, HalfOffsetSource), "Drawn");
}

PresetRecord& PresetRecord::kickMode(std::string_view modeName) {
    return choice(KickParam::KickMode, modeName);
}

PresetRecord& PresetRecord::split(std::string_view splitName) {
    return choice(KickParam::Split, splitName);
}

PresetRecord& PresetRecord::stage(int stage, double driveDb, std::string_view curveA, std::string_view curveB,
                                  double morphPercent, double biasPercent) {
    // The stage's parameters are addressed as offsets from its first id, so one setter serves both
    // stages. Those not set here keep their earlier values.
    const kit::ParamId first = distoStageFirstParam(stage);
    return set(first + DistoOffsetOn, 1)
        .set(first + DistoOffsetDrive, driveDb)
        .choice(first + DistoOffsetCurveA, curveA)
        .choice(first + DistoOffsetCurveB, curveB)
        .set(first + DistoOffsetMorph, morphPercent)
        .set(first + DistoOffsetBias, biasPercent)
        .set(first + DistoOffsetAutoGain, 1);
}

PresetRecord& PresetRecord::eqBell(kit::ParamId eqFirst, int band, double hz, double gainDb, double q) {
    // Bands lie one stride apart: band 2 begins at `eqFirst` + 2 x `eqBandStride`. The band number
    // isn't checked here.
    const kit::ParamId first = eqFirst + eqBandStride * static_cast<kit::ParamId>(band);
    return set(first + EqOffsetBandOn, 1)
        .choice(first + EqOffsetBandShape, "Bell")
        .set(first + EqOffsetBandHz, hz)
        .set(first + EqOffsetBandGain, gainDb)
        .set(first + EqOffsetBandQ, q);
}

// Follow is switched on along with the effect, so the transpose is relative to the played note;
// `ring` and `comb` do the same.
PresetRecord& PresetRecord::feedback(double transpose, double amountPercent, double driveDb, double dampingHz,
                                     double mixPercent) {
    return set(FeedbackOn, 1)
        .set(FeedbackFollow, 1)
        .set(FeedbackTranspose, transpose)
        .set(FeedbackAmount, amountPercent)
        .set(FeedbackDrive, driveDb)
        .set(FeedbackDamping, dampingHz)
        .set(FeedbackMix, mixPercent);
}

PresetRecord& PresetRecord::ring(double ratio, double mixPercent) {
    return set(RingOn, 1).set(RingFollow, 1).set(RingRatio, ratio).set(RingMix, mixPercent);
}

PresetRecord& PresetRecord::comb(double transpose, double resonancePercent, double mixPercent,
                                 bool negative) {
    return set(CombOn, 1)
        .set(CombFollow, 1)
        .set(CombTranspose, transpose)
        .set(CombResonance, resonancePercent)
        .set(CombNegative, negative ? 1 : 0)
        .set(CombMix, mixPercent);
}

PresetRecord& PresetRecord::flanger(double delayMs, double depthPercent, double feedbackPercent,
                                    double mixPercent) {
    // The flanger is a mode of the phaser and shares its parameters, so a preset holds one or the
    // other.
    return set(PhaserOn, 1)
        .choice(PhaserMode, "Flanger")
        .set(PhaserDelay, delayMs)
        .set(PhaserDepth, depthPercent)
        .set(PhaserFeedback, feedbackPercent)
        .set(PhaserMix, mixPercent);
}

PresetRecord& PresetRecord::gate(double thresholdDb, double releaseMs) {
    return set(GateOn, 1)
        .choice(GateKey, "Clean")
        .set(GateThreshold, thresholdDb)
        .set(GateRelease, releaseMs);
}

PresetRecord& PresetRecord::macro(MacroDef definition) {
    // The position in the list becomes the macro's number, so the order of these calls matters.
    macros.push_back(std::move(definition));
    return *this;
}

std::string PresetRecord::toStateText() const {
    std::string out(kit::stateHeader);
    out += '\n';
    for (const kit::ParamDef& definition : instrumentParams()) {
        out += definition.key;
        out += '=';
        // Ten significant digits at most, without trailing zeros: -0.3 is written as "-0.3" and
        // 100 as "100".
        out += kit::formatNumber("%.10g", values[definition.id]);
        out += '\n';
    }

    // The matrix holds the macro links alone, as the modulation writes them: m,<macro>,<key>,<from>,<to>.
    out += "text.mod=";
    // Shared by all macros, so a separator goes between links but not before the first, even when
    // macro 1 has no targets.
    bool first = true;
    for (std::size_t m = 0; m < macros.size(); ++m) {
        for (const MacroTarget& target : macros[m].targets) {
            if (!first) {
                out += ';';
            }
            first = false;
            // Links count macros from 1, while the name keys below are asked for from 0. A link of
            // the first macro from 0 to 0.5 reads "m,1,<key>,0,0.5".
            out += "m," + std::to_string(m + 1) + ',';
            out += keyOf(target.param);
            out += kit::formatNumber(",%.4g", target.from);
            out += kit::formatNumber(",%.4g", target.to);
        }
    }
    out += '\n';

    for (std::size_t m = 0; m < macros.size(); ++m) {
        // The name goes out as it stands, so it must stay on one line in this line-based text.
        out += "text." + kit::macroNameKey(static_cast<std::int32_t>(m)) + '=' + macros[m].name + '\n';
    }
    // The keys must follow the order of `halfIndex`, which placed the wave texts.
    constexpr std::array<std::string_view, halfCount> waveKeys{"text.wave.main=", "text.wave.offbeat="};
    for (std::size_t h = 0; h < halfCount; ++h) {
        if (!waveTexts[h].empty()) {
            out += waveKeys[h];
            out += waveTexts[h];
            out += '\n';
        }
    }
    return out;
}

} // namespace qov::varlok
