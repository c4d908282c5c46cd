/*
 * Pins down the table of chain parameters that the effect and the instrument share. General rules
 * are checked on every entry of both tables, then the two tables are held against each other and
 * against pieces filled by the separate builders. After that come literal expectations: chosen
 * rows, the names of notes and curves, which scales are logarithmic, and help texts. The tables
 * are built once and only read, and entries are found by id used as an index or by key. A
 * deliberate change to a range, default or text therefore has to be made here as well.
 */
#include "varlok/chain/ChainParams.h"

#include "varlok/chain/ChoiceNames.h"
#include "varlok/chain/curves/CurveSlots.h"
#include "varlok/chain/curves/CurveTable.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace qov::varlok {
namespace {

using kit::ParamDef;
using kit::ParamUnit;

// Built on first use and kept until the program ends, so references and string views into it stay
// valid across tests.
const ChainParamTable& effectDefs() {
    static const ChainParamTable defs = chainParamDefs(true);
    return defs;
}
// The same table built with false, which hides the hit tools.
const ChainParamTable& instrumentDefs() {
    static const ChainParamTable defs = chainParamDefs(false);
    return defs;
}

// An unknown key fails the test but still returns the first entry, so the caller has a valid
// reference and the remaining checks run.
const ParamDef& byKey(std::string_view key) {
    const auto found = std::ranges::find(effectDefs(), key, &ParamDef::key);
    if (found == effectDefs().end()) {
        ADD_FAILURE() << "no parameter " << key;
        return effectDefs().front();
    }
    return *found;
}

TEST(ChainParams, EveryEntryKeepsTheTableInvariants) {
    for (const ChainParamTable* table : {&effectDefs(), &instrumentDefs()}) {
        // A new set for each table, because the two products use the same keys on purpose.
        std::set<std::string_view> keys;
        for (std::size_t i = 0; i < table->size(); ++i) {
            const ParamDef& def = (*table)[i];
            SCOPED_TRACE(def.key);
            // The id is also the position. The other tests rely on this when they index a table
            // with an id.
            EXPECT_EQ(def.id, i);
            // insert reports false in its second member when the key is already there.
            EXPECT_TRUE(keys.insert(def.key).second) << "key used twice";
            EXPECT_FALSE(def.name.empty());
            EXPECT_FALSE(def.help.empty());
            EXPECT_LE(def.minimum, def.defaultValue);
            EXPECT_LE(def.defaultValue, def.maximum);
            // Strictly less: a range of no width would leave nothing to set.
            EXPECT_LT(def.minimum, def.maximum);
            if (def.unit == ParamUnit::OnOff) {
                EXPECT_EQ(def.minimum, 0);
                EXPECT_EQ(def.maximum, 1);
            }
            if (def.unit == ParamUnit::Choice) {
                EXPECT_EQ(def.minimum, 0);
                // A choice is stored as its position in the list, so 43 names give the range 0 to
                // 42.
                EXPECT_EQ(def.maximum, static_cast<double>(def.choices.size()) - 1);
            } else {
                EXPECT_TRUE(def.choices.empty()) << "choices on a parameter that is no choice";
            }
            if (def.stepped()) {
                // A stepped parameter cannot rest between two steps, so its default has to be a
                // whole number.
                EXPECT_EQ(def.defaultValue, std::round(def.defaultValue));
            }
            if (def.logarithmic) {
                // A logarithmic scale has no place for zero or negative values, so even the lowest
                // value must lie above zero.
                EXPECT_GT(def.minimum, 0);
            }
        }
    }
}

// Compares the tables entry by entry at equal positions. Hiding is the one permitted difference;
// it leaves the id, range and default in place.
TEST(ChainParams, ProductsDifferOnlyInTheHiddenHitTools) {
    for (std::size_t i = 0; i < chainParamCount; ++i) {
        const ParamDef& a = effectDefs()[i];
        const ParamDef& b = instrumentDefs()[i];
        SCOPED_TRACE(a.key);
        EXPECT_FALSE(a.hidden);
        // Relies on the hit tools standing together in the id order, from HitSource to
        // TailRelease. A parameter put between them counts as one of them here.
        EXPECT_EQ(b.hidden, i >= HitSource && i <= TailRelease);
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.unit, b.unit);
        EXPECT_EQ(a.minimum, b.minimum);
        EXPECT_EQ(a.maximum, b.maximum);
        EXPECT_EQ(a.defaultValue, b.defaultValue);
        // Compares addresses, not names: both tables must point to the same list, and an equal
        // copy would fail.
        EXPECT_EQ(a.choices.data(), b.choices.data());
        EXPECT_EQ(a.logarithmic, b.logarithmic);
        EXPECT_EQ(a.minusInfinity, b.minusInfinity);
        EXPECT_EQ(a.help, b.help);
    }
}

