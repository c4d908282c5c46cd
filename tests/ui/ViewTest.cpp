#include "kit/ui/View.h"

#include "kit/ui/Menu.h"
#include "tests/ui/Probe.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>

namespace kit::ui {
namespace {

using test::Probe;

constexpr Modifiers plain{};

class ViewRouting : public ::testing::Test {
protected:
    View view{400, 300};
    Probe& back = view.add<Probe>(Rect{10, 10, 100, 50});
    Probe& front = view.add<Probe>(Rect{60, 30, 100, 50}); // overlaps back, added later
};

TEST_F(ViewRouting, HitTestsTakeLeftAndTopEdgesAndTheLastWidgetAdded) {
    struct Row {
        Point at;
        const Widget* expected{};
    };
    const std::array rows{
        Row{{10, 10}, &back},     // left and top edges are inside
        Row{{109.9f, 20}, &back}, // just inside the right edge
        Row{{110, 20}, nullptr},  // the right edge is outside (front starts at y 30)
        Row{{20, 60}, nullptr},   // the bottom edge is outside
        Row{{80, 40}, &front},    // both: the later one is on top
        Row{{159, 79}, &front},   Row{{5, 5}, nullptr},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(view.widgetAt(row.at), row.expected) << row.at.x << ", " << row.at.y;
    }
    front.pointer = false; // skipped by hit tests, still found for help
    front.helpText = Help{"Front", ""};
    EXPECT_EQ(view.widgetAt({80, 40}), &back);
    EXPECT_EQ(view.helpWidgetAt({80, 40}), &front);
}

TEST_F(ViewRouting, ThePressedWidgetHoldsThePointerUntilRelease) {
    view.motion({20, 20}, plain);
    EXPECT_TRUE(back.hovered);
    view.press({80, 40}, {.fine = true}, false);
    EXPECT_EQ(view.captured(), &front);
    EXPECT_TRUE(front.pressed);
    EXPECT_TRUE(front.lastFine);
    // Moves go to the captured widget wherever they are, and the hover stays where it was.
    view.motion({300, 250}, plain);
    EXPECT_EQ(front.calls, (std::vector<std::string>{"press", "drag"}));
    EXPECT_TRUE(back.hovered);
    view.pointerLeft(); // the hover survives leaving while captured
    EXPECT_TRUE(back.hovered);
    view.release();
    EXPECT_FALSE(front.pressed);
    EXPECT_EQ(view.captured(), nullptr);
    EXPECT_EQ(front.count("release"), 1);
    view.motion({80, 40}, plain);
    EXPECT_TRUE(front.hovered);
    EXPECT_FALSE(back.hovered);
    view.pointerLeft();
    EXPECT_FALSE(front.hovered);
    EXPECT_TRUE(back.calls.empty());
}

TEST_F(ViewRouting, WheelGoesToTheTopWidgetAndAZeroDeltaDoesNothing) {
    view.wheel({80, 40}, 2, plain);
    view.wheel({80, 40}, 0, plain);
    view.wheel({200, 200}, 1, plain); // empty space
    EXPECT_EQ(front.calls, (std::vector<std::string>{"wheel 2"}));
    EXPECT_TRUE(back.calls.empty());
    view.openMenu({MenuItem::action("Item", {})}, {300, 200});
    view.wheel({80, 40}, 1, plain);
    EXPECT_EQ(front.calls.size(), 1u);
}

TEST_F(ViewRouting, TheWheelGoesNowhereWhileAWidgetHoldsThePointer) {
    // A knob held by a drag has its gesture open: the wheel's own gesture on it would begin a second one.
    view.press({80, 40}, plain, false);
    view.wheel({80, 40}, 1, plain); // over the held widget
    view.wheel({20, 20}, 1, plain); // over another
    view.release();
    view.wheel({80, 40}, 1, plain);
    EXPECT_EQ(front.calls, (std::vector<std::string>{"press", "release", "wheel 1"}));
    EXPECT_TRUE(back.calls.empty());
}

TEST_F(ViewRouting, ADoubleClickIsAPressUnlessTheWidgetHasADoubleClickAction) {
    view.press({20, 20}, plain, false);
    view.release();
    view.press({20, 20}, plain, true);
    view.release();
    EXPECT_EQ(back.count("press"), 2); // no double-click action: the second click is not lost
    front.ownDoubleClick = true;
    view.press({80, 40}, plain, false);
    view.release();
    view.press({80, 40}, plain, true);
    EXPECT_TRUE(front.pressed); // a double click captures like a press
    view.release();
    EXPECT_EQ(front.calls, (std::vector<std::string>{"press", "release", "doubleClick", "release"}));
}

TEST(ViewPress, SaysWhetherAWidgetGotIt) {
    // The window pairs only the presses that reached a widget into double clicks.
    enum class Before : std::uint8_t { Nothing, Menu, TextEntry, Help };
    struct Row {
        const char* what;
        Before before;
        Point at;
        bool doubleClick;
        bool reached;
    };
    const Point onKnob{20, 20};
    const Point onBox{120, 20};
    const std::array rows{
        Row{"a widget", Before::Nothing, onKnob, false, true},
        Row{"empty space", Before::Nothing, {300, 200}, false, false},
        Row{"a double click that opens an entry", Before::Nothing, onBox, true, true},
        Row{"a press that closes a menu", Before::Menu, onKnob, false, false},
        Row{"a press that commits an entry", Before::TextEntry, onKnob, false, false},
        Row{"a press in the entry's own field", Before::TextEntry, onBox, false, false},
        Row{"help mode, on a widget with help", Before::Help, onKnob, false, false},
        Row{"help mode, on a widget without help", Before::Help, onBox, false, true},
    };
    for (const Row& row : rows) {
        View view{400, 300};
        Probe& knob = view.add<Probe>(Rect{10, 10, 50, 50});
        knob.helpText = Help{"Knob", ""};
        Probe& box = view.add<Probe>(Rect{100, 10, 80, 20});
        box.textArea = true;
        switch (row.before) {
        case Before::Nothing:
            break;
        case Before::Menu:
            view.openMenu({MenuItem::action("Item", {})}, {300, 100});
            break;
        case Before::TextEntry:
            view.beginTextEntry(box);
            break;
        case Before::Help:
            view.toggleHelp();
            break;
        }
        EXPECT_EQ(view.press(row.at, plain, row.doubleClick), row.reached) << row.what;
        view.release();
    }
}

TEST_F(ViewRouting, ACaptureEndsWhenTheViewIsClearedOrItsButtonUpWasLost) {
    int open = 0; // a gesture as a knob keeps it
    back.onPress = [&] { ++open; };
    back.onRelease = [&] { --open; };
    view.press({20, 20}, plain, false);
    view.press({20, 20}, plain, false); // the button-up of the first press never came
    EXPECT_EQ(back.calls, (std::vector<std::string>{"press", "release", "press"}));
    EXPECT_EQ(open, 1);
    view.clear(400, 300); // deletes back after releasing it: `open` is read from the test's own frame
    EXPECT_EQ(open, 0);
    EXPECT_EQ(view.captured(), nullptr);
    EXPECT_EQ(view.widgetCount(), 0u);
}

TEST(ViewClear, WhatAWidgetOpensOnItsWayOutGoesWithIt) {
    for (const bool opensMenu : {false, true}) {
        View view{400, 300};
        Probe& knob = view.add<Probe>(Rect{10, 10, 50, 50});
        Probe& box = view.add<Probe>(Rect{100, 10, 80, 20});
        knob.onRelease = [&view, &box, opensMenu] {
            if (opensMenu) {
                view.openMenu({MenuItem::action("Item", {})}, {50, 50});
            } else {
                view.beginTextEntry(box);
            }
        };
        view.press({20, 20}, plain, false);
        view.clear(400, 300); // the release runs while both widgets still exist
        EXPECT_FALSE(view.menuOpen()) << opensMenu;
        EXPECT_FALSE(view.textEntryOpen()) << opensMenu;
        view.clear(400, 300); // nothing left to commit to a deleted widget
    }
}

TEST(ViewTextEntry, TypesReplacesAndCommitsAsTheOptionsSay) {
    View view{400, 300};
    Probe& box = view.add<Probe>(Rect{10, 10, 80, 20});
    box.textArea = true;
    box.initialText = "1.25";
    view.press({20, 20}, plain, false);
    view.release();
    view.press({20, 20}, plain, true);
    ASSERT_TRUE(view.textEntryOpen());
    EXPECT_EQ(view.captured(), nullptr); // the entry took the double click
    EXPECT_EQ(box.editBuffer, &view.editBuffer());
    EXPECT_EQ(view.editBuffer(), "1.25");
    view.typeText("0,5\x01\t\n"); // the first byte replaces the selection; control bytes are skipped
    EXPECT_EQ(view.editBuffer(), "0.5");
    view.key(KeyCommand::Backspace);
    EXPECT_EQ(view.editBuffer(), "0.");
    view.typeText("12345678901234567890"); // 16 at most
    EXPECT_EQ(view.editBuffer(), "0.12345678901234");
    view.press({20, 20}, plain, false); // a click in the field stays there
    EXPECT_TRUE(view.textEntryOpen());
    view.key(KeyCommand::Commit);
    EXPECT_EQ(box.committed, (std::vector<std::string>{"0.12345678901234"}));
    EXPECT_EQ(box.editBuffer, nullptr);

    // Backspace right after opening empties the selected text; Escape then discards the entry.
    view.beginTextEntry(box);
    view.key(KeyCommand::Backspace);
    EXPECT_EQ(view.editBuffer(), "");
    view.typeText("9");
    view.key(KeyCommand::Cancel);
    EXPECT_EQ(box.committed.size(), 1u);

    // Text options: not numeric, multiline, longer.
    box.options = {.maxLength = 64, .numeric = false, .multiline = true};
    view.beginTextEntry(box);
    view.typeText("a,b\nc");
    EXPECT_EQ(view.editBuffer(), "a,b\nc");
    view.key(KeyCommand::Next);
    EXPECT_EQ(box.committed.back(), "a,b\nc");
}

TEST(ViewTextEntry, EndsWithItsTextWhenAnythingElseHappens) {
    View view{400, 300};
    Probe& first = view.add<Probe>(Rect{10, 10, 80, 20});
    Probe& second = view.add<Probe>(Rect{10, 40, 80, 20});
    first.initialText = second.initialText = "x";
    view.beginTextEntry(first);
    view.typeText("7");
    view.beginTextEntry(second); // opening another commits the first
    EXPECT_EQ(first.committed, (std::vector<std::string>{"7"}));
    view.typeText("8");
    view.press({200, 200}, plain, false); // a press elsewhere commits and is consumed
    EXPECT_EQ(second.committed, (std::vector<std::string>{"8"}));
    view.press({20, 20}, plain, false);
    EXPECT_EQ(first.count("press"), 1);

    view.release();
    view.beginTextEntry(first);
    view.openMenu({MenuItem::action("Item", {})}, {50, 50});
    EXPECT_EQ(first.committed.size(), 2u);
    view.closeMenu();

    view.beginTextEntry(first);
    view.key(KeyCommand::Up); // on to a keyboard widget, of which there is none: the entry stays
    EXPECT_TRUE(view.textEntryOpen());
    EXPECT_EQ(first.committed.size(), 2u);
}

TEST(ViewTextEntry, ClearCommitsToTheOldWidget) {
    View view{400, 300};
    std::vector<std::string> committed;
    struct Box final : Probe {
        Box(Rect bounds, std::vector<std::string>& sink) : Probe(bounds), out(sink) {}
        void commitText(std::string_view text) override { out.emplace_back(text); }
        std::vector<std::string>& out;
    };
    Box& box = view.add<Box>(Rect{10, 10, 80, 20}, committed);
    view.beginTextEntry(box);
    view.typeText("42");
    view.clear(400, 300);
    EXPECT_EQ(committed, (std::vector<std::string>{"42"}));
    EXPECT_FALSE(view.textEntryOpen());
}

TEST(ViewKeys, GoToTheFirstKeyboardWidgetAndArrowsPassAnOpenEntry) {
    View view{400, 300};
    Probe& field = view.add<Probe>(Rect{10, 10, 80, 20});
    Probe& rowA = view.add<Probe>(Rect{10, 40, 80, 20});
    Probe& rowB = view.add<Probe>(Rect{10, 70, 80, 20});
    rowA.keys = rowB.keys = true;
    EXPECT_EQ(view.keyboardWidget(), &rowA);
    view.key(KeyCommand::Backspace);
    view.beginTextEntry(field);
    view.key(KeyCommand::Down);
    view.key(KeyCommand::Cancel); // ends the entry, not for the keys
    view.key(KeyCommand::Cancel); // no entry now: on to the keys
    EXPECT_EQ(rowA.keysGot, (std::vector{KeyCommand::Backspace, KeyCommand::Down, KeyCommand::Cancel}));
    EXPECT_TRUE(rowB.keysGot.empty());
}

TEST(ViewHelp, ShowsCardsWithoutOperatingWidgetsAndLetsTheUnhelpedOnesWork) {
    View view{400, 300};
    Probe& knob = view.add<Probe>(Rect{10, 60, 50, 50});
    knob.helpText = Help{"Knob", "Turns."};
    Probe& button = view.add<Probe>(Rect{300, 10, 32, 32}); // like the header's buttons: no help
    Probe& meter = view.add<Probe>(Rect{100, 60, 20, 100});
    meter.pointer = false;
    meter.helpText = Help{"Meter", "Shows."};
    view.openMenu({MenuItem::action("Item", {})}, {200, 200});
    view.toggleHelp();
    EXPECT_TRUE(view.helpMode());
    EXPECT_FALSE(view.menuOpen());

    view.motion({20, 70}, plain);
    EXPECT_EQ(view.helpWidget(), &knob);
    view.motion({105, 70}, plain); // help is found whether or not the widget takes the pointer
    EXPECT_EQ(view.helpWidget(), &meter);
    view.press({20, 70}, plain, false);
    view.wheel({20, 70}, 1, plain);
    EXPECT_TRUE(knob.calls.empty());
    view.press({310, 20}, plain, false);
    EXPECT_EQ(button.count("press"), 1);
    view.release();
    view.press({105, 70}, plain, false); // on help that takes no pointer: stays
    EXPECT_TRUE(view.helpMode());
    view.press({200, 250}, plain, false); // nowhere with help: leaves
    EXPECT_FALSE(view.helpMode());
    EXPECT_EQ(view.helpWidget(), nullptr);
}

class ViewPayload : public ::testing::Test {
protected:
    void SetUp() override {
        source.offers = DragPayload{"modulation", 2, "LFO 3"};
        knob.accepts = true;
        other.accepts = false;
    }
    View view{400, 300};
    Probe& source = view.add<Probe>(Rect{10, 10, 60, 30});
    Probe& knob = view.add<Probe>(Rect{100, 10, 50, 50});
    Probe& other = view.add<Probe>(Rect{200, 10, 50, 50});
};

TEST_F(ViewPayload, StartsOutsideItsSourceAndLandsOnlyOnAWidgetThatTakesIt) {
    view.press({20, 20}, plain, false);
    view.motion({60, 30}, plain); // still on the source
    EXPECT_FALSE(view.payload());
    view.motion({120, 30}, plain);
    ASSERT_TRUE(view.payload());
    EXPECT_EQ(view.payloadTarget(), &knob);
    EXPECT_TRUE(knob.payloadTarget);
    view.motion({220, 30}, plain); // refuses it
    EXPECT_EQ(view.payloadTarget(), nullptr);
    EXPECT_FALSE(knob.payloadTarget);
    view.motion({30, 20}, plain); // back over the source: no target, the drag goes on
    EXPECT_TRUE(view.payload());
    EXPECT_EQ(view.payloadTarget(), nullptr);
    view.release();
    EXPECT_FALSE(view.payload());
    EXPECT_TRUE(knob.payloadsGot.empty());
    EXPECT_TRUE(source.payloadsGot.empty());

    view.press({20, 20}, plain, false);
    view.motion({120, 30}, plain);
    view.release();
    EXPECT_EQ(knob.payloadsGot, (std::vector<std::int32_t>{2}));
    EXPECT_FALSE(knob.payloadTarget);
    EXPECT_EQ(source.count("release"), 2);

    view.press({20, 20}, plain, false);
    view.motion({300, 200}, plain); // empty space
    view.release();
    EXPECT_EQ(knob.payloadsGot.size(), 1u);
}

TEST_F(ViewPayload, AMenuOpenedMidDragDropsThePayloadFirst) {
    view.press({20, 20}, plain, false);
    view.motion({120, 30}, plain);
    view.openMenu({MenuItem::action("Reset", {})}, {120, 30});
    EXPECT_EQ(knob.payloadsGot, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(source.count("release"), 1);
    EXPECT_EQ(view.captured(), nullptr);
    EXPECT_TRUE(view.menuOpen());
}

TEST(ViewFiles, TheWidgetUnderThePointerFirstThenOneThatTakesFilesAnywhere) {
    View view{400, 300};
    Probe& slot = view.add<Probe>(Rect{10, 10, 80, 40});
    Probe& page = view.add<Probe>(Rect{0, 0, 0, 0});
    Probe& loader = view.add<Probe>(Rect{0, 0, 0, 0});
    slot.files = true;
    page.filesAnywhere = true;
    loader.filesAnywhere = true;
    const std::vector<std::filesystem::path> one{"kick.wav"};
    const std::vector<std::filesystem::path> two{"a.wav", "b.wav"};

    EXPECT_TRUE(view.fileDragOver({20, 20}, one));
    EXPECT_EQ(view.fileTarget(), &slot);
    EXPECT_TRUE(slot.fileTarget);
    EXPECT_TRUE(view.fileDragOver({20, 20}, two)); // the slot takes one file: asked last to first
    EXPECT_EQ(view.fileTarget(), &loader);
    EXPECT_FALSE(slot.fileTarget);
    view.clearFileTarget();
    EXPECT_FALSE(loader.fileTarget);
    EXPECT_TRUE(view.dropFiles({20, 20}, one));
    EXPECT_EQ(slot.dropped, 1u);
    EXPECT_EQ(view.fileTarget(), nullptr);

    loader.filesAnywhere = page.filesAnywhere = false;
    EXPECT_FALSE(view.dropFiles({20, 20}, two));
    view.toggleHelp(); // nothing lands in help mode
    EXPECT_FALSE(view.fileDragOver({20, 20}, one));
    view.toggleHelp();
    view.openMenu({MenuItem::action("Item", {})}, {300, 200});
    EXPECT_FALSE(view.dropFiles({20, 20}, one));
    EXPECT_EQ(slot.dropped, 1u);
}

TEST(ViewLayers, TheKthLayerAfterAClearIsTheKthBefore) {
    View view{400, 300};
    Offscreen* first = &view.nextLayer();
    Offscreen* second = &view.nextLayer();
    EXPECT_NE(first, second);
    view.clear(500, 300);
    EXPECT_EQ(&view.nextLayer(), first);
    EXPECT_EQ(&view.nextLayer(), second);
    EXPECT_NE(&view.nextLayer(), second);
    EXPECT_EQ(view.width(), 500);
}

TEST(ViewFileRequests, TheLatestRequestWaitsAndSurvivesAClear) {
    View view{400, 300};
    std::filesystem::path got;
    view.openFile({"Wave", "*.wav"}, [&](const std::filesystem::path&) { got = "first"; });
    view.openFile({"Curve", "*.txt"}, [&](const std::filesystem::path& path) { got = path; });
    view.toggleHelp();
    view.clear(400, 300);
    EXPECT_TRUE(view.helpMode());
    std::optional<FileRequest> request = view.takeFileRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->filter.pattern, "*.txt");
    request->callback("shape.txt");
    EXPECT_EQ(got, "shape.txt");
    EXPECT_FALSE(view.takeFileRequest());
}

} // namespace
} // namespace kit::ui
