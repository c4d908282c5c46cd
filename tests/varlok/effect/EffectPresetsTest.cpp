/*
 * Checks the factory presets against a table of what each should contain. The presets are built
 * once; a test loads one preset's state into a new effect and reads back the parameter store, the
 * macro links and the modulation routes. The store is reduced to a bit mask that compares directly
 * with the table, and a map from parameters to switches tells whether a macro's target can be
 * heard. Table and presets are matched by position, so the order counts on both sides. The last
 * tests load over a used instance and render audio.
 */
#include "varlok/effect/EffectPresets.h"

#include "EffectRig.h"
#include "kit/dsp/ModulationParams.h"
#include "varlok/effect/EffectParams.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace qov::varlok {
namespace {

using testing::highestPeak;
using testing::makeEffect;
using testing::renderKicks;

/// The modules a preset switches on besides Disto 1, as its listing names them.
enum Module : std::uint32_t {
    // One bit per module, so that a whole preset compares as a single number: Click | Boost is 1 +
    // 8 = 9. A new module needs a free bit here and a matching read in modulesOn.
    Click = 1u << 0,
    Drop = 1u << 1,
    Tail = 1u << 2,
    Boost = 1u << 3,
    CleanSub = 1u << 4,
    Mono = 1u << 5,
    Disto2 = 1u << 6,
    TwoBands = 1u << 7,
    Feedback = 1u << 8,
    Ring = 1u << 9,
    Comb = 1u << 10,
    Phaser = 1u << 11,
    // Shares its switch with Phaser; PhaserMode alone tells them apart, so a preset can carry only
    // one of the two.
    Flanger = 1u << 12,
    Gate = 1u << 13,
    LowCut = 1u << 14,
    HighCut = 1u << 15,
    Band1 = 1u << 16,
    Band2 = 1u << 17,
    Band3 = 1u << 18,
    Band4 = 1u << 19,
    Oversampled = 1u << 20, ///< oversampling 2x, render 8x
    Notes = 1u << 21,       ///< hits from Notes
};

struct Listed {
    const char* name{};
    std::uint32_t modules{};
    // How many macros have a name, counted from macro 0 without a gap.
    int macros{};
    std::optional<kit::ModSource> routeSource = std::nullopt; ///< every route moves disto1_morph
    // Looked at only when routeSource is set.
    double routeAmount = 0;
};

using enum kit::ModSource;

// Kept in the order of the built presets, because the tests pair listing[i] with presets()[i]. A
// preset added, removed or moved there needs the same change here, or the index would meet the
// wrong row or run past the end. A row without a source expects no route at all.
const Listed listing[]{
    {"Tekk Punch", Click | Boost | LowCut | Band2 | Band4, 5},
    {"Offbeat Rubber", Tail | Boost | Disto2 | LowCut, 4},
    {"Rave Hammer", Boost | TwoBands | LowCut | Band2 | Band4, 5},
    {"Tekk Snap", Drop | Click | Boost | LowCut, 4},
    {"Steel Toe", CleanSub | Disto2 | LowCut | Band2 | Band4, 4},
    {"Bounce Castle", Tail | Boost | CleanSub | LowCut, 4},
    {"Tight Sixteenth", Click | Tail | Boost | LowCut, 5},
    {"Funfair Thump", Boost | LowCut | Band2 | Band4, 4, Lfo1, 0.2},
    {"Neon Stomp", Boost | Mono | Disto2 | TwoBands | LowCut | Band4, 5},
    {"Wall Of Doom", Boost | CleanSub | Disto2 | LowCut | Band2 | Band4 | Oversampled, 5},
    {"Concrete Core", Boost | CleanSub | Disto2 | LowCut | Band2 | Band4, 5},
    {"Uptempo Furnace", Drop | Boost | CleanSub | Disto2 | Gate | LowCut | Oversampled, 5},
    {"Frenchcore Fist", Click | Tail | Boost | CleanSub | Disto2 | LowCut, 6},
    {"Terror Engine", Boost | CleanSub | Disto2 | LowCut | HighCut | Band2 | Oversampled, 4},
    {"Iron Lung", Boost | CleanSub | TwoBands | LowCut | Band4, 5, Lfo1, 0.25},
    {"Pressure Hull", Boost | CleanSub | Mono | Disto2 | LowCut, 5},
    {"Overload Core", Boost | CleanSub | Disto2 | Gate | LowCut | Band4 | Oversampled, 5},
    {"Crater", Drop | Boost | CleanSub | LowCut | Band2 | Band3 | Band4, 5},
    {"Classic Gabber", Boost | LowCut | Band2 | Band3 | Band4, 5},
    {"Tube Gabber", Boost | Disto2 | LowCut | Band2, 5},
    {"Hakken Floor", Tail | Boost | Disto2 | LowCut | Band2, 5},
    {"Mainstream Boom", Click | Boost | CleanSub | LowCut | Band2 | Band4, 5},
    {"Scooped 909", Boost | LowCut | Band1 | Band2 | Band3 | Band4, 5},
    {"Early Rave Gabber", Boost | LowCut | HighCut | Band2, 4},
    {"Hoover Stomp", Boost | Phaser | LowCut | Band2, 4},
    {"Stadium Gabber", Boost | Disto2 | Gate | LowCut | Band2 | Band4, 5},
    {"Distorted Heart", Boost | LowCut | Band2, 4, Lfo1, 0.25},
    {"Tonal Tail F", Drop | Boost | Feedback | Gate | LowCut, 5},
    {"Screech Kick", Drop | Boost | Feedback | Gate | LowCut, 5},
    {"Euphoric Punch", Drop | Click | Boost | Comb | LowCut, 5},
    {"Raw Pitch", Drop | CleanSub | Disto2 | Feedback | Gate | LowCut, 5},
    {"Saw Tail", Drop | Boost | Feedback | Gate | LowCut, 5},
    {"Hollow Comb", Drop | Boost | Comb | Gate | LowCut, 5},
    {"Follow The Key", Drop | Boost | Feedback | Gate | LowCut | Notes, 5},
    {"Reverse Swell", Drop | Boost | Feedback | Comb | Gate | LowCut | Band4, 6, Env, 0.5},
    {"Rust Ring", Boost | Ring | Gate | LowCut, 5},
    {"Factory Floor", CleanSub | Phaser | LowCut | Band4, 5},
    {"Metal Press", CleanSub | Comb | Gate | LowCut | Band4, 5},
    {"Jet Flange", Boost | CleanSub | Flanger | LowCut, 5},
    {"Broken Machine", Boost | CleanSub | Gate | LowCut | Band4, 5, Lfo1, 0.4},
    {"Signal Decay", Boost | CleanSub | Disto2 | LowCut | HighCut, 5},
    {"Bell Smash", CleanSub | Ring | Comb | Gate | LowCut, 5},
    {"Static Pulse", Boost | CleanSub | Phaser | LowCut | HighCut, 4, Lfo1, 0.3},
    {"Bus Warmth", Boost | LowCut | Band4, 4},
    {"Tape Touch", Boost | LowCut | HighCut, 4},
    {"Gentle Glue", Boost | Band4, 4},
    {"Even Shine", Boost | Band4, 4},
    {"Kick Polish", Click | Boost | LowCut | Band2 | Band4, 5},
    {"Sub Keeper", CleanSub | Mono | LowCut, 4},
    {"Soft Edge", Boost | HighCut | Band4, 4},
    {"Light Crunch", TwoBands | LowCut | Band4, 4},
};

const std::vector<kit::FactoryPreset>& presets() {
    // Built on the first call and kept until the program ends, so references to its presets stay
    // valid across tests.
    static const std::vector<kit::FactoryPreset> built = buildEffectPresets();
    return built;
}

/// The modules switched on in a loaded state, read as the listing names them.
std::uint32_t modulesOn(const kit::ParamStore& store) {
    const auto on = [&](kit::ParamId id) { return store.value(id) > 0.5; };
    std::uint32_t modules = 0;
    // Disto 1 has no entry: it must be on in every preset, and the module test checks it by
    // itself.
    const std::pair<kit::ParamId, Module> switches[]{
        {ClickOn, Click},       {DropOn, Drop},     {TailOn, Tail},     {BoostOn, Boost},
        {CleanSubOn, CleanSub}, {MonoOn, Mono},     {Disto2On, Disto2}, {FeedbackOn, Feedback},
        {RingOn, Ring},         {CombOn, Comb},     {GateOn, Gate},     {EqLowCutOn, LowCut},
        {EqHighCutOn, HighCut}, {EqBand1On, Band1}, {EqBand2On, Band2}, {EqBand3On, Band3},
        {EqBand4On, Band4}};
    for (const auto& [id, module] : switches) {
        modules |= on(id) ? module : 0u;
    }
    // The mode counts only while the unit is on; otherwise a preset with an idle phaser would
    // report a module nobody hears.
    if (on(PhaserOn)) {
        modules |= store.value(PhaserMode) == 0 ? Phaser : Flanger;
    }
    modules |= store.value(DistoBands) != 0 ? TwoBands : 0u;
    // Any departure from 0 and 2 sets the bit, so a preset not listed as oversampled must keep
    // both values. For a listed one the module test then asks for exactly 1 and 3.
    modules |= store.value(Oversampling) != 0 || store.value(RenderOversampling) != 2 ? Oversampled : 0u;
    modules |= store.value(HitSource) != 0 ? Notes : 0u;
    return modules;
}

/// The switch that must be on for a parameter to be heard; none for those always heard.
std::optional<kit::ParamId> switchOf(kit::ParamId id) {
    struct Span {
        kit::ParamId first, last, on;
    };
    // Both ends are included, and the table rests on the order of the ids: Disto1Drive opens the
    // run that ends at Disto1Stereo, so it answers Disto1On. An id inserted inside a run is
    // covered without a change here; one outside all runs counts as always heard.
    static constexpr Span spans[]{{DropPitch, DropCurve, DropOn},
                                  {ClickTone, ClickLevel, ClickOn},
                                  {TailLength, TailRelease, TailOn},
                                  {BoostShape, BoostQ, BoostOn},
                                  {CleanSubHz, CleanSubHz, CleanSubOn},
                                  {MonoHz, MonoHz, MonoOn},
                                  {Disto1Drive, Disto1Stereo, Disto1On},
                                  {Disto2Drive, Disto2Stereo, Disto2On},
                                  {SplitLow, DistoBand3Drive, DistoBands},
                                  {FeedbackNote, FeedbackMix, FeedbackOn},
                                  {RingNote, RingMix, RingOn},
                                  {CombNote, CombMix, CombOn},
                                  {PhaserMode, PhaserMix, PhaserOn},
                                  {GateKey, GateRange, GateOn},
                                  {EqLowCutHz, EqLowCutSlope, EqLowCutOn},
                                  {EqHighCutHz, EqHighCutSlope, EqHighCutOn},
                                  {EqBand1Shape, EqBand1Q, EqBand1On},
                                  {EqBand2Shape, EqBand2Q, EqBand2On},
                                  {EqBand3Shape, EqBand3Q, EqBand3On},
                                  {EqBand4Shape, EqBand4Q, EqBand4On}};
    for (const Span& span : spans) {
        if (id >= span.first && id <= span.last) {
            // For the split and band controls this is DistoBands, a choice of several values and
            // not a switch. The caller's test for more than 0.5 accepts both 1 and 2.
            return span.on;
        }
    }
    return std::nullopt;
}

/// An effect with one preset loaded.
struct Loaded {
    // Each object owns a new effect, so presets cannot influence one another. A refused state
    // shows only in the flag, which the test has to look at itself.
    explicit Loaded(const kit::FactoryPreset& preset) : fx(makeEffect()) {
        loaded = fx->loadState(preset.state);
    }

