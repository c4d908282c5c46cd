/*
 * Drives the popup menu through layout, hovering and pressing, and reads the results from its
 * levels, its return values and the drawn pixels. A menu is built with an anchor and the size of
 * the view, but its rectangles stay empty until layout has measured the labels on the canvas.
 * Hovering a submenu row appends a level, which needs another layout before its rows can be aimed
 * at. A press answers whether the menu should close; one test goes through a View, which acts on
 * that answer.
 */
#include "kit/ui/Menu.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/View.h"
#include "tests/ui/Canvas.h"

#include <gtest/gtest.h>

namespace kit::ui {
namespace {

using test::Canvas;
using test::distance;
using test::opaque;
using test::pointsIn;

class PopupMenu : public ::testing::Test {
protected:
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }

    /// The menu laid out as its first frame would.
    Menu& laidOut(Menu& menu) {
        menu.layout(canvas.nvg());
        return menu;
    }

    /// The centre of a row.
    static Point rowCentre(const Menu& menu, std::size_t level, std::size_t item) {
        // Reads rectangles that layout filled, so the menu must be laid out after the level was
        // opened; before that the centre would come from an empty rectangle.
        const Rect& r = menu.levels()[level].itemRects[item];
        return {r.x + r.w / 2, r.y + r.h / 2};
    }

