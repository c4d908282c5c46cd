/*
 * Follows the four curve slots from the editor's side to the audio side: library choices, drawings
 * and files go in, and curve pairs for the two distortion stages come out. Slots 0 and 1 are
 * curves A and B of stage 1, slots 2 and 3 those of stage 2. A call of pullTables sends a stage a
 * new pair when something changed in one of its two slots, and the tests empty the intakes in
 * between so that null means nothing was sent. The remaining tests load files and carry the slots
 * through saveState and loadState.
 */
#include "varlok/chain/curves/CurveSlots.h"

#include "kit/FileData.h"
#include "tests/varlok/chain/CurveTestFiles.h"
#include "varlok/chain/curves/CurveFile.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace qov::varlok {
namespace {

using Choices = std::array<std::uint64_t, curveSlotCount>;
using testing::floatWav;
using testing::identityValues;

constexpr std::uint64_t softKnee = 0;
constexpr std::uint64_t gabberWall = 11;
constexpr std::uint64_t tubeLean = 28;

// Works on its own copy. The centre becomes -0.0, which compares equal to 0.0, so exact
// comparisons still hold.
CurveValues negated(CurveValues y) {
    for (float& v : y) {
        v = -v;
    }
    return y;
}

// The straight line from (-1, 1) to (1, -1), which gives the same table as
// negated(identityValues()).
constexpr std::string_view fallingCurve = "zentucurve 1\nname Falling\npoint -1 1\npoint 1 -1\n";

/// The curve slots with the intakes of both distortion stages, as the chain calls them.
class CurveSlotsTest : public ::testing::Test {
protected:
    struct Intakes {
        CurvePairIntake stage1;
        CurvePairIntake stage2;
    };

    void pull(const Choices& choices) { slots.pullTables(intakes->stage1, intakes->stage2, choices); }

    /// The pair that a stage's intake received since the last call, or null.
    static const CurvePair* received(CurvePairIntake& intake) {
        // take() tells whether a newer pair has arrived, so a second call without a new pull gives
        // null. The pointer leads into the intake itself and should be used before the next call
        // on it.
        return intake.take() ? &intake.readSlot() : nullptr;
    }

    static void expectPair(const CurvePair* pair, const CurveTable& a, const CurveTable& b) {
        // Stops before a null pair is read. ASSERT leaves only this helper, so the calling test
        // goes on after a failure.
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->a, a.y);
        EXPECT_EQ(pair->b, b.y);
        EXPECT_EQ(pair->autoGainA, a.autoGainDb);
        EXPECT_EQ(pair->autoGainB, b.autoGainDb);
    }

    CurveSlots slots;
    std::unique_ptr<Intakes> intakes = std::make_unique<Intakes>();
    CurveTable identity = makeCurveTable(identityValues());
};

TEST_F(CurveSlotsTest, FirstPullHandsBothStagesTheirCurves) {
    // Even when no choice changed from the start, the first pull (and the first after a reset) publishes.
    pull({softKnee, gabberWall, drawnCurveChoice, fileCurveChoice});
    expectPair(received(intakes->stage1), libraryCurve(softKnee), libraryCurve(gabberWall));
    // The straight drawing and the empty file are both the clean identity.
    expectPair(received(intakes->stage2), identity, identity);

    pull({softKnee, gabberWall, drawnCurveChoice, fileCurveChoice});
    EXPECT_EQ(received(intakes->stage1), nullptr);
    EXPECT_EQ(received(intakes->stage2), nullptr);

    slots.forcePull();
    pull({softKnee, gabberWall, drawnCurveChoice, fileCurveChoice});
    expectPair(received(intakes->stage1), libraryCurve(softKnee), libraryCurve(gabberWall));
    expectPair(received(intakes->stage2), identity, identity);
}

TEST_F(CurveSlotsTest, ChoiceChangesReachOnlyTheirStage) {
    // The pairs of this first pull are used up right away; otherwise they would still be waiting
    // and the null check below would fail.
    pull({0, 0, 0, 0});
    (void)received(intakes->stage1);
    (void)received(intakes->stage2);

    // Slot 2 is curve A of the second stage. The pair arrives whole, with the unchanged curve B
    // beside the new A.
    pull({0, 0, tubeLean, 0});
    EXPECT_EQ(received(intakes->stage1), nullptr);
    expectPair(received(intakes->stage2), libraryCurve(tubeLean), libraryCurve(softKnee));

    pull({0, 99, tubeLean, 0}); // beyond the choices: the first library curve
    // The new choice number is enough to send a pair, although 0 and 99 play the same curve and
    // the tables are those from before.
    expectPair(received(intakes->stage1), libraryCurve(softKnee), libraryCurve(softKnee));
    EXPECT_EQ(received(intakes->stage2), nullptr);
}

