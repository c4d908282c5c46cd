#pragma once

// The effect's factory presets: each one a short program against a small builder vocabulary, run over a
// fresh parameter store and modulation engine and turned into a complete state text.

#include "kit/ParamStore.h"
#include "kit/PresetStore.h"
#include "kit/dsp/ModMatrix.h"
#include "kit/dsp/Modulation.h"
#include "varlok/chain/stages/Bass.h"
#include "varlok/chain/stages/DistortionSettings.h"
#include "varlok/chain/stages/EqSettings.h"
#include "varlok/chain/stages/Phaser.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qov::varlok {

/// What the gate listens to, numbered as `gate_key` counts it.
enum GateKeyChoice : std::int32_t { GateKeyClean = 0, GateKeyItself = 1 };

/// One target of a macro: the plain value the parameter reaches with the macro at 100 %.
struct MacroGoal {
    kit::ParamId param = 0;
    double value = 0;
};

/// The preset under construction: a store over the effect's 176 definitions at their defaults, a modulation
/// engine over it, and the routes and macros the preset asks for. Routes and macros are only gathered while
/// the program runs; `toStateText` adds them, so that a macro moves its target from the value the whole
/// program left to the value it names.
///
/// Every setter writes through `kit::ParamStore::setValue` (clamped, whole numbers for switches and choices)
/// and returns the builder, so a preset reads as one chain of calls. [main-thread]
class EffectPresetBuilder {
public:
    EffectPresetBuilder();
    EffectPresetBuilder(const EffectPresetBuilder&) = delete;
    EffectPresetBuilder& operator=(const EffectPresetBuilder&) = delete;

    /// One plain parameter write.
    EffectPresetBuilder& set(kit::ParamId id, double value);
    /// Distortion stage 0 (Disto 1) or 1 (Disto 2) on, with auto gain on, trim 0 dB and Linked stereo.
    EffectPresetBuilder& stage(int stage, double driveDb, int curveA, int curveB, double morphPercent,
                               double biasPercent);
    /// `disto_bands` = bandChoice + 1, the splits, and every band on with its drive.
    EffectPresetBuilder& bands(double splitLowHz, double splitHighHz, double lowDriveDb, double midDriveDb,
                               double highDriveDb, int bandChoice);
    EffectPresetBuilder& boost(double hz, double gainDb, double q, BassBoostShape shape);
    EffectPresetBuilder& click(double toneHz, double levelDb, double lengthMs, double noisePercent);
    EffectPresetBuilder& comb(int note, double resonancePercent, double mixPercent, bool negative);
    EffectPresetBuilder& feedback(int note, double amountPercent, double driveDb, double dampingHz,
                                  double mixPercent, double tonePercent);
    EffectPresetBuilder& gate(double thresholdDb, double holdMs, double releaseMs, GateKeyChoice key);
    /// The phaser in Phaser mode; `stages` counts 4 to 12.
    EffectPresetBuilder& phaser(int rateChoice, double depthPercent, double feedbackPercent, double centreHz,
                                double mixPercent, int stages);
    /// Band 0 to 3 of the EQ after the chain, on.
    EffectPresetBuilder& eqBand(int band, EqShape shape, double hz, double gainDb, double q);
    /// Asks for a route from a source to a parameter.
    EffectPresetBuilder& route(kit::ModSource source, kit::ParamId param, double amount);
    /// Asks for macro `number` (1 to 8) with its name and targets.
    EffectPresetBuilder& macro(int number, std::string_view name, std::initializer_list<MacroGoal> targets);
    /// A "Body" macro on `boost_gain`; switches the boost on, flat at 55 Hz, when it is off.
    EffectPresetBuilder& macroBody(int number, double gainDb);
    /// A "Punch" macro on `click_level`; switches the click on, at -48 dB, when it is off.
    EffectPresetBuilder& macroPunch(int number, double levelDb);
    /// An "Air" macro on `eq_band4_gain`; switches band 4 on as a flat 6000 Hz high shelf when it is off.
    EffectPresetBuilder& macroAir(int number, double gainDb);

    /// Adds the routes, then names the macros and adds their links, then writes every parameter and the
    /// modulation's entries. Routes and links that the matrix refuses are skipped.
    [[nodiscard]] std::string toStateText();

    [[nodiscard]] const kit::ParamStore& store() const noexcept { return store_; }
    [[nodiscard]] const kit::Modulation& modulation() const noexcept { return modulation_; }

private:
    struct PendingRoute {
        std::uint8_t source = 0;
        kit::ParamId param = 0;
        double amount = 0;
    };
    struct PendingMacro {
        std::int32_t macro = 0; ///< the macro number minus 1
        std::string name;
        std::vector<MacroGoal> targets;
    };

    [[nodiscard]] bool isOn(kit::ParamId id) const noexcept { return store_.value(id) > 0.5; }
    void addRoutes();
    void addMacros();

    kit::ParamStore store_;
    kit::Modulation modulation_;
    std::vector<PendingRoute> routes_;
    std::vector<PendingMacro> macros_;
};

/// One row of the preset table: the program runs on a fresh builder and returns it.
struct EffectPresetRow {
    std::string_view name;
    std::string_view category;
    EffectPresetBuilder& (*build)(EffectPresetBuilder&) = nullptr;
};

inline constexpr std::size_t effectPresetCount = 51;

/// The 51 presets in browser order: Hardtekk, Hardcore, Gabber (9 each), Hardstyle, Industrial, Subtle (8
/// each).
extern const std::array<EffectPresetRow, effectPresetCount> effectPresetRows;

/// [main-thread] Runs every row on its own builder, in table order.
[[nodiscard]] std::vector<kit::FactoryPreset> buildEffectPresets();

} // namespace qov::varlok