    [[nodiscard]] const kit::ParamStore& store() const { return fx->params(); }
    [[nodiscard]] const kit::ModMatrix& matrix() { return fx->modulation()->matrix(); }
    // Where the first link from this macro to this parameter ends, as a share of the parameter's
    // full range measured from the preset's own setting. Empty when there is no such link, so a
    // test must check before it reads the value.
    [[nodiscard]] std::optional<float> linkTo(int macro, kit::ParamId id) {
        for (const kit::MacroLink& link : matrix().activeLinks()) {
            if (link.macro == macro && link.param == id) {
                return link.to;
            }
        }
        return std::nullopt;
    }

    std::unique_ptr<VarlokFx> fx;
    bool loaded = false;
};

const kit::FactoryPreset& preset(std::string_view name) {
    for (const kit::FactoryPreset& candidate : presets()) {
        if (candidate.name == name) {
            return candidate;
        }
    }
    // Marks the test as failed without leaving it; the first preset is returned so that the caller
    // still gets a valid reference.
    ADD_FAILURE() << "no preset " << name;
    return presets().front();
}

TEST(EffectPresets, FiftyOneInSixStyleGroups) {
    // Stops the test on a wrong count, because the loop below would index past the table if the
    // list were longer.
    ASSERT_EQ(presets().size(), 51u);
    EXPECT_EQ(presets().front().name, "Tekk Punch");
    EXPECT_EQ(presets().back().name, "Light Crunch");
    for (std::size_t i = 0; i < presets().size(); ++i) {
        EXPECT_EQ(presets()[i].name, listing[i].name) << i;
    }

    // Each group in one run, in browser order.
    const std::pair<std::string, std::size_t> groups[]{{"Hardtekk", 9},  {"Hardcore", 9},   {"Gabber", 9},
                                                       {"Hardstyle", 8}, {"Industrial", 8}, {"Subtle", 8}};
    // Runs on across the groups: the first takes positions 0 to 8, the second starts at 9. The
    // counts add up to 9 + 9 + 9 + 8 + 8 + 8 = 51, so the final check leaves no preset without a
    // group.
    std::size_t next = 0;
    for (const auto& [category, count] : groups) {
        for (std::size_t i = 0; i < count; ++i, ++next) {
            EXPECT_EQ(presets()[next].category, category) << presets()[next].name;
        }
    }
    EXPECT_EQ(next, presets().size());
}

TEST(EffectPresets, BuildingTwiceGivesTheSameTexts) {
    const std::vector<kit::FactoryPreset> again = buildEffectPresets();
    ASSERT_EQ(again.size(), presets().size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].state, presets()[i].state) << again[i].name;
    }
    // The plug-in hands out the list it built once.
    const auto first = makeEffect();
    const auto second = makeEffect();
    // Compares addresses, not contents: a copy per instance would hold equal texts and still fail
    // here.
    EXPECT_EQ(first->factoryPresets().data(), second->factoryPresets().data());
    EXPECT_EQ(first->factoryPresets().size(), 51u);
}