TEST_F(CurveSlotsTest, PublishedTablesArriveWhenTheirSlotPlaysThem) {
    pull({drawnCurveChoice, 0, 0, fileCurveChoice});
    (void)received(intakes->stage1);
    (void)received(intakes->stage2);
    const std::uint64_t revision = slots.revision();

    kit::Shape falling;
    // The shape's points lie in 0..1, while the curve runs over -1..1 on both axes. The points (0,
    // 1) and (1, 0) therefore become the line from (-1, 1) to (1, -1).
    ASSERT_TRUE(falling.parse("curve;0,1,0 1,0,0;1"));
    slots.setDrawn(0, falling);
    const CurveTable fallingTable = makeCurveTable(negated(identityValues()));
    EXPECT_EQ(slots.table(0, drawnCurveChoice).y, fallingTable.y); // the editor sees it at once
    EXPECT_EQ(slots.revision(), revision + 1);
    pull({drawnCurveChoice, 0, 0, fileCurveChoice});
    expectPair(received(intakes->stage1), fallingTable, libraryCurve(softKnee));
    EXPECT_EQ(received(intakes->stage2), nullptr);

    // An empty string means success, and a failure returns its message. Slot 3 plays its file, so
    // the new table goes to stage 2 and leaves stage 1 without a pair.
    ASSERT_EQ(slots.loadCurveText(3, fallingCurve, "fallback"), "");
    EXPECT_EQ(slots.revision(), revision + 2);
    pull({drawnCurveChoice, 0, 0, fileCurveChoice});
    EXPECT_EQ(received(intakes->stage1), nullptr);
    expectPair(received(intakes->stage2), libraryCurve(softKnee), fallingTable);

    // A drawing for a slot that plays a library curve waits; choosing "Drawn" later brings it.
    slots.setDrawn(1, falling);
    pull({drawnCurveChoice, 0, 0, fileCurveChoice});
    EXPECT_EQ(received(intakes->stage1), nullptr);
    pull({drawnCurveChoice, drawnCurveChoice, 0, fileCurveChoice});
    expectPair(received(intakes->stage1), fallingTable, fallingTable);
}

TEST_F(CurveSlotsTest, LoadsFilesAndRefusesBadOnes) {
    // Without a name line in the text the given fallback names the slot. The next text has such a
    // line, and that one wins.
    ASSERT_EQ(slots.loadCurveText(0, "zentucurve 1\npoint -1 1\npoint 1 -1\n", "My Curve"), "");
    EXPECT_EQ(slots.slot(0).name, "My Curve");
    ASSERT_EQ(slots.loadCurveText(0, fallingCurve, "My Curve"), "");
    EXPECT_EQ(slots.slot(0).name, "Falling");
    EXPECT_EQ(slots.slot(0).fileText, fallingCurve);
    EXPECT_EQ(slots.table(0, fileCurveChoice).y, negated(identityValues()));

    // Failures leave everything as it was.
    const std::uint64_t revision = slots.revision();
    EXPECT_EQ(slots.loadCurveText(0, "zentucurve 1\npoint 0.5\n", "x"),
              "line 2: a point is two numbers, x and y, each -1..1");
    EXPECT_EQ(slots.loadWav(0, {"empty.wav", floatWav({})}), "the WAV file holds no sound");
    EXPECT_EQ(slots.revision(), revision);
    EXPECT_EQ(slots.slot(0).name, "Falling");
    EXPECT_EQ(slots.slot(0).fileText, fallingCurve);
    EXPECT_EQ(slots.table(0, fileCurveChoice).y, negated(identityValues()));

    // A WAV replaces the curve text, and a name that would break the state's lines loses its line breaks.
    ASSERT_EQ(slots.loadWav(0, {"two\nlines.wav", floatWav({-1, 1})}), "");
    EXPECT_EQ(slots.slot(0).name, "twolines.wav");
    EXPECT_TRUE(slots.slot(0).fileText.empty());
    // The two samples -1 and 1 are spread over the whole input range with a straight line between
    // them, which is the identity.
    EXPECT_EQ(slots.table(0, fileCurveChoice).y, identityValues());

    slots.resetSlot(0);
    EXPECT_TRUE(slots.slot(0).name.empty());
    EXPECT_TRUE(slots.slot(0).wav.bytes.empty());
    EXPECT_EQ(slots.table(0, fileCurveChoice).y, identityValues());
    // The same address: a library choice refers to the shared table and not to a copy in the slot.
    EXPECT_EQ(&slots.table(0, gabberWall), &libraryCurve(gabberWall));
}

