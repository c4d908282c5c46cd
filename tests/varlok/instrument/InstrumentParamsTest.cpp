/*
 * Pins down the instrument's parameter table: 228 entries, with the chain's parameters first, the
 * kick's own after them and the modulation's at 210 to 227. One test holds every entry to the
 * general rules, others compare the chain and modulation blocks with the functions that define
 * them, sample the kick's rows and match the two halves against each other. The last one writes
 * through a ParamStore to see the table's limits applied. Much of the code indexes the table by
 * parameter id, so the order of the entries matters as much as their content.
 */
#include "varlok/instrument/InstrumentParams.h"

#include "kit/ParamStore.h"
#include "varlok/chain/ChainParams.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>

using namespace qov::varlok;

namespace {

// Searches the table from the front. An unknown key is recorded as a failure without ending the
// test, and the first entry is returned so that the caller still holds a valid reference.
const kit::ParamDef& byKey(std::string_view key) {
    for (const kit::ParamDef& definition : instrumentParams()) {
        if (definition.key == key) {
            return definition;
        }
    }
    ADD_FAILURE() << "no parameter " << key;
    return instrumentParams()[0];
}

TEST(InstrumentParams, EveryEntryIsCompleteAndConsistent) {
    const InstrumentParamTable& table = instrumentParams();
    ASSERT_EQ(table.size(), 228u);
    std::set<std::string_view> keys;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const kit::ParamDef& d = table[i];
        SCOPED_TRACE(std::string(d.key));
        // Position and id must agree, because callers reach an entry with table[id] and no search.
        EXPECT_EQ(d.id, i);
        // insert() reports false in second when the key is already in the set.
        EXPECT_TRUE(keys.insert(d.key).second) << "duplicate key";
        EXPECT_FALSE(d.key.empty());
        EXPECT_FALSE(d.name.empty());
        EXPECT_FALSE(d.help.empty());
        EXPECT_LE(d.minimum, d.defaultValue);
        EXPECT_LE(d.defaultValue, d.maximum);
        if (d.unit == kit::ParamUnit::Choice) {
            EXPECT_EQ(d.minimum, 0);
            // The value of a choice is its index, so three choices run from 0 to 2.
            EXPECT_EQ(d.maximum, static_cast<double>(d.choices.size()) - 1);
        } else {
            EXPECT_TRUE(d.choices.empty());
        }
        if (d.unit == kit::ParamUnit::OnOff) {
            EXPECT_EQ(d.minimum, 0);
            EXPECT_EQ(d.maximum, 1);
        }
        // Compared as two truth values, so it fails both for a hit tool that shows and for any
        // other parameter that is hidden.
        EXPECT_EQ(d.hidden, i >= HitSource && i <= TailRelease) << "only the hit tools are hidden";
        EXPECT_EQ(d.minusInfinity, i == GateRange);
    }
}

TEST(InstrumentParams, TheChainAndTheModulationComeAsTheyAreSaveTheKicksOwnMixAndDelta) {
    const InstrumentParamTable& table = instrumentParams();
    const ChainParamTable chain = chainParamDefs(false);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        EXPECT_EQ(table[i].key, chain[i].key);
        EXPECT_EQ(table[i].defaultValue, chain[i].defaultValue);
        EXPECT_EQ(table[i].hidden, chain[i].hidden);
        // These two get help texts of their own that speak of the kick; they are compared word for
        // word after the loop.
        if (i != Mix && i != Delta) {
            EXPECT_EQ(table[i].help, chain[i].help) << chain[i].key;
        }
    }
    EXPECT_EQ(table[Mix].help,
              "How much of the chain is heard against the bare kick. Turn it down to blend a "
              "clean kick under the distorted one.");
    EXPECT_EQ(
        table[Delta].help,
        "Only what the chain adds to the kick, at this Mix. Set it by ear with it, then turn it off again.");

    std::array<kit::ParamDef, kit::modulationParamCount> modulation{};
    // Fills the array with definitions numbered from 210, the place where the block has to sit in
    // the instrument's table.
    kit::modulationParamDefs(modulation, 210);
    for (std::size_t i = 0; i < modulation.size(); ++i) {
        EXPECT_EQ(table[210 + i].id, modulation[i].id);
        EXPECT_EQ(table[210 + i].key, modulation[i].key);
        EXPECT_EQ(table[210 + i].maximum, modulation[i].maximum);
    }
    // The keys at both ends tie the block to fixed numbers, which a comparison with a generated
    // list alone would not do.
    EXPECT_EQ(table[210].key, "lfo1_rate");
    EXPECT_EQ(table[227].key, "macro8");
}