// The builders can fill a table of their own. One whole table and one partly filled table are
// compared with the tables used elsewhere.
TEST(ChainParams, BuildersFillTheSameTable) {
    const ChainParamTable built = buildChainParamDefs(false);
    // Starts with every entry blank, so whatever a builder writes outside its own range can be
    // seen.
    ChainParamTable pieces{};
    addEqParamDefs(pieces, EqLowCutOn, 1);
    // Stages count from 0, so 1 fills the entries of Disto 2.
    addDistoStageParamDefs(pieces, 1);
    for (std::size_t i = 0; i < chainParamCount; ++i) {
        EXPECT_EQ(built[i].key, instrumentDefs()[i].key);
        EXPECT_EQ(built[i].hidden, instrumentDefs()[i].hidden);
        const bool filled = (i >= EqLowCutOn && i <= EqBand4Q) || (i >= Disto2On && i <= Disto2Stereo);
        // Outside the two filled ranges the key must still be empty, which shows that a builder
        // leaves its neighbours alone.
        EXPECT_EQ(pieces[i].key, filled ? effectDefs()[i].key : std::string_view{}) << i;
        if (filled) {
            EXPECT_EQ(pieces[i].defaultValue, effectDefs()[i].defaultValue) << i;
            EXPECT_EQ(pieces[i].id, i);
        }
    }
}

// Lists every logarithmic parameter by key, so a flag set or forgotten anywhere in the table
// fails. The set's transparent comparison lets it be searched with a string view.
TEST(ChainParams, LogarithmicOnFrequenciesQsTheRatioAndSixTimes) {
    std::set<std::string, std::less<>> expected{
        "drop_time",     "click_tone",   "tail_length", "boost_hz",         "boost_q",        "clean_sub_hz",
        "mono_hz",       "split_low",    "split_high",  "feedback_damping", "ring_ratio",     "phaser_hz",
        "phaser_centre", "phaser_delay", "gate_attack", "gate_release",     "limiter_release"};
    // Two EQs with ten keys each, six frequencies and four Qs, add twenty names such as
    // pre_band1_hz and eq_band1_hz.
    for (const std::string eq : {"pre_", "eq_"}) {
        for (const std::string tail : {"lowcut_hz", "highcut_hz", "band1_hz", "band2_hz", "band3_hz",
                                       "band4_hz", "band1_q", "band2_q", "band3_q", "band4_q"}) {
            expected.insert(eq + tail);
        }
    }
    // 17 names above and 20 from the loop. A set swallows duplicates, so a name entered twice
    // would make the count too small.
    ASSERT_EQ(expected.size(), 37u);
    for (const ParamDef& def : effectDefs()) {
        EXPECT_EQ(def.logarithmic, expected.contains(def.key)) << def.key;
        // Only the gate's range may read as minus infinity at its bottom.
        EXPECT_EQ(def.minusInfinity, def.key == "gate_range") << def.key;
    }
    // The same -80 is shown in two ways: the gate's range means complete silence there, while the
    // threshold is an ordinary level.
    EXPECT_EQ(byKey("gate_range").toText(-80), "-inf dB");
    EXPECT_EQ(byKey("gate_threshold").toText(-80), "-80.0 dB");
    EXPECT_EQ(byKey("click_level").toText(-48), "-48.0 dB");
}

