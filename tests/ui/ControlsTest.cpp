/*
 * Drives knobs, a toggled knob, choice displays and a button with presses, motions, wheel turns
 * and keys sent mostly through a View, then checks parameter values and the edits the plugin
 * queued. Each edit is reduced to a letter: B opens a gesture, V carries a value and E closes it.
 * Reading the edits with takeEdits also empties the log, so tests call it after setting a start
 * value to leave only what the control itself does. Undo steps are compared with a count taken
 * just before the action.
 */
#include "kit/DragPayload.h"
#include "kit/ui/Menu.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/Button.h"
#include "kit/ui/widgets/ChoiceDisplay.h"
#include "kit/ui/widgets/KeyRows.h"
#include "kit/ui/widgets/Knob.h"
#include "kit/ui/widgets/ToggledKnob.h"
#include "tests/ui/EditLog.h"
#include "tests/ui/UiProduct.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace kit::ui {
namespace {

using test::balanced;
using test::Gain;
using test::kinds;
using test::takeEdits;

constexpr Modifiers plain{};
// The first member of Modifiers is the fine flag.
constexpr Modifiers fine{true};

/// A product, its view and one small knob at the top left: dial centre (30, 24), value box from y 52.
class KnobTest : public ::testing::Test {
protected:
    /// Presses at `from`, moves straight up by `distance` in steps of `step` units, and lets go.
    void dragUp(Point from, float distance, float step, Modifiers modifiers = plain) {
        view.press(from, modifiers, false);
        // The small margin keeps the last step when a product rounds to slightly more than the
        // distance. A distance that is no multiple of the step stops short: 12 in steps of 5 moves
        // 10.
        for (int n = 1; static_cast<float>(n) * step <= distance + 1e-3f; ++n) {
            view.motion({from.x, from.y - static_cast<float>(n) * step}, modifiers);
        }
        view.release();
    }
    [[nodiscard]] double value(ParamId id) const { return f.plugin->params().value(id); }
    // Maps the value to 0 to 1 along the parameter's own scale. The definition is dereferenced
    // unchecked, so the id must belong to the product.
    [[nodiscard]] double position(ParamId id) const {
        return f.plugin->params().definition(id)->normalize(value(id));
    }
    [[nodiscard]] std::size_t undoSteps() const { return f.plugin->history().undoSteps().size(); }