TEST(EffectPresets, MacroLinksRunFromThePresetsSettingToTheNamedValue) {
    struct Case {
        const char* preset;
        int macro;
        kit::ParamId param;
        double to;
    };
    // The expected end is the travel divided by the width of the range. Output gain from 1 dB to 4
    // dB in -24 to 24 gives ((4 + 24) - (1 + 24)) / 48 = 0.0625. Macros count from 0 here, and the
    // failure messages add 1.
    const Case cases[]{
        {"Gentle Glue", 1, OutputGain, (28.0 - 25.0) / 48}, // 1 dB to 4 dB of -24..24
        {"Tekk Punch", 0, Disto1Drive, 12.0 / 60},          // 18 dB to 30 dB of -12..48
        {"Tekk Punch", 4, EqBand4Gain, 6.0 / 48},           // 0 dB to 6 dB of -24..24
        {"Gentle Glue", 2, BoostGain, 3.0 / 30},            // the boost switched on flat, to 3 dB of -12..18
    };
    for (const Case& c : cases) {
        Loaded loaded(preset(c.preset));
        ASSERT_TRUE(loaded.loaded);
        const std::optional<float> to = loaded.linkTo(c.macro, c.param);
        ASSERT_TRUE(to.has_value()) << c.preset << " macro " << c.macro + 1;
        // The link holds a float and the table a double, so the tolerance has to absorb the
        // rounding.
        EXPECT_NEAR(*to, c.to, 1e-6) << c.preset << " macro " << c.macro + 1;
    }
    Loaded glue(preset("Gentle Glue"));
    // The first case holds only if the preset itself rests at 1 dB, since a link's end is relative
    // to that setting.
    EXPECT_EQ(glue.store().value(OutputGain), 1);
    EXPECT_EQ(glue.store().value(EqLowCutOn), 0);
    EXPECT_EQ(glue.fx->modulation()->macroName(1), "Glue");
}

