/*
 * Exercises the undo and redo lists: how many steps they keep, how undo and redo pass the current
 * setting between them, and how their memory is estimated and trimmed. The tests record small
 * snapshots and read the lists back, with the newest step at the back. A snapshot made with an
 * earlier one as its last argument shares that one's equal strings, and the size tests depend on
 * this.
 */
#include "kit/Snapshot.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Makes settings that differ only in their gain, so that gainOf can tell which step a list holds.
Snapshot step(int n) {
    return Snapshot::make("kit-state 1\ngain=" + std::to_string(n) + "\n", {}, "", nullptr);
}

std::string gainOf(const Snapshot& snapshot) {
    // Takes the rest of the text after the first equals sign, line break included, so step(1)
    // gives "1\n" and not "1".
    return snapshot.paramsText.substr(snapshot.paramsText.find('=') + 1);
}

TEST(History, KeepsTheNewest64Steps) {
    History history;
    // Steps 0 to 64 are 65 records, one more than the list keeps, so step 0 must drop out.
    for (int n = 0; n < 65; ++n) {
        history.record(step(n));
    }
    ASSERT_EQ(history.undoSteps().size(), 64u);
    EXPECT_EQ(gainOf(history.undoSteps().front()), "1\n") << "the oldest edit is gone";
    EXPECT_EQ(gainOf(history.undoSteps().back()), "64\n");
}

TEST(History, UndoAndRedoExchangeTheCurrentSetting) {
    History history;
    history.record(step(0));
    history.record(step(1));

    // The argument is the setting in use at that moment. Undo hands back step 1 and keeps step 2
    // for redo, which leaves only step 0 to undo.
    const std::optional<Snapshot> undone = history.undo(step(2));
    ASSERT_TRUE(undone);
    EXPECT_EQ(gainOf(*undone), "1\n");
    ASSERT_EQ(history.redoSteps().size(), 1u);
    EXPECT_EQ(gainOf(history.redoSteps().back()), "2\n");

    // The exchange runs the other way: step 1 returns to the undo list, which holds 0 and 1 again.
    const std::optional<Snapshot> redone = history.redo(step(1));
    ASSERT_TRUE(redone);
    EXPECT_EQ(gainOf(*redone), "2\n");
    EXPECT_TRUE(history.redoSteps().empty());
    ASSERT_EQ(history.undoSteps().size(), 2u);
    EXPECT_EQ(gainOf(history.undoSteps().back()), "1\n");

    // A redo that fails must not store its argument, or the undo list would gain a step nobody
    // made.
    EXPECT_FALSE(history.redo(step(9))) << "nothing to redo";
    EXPECT_EQ(history.undoSteps().size(), 2u);

    // Puts a step on the redo list again, so that the record that follows has something to drop.
    ASSERT_TRUE(history.undo(step(2)));
    history.record(step(7));
    EXPECT_TRUE(history.redoSteps().empty()) << "a new edit after undo drops the redo steps";

    history.clear();
    EXPECT_TRUE(history.undoSteps().empty());
    EXPECT_FALSE(history.undo(step(3)));
    EXPECT_TRUE(history.redoSteps().empty()) << "an undo with nothing to undo keeps no redo step";
}

TEST(History, CountsATextSharedWithTheNextOlderStepOnce) {
    const std::string big(1000, 'B');
    const Snapshot first = Snapshot::make("p1", {{"wave", big}}, "", nullptr);
    const Snapshot shared = Snapshot::make("p2", {{"wave", big}}, "", &first);
    const Snapshot changed = Snapshot::make("p3", {{"wave", "small"}}, "", &shared);
    const Snapshot back = Snapshot::make("p4", {{"wave", big}}, "", &first); // the first's string again

    History history;
    history.record(first);
    history.record(shared);
    // A step costs its parameter text, its keys and its strings: 2 + 4 + 1000 for the first, but
    // only 2 + 4 for the second, whose string is already counted.
    EXPECT_EQ(history.estimatedBytes(), 2u + 4 + 1000 + 2u + 4);
    history.record(changed);
    history.record(back);
    // "back" shares its string with "first", but the next older step ("changed") does not hold it.
    EXPECT_EQ(history.estimatedBytes(), (2u + 4 + 1000) + (2u + 4) + (2u + 4 + 5) + (2u + 4 + 1000));

    History copies;
    copies.record(first);
    copies.record(Snapshot::make("p2", {{"wave", big}}, "", nullptr)); // equal text, another string
    EXPECT_EQ(copies.estimatedBytes(), 2 * (2u + 4 + 1000));
}

TEST(History, TrimsOldStepsToTheBudget) {
    const std::string sample(50, 'S');
    const Snapshot first = Snapshot::make("0123456789", {{"k", sample}}, "", nullptr);

    // Steps that share the sample cost 10 + 1 each, plus the sample once: 50 + 4 x 11 = 94 fits in 100.
    History shared(100);
    for (int n = 0; n < 6; ++n) {
        shared.record(Snapshot::make("0123456789", {{"k", sample}}, "", &first));
    }
    // A fifth step would bring the total to 50 + 5 x 11 = 105, so the two oldest of the six are
    // dropped.
    EXPECT_EQ(shared.undoSteps().size(), 4u);
    EXPECT_EQ(shared.estimatedBytes(), 94u);

    // Copies of the sample cost 61 each: only one fits, and one always stays even when it alone is too large.
    History copies(100);
    for (int n = 0; n < 3; ++n) {
        copies.record(Snapshot::make("0123456789", {{"k", sample}}, "", nullptr));
    }
    EXPECT_EQ(copies.undoSteps().size(), 1u);
    History tiny(10);
    tiny.record(first);
    // One step alone costs 10 + 1 + 50 = 61 against a budget of 10. The newest stays all the same,
    // and the one before it goes.
    tiny.record(first);
    EXPECT_EQ(tiny.undoSteps().size(), 1u);
}

} // namespace
} // namespace kit