    // The order of these members matters: the plugin reference needs the fixture, and the knob
    // needs both the plugin and the view. Destruction runs in reverse, so the view goes before the
    // plugin its widgets refer to.
    test::UiFixture f;
    Plugin& plugin = *f.plugin;
    View view{800, 500};
    Knob& knob = view.add<Knob>(plugin, Gain, Rect{0, 0, 60, Knob::columnHeight(true)});
    static constexpr Point dial{30, 24};
};

TEST_F(KnobTest, ADragAcrossTheRangeTakes220UnitsOr1400Fine) {
    struct Row {
        float distance{};
        Modifiers modifiers;
        double expectedPosition{};
    };
    // Each distance is a multiple of the step of 5, so the last motion ends exactly on it. A fine
    // drag of 220 covers only 220 / 1400, about 0.157 of the range.
    const std::array rows{
        Row{220, plain, 1.0}, Row{110, plain, 0.5},         Row{1400, fine, 1.0},
        Row{700, fine, 0.5},  Row{220, fine, 220.0 / 1400},
    };
    for (const Row& row : rows) {
        // Starting from the bottom makes the final position equal to the distance travelled. This
        // call queues edits and may add an undo step itself, so the log is emptied and the count
        // read after it.
        plugin.setParamWithGesture(Gain, -24);
        takeEdits(plugin);
        const std::size_t before = undoSteps();
        dragUp(dial, row.distance, 5, row.modifiers);
        EXPECT_NEAR(position(Gain), row.expectedPosition, 1e-9)
            << row.distance << (row.modifiers.fine ? " fine" : "");
        const std::vector<test::Edit> edits = takeEdits(plugin);
        EXPECT_TRUE(balanced(edits)) << kinds(edits);
        EXPECT_EQ(kinds(edits).front(), 'B');
        EXPECT_EQ(kinds(edits).back(), 'E');
        EXPECT_EQ(undoSteps(), before + 1) << "one drag, one undo step";
    }
}

TEST_F(KnobTest, DraggingPastAnEndAndBackTurnsBackAtOnce) {
    plugin.setParamWithGesture(Gain, 0);
    view.press(dial, plain, false);
    view.motion({30, 24 - 330}, plain); // half the range past the top
    EXPECT_EQ(value(Gain), 24);
    // The excess above the top is not remembered, so the way back counts from 24 at once: 22 of
    // 220 units is a tenth of 48 dB, which leaves 19.2.
    view.motion({30, 24 - 330 + 22}, plain); // a tenth of the range back down
    EXPECT_NEAR(value(Gain), 24 - 4.8, 1e-9);
    view.release();
}

TEST_F(KnobTest, AWheelNotchMovesTwoPercentOfTheNormalisedRange) {
    // Has to be in the view because the wheel is sent to a point, and the last row's point is on
    // this knob's dial.
    Knob& cutoff = view.add<Knob>(plugin, test::Cutoff, Rect{100, 0, 60, 91});
    (void)cutoff;
    struct Row {
        ParamId id{};
        Point at;
        float delta{};
        Modifiers modifiers;
        double start{}, expected{};
    };
    const std::array rows{
        Row{Gain, dial, 1, plain, 0, 0.96}, // 2 % of 48 dB
        Row{Gain, dial, -1, plain, 0, -0.96},
        Row{Gain, dial, 1, fine, 0, 0.192}, // 0.4 %
        Row{Gain, dial, 3, plain, 0, 2.88},
        Row{Gain, dial, 1, plain, 24, 24}, // held at the top
        // Logarithmic: 2 % of three decades is a factor of 10^0.06.
        Row{test::Cutoff, {130, 24}, 1, plain, 1000, 1000 * std::pow(10.0, 0.06)},
    };
    for (const Row& row : rows) {
        plugin.setParamWithGesture(row.id, row.start);
        takeEdits(plugin);
        const std::size_t before = undoSteps();
        view.wheel(row.at, row.delta, row.modifiers);
        EXPECT_NEAR(value(row.id), row.expected, 1e-9) << row.delta;
        EXPECT_EQ(kinds(takeEdits(plugin)), "BVE") << "one gesture per wheel event";
        // At the top the wheel still sends a whole gesture, but with the value unchanged it leaves
        // no undo step.
        EXPECT_EQ(undoSteps(), before + (row.start == row.expected ? 0 : 1));
    }
    view.wheel(dial, 0, plain);
    // Called on the knob as well as through the view, so that the knob itself is shown to ignore a
    // zero delta.
    knob.wheel(0, plain);
    EXPECT_TRUE(takeEdits(plugin).empty()) << "a wheel without vertical movement does nothing";
}

TEST_F(KnobTest, ASteppedParameterStepsOnSlowDragsAndOnEveryWheelNotch) {
    Knob& rate = view.add<Knob>(plugin, test::Rate, Rect{100, 0, 60, 91});
    const Point rateDial{130, 24};
    // Six values: a step is a fifth of the range, 44 units of drag. One unit per motion is far below
    // half a step, yet the drag must get there.
    ASSERT_EQ(value(test::Rate), 2);
    // The fractions have to add up over the whole drag. If each motion were rounded to a step on
    // its own, 1 of 44 units would round to nothing and the value would stay at 2.
    dragUp(rateDial, 44, 1);
    EXPECT_EQ(value(test::Rate), 3);
    dragUp(rateDial, 88, 1);
    EXPECT_EQ(value(test::Rate), 5);
    dragUp(rateDial, 60, 1); // past the top and nothing kept there: a step down comes at once
    view.press(rateDial, plain, false);
    // Half a step is 22 units, so 22.5 is just enough to round down to 4. Had the overshoot of the
    // last drag been kept, the value would still be 5.
    view.motion({130, 24 + 22.5f}, plain);
    EXPECT_EQ(value(test::Rate), 4);
    view.release();
    EXPECT_TRUE(balanced(takeEdits(plugin)));

    struct Row {
        float delta{};
        Modifiers modifiers;
        double expected{};
    };
    // The rows build on each other, starting from 4. A fine notch still moves a whole step, from 4
    // to 3. Half a notch moves nothing the first time and completes a step the second time, from 3
    // to 4. Three notches down then give 1.
    const std::array rows{Row{1, plain, 5},    Row{-1, plain, 4},   Row{-1, fine, 3},
                          Row{0.5f, plain, 3}, Row{0.5f, plain, 4}, Row{-3, plain, 1}};
    for (const Row& row : rows) {
        view.wheel(rateDial, row.delta, row.modifiers);
        EXPECT_EQ(value(test::Rate), row.expected) << row.delta;
    }
    EXPECT_TRUE(balanced(takeEdits(plugin)));
    (void)rate;
}

TEST_F(KnobTest, ADoubleClickResetsWithBalancedGesturesAndDragsNothingAfter) {
    plugin.setParamWithGesture(Gain, 9);
    takeEdits(plugin);
    const std::size_t before = undoSteps();
    // The first click came as a press and release; the second comes as a double click.
    view.press(dial, plain, false);
    view.release();
    view.press(dial, plain, true);
    EXPECT_EQ(value(Gain), 0);
    view.motion({30, 0}, plain); // still held: no gesture is open to carry a value
    view.release();
    const std::vector<test::Edit> edits = takeEdits(plugin);
    // The first click is an empty gesture, BE, and the double click resets in a gesture of its
    // own, BVE. Only the second changes the value, hence a single undo step.
    EXPECT_EQ(kinds(edits), "BEBVE");
    EXPECT_TRUE(balanced(edits));
    EXPECT_EQ(value(Gain), 0);
    EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(KnobTest, AHeldKnobEndsItsGestureWhenTheViewIsClearedOrItsButtonUpIsLost) {
    view.press(dial, plain, false);
    view.motion({30, 10}, plain);
    view.press(dial, plain, false); // the button-up went elsewhere: the first drag ends before this one
    view.motion({30, 0}, plain);
    view.clear(800, 500);
    const std::vector<test::Edit> edits = takeEdits(plugin);
    // The second press closes the gesture left open before it begins its own, and clearing the
    // view closes that one. Otherwise the host would see a B without its E.
    EXPECT_EQ(kinds(edits), "BVEBVE");
    EXPECT_TRUE(balanced(edits));
}

TEST_F(KnobTest, TypingSetsTheValueAndAnUntouchedEntryChangesNothing) {
    plugin.setParamWithGesture(Gain, 3.14159);
    takeEdits(plugin);
    const Point box{30, 60};
    ASSERT_TRUE(knob.onTextArea(box));
    view.press(box, plain, true);
    ASSERT_EQ(view.textWidget(), &knob);
    EXPECT_EQ(view.editBuffer(), "+3.1 dB");
    // The knob points at the view's buffer while the entry is open, so it can show the text as it
    // is typed.
    EXPECT_EQ(knob.editBuffer, &view.editBuffer());
    view.key(KeyCommand::Commit);
    // Reading the shown text "+3.1 dB" back would turn 3.14159 into 3.1, so a commit without
    // typing must leave the parameter alone.
    EXPECT_EQ(value(Gain), 3.14159) << "not rounded to its text";
    EXPECT_TRUE(takeEdits(plugin).empty());

    view.press(box, plain, true);
    // The opening text is selected, so typing replaces it and does not append to it. A comma is
    // read as the decimal point.
    view.typeText("-7,5");
    view.key(KeyCommand::Commit);
    EXPECT_EQ(value(Gain), -7.5);
    EXPECT_EQ(kinds(takeEdits(plugin)), "BVE");

    view.press(box, plain, true);
    view.typeText("loud");
    view.key(KeyCommand::Commit);
    EXPECT_EQ(value(Gain), -7.5);
    EXPECT_TRUE(takeEdits(plugin).empty()) << "text it cannot read queues nothing";
}

TEST_F(KnobTest, TheValueBoxIsTheTextAreaAndADoubleClickThereTypesInsteadOfResetting) {
    // Before the first draw the box is 36 wide: x 12 to 48, y 52 to 72.
    struct Row {
        Point at;
        bool inside{};
    };
    // The box includes its left and top edges and excludes its right and bottom ones: 12 and 52
    // are in, 48 and 72 are out.
    const std::array rows{Row{{12, 52}, true},     Row{{47.9f, 71.9f}, true}, Row{{48, 60}, false},
                          Row{{11.9f, 60}, false}, Row{{30, 51.9f}, false},   Row{{30, 72}, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(knob.onTextArea(row.at), row.inside) << row.at.x << ", " << row.at.y;
    }
    plugin.setParamWithGesture(Gain, 9);
    takeEdits(plugin);
    view.press({30, 60}, plain, false);
    view.release();
    view.press({30, 60}, plain, true);
    EXPECT_TRUE(view.textEntryOpen());
    // On the dial the same double click would have reset Gain to 0. In the box it opens the entry
    // and leaves the 9 in place.
    EXPECT_EQ(value(Gain), 9);
    EXPECT_TRUE(balanced(takeEdits(plugin)));
}

TEST_F(KnobTest, TheLabelFollowsItsFunctionThenTheFixedLabelThenTheName) {
    EXPECT_EQ(knob.labelText(), "Gain");
    Knob& labelled = view.add<Knob>(plugin, test::Level, Rect{100, 0, 60, 91}, true, "Out");
    EXPECT_EQ(labelled.labelText(), "Out");
    std::string name;
    // The function holds a reference to name, so assigning to name later changes the label without
    // touching the knob.
    labelled.labelFn = [&name] { return name; };
    EXPECT_EQ(labelled.labelText(), "Out") << "an empty name shows the fixed label";
    knob.labelFn = [&name] { return name; };
    EXPECT_EQ(knob.labelText(), "Gain");

    // animating() compares the current label with the one last shown. No draw happens in this
    // test, so the shown one is set by hand.
    labelled.shownLabel = labelled.labelText(); // as a draw leaves it
    EXPECT_FALSE(labelled.animating());
    name = "Drive";
    EXPECT_EQ(labelled.labelText(), "Drive");
    EXPECT_TRUE(labelled.animating()) << "a renamed macro redraws its knob";
}

TEST_F(KnobTest, ItOffersTheParametersHelpAndMenuAndRefusesDropsWithoutModulation) {
    const std::optional<Help> help = knob.help();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->title, "Gain");
    EXPECT_EQ(help->body, "How loud it is.");
    EXPECT_EQ(view.paramAt(dial), std::optional<std::uint32_t>(Gain));
    // This product offers no modulation, so even a payload of the right kind is refused.
    EXPECT_FALSE(knob.acceptsPayload(DragPayload{"modulation", 0, "LFO 1"}));
    EXPECT_FALSE(knob.animating());
}

TEST(ToggledKnob, PutsAnUnlabelledToggleAboveASmallKnob) {
    test::UiFixture f;
    View view{800, 500};
    const auto [knob, toggle] = addToggledKnob(view, *f.plugin, Gain, test::Power, Rect{10, 20, 60, 140});
    // The toggle is added to the view before the knob, although the returned pair names the knob
    // first.
    ASSERT_EQ(view.widgetCount(), 2u);
    EXPECT_EQ(&view.widget(0), toggle);
    EXPECT_EQ(&view.widget(1), knob);
    EXPECT_EQ(toggle->rect.y, 20);
    EXPECT_EQ(toggle->rect.h, 32);
    EXPECT_EQ(toggle->entries.at(0).label, "Power");
    // The knob stands on the bottom edge of the area, so its top is at 20 + 140 - 91 = 69. The
    // toggle takes 32 units from the top, down to 52, which leaves 17 free between them.
    EXPECT_EQ(knob->rect.y, 20 + 140 - 91);
    EXPECT_EQ(knob->rect.h, 91);
    EXPECT_TRUE(knob->smallDial);
    EXPECT_EQ(knob->labelText(), "Gain");
}

// --- ChoiceDisplay -----------------------------------------------------------------------------------------

/// A Mode display 200 x 24 at (0, 0): arrows 18 wide at each end.
class ChoiceDisplayTest : public ::testing::Test {
protected:
    [[nodiscard]] double mode() const { return f.plugin->params().value(test::Mode); }

    test::UiFixture f;
    Plugin& plugin = *f.plugin;
    View view{800, 500};
    ChoiceDisplay& display = view.add<ChoiceDisplay>(plugin, view, test::Mode, Rect{0, 0, 200, 24});
    static constexpr Point leftArrow{9, 12};
    // The right arrow's zone begins at 200 - 18 = 182, and everything between 18 and 182 is the
    // middle.
    static constexpr Point rightArrow{191, 12};
    static constexpr Point middle{100, 12};
};

TEST_F(ChoiceDisplayTest, ArrowsStepWithinTheRangeAndEveryQuickClickCounts) {
    // With a menu set, a click in the middle opens it and does not step, so the rows just inside
    // the middle can expect no edits.
    display.menu = [] { return std::vector<MenuItem>{MenuItem::action("Clean", {})}; };
    struct Row {
        Point at;
        double expected{};
        const char* edits{};
    };
    // Each row starts from the value the one before it left. At either end an arrow queues nothing
    // at all, not even an empty gesture.
    const std::array rows{
        Row{leftArrow, 0, ""}, // the first value ignores the left arrow
        Row{rightArrow, 1, "BVE"}, Row{{181.9f, 12}, 1, ""},
        Row{{182, 12}, 2, "BVE"}, // the zone starts at 182
        Row{rightArrow, 2, ""},   // no wrap at the end
        Row{{17.9f, 0}, 1, "BVE"},
    };
    for (const Row& row : rows) {
        view.press(row.at, plain, false);
        view.release();
        view.closeMenu(); // the middle opened it
        EXPECT_EQ(mode(), row.expected) << row.at.x;
        EXPECT_EQ(kinds(takeEdits(plugin)), row.edits) << row.at.x;
    }
    // A quick second click arrives as a double click: it steps too.
    plugin.setParamWithGesture(test::Mode, 0);
    takeEdits(plugin);
    view.press(rightArrow, plain, false);
    view.release();
    // A control that acted only on single clicks would lose this press and stop at 1.
    view.press(rightArrow, plain, true);
    view.release();
    EXPECT_EQ(mode(), 2);
    view.press(leftArrow, plain, false);
    view.release();
    view.press(leftArrow, plain, true);
    view.release();
    EXPECT_EQ(mode(), 0);
    EXPECT_EQ(kinds(takeEdits(plugin)), "BVEBVEBVEBVE");
}

TEST_F(ChoiceDisplayTest, TheMiddleOpensTheMenuBelowItsLeftEdgeOrStepsWithoutOne) {
    view.press(middle, plain, false);
    view.release();
    EXPECT_EQ(mode(), 1) << "no menu: a click in the middle steps forward";
    takeEdits(plugin);

    int built = 0;
    // Counts the calls to show that the menu is built when a click opens it, once for that click.
    display.menu = [&built] {
        ++built;
        return std::vector<MenuItem>{MenuItem::action("Clean", {})};
    };
    view.press(middle, plain, false);
    view.release();
    ASSERT_TRUE(view.menuOpen());
    EXPECT_EQ(built, 1);
    // The menu hangs from the left edge of the middle, just past the 18 units of the arrow, and
    // starts at the display's bottom edge.
    EXPECT_EQ(view.menu()->levels().at(0).anchor.x, 18);
    EXPECT_EQ(view.menu()->levels().at(0).anchor.y, 24);
    EXPECT_EQ(mode(), 1);
    EXPECT_TRUE(takeEdits(plugin).empty());
}

TEST_F(ChoiceDisplayTest, TheWheelStepsUpBackAndDownForward) {
    plugin.setParamWithGesture(test::Mode, 1);
    takeEdits(plugin);
    view.wheel(middle, 1, plain);
    EXPECT_EQ(mode(), 0);
    // The size of the delta does not count here: -2 moves one step, from 0 to 1, although 2 was
    // within reach.
    view.wheel(middle, -2, plain);
    EXPECT_EQ(mode(), 1);
    display.wheel(0, plain);
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(kinds(takeEdits(plugin)), "BVEBVE");
    EXPECT_EQ(display.paramUnderPointer(), std::optional<std::uint32_t>(test::Mode));
    EXPECT_EQ(display.help().value().title, "Mode");
}

// --- Button ------------------------------------------------------------------------------------------------

TEST(Button, ActsOnEveryPressOfAQuickDoubleClickAndShowsItsHelp) {
    View view{400, 300};
    int presses = 0;
    Button& button =
        view.add<Button>(Rect{10, 10, 80, 32}, "Save", "Saves the preset.", [&presses] { ++presses; });
    view.press({20, 20}, plain, false);
    EXPECT_EQ(presses, 1) << "on the way down";
    view.release();
    // The second press arrives marked as a double click and must count like the first, or quick
    // clicking would lose every other press.
    view.press({20, 20}, plain, true);
    view.release();
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(button.help().value().title, "Save");
    EXPECT_EQ(button.help().value().body, "Saves the preset.");
    // A button is tied to no parameter, so it reports none under the pointer.
    EXPECT_FALSE(button.paramUnderPointer());
}

} // namespace
} // namespace kit::ui