TEST(EffectPresets, EachSwitchesOnItsListedModulesAndRoute) {
    for (std::size_t i = 0; i < presets().size(); ++i) {
        const Listed& listed = listing[i];
        Loaded loaded(presets()[i]);
        ASSERT_TRUE(loaded.loaded) << listed.name;
        const kit::ParamStore& store = loaded.store();

        EXPECT_EQ(store.value(Disto1On), 1) << listed.name;
        // Catches a missing module as well as an extra one. "Jet Flange" must give exactly 8 + 16
        // + 4096 + 16384 = 20504.
        EXPECT_EQ(modulesOn(store), listed.modules) << listed.name;
        if ((listed.modules & TwoBands) != 0) {
            EXPECT_EQ(store.value(DistoBands), 1) << listed.name;
        }
        if ((listed.modules & Oversampled) != 0) {
            EXPECT_EQ(store.value(Oversampling), 1) << listed.name;
            EXPECT_EQ(store.value(RenderOversampling), 3) << listed.name;
        }
        if ((listed.modules & Notes) != 0) {
            EXPECT_EQ(store.value(HitSource), 2) << listed.name;
        }

        const auto routes = loaded.matrix().activeRoutes();
        // Has to stop the test on a mismatch, because routes[0] does not exist in an empty list.
        ASSERT_EQ(routes.size(), listed.routeSource ? 1u : 0u) << listed.name;
        if (listed.routeSource) {
            EXPECT_EQ(routes[0].source, static_cast<std::uint8_t>(*listed.routeSource)) << listed.name;
            EXPECT_EQ(routes[0].param, Disto1Morph) << listed.name;
            // 0.2 as a double differs from 0.2 as a float, so the listed amount is narrowed before
            // the comparison.
            EXPECT_FLOAT_EQ(routes[0].amount, static_cast<float>(listed.routeAmount)) << listed.name;
        }
    }
}

