/*
 * Compares the factory presets with expected tables: their names and order, parameter values,
 * modulation links and drawn waves. A preset carries its settings as one saved text, and the tests
 * look at that text in two ways. lines() cuts it up so that its exact wording can be checked,
 * while Loaded reads it into a parameter store and a modulation, which are then asked for values
 * and texts by key. The last tests cover the building of the table itself and what becomes of a
 * choice name that does not exist.
 */
#include "varlok/instrument/InstrumentPresets.h"

#include "kit/NumberText.h"
#include "kit/ParamStore.h"
#include "kit/StateText.h"
#include "kit/dsp/Modulation.h"
#include "kit/dsp/Shape.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace qov::varlok;

namespace {

// The reference outlives the local view because instrumentPresets() hands out the same storage on
// each call, which BuiltOnceAndTheSameEveryTime checks. One test keeps a reference to a preset's
// state on the strength of this.
const kit::FactoryPreset& preset(std::string_view name) {
    const auto presets = instrumentPresets();
    const auto found = std::ranges::find(presets, name, &kit::FactoryPreset::name);
    if (found == presets.end()) {
        // An unknown name marks the test as failed but still returns a real preset, so the caller
        // can go on without a null check. ADD_FAILURE is used because the ASSERT macros return
        // void and cannot stand in a function that returns a reference.
        ADD_FAILURE() << "no preset " << name;
        return presets.front();
    }
    return *found;
}

/// The text's lines as key -> value, in the order they come; "text." keys keep their prefix.
std::vector<std::pair<std::string, std::string>> lines(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    // Starts behind the first newline and so skips the header line, which is checked apart from
    // the entries.
    std::size_t at = text.find('\n') + 1;
    while (at < text.size()) {
        // The text has to end in a newline, which the calling test asserts first: the next start
        // is taken from the newline that closes the line.
        const std::size_t end = text.find('\n', at);
        const std::string_view line = text.substr(at, end - at);
        // Only the first '=' divides the line, so a value may hold more of them: "a=b=c" gives "a"
        // and "b=c".
        const std::size_t equals = line.find('=');
        out.emplace_back(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
        at = end + 1;
    }
    return out;
}

/// A preset loaded as the instrument loads it: parameters into a store, texts into the modulation.
struct Loaded {
    explicit Loaded(const kit::FactoryPreset& preset) {
        // readState also wants a place for the values it reads. They are dropped here, since the
        // checks ask the store.
        std::vector<kit::StateValue> values;
        loaded = kit::readState(preset.state, store, values, &texts);
        // Has to follow readState, which fills both texts and the store that the modulation was
        // built on.
        modulation.loadState(texts);
    }
    // Finds the parameter's id by its key and reads the store by that id. An unknown key fails the
    // test and gives -1000, a number that no check in this file expects.
    [[nodiscard]] double value(std::string_view key) const {
        for (const kit::ParamDef& d : instrumentParams()) {
            if (d.key == key) {
                return store.value(d.id);
            }
        }
        ADD_FAILURE() << "no parameter " << key;
        return -1000;
    }
    // Null means that the preset has no such text, which some tests expect, so it is no failure
    // here. The pointer leads into texts and holds only as long as this Loaded lives.
    [[nodiscard]] const std::string* text(std::string_view key) const {
        for (const kit::StateText& entry : texts) {
            if (entry.key == key) {
                return &entry.text;
            }
        }
        return nullptr;
    }

    // Has to stand before modulation: members are initialized in the order of their declaration,
    // and modulation takes the store in its constructor.
    kit::ParamStore store{instrumentParams()};
    kit::Modulation modulation{store, 210, kit::Modulation::maxMacros};
    std::vector<kit::StateText> texts;
    bool loaded = false;
};

TEST(InstrumentPresets, FiftyPresetsInTheirCategoriesAndOrder) {
    const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> expected{
        {"Hardtekk",
         {"Split Personality", "Offbeat Octave", "Sixteenth Stomp", "Rave Tok", "Tekk Pusher", "Dotted Drift",
          "Shuffle Hammer", "Twice Over", "Fairground Bang", "Bass Bounce"}},
        {"Hardcore",
         {"Concrete Floor", "Doomsday Drum", "Long Fall", "Warehouse Wall", "Deep Drop", "Terror Lite",
          "Iron Lung", "Endless Body"}},
        {"Gabber",
         {"Classic Scoop", "Tube Thump", "Mid Hollow", "Mainline", "Overdriven 909", "Paper Cone",
          "Speaker Ripper", "Early Nineties", "Stomp Box"}},
        {"Hardstyle",
         {"Tonal Tail", "Screech Glide", "Euphoric Punch", "Pitched Thunder", "Raw Tail", "Glide Ride",
          "Comb Singer", "Feedback Anthem"}},
        {"Industrial",
         {"Rust Hammer", "Crushed Signal", "Ring Foundry", "Metal Press", "Sparks", "Broken Machine",
          "Bitrot", "Blade Buzz"}},
        {"Subtle",
         {"Clean 909", "Warm Thump", "Round Kick", "Soft Punch", "Tight Click", "Gentle Split", "Wood Tok"}},
    };
    const auto presets = instrumentPresets();
    // Stops the test on a wrong count, because the loops below index presets without a check of
    // their own. The lists hold 10 + 8 + 9 + 8 + 8 + 7 = 50 names, so a new preset changes both
    // its list and this number.
    ASSERT_EQ(presets.size(), 50u);
    // Runs on across the categories, since the presets lie in one flat list: "Concrete Floor", the
    // first Hardcore name, is expected at index 10.
    std::size_t i = 0;
    for (const auto& [category, names] : expected) {
        for (const std::string_view name : names) {
            EXPECT_EQ(presets[i].category, category);
            EXPECT_EQ(presets[i].name, name);
            ++i;
        }
    }
}

TEST(InstrumentPresets, EveryTextIsACompleteStateThatLoadsWhole) {
    for (const kit::FactoryPreset& p : instrumentPresets()) {
        SCOPED_TRACE(p.name);
        // The header is twelve characters long with its newline, so it has to match to the end of
        // the line.
        ASSERT_EQ(p.state.substr(0, 12), "kit-state 1\n");
        ASSERT_EQ(p.state.back(), '\n');
        const auto entries = lines(p.state);
        // The 228 parameters and the "text.mod" line behind them make 229. Macro names and waves
        // may add more lines, hence no exact count.
        ASSERT_GE(entries.size(), 229u);
        // Every parameter once, in id order, written within its range: a choice named wrongly would read -1.
        for (std::size_t id = 0; id < 228; ++id) {
            const kit::ParamDef& d = instrumentParams()[id];
            ASSERT_EQ(entries[id].first, d.key);
            // Text that is no number becomes -1e300 and so fails the range check below instead of
            // passing as some default.
            const double written = kit::readLeadingNumber(entries[id].second, false).value_or(-1e300);
            EXPECT_GE(written, d.minimum) << d.key;
            EXPECT_LE(written, d.maximum) << d.key;
        }
        EXPECT_EQ(entries[228].first, "text.mod");

        const Loaded loaded(p);
        ASSERT_TRUE(loaded.loaded);
        // Every link the text names survives the modulation's own reader, and no route comes with it.
        const std::string& mod = *loaded.text("mod");
        // The records are joined by ';' with none at the end, so nine separators mean ten links. A
        // link that the reader drops makes linkCount smaller than this.
        const auto records = static_cast<std::uint64_t>(std::ranges::count(mod, ';') + 1);
        EXPECT_EQ(loaded.modulation.matrix().linkCount, records);
        EXPECT_EQ(loaded.modulation.matrix().routeCount, 0u);
        // macroName counts from 0 while the texts and the message count from 1. The first four
        // macros need a name in each preset.
        for (std::int32_t m = 0; m < 4; ++m) {
            EXPECT_FALSE(loaded.modulation.macroName(m).empty()) << "macro " << m + 1;
        }
        EXPECT_EQ(loaded.value("macro1"), 0);
    }
}

TEST(InstrumentPresets, TextsSayWhatTheTablesSay) {
    // One parameter of one preset with the value expected after loading. Choices stand as their
    // index: kick_mode 1 is the entry that the last test picks by the name "Twice".
    struct Spot {
        std::string_view preset, key;
        double value;
    };
    constexpr Spot spots[]{
        // The baseline under every template.
        {"Clean 909", "mix", 100},
        {"Clean 909", "disto2_on", 0},
        {"Clean 909", "ceiling", -0.3},
        {"Clean 909", "oversampling", 0},
        {"Clean 909", "render_oversampling", 2},
        {"Clean 909", "offbeat_noise", 0},
        {"Clean 909", "main_until_next", 1},
        {"Clean 909", "disto1_curve_b", 1},
        // Templates.
        {"Classic Scoop", "kick_mode", 2},
        {"Classic Scoop", "disto1_curve_a", 28},
        {"Classic Scoop", "main_model", 0},
        {"Concrete Floor", "disto1_curve_a", 11},
        {"Concrete Floor", "disto1_curve_b", 9},
        {"Concrete Floor", "offbeat_model", 1},
        {"Tonal Tail", "feedback_follow", 1},
        {"Tonal Tail", "main_tail", 1},
        {"Rust Hammer", "ring_follow", 1},
        {"Rust Hammer", "gate_threshold", -45},
        {"Split Personality", "eq_band2_q", 1.2},
        // Changes over them.
        {"Sixteenth Stomp", "kick_mode", 1},
        {"Sixteenth Stomp", "split", 1},
        {"Dotted Drift", "split", 2},
        {"Shuffle Hammer", "split", 5},
        {"Bass Bounce", "offbeat_offset", 0},
        {"Endless Body", "main_length", 1.3},
        {"Metal Press", "comb_negative", 1},
        {"Metal Press", "comb_transpose", 7},
        {"Sparks", "phaser_mode", 1},
        {"Sparks", "phaser_delay", 1.2},
        {"Sparks", "gate_release", 40},
        {"Round Kick", "main_click", 0},
        {"Bitrot", "disto1_curve_b", 31},
        {"Blade Buzz", "main_source", 3},
        {"Wood Tok", "offbeat_source", 3},
        {"Wood Tok", "kick_mode", 0},
    };
    for (const Spot& spot : spots) {
        // Each spot loads its preset afresh, so no value is left over from the one before. The
        // comparison is exact: -0.3 has to come back as the same double, and a detour through
        // float would already fail.
        EXPECT_EQ(Loaded(preset(spot.preset)).value(spot.key), spot.value) << spot.preset << " " << spot.key;
    }

    const Loaded gabber(preset("Classic Scoop"));
    // Index 3 is the fourth macro, the one that the record "m,4,eq_band2_gain,0,-0.2" below
    // belongs to.
    EXPECT_EQ(gabber.modulation.macroName(3), "Scoop");
    EXPECT_EQ(*gabber.text("mod"),
              "m,1,disto1_drive,0,0.25;m,1,disto2_drive,0,0.15;"
              "m,2,main_pitch,0,0.15;m,2,main_pitch_time,0,-0.1;m,2,main_click_level,0,0.2;"
              "m,3,main_hold,0,0.1;m,3,main_decay,0,0.12;m,3,offbeat_decay,0,0.08;"
              "m,4,eq_band2_gain,0,-0.2;m,5,boost_gain,0,0.25");
    // The links above use macros 1 to 5. For the sixth there is no entry at all, rather than an
    // empty one.
    EXPECT_EQ(gabber.text("macro.6.name"), nullptr);

    // Numbers are written short: 0.3 as "0.3", 100 as "100".
    const std::string& tekk = preset("Split Personality").state;
    // The newlines on both sides pin the whole line, so neither a longer key that ends the same
    // way nor "0.30" would match.
    EXPECT_NE(tekk.find("\nmain_attack=0.3\n"), std::string::npos);
    EXPECT_NE(tekk.find("\nmix=100\n"), std::string::npos);
    EXPECT_NE(tekk.find("\nceiling=-0.3\n"), std::string::npos);
}

TEST(InstrumentPresets, DrawnWavesTravelOnlyWithThePresetsThatPlayThem) {
    std::size_t withWave = 0;
    for (const kit::FactoryPreset& p : instrumentPresets()) {
        const Loaded loaded(p);
        // The condition adds 0 or 1, so a preset that carried both waves would still count once.
        withWave += loaded.text("wave.main") != nullptr || loaded.text("wave.offbeat") != nullptr;
    }
    EXPECT_EQ(withWave, 2u);

    const Loaded blade(preset("Blade Buzz"));
    // An ASSERT, because the pointer is dereferenced a few lines down.
    ASSERT_NE(blade.text("wave.main"), nullptr);
    EXPECT_EQ(blade.text("wave.offbeat"), nullptr);
    kit::Shape spike;
    ASSERT_TRUE(spike.parse(*blade.text("wave.main")));
    EXPECT_EQ(spike.pointCount, 5u);
    EXPECT_NEAR(spike.valueAt(0), 0, 1e-6);
    EXPECT_NEAR(spike.valueAt(0.5f), 0.3, 1e-6);
    // The spike climbs from 0.3 to 1 within a twentieth of the cycle, between 0.5 and 0.55.
    EXPECT_NEAR(spike.valueAt(0.55f), 1, 1e-6);
    EXPECT_NEAR(spike.valueAt(1), 0, 1e-6);
    EXPECT_EQ(spike.points[2].tension, 0.5f);

    const Loaded wood(preset("Wood Tok"));
    ASSERT_NE(wood.text("wave.offbeat"), nullptr);
    EXPECT_EQ(wood.text("wave.main"), nullptr);
    kit::Shape tok;
    ASSERT_TRUE(tok.parse(*wood.text("wave.offbeat")));
    // Asserted rather than expected, since points[5] is read below.
    ASSERT_EQ(tok.pointCount, 6u);
    EXPECT_NEAR(tok.valueAt(0), 0.5, 1e-6);
    EXPECT_NEAR(tok.valueAt(0.25f), 1, 1e-6);
    EXPECT_NEAR(tok.valueAt(0.75f), 0, 1e-6);
    EXPECT_NEAR(tok.valueAt(1), 0.5, 1e-6);
    // Six points leave five stretches between them. The first five points carry the tension 0.4
    // and the last one 0.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(tok.points[i].tension, 0.4f);
    }
    EXPECT_EQ(tok.points[5].tension, 0);
}

TEST(InstrumentPresets, BuiltOnceAndTheSameEveryTime) {
    const auto first = instrumentPresets();
    const auto second = instrumentPresets();
    // Equal addresses show that the second call gave out the stored table and did not build
    // another.
    EXPECT_EQ(first.data(), second.data());
    // Builds the table a second time, past the stored one, so that any difference between two
    // builds shows in the texts.
    const std::vector<kit::FactoryPreset> rebuilt = buildFactoryPresets();
    ASSERT_EQ(rebuilt.size(), first.size());
    for (std::size_t i = 0; i < rebuilt.size(); ++i) {
        EXPECT_EQ(rebuilt[i].state, first[i].state) << rebuilt[i].name;
    }
    // The first preset of a category is its template, unchanged.
    EXPECT_EQ(first[0].state, hardtekkPreset("Split Personality").toStateText());
}

TEST(InstrumentPresets, AChoiceNameThatDoesNotExistIsWrittenAsMinusOne) {
    PresetRecord record("Test", "Test");
    record.kickMode("Three Voices");
    EXPECT_EQ(record.values[paramId(KickParam::KickMode)], -1);
    // A name that exists replaces the -1, so an earlier wrong name leaves no trace.
    record.kickMode("Twice");
    EXPECT_EQ(record.values[paramId(KickParam::KickMode)], 1);
}

} // namespace