// Spells out a selection of rows in full, so a slip in a range, default or unit shows up as a
// difference from a written number.
TEST(ChainParams, RowsReadAsTheirTableSays) {
    struct Row {
        kit::ParamId id;
        std::string_view key;
        std::string_view name;
        ParamUnit unit;
        double minimum, maximum, initial;
        std::string_view initialText; // the default as shown; empty to skip
    };
    // The values are compared exactly as doubles. A table entry that went through float would fail
    // on numbers such as 0.707 or -0.3. For choices the initial number is a position: 11 reads
    // "Gabber Wall" and note 33 reads "A1".
    const Row rows[]{
        {InputGain, "input_gain", "Input", ParamUnit::Decibels, -24, 24, 0, ""},
        {HitSource, "hit_source", "Hits From", ParamUnit::Choice, 0, 2, 0, "Input"},
        {DropPitch, "drop_pitch", "Drop Pitch", ParamUnit::Plain, 0, 48, 24, ""},
        {TailRate, "tail_rate", "Tail Rate", ParamUnit::Choice, 0, 18, 0, "Free"},
        {TailLength, "tail_length", "Tail Length", ParamUnit::Milliseconds, 5, 4000, 200, ""},
        {TailRelease, "tail_release", "Tail Release", ParamUnit::Milliseconds, 0, 500, 20, ""},
        {BoostShape, "boost_shape", "Boost Shape", ParamUnit::Choice, 0, 1, 0, "Peak"},
        {PreLowCutHz, "pre_lowcut_hz", "Pre Low Cut Hz", ParamUnit::Hertz, 20, 20000, 30, ""},
        {PreLowCutSlope, "pre_lowcut_slope", "Pre Low Cut Slope", ParamUnit::Choice, 0, 2, 1, "24 dB"},
        {PreHighCutHz, "pre_highcut_hz", "Pre High Cut Hz", ParamUnit::Hertz, 20, 20000, 18000, ""},
        {PreBand1Hz, "pre_band1_hz", "Pre Band 1 Hz", ParamUnit::Hertz, 20, 20000, 80, ""},
        {PreBand2Shape, "pre_band2_shape", "Pre Band 2 Shape", ParamUnit::Choice, 0, 3, 0, "Bell"},
        {PreBand4Q, "pre_band4_q", "Pre Band 4 Q", ParamUnit::Plain, 0.1, 18, 0.707, ""},
        {Disto1On, "disto1_on", "Disto 1", ParamUnit::OnOff, 0, 1, 1, "On"},
        {Disto1Drive, "disto1_drive", "Disto 1 Drive", ParamUnit::Decibels, -12, 48, 12, ""},
        {Disto1CurveA, "disto1_curve_a", "Disto 1 Curve A", ParamUnit::Choice, 0, 42, 11, "Gabber Wall"},
        {Disto1CurveB, "disto1_curve_b", "Disto 1 Curve B", ParamUnit::Choice, 0, 42, 12, "Fold Once"},
        {Disto1AutoGain, "disto1_autogain", "Disto 1 Auto Gain", ParamUnit::OnOff, 0, 1, 1, "On"},
        {Disto2On, "disto2_on", "Disto 2", ParamUnit::OnOff, 0, 1, 0, "Off"},
        {Disto2Drive, "disto2_drive", "Disto 2 Drive", ParamUnit::Decibels, -12, 48, 6, ""},
        {Disto2CurveB, "disto2_curve_b", "Disto 2 Curve B", ParamUnit::Choice, 0, 42, 0, "Soft Knee"},
        {Disto2Stereo, "disto2_stereo", "Disto 2 Stereo", ParamUnit::Choice, 0, 3, 0, "Linked"},
        {SplitLow, "split_low", "Split Low", ParamUnit::Hertz, 20, 16000, 150, ""},
        {SplitHigh, "split_high", "Split High", ParamUnit::Hertz, 20, 16000, 2500, ""},
        {DistoBand3Drive, "disto_band3_drive", "Disto High Drive", ParamUnit::Decibels, -24, 24, 0, ""},
        {Oversampling, "oversampling", "Oversampling", ParamUnit::Choice, 0, 4, 0, "Off"},
        {RenderOversampling, "render_oversampling", "Render Oversampling", ParamUnit::Choice, 0, 4, 2, "4x"},
        {FeedbackNote, "feedback_note", "Feedback Note", ParamUnit::Choice, 0, 127, 33, "A1"},
        {RingNote, "ring_note", "Ring Note", ParamUnit::Choice, 0, 127, 33, "A1"},
        {CombNote, "comb_note", "Comb Note", ParamUnit::Choice, 0, 127, 33, "A1"},
        {RingRatio, "ring_ratio", "Ring Ratio", ParamUnit::Plain, 0.125, 16, 1, ""},
        {CombResonance, "comb_resonance", "Comb Resonance", ParamUnit::Percent, 0, 99, 80, ""},
        {PhaserStages, "phaser_stages", "Phaser Stages", ParamUnit::Choice, 0, 8, 2, "6"},
        {PhaserRate, "phaser_rate", "Phaser Rate", ParamUnit::Choice, 0, 18, 7, "1/4"},
        {PhaserFeedback, "phaser_feedback", "Phaser Feedback", ParamUnit::Percent, -95, 95, 0, ""},
        {PhaserDelay, "phaser_delay", "Flanger Delay", ParamUnit::Milliseconds, 0.2, 10, 2, ""},
        {GateKey, "gate_key", "Gate Key", ParamUnit::Choice, 0, 1, 0, "Clean"},
        {GateRange, "gate_range", "Gate Range", ParamUnit::Decibels, -80, 0, -80, "-inf dB"},
        {EqLowCutOn, "eq_lowcut_on", "EQ Low Cut", ParamUnit::OnOff, 0, 1, 0, "Off"},
        {EqBand3Hz, "eq_band3_hz", "EQ Band 3 Hz", ParamUnit::Hertz, 20, 20000, 2000, ""},
        {EqBand4Hz, "eq_band4_hz", "EQ Band 4 Hz", ParamUnit::Hertz, 20, 20000, 8000, ""},
        {EqBand4Q, "eq_band4_q", "EQ Band 4 Q", ParamUnit::Plain, 0.1, 18, 0.707, ""},
        {LimiterOn, "limiter_on", "Limiter", ParamUnit::OnOff, 0, 1, 1, "On"},
        {Ceiling, "ceiling", "Ceiling", ParamUnit::Decibels, -24, 0, -0.3, ""},
        {LimiterRelease, "limiter_release", "Limiter Release", ParamUnit::Milliseconds, 1, 1000, 50, ""},
    };
    for (const Row& row : rows) {
        // Finds the row by id and then checks its key, so a shifted id shows at once.
        const ParamDef& def = effectDefs()[row.id];
        SCOPED_TRACE(row.key);
        EXPECT_EQ(def.key, row.key);
        EXPECT_EQ(def.name, row.name);
        EXPECT_EQ(def.unit, row.unit);
        EXPECT_EQ(def.minimum, row.minimum);
        EXPECT_EQ(def.maximum, row.maximum);
        EXPECT_EQ(def.defaultValue, row.initial);
        if (!row.initialText.empty()) {
            EXPECT_EQ(def.toText(def.defaultValue), row.initialText);
        }
    }
    // Both EQs carry the same definitions under their own keys and names.
    for (kit::ParamId offset = 0; offset < eqParamCount; ++offset) {
        const ParamDef& pre = effectDefs()[PreLowCutOn + offset];
        const ParamDef& post = effectDefs()[EqLowCutOn + offset];
        // Cutting three characters removes "eq_" from the key and "EQ " from the name: eq_band1_hz
        // becomes pre_band1_hz, and "EQ Band 1 Hz" becomes "Pre Band 1 Hz".
        EXPECT_EQ(std::string("pre_") + std::string(post.key.substr(3)), pre.key);
        EXPECT_EQ(std::string("Pre ") + std::string(post.name.substr(3)), pre.name);
        EXPECT_EQ(pre.defaultValue, post.defaultValue) << pre.key;
        EXPECT_EQ(pre.help, post.help) << pre.key;
    }
}