TEST(EffectPresets, LfoRoutesEachHaveTheirOwnRateAndShape) {
    std::vector<std::pair<double, double>> seen;
    // These are the five rows of the listing with Lfo1 as their source; a further one has to be
    // added here by hand.
    for (const char* name :
         {"Funfair Thump", "Iron Lung", "Distorted Heart", "Broken Machine", "Static Pulse"}) {
        Loaded loaded(preset(name));
        // The modulation parameters form a block within the effect's ids, so a kit offset is added
        // to the id of its first one.
        const std::pair settings{loaded.store().value(effectFirstModParam + kit::Lfo1Rate),
                                 loaded.store().value(effectFirstModParam + kit::Lfo1Shape)};
        // Counted before the pair is added, so that it cannot match itself. Two presets clash only
        // if rate and shape both agree; sharing one of them is allowed.
        EXPECT_EQ(std::ranges::count(seen, settings), 0) << name;
        seen.push_back(settings);
    }
}

TEST(EffectPresets, MacrosCountUpFromDriveAndEachMovesSomethingHeard) {
    for (std::size_t i = 0; i < presets().size(); ++i) {
        const Listed& listed = listing[i];
        Loaded loaded(presets()[i]);
        const kit::Modulation& modulation = *loaded.fx->modulation();

        for (int macro = 0; macro < kit::Modulation::maxMacros; ++macro) {
            // Checks both directions at once: "Tekk Snap" with 4 macros needs names at 0 to 3 and
            // none from 4 on.
            EXPECT_EQ(modulation.macroName(macro).empty(), macro >= listed.macros)
                << listed.name << " macro " << macro + 1;
        }
        EXPECT_EQ(modulation.macroName(0), "Drive") << listed.name;
        EXPECT_TRUE(loaded.linkTo(0, Disto1Drive).has_value()) << listed.name;

        std::vector<int> linksPerMacro(kit::Modulation::maxMacros);
        for (const kit::MacroLink& link : loaded.matrix().activeLinks()) {
            ++linksPerMacro[static_cast<std::size_t>(link.macro)];
            // Starting from 0 leaves the preset's own setting in place while the macro is at rest.
            // An end of 0 would make a link that moves nothing.
            EXPECT_EQ(link.from, 0) << listed.name;
            EXPECT_NE(link.to, 0) << listed.name << " macro " << link.macro + 1 << " on " << link.param;
            // No answer means that the parameter needs no switch. Otherwise the switch must be on:
            // a macro on the gain of a boost that is off would turn without any audible effect.
            if (const std::optional<kit::ParamId> on = switchOf(link.param)) {
                EXPECT_GT(loaded.store().value(*on), 0.5) << listed.name << " macro " << link.macro + 1
                                                          << " moves " << link.param << ", switched off";
            }
        }
        for (int macro = 0; macro < listed.macros; ++macro) {
            // The links were tallied by macro for this: a macro that has a name but no link would
            // pass all the checks above.
            EXPECT_GT(linksPerMacro[static_cast<std::size_t>(macro)], 0)
                << listed.name << " macro " << macro + 1;
        }
    }
}

