/*
 * Checks how a page's fields share an area and how the rows inside a field are placed, with both
 * logging rows and the real row factories. The fixture clears the view before each layout but
 * keeps its field number, which the layout advances, so numbering carries on from one call to the
 * next. Positions are compared with rectangles worked out by hand.
 */
#include "varlok/views/PageLayout.h"

#include "kit/ui/View.h"
#include "kit/ui/widgets/Field.h"
#include "kit/ui/widgets/KeyRows.h"
#include "kit/ui/widgets/Knob.h"
#include "tests/varlok/views/ChainEditor.h"
#include "varlok/effect/VarlokFx.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace qov::varlok {
namespace {

using kit::ui::Rect;
using testing::expectRect, testing::widgetsOf;

/// A row that only notes where and when it was built.
struct RowLog {
    std::vector<std::string> order;
    std::vector<Rect> rects;

    // Sets just the height and leaves the row outside the grid, so it is stacked from the top;
    // `grid` passes a span as well, which sends its row to the bottom.
    FieldRow plain(std::string name, float height = 32) {
        FieldRow row(record(std::move(name)));
        row.height = height;
        return row;
    }
    FieldRow grid(std::string name, float height, int span) {
        return {height, span, record(std::move(name))};
    }

private:
    RowBuild record(std::string name) {
        return [this, name = std::move(name)](kit::ui::View&, kit::Plugin&, Rect rect) {
            // The name is copied, not moved out, so a row can be built repeatedly and still log
            // its name.
            order.push_back(name);
            rects.push_back(rect);
        };
    }
};

class PageLayout : public ::testing::Test, public ChainIds {
protected:
    void layout(Rect area, const std::vector<PageField>& fields) {
        view.clear(1280, 760);
        layoutFields(view, *fx, area, fieldNumber, fields);
    }
    [[nodiscard]] std::vector<kit::ui::Field*> fields() const { return widgetsOf<kit::ui::Field>(view); }