// Choices are saved as numbers, so the order of these lists matters as much as the names in them.
TEST(ChainParams, ChoiceListsNameNotesAndCurves) {
    struct Row {
        std::size_t key;
        std::string_view name;
    };
    // The octave is the key divided by 12, less one, and the remainder picks the note. Key 69
    // gives 5 and remainder 9, hence A4; key 33 gives 2 and remainder 9, hence A1.
    constexpr Row notes[]{{0, "C-1"}, {1, "C#-1"}, {11, "B-1"}, {12, "C0"}, {33, "A1"},
                          {60, "C4"}, {69, "A4"},  {70, "A#4"}, {127, "G9"}};
    for (const Row& row : notes) {
        EXPECT_EQ(noteNames[row.key], row.name);
    }

    const std::span<const CurveInfo> library = curveLibrary();
    // Stops the test on a wrong size, since the loop below pairs both lists by position.
    ASSERT_EQ(library.size(), libraryCurveCount);
    for (std::size_t i = 0; i < library.size(); ++i) {
        // Library curves come first among the choices, in library order, so a curve's position is
        // also its choice number.
        EXPECT_EQ(curveNames[i], library[i].name) << i;
    }
    EXPECT_EQ(curveNames[drawnCurveChoice], "Drawn");
    EXPECT_EQ(curveNames[fileCurveChoice], "File");
    // Goes through a parameter's own text conversion, which must use the same list: position 41
    // lies after the library curves.
    EXPECT_EQ(byKey("disto2_curve_a").toText(41), "Drawn");
}