TEST(InstrumentParams, KickRowsReadAsTabled) {
    using kit::ParamUnit;
    struct Row {
        std::string_view key, name;
        ParamUnit unit;
        double minimum, maximum, initial;
        bool logarithmic;
        std::size_t choices;
    };
    // The limits are compared exactly. The minimum of main_length is the float 0.1 widened to
    // double, slightly above the double 0.1 that main_attack uses, so writing a plain 0.1 there
    // would fail. Rows that are not choices expect 0 choices.
    constexpr Row rows[]{
        {"kick_mode", "Kick Mode", ParamUnit::Choice, 0, 2, 0, false, 3},
        {"split", "Split", ParamUnit::Choice, 0, 6, 0, false, 7},
        {"split_free", "Free Split", ParamUnit::Percent, 1, 99, 50, false, 0},
        {"offbeat_offset", "Offbeat Offset", ParamUnit::Plain, -24, 24, 0, false, 0},
        {"offbeat_key", "Offbeat Key", ParamUnit::Choice, 0, 127, 38, false, 128},
        {"glide", "Glide", ParamUnit::Milliseconds, 1, 2000, 80, true, 0},
        {"main_model", "Main Model", ParamUnit::Choice, 0, 2, 1, false, 3},
        {"offbeat_model", "Offbeat Model", ParamUnit::Choice, 0, 2, 0, false, 3},
        {"main_attack", "Main Attack", ParamUnit::Milliseconds, 0.1, 100, 0.5, true, 0},
        {"offbeat_hold", "Offbeat Hold", ParamUnit::Milliseconds, 0, 2000, 10, false, 0},
        {"offbeat_noise", "Offbeat Noise", ParamUnit::OnOff, 0, 1, 1, false, 0},
        {"main_length", "Main Length", ParamUnit::Plain, static_cast<double>(0.1f), 4, 1, true, 0},
        {"offbeat_sample_root", "Offbeat Sample Root", ParamUnit::Choice, 0, 127, 36, false, 128},
        {"main_sample_level", "Main Sample Level", ParamUnit::Decibels, -48, 12, 0, false, 0},
        {"offbeat_level", "Offbeat Level", ParamUnit::Decibels, -48, 12, -3, false, 0},
    };
    for (const Row& row : rows) {
        const kit::ParamDef& d = byKey(row.key);
        SCOPED_TRACE(std::string(row.key));
        EXPECT_EQ(d.name, row.name);
        EXPECT_EQ(d.unit, row.unit);
        EXPECT_EQ(d.minimum, row.minimum);
        EXPECT_EQ(d.maximum, row.maximum);
        EXPECT_EQ(d.defaultValue, row.initial);
        EXPECT_EQ(d.logarithmic, row.logarithmic);
        EXPECT_EQ(d.choices.size(), row.choices);
    }
    EXPECT_EQ(byKey("kick_mode").choices[2], "One Wave");
    EXPECT_EQ(byKey("split").choices[5], "1/4T");
    EXPECT_EQ(byKey("main_source").choices[3], "Drawn");
    EXPECT_EQ(byKey("mapping").choices[1], "Note to Voice");
    // The octave is key / 12 - 1 and the remainder gives the note: 61 is 5 * 12 + 1, so C# in
    // octave 4, and 127 is 10 * 12 + 7, so G in octave 9. Key 0 shows that the octave can be
    // negative.
    EXPECT_EQ(byKey("main_key").toText(61), "C#4");
    EXPECT_EQ(byKey("main_key").toText(127), "G9");
    EXPECT_EQ(byKey("main_key").toText(0), "C-1");
}

TEST(InstrumentParams, TheHalvesMirrorEachOther) {
    const InstrumentParamTable& table = instrumentParams();
    for (kit::ParamId offset = 0; offset < halfParamCount; ++offset) {
        const kit::ParamDef& main = table[paramId(KickParam::MainSource) + offset];
        const kit::ParamDef& offbeat = table[paramId(KickParam::OffbeatSource) + offset];
        // Checked first and with an assertion, because the lines below cut five characters off the
        // key and would otherwise compare nonsense. From "main_pitch" they make "offbeat_pitch".
        ASSERT_EQ(main.key.substr(0, 5), "main_");
        SCOPED_TRACE(std::string(main.key));
        EXPECT_EQ("offbeat_" + std::string(main.key.substr(5)), offbeat.key);
        EXPECT_EQ("Offbeat " + std::string(main.name.substr(5)), offbeat.name);
        EXPECT_EQ(main.name.substr(0, 5), "Main ");
        EXPECT_EQ(main.unit, offbeat.unit);
        EXPECT_EQ(main.minimum, offbeat.minimum);
        EXPECT_EQ(main.maximum, offbeat.maximum);
        // Defaults are not compared, since the halves start out differently: the model, for
        // example, is 1 for the main half and 0 for the offbeat.
        EXPECT_EQ(main.logarithmic, offbeat.logarithmic);
        const bool ownHelp =
            offset == HalfOffsetSource || offset == HalfOffsetUntilNext || offset == HalfOffsetLevel;
        // Works in both directions: these three rows must have different help in each half, and
        // all the others must share theirs.
        EXPECT_EQ(main.help != offbeat.help, ownHelp);
    }
    EXPECT_EQ(table[paramId(KickParam::OffbeatUntilNext)].help,
              "Ends the offbeat just before the next beat's kick.");
}

TEST(InstrumentParams, TheStoreKeepsValuesWithinTheTable) {
    kit::ParamStore store(instrumentParams());
    struct Case {
        KickParam id;
        double written, read;
    };
    // Values outside the range land on the nearest end, so a glide of 0 reads back as 1 and a
    // model of 5 as 2. Choices are also brought to a whole index, 60.4 to 60. The second row shows
    // that the minimum itself goes through the store unchanged.
    const Case cases[]{
        {KickParam::MainLength, 0.05, static_cast<double>(0.1f)},
        {KickParam::MainLength, static_cast<double>(0.1f), static_cast<double>(0.1f)},
        {KickParam::Glide, 0, 1},
        {KickParam::MainModel, 2, 2},
        {KickParam::MainModel, 5, 2},
        {KickParam::OffbeatKey, 60.4, 60},
    };
    for (const Case& c : cases) {
        store.setValue(paramId(c.id), c.written);
        EXPECT_EQ(store.value(paramId(c.id)), c.read)
            << instrumentParams()[paramId(c.id)].key << " " << c.written;
    }
    // One store serves all the cases, so the model still holds the 2 that the clamped 5 left
    // behind.
    EXPECT_EQ(byKey("main_model").toText(store.value(paramId(KickParam::MainModel))), "Hardstyle");
}

} // namespace