    // Allocated in one piece: it is too large for the stack.
    std::unique_ptr<VarlokFx> fx = std::make_unique<VarlokFx>(qov::testing::silentHost());
    kit::ui::View view{1280, 760};
    int fieldNumber = 4;
};

TEST_F(PageLayout, FieldsShareTheWidthByWeight16ApartAndNumberOnAcrossCalls) {
    // Two gaps of 16 leave 416 - 32 = 384 for a total weight of 4, so 96 per unit. The second
    // field starts at 10 + 96 + 16 = 122 and the third at 122 + 96 + 16 = 234.
    layout({10, 20, 416, 300}, {{"A", {}, 1}, {"B", {}, 1}, {"C", {}, 2}});
    const auto frames = fields();
    ASSERT_EQ(frames.size(), 3u);
    expectRect(frames[0]->rect, {10, 20, 96, 300});
    expectRect(frames[1]->rect, {122, 20, 96, 300});
    expectRect(frames[2]->rect, {234, 20, 192, 300});
    EXPECT_EQ(frames[0]->label, "A");
    EXPECT_EQ(frames[0]->number, "04");
    EXPECT_EQ(frames[1]->number, "05");
    EXPECT_EQ(frames[2]->number, "06");
    EXPECT_EQ(fieldNumber, 7);

    layout({0, 0, 416, 300}, {});
    EXPECT_EQ(view.widgetCount(), 0u) << "an empty list adds nothing";
    EXPECT_EQ(fieldNumber, 7);
}

TEST_F(PageLayout, AFieldWithoutAWidthWeighsItsWidestGridRowAtLeastOne) {
    RowLog log;
    struct Case {
        const char* what;
        std::vector<FieldRow> rows;
        float width;
        float expectedWidth; // beside a field of weight 1 in an area 416 wide, 400 to share
    };
    std::vector<Case> cases;
    // The columns count, not the knobs: two knobs in 3 columns weigh 3 against 1, which is 400 x 3
    // / 4 = 300.
    cases.push_back({"a knob grid of 3 columns", {knobRows({{Disto1Drive}, {Disto1Morph}}, 3)}, 0, 300});
    cases.push_back({"the widest of two grids", {log.grid("a", 10, 2), log.grid("b", 10, 4)}, 0, 320});
    cases.push_back({"plain rows only", {log.plain("a"), log.plain("b")}, 0, 200});
    cases.push_back({"no rows", {}, 0, 200});
    // Neither the negative width nor the span of 0 is used as a weight. The field falls back to 1
    // and gets half of the 400.
    cases.push_back({"a grid of span 0", {log.grid("a", 10, 0)}, -2, 200});
    // A positive width wins over the grid's span of 4: 400 x 0.5 / 1.5 = 133.33.
    cases.push_back({"a width of its own", {log.grid("a", 10, 4)}, 0.5f, 400.0f / 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layout({0, 0, 416, 300}, {{"F", c.rows, c.width}, {"G", {}, 1}});
        const auto frames = fields();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_FLOAT_EQ(frames[0]->rect.w, c.expectedWidth);
        EXPECT_FLOAT_EQ(frames[1]->rect.w, 400 - c.expectedWidth);
    }
}

TEST_F(PageLayout, GridRowsStackFromTheBottomAndAreBuiltFirstThenTheOthersFromTheTop) {
    RowLog log;
    layout({0, 0, 300, 400}, {{"F",
                               {log.plain("top"), log.grid("upper grid", 50, 1), log.plain("second", 20),
                                log.grid("bottom", 30, 1)},
                               0}});
    const Rect content = kit::ui::Field::content({0, 0, 300, 400});
    // The content is inset by 26 at the top and 8 on the other sides, so its height is 400 - 26 -
    // 8 = 366 and its bottom is at 392.
    expectRect(content, {8, 26, 284, 366});
    // Grids are placed from the last in the list upwards, so on the page they still read in list
    // order although the bottom one is built first.
    EXPECT_EQ(log.order, (std::vector<std::string>{"bottom", "upper grid", "top", "second"}));
    ASSERT_EQ(log.rects.size(), 4u);
    expectRect(log.rects[0], {8, 362, 284, 30}); // ends at the content's bottom, 392
    expectRect(log.rects[1], {8, 304, 284, 50}); // 8 above it
    expectRect(log.rects[2], {8, 26, 284, 32});  // at the content's top
    expectRect(log.rects[3], {8, 66, 284, 20});  // 8 below it
}

TEST_F(PageLayout, TheRowFactoriesFillTheirRowsAndTheKnobGridSitsAtTheBottom) {
    layout({0, 0, 300, 400},
           {{"F",
             {toggleRow({{Disto1On, "On"}, {Disto1AutoGain, "Auto Gain"}}), choiceRow(Disto1Stereo),
              knobRows({{Disto1Drive, "Drive"}, {Disto1Morph, ""}, {Disto1Bias, "Bias"}}, 2)},
             0}});
    const auto toggles = widgetsOf<kit::ui::Toggles>(view);
    ASSERT_EQ(toggles.size(), 1u);
    expectRect(toggles[0]->rect, {8, 26, 284, 32});
    ASSERT_EQ(toggles[0]->entries.size(), 2u);
    EXPECT_EQ(toggles[0]->entries[1].label, "Auto Gain");
    const auto choices = widgetsOf<kit::ui::Choice>(view);
    ASSERT_EQ(choices.size(), 1u);
    expectRect(choices[0]->rect, {8, 66, 284, 32});
    EXPECT_EQ(choices[0]->entries.front().param->id, Disto1Stereo);

    // Two rows of two: 2 x 91 + 8 high, ending at the content's bottom (392); columns (284 - 8) / 2 wide.
    const auto knobs = widgetsOf<kit::ui::Knob>(view);
    ASSERT_EQ(knobs.size(), 3u);
    // The grid is 190 high and starts at 392 - 190 = 202. The second column is at 8 + 138 + 8 =
    // 154, the second row at 202 + 91 + 8 = 301, and its last cell stays empty.
    expectRect(knobs[0]->rect, {8, 202, 138, 91});
    expectRect(knobs[1]->rect, {154, 202, 138, 91});
    expectRect(knobs[2]->rect, {8, 301, 138, 91});
    EXPECT_EQ(knobs[0]->def->id, Disto1Drive);
    EXPECT_EQ(knobs[2]->label, "Bias");
    EXPECT_EQ(knobs[1]->labelText(), fx->params().definition(Disto1Morph)->name) << "no label: the name";
}

TEST_F(PageLayout, AKnobGridIsAsHighAsItsRows) {
    struct Case {
        std::size_t knobs;
        int columns;
        float height;
    };
    // Seven in three columns make rows of 3, 3 and 1: 3 x 91 + 2 x 8.
    const Case cases[]{{7, 3, 289}, {3, 3, 91}, {4, 3, 190}, {1, 0, 91}, {0, 4, 0}};
    for (const Case& c : cases) {
        const std::vector<KnobEntry> entries(c.knobs, KnobEntry{Disto1Drive, "Drive"});
        const FieldRow row = knobRows(entries, c.columns);
        EXPECT_FLOAT_EQ(row.height, c.height) << c.knobs << " in " << c.columns;
        EXPECT_TRUE(row.grid);
        EXPECT_EQ(row.span, std::max(c.columns, 1));
    }
    const FieldRow plain = choiceRow(Disto1Stereo);
    EXPECT_FLOAT_EQ(plain.height, 32);
    EXPECT_FALSE(plain.grid);
    EXPECT_EQ(plain.span, 1);
}

} // namespace
} // namespace qov::varlok
