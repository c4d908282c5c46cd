/*
 * Exercises undo, redo, the A/B slots and the host's dirty marks through the plugin's public
 * calls. Changes are made inside a gesture or a beginEdit/endEdit pair, and the step is recorded
 * when the outermost one closes, if anything differs by then. Checks read the histories, the Level
 * value and the host's log. Level starts at -6, so that is the value a full undo returns to.
 */
#include "TestProduct.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>

namespace kit::testing {
namespace {

// host comes first because members are constructed in order and plugin's initialiser already takes
// its pointer.
struct Transactions : ::testing::Test {
    TestHost host;
    TestProduct plugin{host.get(), PluginKind::EffectWithNotes};

    // Acts like one pointer press: every value is set on its own, but they share a single gesture.
    void drag(ParamId id, std::initializer_list<double> values) {
        plugin.beginGesture(id);
        for (const double value : values) {
            plugin.setParam(id, value);
        }
        plugin.endGesture(id);
    }
    double level() const { return plugin.params().value(Level); }
};

TEST_F(Transactions, ADragIsOneStepUnlessItEndsWhereItBegan) {
    // Moves away and returns to the default -6, so start and end are equal and no step is made.
    drag(Level, {-3, 0, -6});
    EXPECT_TRUE(plugin.history().undoSteps().empty());
    drag(Level, {-3, 0});
    EXPECT_EQ(plugin.history().undoSteps().size(), 1u);
    plugin.undo();
    EXPECT_EQ(level(), -6);
    plugin.redo();
    EXPECT_EQ(level(), 0);
}

TEST_F(Transactions, NestedTransactionsRecordOnceAtTheOuterEnd) {
    plugin.beginEdit();
    EXPECT_TRUE(plugin.setParamFromText(Level, "-1"));
    EXPECT_TRUE(plugin.history().undoSteps().empty());
    plugin.setParam(Shape, 1);
    plugin.endEdit();
    EXPECT_EQ(plugin.history().undoSteps().size(), 1u);
    plugin.endEdit(); // without an open transaction: nothing
    // One undo takes back both parameters, which shows they went into the same step.
    plugin.undo();
    EXPECT_EQ(level(), -6);
    EXPECT_EQ(plugin.params().value(Shape), 0);
}

TEST_F(Transactions, KeepsTheLast64Steps) {
    // Delay runs from 1 to 65, one step each. The 65th pushes out the step from 0 to 1, so 64
    // undos end at 1 and the remaining six do nothing.
    for (int i = 0; i < 65; ++i) {
        drag(Delay, {static_cast<double>(i + 1)});
    }
    EXPECT_EQ(plugin.history().undoSteps().size(), 64u);
    for (int i = 0; i < 70; ++i) {
        plugin.undo();
    }
    EXPECT_EQ(plugin.params().value(Delay), 1) << "the first edit can no longer be undone";
}

TEST_F(Transactions, ANewEditAfterUndoDropsTheRedoSteps) {
    drag(Level, {1});
    drag(Level, {2});
    plugin.undo();
    EXPECT_EQ(plugin.history().redoSteps().size(), 1u);
    drag(Level, {3});
    EXPECT_TRUE(plugin.history().redoSteps().empty());
    // Nothing is left to redo, so Level stays at 3.
    plugin.redo();
    EXPECT_EQ(level(), 3);
}

TEST_F(Transactions, UndoWhileAPointerIsHeldRecordsNothingOnRelease) {
    drag(Level, {1});
    plugin.beginGesture(Level);
    plugin.setParam(Level, 2);
    // The unrecorded 2 goes along with the step before it: Level jumps to -6, not back to 1. The
    // release that follows must neither add a step nor clear the redo list.
    plugin.undo();
    EXPECT_EQ(level(), -6);
    plugin.endGesture(Level);
    EXPECT_TRUE(plugin.history().undoSteps().empty());
    EXPECT_EQ(plugin.history().redoSteps().size(), 1u);
}

TEST_F(Transactions, ChangedTextsAloneMakeAStepAndComeBack) {
    plugin.beginEdit();
    // Set directly, without telling the plugin, so the change can only be found by comparing the
    // texts when the edit ends.
    plugin.text = "dropped.wav|AAAA";
    plugin.endEdit();
    ASSERT_EQ(plugin.history().undoSteps().size(), 1u);
    const int loadsBefore = plugin.textLoads;
    plugin.undo();
    EXPECT_EQ(plugin.text, "");
    EXPECT_EQ(plugin.textLoads, loadsBefore + 1);
    drag(Level, {0});
    plugin.undo();
    EXPECT_EQ(plugin.textLoads, loadsBefore + 1) << "equal texts are not loaded again";
}

TEST_F(Transactions, DiceClearsThePresetNameAndUndoBringsItBack) {
    // The text.kit.preset line carries the preset name; loading it leaves the history empty, so
    // the dice roll is the only step.
    ASSERT_TRUE(plugin.loadState("kit-state 1\ntext.kit.preset=Rawstyle One\n"));
    plugin.diceSetting();
    EXPECT_EQ(plugin.presetName(), "");
    ASSERT_EQ(plugin.history().undoSteps().size(), 1u);
    plugin.undo();
    EXPECT_EQ(plugin.presetName(), "Rawstyle One");
}

TEST_F(Transactions, SwitchingSlotsSwapsSettingsAndHistories) {
    drag(Level, {-1});
    plugin.switchAB();
    EXPECT_TRUE(plugin.onB());
    EXPECT_EQ(level(), -1) << "the first switch changes nothing audible";
    EXPECT_TRUE(plugin.history().undoSteps().empty()) << "B's history is its own";
    drag(Level, {-20});
    plugin.switchAB();
    EXPECT_FALSE(plugin.onB());
    // A kept its -1 and its one step while B went to -20; undoing here must not touch B.
    EXPECT_EQ(level(), -1);
    EXPECT_EQ(plugin.history().undoSteps().size(), 1u);
    plugin.undo();
    EXPECT_EQ(level(), -6);
    plugin.switchAB();
    EXPECT_EQ(level(), -20);
    // B is active at this point, so its -20 overwrites A's -6.
    plugin.copyToOther();
    plugin.switchAB();
    EXPECT_EQ(level(), -20) << "after copying, both slots sound the same";
}

TEST_F(Transactions, TheHostHearsOfEveryChangeItsParametersDoNotShow) {
    // The log keeps growing, so the loop below compares counts from before and after each step.
    const auto marks = [this] { return std::ranges::count(host.log.calls, std::string("mark_dirty")); };
    const auto textEdit = [this](const char* text) {
        plugin.beginEdit();
        plugin.beginEdit(); // a drop inside a press: the outer end counts
        plugin.text = text;
        plugin.endEdit();
        plugin.endEdit();
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::ptrdiff_t marks;
    };
    // The rows run in order on one plugin and build on each other: the second text edit repeats
    // the first one's text, and the undo after it has to find that first edit on top of the
    // history. Adding or moving a row can change the counts of those below it.
    const Step steps[]{
        {"a parameter drag", [&] { drag(Level, {-2}); }, 0},
        {"a text edit", [&] { textEdit("dropped.wav|AAAA"); }, 1},
        {"a text edit that ends where it began", [&] { textEdit("dropped.wav|AAAA"); }, 0},
        {"undo of the text edit", [&] { plugin.undo(); }, 1},
        {"redo of it", [&] { plugin.redo(); }, 1},
        {"a drag and its undo, texts equal", [&] { drag(Level, {-4}), plugin.undo(); }, 0},
        {"A/B copy", [&] { plugin.copyToOther(); }, 1},
        {"A/B switch", [&] { plugin.switchAB(); }, 1},
        {"a state load", [&] { ASSERT_TRUE(plugin.loadState(plugin.saveState())); }, 0},
    };
    for (const Step& step : steps) {
        const std::ptrdiff_t before = marks();
        step.act();
        EXPECT_EQ(marks() - before, step.marks) << step.what;
    }
}

TEST_F(Transactions, LoadingAStateClearsBothHistories) {
    // Gives each slot a step of its own, so that both histories have something to lose.
    drag(Level, {1});
    plugin.switchAB();
    drag(Level, {2});
    // Loads back exactly what was saved: the histories go even though the setting does not change.
    // B is active here, so the switch below is needed to look at A.
    ASSERT_TRUE(plugin.loadState(plugin.saveState()));
    EXPECT_TRUE(plugin.history().undoSteps().empty());
    plugin.switchAB();
    EXPECT_TRUE(plugin.history().undoSteps().empty());
}

} // namespace
} // namespace kit::testing