// Collects the texts in a set, where equal wording counts once, then names the groups that must
// agree.
TEST(ChainParams, HelpTextsAreSharedWhereTheControlsAreAlike) {
    std::set<std::string_view> texts;
    for (const ParamDef& def : effectDefs()) {
        texts.insert(def.help);
    }
    // Changes when a text is added, or when a shared one is split or two are merged, so an
    // accidental difference in wording between like controls is noticed.
    EXPECT_EQ(texts.size(), 97u);

    // Holds each id's text to that of the first id in the list and names the key that differs.
    const auto sameHelp = [](std::initializer_list<kit::ParamId> ids) {
        for (const kit::ParamId id : ids) {
            EXPECT_EQ(effectDefs()[id].help, effectDefs()[*ids.begin()].help) << effectDefs()[id].key;
        }
    };
    sameHelp({PreBand1Gain, PreBand2Gain, PreBand3Gain, PreBand4Gain, EqBand1Gain, EqBand4Gain});
    sameHelp({DistoBand1On, DistoBand2On, DistoBand3On});
    sameHelp({DistoBand1Drive, DistoBand2Drive, DistoBand3Drive});
    sameHelp({FeedbackTranspose, RingTranspose, CombTranspose});
    sameHelp({Disto1Morph, Disto2Morph});
    // The two stage switches are the exception, as each text tells what its own stage is for.
    EXPECT_NE(effectDefs()[Disto1On].help, effectDefs()[Disto2On].help);

    struct Quoted {
        std::string_view key;
        std::string_view text;
    };
    // Full texts, compared character by character. Neighbouring string literals join without
    // anything between them, so the space at a line break has to be inside the quotes.
    constexpr Quoted quoted[]{
        {"mix",
         "How much of the changed sound is heard against the sound as it came in. Turn it down to blend "
         "the effect in gently, as on a parallel track."},
        {"delta",
         "Only what the plugin changes, at this Mix, without the sound itself. Set it by ear with it, then "
         "turn it off again."},
        {"output_gain",
         "The level coming out, before the limiter: the limiter still catches what goes over its "
         "ceiling."},
        {"hit_source",
         "What starts the hit tools: hits found in the sound, in the sidechain, or the notes of a MIDI "
         "clip on the notes input (exact)."},
        {"drop_curve", "Right falls fast then slow (punchy), left slow then fast, the middle straight."},
        {"tail_rate",
         "The gate's length as a note value of the song (1/8 lets each kick ring an eighth), or Free "
         "for Tail Length in ms."},
        {"disto1_on", "Switches the first distortion stage on: the heart of Varlok."},
        {"disto2_on",
         "Switches the second distortion stage on, after the first: stack a clip on a fold for the "
         "hardest kicks."},
        {"oversampling",
         "Runs the distortion at a higher rate while you play, so hard settings alias less. Costs "
         "CPU; the latency stays the same."},
        {"render_oversampling",
         "The oversampling while the host renders (export, bounce): high quality for the "
         "file, light CPU while you play. Same uses the live setting."},
        {"ring_follow", "Tunes to the played note (Varlok's keys, or a MIDI clip on Varlok FX's notes input) "
                        "instead of Note."},
        {"feedback_amount", "How long the note rings. High values sing; it never runs away."},
        {"comb_negative", "Flips the comb: only odd overtones, an octave lower, hollow like a clarinet."},
        {"phaser_mix", "50 % makes the deepest notches."},
        {"gate_key",
         "What the gate listens to: the Clean kick (before the distortion; it closes on the tail's real "
         "decay) or the distorted sound Itself."},
    };
    for (const Quoted& q : quoted) {
        // A misspelt key fails twice, once in the lookup and usually once more here, against the
        // first entry's text.
        EXPECT_EQ(byKey(q.key).help, q.text) << q.key;
    }
}

} // namespace
} // namespace qov::varlok