TEST(EffectPresets, LeaveTheFixedParametersAtTheirDefaults) {
    std::vector<kit::ParamId> fixed{Mix,         Delta,          GateKey,    GateAttack,   GateHysteresis,
                                    GateRange,   Disto1AutoGain, Disto1Trim, Disto1Stereo, Disto2AutoGain,
                                    Disto2Trim,  Disto2Stereo,   LimiterOn,  Ceiling,      TruePeak,
                                    AutoRelease, LimiterRelease};
    // Walks the ids as one unbroken run, so a parameter added between these two ends is held to
    // its default too.
    for (kit::ParamId id = PreLowCutOn; id <= PreBand4Q; ++id) {
        fixed.push_back(id);
    }
    // The envelope is left out because a preset may shape it: "Reverse Swell" takes its route from
    // there. Starting at Lfo2Rate leaves Lfo1 free for the presets that route from it.
    for (kit::ParamId offset = kit::Lfo2Rate; offset <= kit::Macro8; ++offset) {
        if (offset < kit::EnvAttack || offset > kit::EnvRelease) {
            fixed.push_back(effectFirstModParam + offset);
        }
    }
    for (const kit::FactoryPreset& each : presets()) {
        Loaded loaded(each);
        for (const kit::ParamId id : fixed) {
            const kit::ParamDef& definition = effectParams()[id];
            EXPECT_EQ(loaded.store().value(id), definition.defaultValue)
                << each.name << " " << definition.key;
        }
    }
}

TEST(EffectPresets, LoadingOneReplacesTheWholeSound) {
    // Whatever came before, a loaded preset leaves the same parameters and modulation as on a fresh instance.
    Loaded fresh(preset("Tight Sixteenth"));
    // "Reverse Swell" brings an envelope route and a sixth macro, while "Tight Sixteenth" has no
    // route and five macros. A load that merely added its own entries would leave these behind and
    // fail below.
    Loaded used(preset("Reverse Swell"));
    used.fx->randomize(1234);
    ASSERT_TRUE(used.fx->loadState(preset("Tight Sixteenth").state));
    for (const kit::ParamDef& definition : effectParams()) {
        EXPECT_EQ(used.store().value(definition.id), fresh.store().value(definition.id)) << definition.key;
    }
    // Routes and macro links are not in the parameter table, so the saved texts of the modulation
    // are compared as well.
    std::vector<kit::StateText> usedTexts, freshTexts;
    used.fx->modulation()->saveState(usedTexts);
    fresh.fx->modulation()->saveState(freshTexts);
    ASSERT_EQ(usedTexts.size(), freshTexts.size());
    for (std::size_t i = 0; i < usedTexts.size(); ++i) {
        EXPECT_EQ(usedTexts[i].key, freshTexts[i].key);
        EXPECT_EQ(usedTexts[i].text, freshTexts[i].text) << usedTexts[i].key;
    }
}

TEST(EffectPresets, EveryOneRendersAnAudibleKickBelowTheCeiling) {
    for (const kit::FactoryPreset& each : presets()) {
        Loaded loaded(each);
        // 1.6 s at 150 BPM holds four beats of 0.4 s. renderKicks also sends a note at each kick,
        // which "Follow The Key" needs because it takes its hits from notes.
        const testing::RenderStats stats = renderKicks(*loaded.fx, 1.6);
        EXPECT_TRUE(stats.finite) << each.name;
        EXPECT_GT(stats.rmsDb, -40) << each.name;
        // One bound fits all presets because the limiter and its ceiling stay at their defaults in
        // each: -0.3 dB is a peak of about 0.966.
        EXPECT_LE(stats.peak, highestPeak) << each.name;
    }
}

} // namespace
} // namespace qov::varlok