    Canvas canvas{900, 600};
};

TEST_F(PopupMenu, StaysInsideTheViewAndCascadesToTheLeftWhenASubmenuWouldNotFit) {
    // Anchored 20 units from the right edge and 10 from the bottom, so neither the width of 150
    // nor the height fits and both coordinates are pushed back.
    Menu menu({MenuItem::action("Reset", {}), MenuItem::separator(), MenuItem::title("Host"),
               MenuItem::submenu("More", {MenuItem::action("One", {}), MenuItem::action("Two", {})})},
              {880, 590}, 900, 600);
    EXPECT_EQ(menu.levels()[0].rect.w, 0); // not laid out: cannot be hit
    EXPECT_FALSE(menu.hitTest({880, 590}));
    laidOut(menu);
    const Rect top = menu.levels()[0].rect;
    EXPECT_EQ(top.w, 150);
    // Padding of 5 above and below, then an action, a separator, a title and the submenu row: 95
    // in all, which puts the top at 600 - 4 - 95 = 501.
    EXPECT_EQ(top.h, 10 + 26 + 9 + 24 + 26);
    EXPECT_EQ(top.x, 900 - 4 - 150);
    EXPECT_EQ(top.y, 600 - 4 - top.h);
    EXPECT_EQ(menu.levels()[0].itemRects[1].h, 9);
    EXPECT_EQ(menu.levels()[0].itemRects[0].x, top.x + 5);

    // The submenu row starts at 501 + 5 + 26 + 9 + 24 = 565. Two actions need 62 units, so a level
    // starting at 560 would end at 622, and it moves up to 534 instead.
    menu.hover(rowCentre(menu, 0, 3));
    ASSERT_EQ(menu.levels().size(), 2u);
    laidOut(menu);
    const Rect sub = menu.levels()[1].rect;
    EXPECT_EQ(sub.x + sub.w, top.x + 2); // its right edge at the parent's left edge + 2
    EXPECT_EQ(sub.y, 600 - 4 - sub.h);   // anchored at the row's top - 5, pushed up to fit

    Menu wide({MenuItem::check("A label long enough to widen the level past its minimum", true, {})}, {4, 4},
              900, 600);
    laidOut(wide);
    EXPECT_GT(wide.levels()[0].rect.w, 150);
}

TEST_F(PopupMenu, OnlyAnEnabledActionOrCheckRunsAndAPressOutsideClosesWithoutRunning) {
    int runs = 0;
    Menu menu({MenuItem::action("Run", [&] { ++runs; }),
               MenuItem::action(
                   "Off", [&] { ++runs; }, false),
               MenuItem::separator(), MenuItem::title("Title"),
               MenuItem::submenu("Sub", {MenuItem::action("Deep", [&] { runs += 10; })}),
               MenuItem::check("Check", false, [&] { runs += 100; }), MenuItem::action("Empty", {})},
              {100, 100}, 900, 600);
    laidOut(menu);
    // The disabled action, the separator, the title and the submenu's parent: pressing them
    // answers false, so the menu stays open.
    for (std::size_t item : {1u, 2u, 3u, 4u}) {
        EXPECT_FALSE(menu.press(rowCentre(menu, 0, item))) << item;
    }
    const Rect top = menu.levels()[0].rect;
    EXPECT_FALSE(menu.press({top.x + 2, top.y + 2})); // the padding
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(menu.press({top.x + top.w + 50, top.y})); // outside
    EXPECT_EQ(runs, 0);
    // Answering true does not change the menu itself, so the same object can be pressed again for
    // the next row.
    EXPECT_TRUE(menu.press(rowCentre(menu, 0, 0)));
    EXPECT_TRUE(menu.press(rowCentre(menu, 0, 5)));
    EXPECT_TRUE(menu.press(rowCentre(menu, 0, 6))); // no action: closes all the same
    // 1 from "Run" and 100 from the check; the 10 of the nested action would show if pressing its
    // parent had run it.
    EXPECT_EQ(runs, 101);
}

TEST_F(PopupMenu, ASubmenuStaysOpenWhileThePointerGoesOntoIt) {
    Menu menu({MenuItem::submenu("Sub", {MenuItem::action("Deep", {})}), MenuItem::action("Next", {}),
               MenuItem::submenu("Empty", {}), MenuItem::submenu("Off", {MenuItem::action("X", {})}, false)},
              {100, 100}, 900, 600);
    laidOut(menu);
    menu.hover(rowCentre(menu, 0, 0));
    ASSERT_EQ(menu.levels().size(), 2u);
    laidOut(menu);
    menu.hover({rowCentre(menu, 0, 0).x + 10, rowCentre(menu, 0, 0).y + 1}); // moving within the item
    // The pointer leaves the parent row for the child's row, yet the parent stays marked as
    // hovered, which keeps the child level open.
    menu.hover(rowCentre(menu, 1, 0));
    EXPECT_EQ(menu.levels().size(), 2u);
    EXPECT_EQ(menu.levels()[1].hovered, 0);
    menu.hover({850, 500}); // nowhere: only the innermost level forgets its row
    EXPECT_EQ(menu.levels()[1].hovered, -1);
    EXPECT_EQ(menu.levels()[0].hovered, 0);
    menu.hover(rowCentre(menu, 0, 1)); // another row of the parent closes it
    EXPECT_EQ(menu.levels().size(), 1u);
    menu.hover(rowCentre(menu, 0, 2)); // no children
    menu.hover(rowCentre(menu, 0, 3)); // disabled
    EXPECT_EQ(menu.levels().size(), 1u);
}

// The first menu is replaced while its own action is still running, so the action and what it
// captures must outlive that menu.
TEST_F(PopupMenu, AnActionThatOpensAnotherMenuReplacesItSafely) {
    View view{900, 600};
    int chosen = 0;
    view.openMenu(
        {MenuItem::action("Open another",
                          [&] {
                              view.openMenu({MenuItem::action("Second", [&] { chosen = 2; })}, {300, 300});
                          })},
        {100, 100});
    view.menu()->layout(canvas.nvg());
    // Used just to aim the press. Afterwards the menu is asked from the view again, because the
    // press has replaced the one this points to.
    const Menu* first = view.menu();
    view.press(rowCentre(*first, 0, 0), {}, false);
    ASSERT_TRUE(view.menuOpen());
    EXPECT_NE(view.menu()->levels()[0].anchor.x, 100);
    view.menu()->layout(canvas.nvg());
    view.press(rowCentre(*view.menu(), 0, 0), {}, false);
    EXPECT_EQ(chosen, 2);
    EXPECT_FALSE(view.menuOpen());
}

TEST_F(PopupMenu, ACheckLevelIndentsItsLabelsAndHighlightsTheHoveredRow) {
    // The theme is shared by the whole process, so the end of the test sets another one again; a
    // return before that line would leave this theme to later tests.
    setCurrentTheme(findTheme("ambro"));
    Menu plain({MenuItem::action("Reset to 0 dB", {}), MenuItem::action("Disabled", {}, false)}, {40, 40},
               900, 600);
    Menu checks({MenuItem::check("Linked", true, {}), MenuItem::action("Unlink", {})}, {300, 40}, 900, 600);
    laidOut(plain);
    laidOut(checks);
    plain.hover(rowCentre(plain, 0, 0));
    canvas.begin();
    plain.draw(canvas.nvg());
    checks.draw(canvas.nvg());
    canvas.end();
    canvas.save("menu-levels");

    // The first column where a row's label shows in bright text or the theme's text colour.
    const auto labelStart = [&](const Menu& menu, std::size_t item) {
        // Scans the row for the leftmost point close to a text colour and returns it relative to
        // the level's left edge, or -1 when no label colour is found.
        const Rect row = menu.levels()[0].itemRects[item];
        float first = 1e9f;
        for (const Point p :
             pointsIn({row.x + 4, row.y + 6, row.w - 4, row.h - 12}, 1)) { // past the accent bar
            const auto c = canvas.at(p.x, p.y);
            if (distance(c, opaque(palette::brightText)) < 80 ||
                distance(c, opaque(findTheme("ambro").text)) < 80) {
                first = std::min(first, p.x);
            }
        }
        return first == 1e9f ? -1.0f : first - menu.levels()[0].rect.x;
    };
    EXPECT_NEAR(labelStart(plain, 0), 16, 1.5);
    // Row 1 is a plain action, yet it starts 16 units further right than in the other menu: one
    // check in a level indents the labels of its other rows too.
    EXPECT_NEAR(labelStart(checks, 1), 32, 1.5);
    // The hovered row of the plain menu: the dim fill and the accent bar at its left edge.
    const Rect hot = plain.levels()[0].itemRects[0];
    EXPECT_LE(distance(canvas.at(hot.x + hot.w - 4, hot.y + 3), opaque(findTheme("ambro").dim)), 2);
    EXPECT_LE(distance(canvas.at(hot.x + 1, hot.y + 3), opaque(findTheme("ambro").accent)), 2);
    // The disabled row shows no highlight and no bright label.
    EXPECT_LE(distance(canvas.at(hot.x + hot.w - 4, hot.y + 26 + 3), opaque(palette::panel)), 2);
    setCurrentTheme(findTheme("vunder"));
}

} // namespace
} // namespace kit::ui