TEST_F(CurveSlotsTest, StateGivesTheSameSlotsBack) {
    const std::string curveText = "zentucurve 1\n# a \\ in a comment\npoint -1 1\npoint 1 -1\n";
    ASSERT_EQ(slots.loadCurveText(0, curveText, "Saved Name"), "");
    ASSERT_EQ(slots.loadWav(1, {"ramp.wav", floatWav({-1, 1})}), "");
    kit::Shape drawn;
    ASSERT_GE(drawn.addPoint(0.25f, 0.75f), 0);
    slots.setDrawn(2, drawn);

    std::vector<kit::StateText> texts;
    slots.saveState(texts);
    std::vector<std::string> keys;
    for (const kit::StateText& entry : texts) {
        keys.push_back(entry.key);
        EXPECT_EQ(entry.text.find('\n'), std::string::npos) << entry.key;
    }
    // The slots come in order, and within a slot the drawing, the file and the name. A drawing is
    // saved even when it is the straight line, and a WAV brings its name inside its own entry. The
    // checks by index below rely on this order.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"curve.1a.drawn", "curve.1a.file", "curve.1a.name", "curve.1b.drawn",
                                        "curve.1b.wav", "curve.2a.drawn", "curve.2b.drawn"}));
    // A line break is written as a backslash and an n, so a backslash in the text has to be
    // doubled; otherwise reading back could not tell the two apart.
    EXPECT_EQ(texts[1].text, "zentucurve 1\\n# a \\\\ in a comment\\npoint -1 1\\npoint 1 -1\\n");
    EXPECT_EQ(texts[2].text, "Saved Name");
    EXPECT_EQ(texts[0].text, straightShape().toText());

    CurveSlots loaded;
    loaded.loadState(texts);
    // The state holds drawings and files but no tables, so comparing the tables shows that
    // loadState built them again.
    for (std::size_t slot = 0; slot < curveSlotCount; ++slot) {
        EXPECT_EQ(loaded.slot(slot).name, slots.slot(slot).name) << slot;
        EXPECT_EQ(loaded.slot(slot).fileText, slots.slot(slot).fileText) << slot;
        EXPECT_EQ(loaded.slot(slot).wav.name, slots.slot(slot).wav.name) << slot;
        EXPECT_EQ(loaded.slot(slot).wav.bytes, slots.slot(slot).wav.bytes) << slot;
        EXPECT_EQ(loaded.drawn(slot).toText(), slots.drawn(slot).toText()) << slot;
        EXPECT_EQ(loaded.table(slot, drawnCurveChoice).y, slots.table(slot, drawnCurveChoice).y) << slot;
        EXPECT_EQ(loaded.table(slot, fileCurveChoice).y, slots.table(slot, fileCurveChoice).y) << slot;
    }

    // The audio side gets what the state held.
    loaded.pullTables(intakes->stage1, intakes->stage2,
                      Choices{fileCurveChoice, fileCurveChoice, drawnCurveChoice, fileCurveChoice});
    expectPair(received(intakes->stage1), makeCurveTable(negated(identityValues())), identity);
    expectPair(received(intakes->stage2), slots.table(2, drawnCurveChoice), identity);
}

TEST_F(CurveSlotsTest, ACurveReadsAfterAReloadAsItDidWhenLoaded) {
    // The state keeps no carriage returns, so one inside a line must not change the curve's reading.
    ASSERT_EQ(slots.loadCurveText(1, "zentucurve 1\r\nname \r Kick\r\npoint 0 0\r\npoint 1 0.5\r\n", "x"),
              "");
    std::vector<kit::StateText> texts;
    slots.saveState(texts);
    CurveSlots loaded;
    loaded.loadState(texts);
    std::vector<kit::StateText> again;
    loaded.saveState(again);
    ASSERT_EQ(again.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(again[i].text, texts[i].text) << texts[i].key;
    }
    EXPECT_EQ(loaded.slot(1).name, "Kick");
}

TEST_F(CurveSlotsTest, StateEntriesThatNoLongerReadEmptyTheSlot) {
    for (std::size_t slot = 0; slot < curveSlotCount; ++slot) {
        // All slots first get a falling curve and a bent drawing, so that anything loadState
        // leaves behind differs from the identity expected below.
        ASSERT_EQ(slots.loadCurveText(slot, fallingCurve, ""), "");
        kit::Shape drawn;
        drawn.addPoint(0.5f, 0.9f);
        slots.setDrawn(slot, drawn);
    }
    // The good curve is the straight line, which is also the table of an empty slot. Name and text
    // tell the kept slot from the emptied ones.
    const std::string good = kit::escapeText("zentucurve 1\npoint -1 -1\npoint 1 1\n");
    slots.loadState({
        {"curve.1a.file", kit::escapeText("zentucurve 1\nscale 2\n")}, // no longer parses
        {"curve.1b.file", good},                                       // read, but the last entry fails
        {"curve.1b.wav", "ramp.wav|not base64!"},
        {"curve.2a.drawn", "curve;0,0,0 1,1,0;1;"}, // a drawing that does not parse is the straight line
        {"curve.2a.file", good},
        {"curve.2a.name", "Kept"},
        // Slot 2b has no entries at all.
    });
    for (std::size_t slot = 0; slot < curveSlotCount; ++slot) {
        EXPECT_EQ(slots.drawn(slot).toText(), straightShape().toText()) << slot;
        EXPECT_EQ(slots.table(slot, drawnCurveChoice).y, identityValues()) << slot;
        EXPECT_EQ(slots.table(slot, fileCurveChoice).y, identityValues()) << slot;
        // Slot 2 keeps its file and name although its drawing does not parse. In slot 1 the
        // failing WAV entry also takes away the curve text read before it.
        const bool kept = slot == 2;
        EXPECT_EQ(slots.slot(slot).name, kept ? "Kept" : "") << slot;
        EXPECT_EQ(slots.slot(slot).fileText.empty(), !kept) << slot;
    }
}

} // namespace
} // namespace qov::varlok
