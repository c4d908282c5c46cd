#pragma once

// One factory preset of the instrument while it is built: every parameter's value, the macros with their
// links, and the drawn waves it uses. It ends as a complete state text.

#include "kit/ParamDef.h"
#include "kit/dsp/Shape.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/instrument/Half.h"
#include "varlok/instrument/InstrumentParamIds.h"
#include "varlok/instrument/InstrumentParams.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qov::varlok {

/// One link of a macro: offsets in the modulation's normalised units at macro 0 % and at 100 %.
struct MacroTarget {
    kit::ParamId param = 0;
    double from = 0;
    double to = 0;
};

/// A named macro and the parameters it moves.
struct MacroDef {
    std::string name;
    std::vector<MacroTarget> targets;
};

/// The record a preset program writes. Values are kept as written, not clamped: the state text is read
/// back through the store, which clamps. Every setter returns the record, so a preset reads as one chain.
/// A choice given by name stores its index among the parameter's choices, or -1 when it has no such name.
///
/// [main-thread]
struct PresetRecord {
    /// The baseline: every parameter at its default, then Mix 100 %, Delta off, both Distos off, the
    /// limiter on at -0.3 dB with true peak and auto release, oversampling Off (4x when rendering), Note to
    /// Pitch, and both halves on the Synth at length 1, until next, without noise or tail.
    PresetRecord(std::string name, std::string category);

    std::string name;
    std::string category;
    std::array<double, instrumentParamCount> values{};
    std::vector<MacroDef> macros;                 ///< the first is macro 1
    std::array<std::string, halfCount> waveTexts; ///< main, offbeat; empty without a drawn wave

    PresetRecord& set(kit::ParamId id, double value);
    PresetRecord& set(KickParam id, double value) { return set(paramId(id), value); }
    PresetRecord& set(Half half, HalfParamOffset offset, double value) {
        return set(halfParam(half, offset), value);
    }
    PresetRecord& choice(kit::ParamId id, std::string_view choiceName);
    PresetRecord& choice(KickParam id, std::string_view choiceName) {
        return choice(paramId(id), choiceName);
    }

    PresetRecord& pitch(Half half, double semitones, double timeMs, double curvePercent);
    PresetRecord& envelope(Half half, double attackMs, double holdMs, double decayMs,
                           double decayCurvePercent);
    PresetRecord& level(Half half, double db);
    PresetRecord& model(Half half, std::string_view modelName);
    PresetRecord& click(Half half, double db);
    PresetRecord& noClick(Half half);
    PresetRecord& noise(Half half, double db);
    PresetRecord& tail(Half half, double db);
    /// The half plays the shape as its oscillator: its wave text, and Source "Drawn".
    PresetRecord& drawnWave(Half half, const kit::Shape& shape);
    PresetRecord& kickMode(std::string_view modeName);
    PresetRecord& split(std::string_view splitName);
    /// Distortion stage 0 (Disto 1) or 1 (Disto 2) on with these settings and auto gain.
    PresetRecord& stage(int stage, double driveDb, std::string_view curveA, std::string_view curveB,
                        double morphPercent, double biasPercent);
    /// Band 0 to 3 of the EQ starting at `eqFirst` (PreLowCutOn or EqLowCutOn) on as a bell.
    PresetRecord& eqBell(kit::ParamId eqFirst, int band, double hz, double gainDb, double q);
    /// Feedback on, following the played note.
    PresetRecord& feedback(double transpose, double amountPercent, double driveDb, double dampingHz,
                           double mixPercent);
    /// Ring on, following the played note.
    PresetRecord& ring(double ratio, double mixPercent);
    /// Comb on, following the played note.
    PresetRecord& comb(double transpose, double resonancePercent, double mixPercent, bool negative);
    /// The phaser on in Flanger mode.
    PresetRecord& flanger(double delayMs, double depthPercent, double feedbackPercent, double mixPercent);
    /// The gate on, listening to the clean kick.
    PresetRecord& gate(double thresholdDb, double releaseMs);
    PresetRecord& macro(MacroDef definition);

    /// "kit-state 1", every parameter as "%.10g", the macro links as the "mod" entry (always written),
    /// the macro names, then the drawn waves the preset uses.
    [[nodiscard]] std::string toStateText() const;
};

} // namespace qov::varlok
