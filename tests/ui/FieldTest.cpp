/*
 * Checks the numbered field frame and the display panel in three respects: the layout of the
 * field's content, clicks passing through both to the controls on them, and the pixels they draw.
 * The first two need no canvas; the drawing test calls the widgets' draw methods directly and
 * finds the title's texts by colour.
 */
#include "kit/ui/widgets/Field.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/Display.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/DrawingTheme.h"
#include "tests/ui/Probe.h"

#include <gtest/gtest.h>

namespace kit::ui {
namespace {

using test::Canvas;
using test::distance;
using test::DrawingTheme;
using test::opaque;
using test::pointsIn;
using test::Probe;
using test::Rgba;

constexpr Rgba fieldFace{27, 25, 23, 255};

TEST(FieldLayout, NumbersWithTwoDigitsAndLeavesATitleBandAndMarginsAroundTheContent) {
    // Numbers are padded to two digits but never cut: 3 becomes "03", while 123 keeps all its
    // digits.
    EXPECT_EQ(Field({}, "Drive", 3).number, "03");
    EXPECT_EQ(Field({}, "Drive", 12).number, "12");
    EXPECT_EQ(Field({}, "Drive", 123).number, "123");
    // The title takes 26 units at the top and the margins 8 on the other sides: 300 - 16 = 284
    // wide and 100 - 26 - 8 = 66 high.
    const Rect content = Field::content({10, 20, 300, 100});
    EXPECT_EQ(content.x, 18);
    EXPECT_EQ(content.y, 46);
    EXPECT_EQ(content.w, 284);
    EXPECT_EQ(content.h, 66);
    const Field field{{10, 20, 300, 100}, "Drive", 1};
    EXPECT_EQ(field.content().y, 46);
}

TEST(FieldLayout, FramesAndPanelsLetEveryClickThroughToTheControlsOnThem) {
    View view{400, 300};
    view.add<Display>(Rect{0, 0, 400, 300});
    view.add<Field>(Rect{10, 10, 300, 200}, "Drive", 1);
    Probe& knob = view.add<Probe>(Rect{20, 40, 50, 50});
    view.add<Field>(Rect{20, 40, 100, 100}, "Over", 2); // even one added later, on top
    view.press({30, 50}, {}, false);
    view.release();
    EXPECT_EQ(knob.count("press"), 1);
    // This point lies on the display and the first field but on no control, so neither of them may
    // be reported.
    EXPECT_EQ(view.widgetAt({200, 150}), nullptr);
}

class FieldDrawing : public ::testing::Test {
protected:
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }

    DrawingTheme theme;

    /// The first and last column of the box with ink close to the colour.
    [[nodiscard]] std::pair<float, float> inkColumns(Rect box, std::uint32_t rgb) const {
        // If no ink is found, these extremes are returned as they are, and the position checks on
        // the left edges fail.
        float left = 1e9f;
        float right = -1e9f;
        // Half a unit is one pixel on this canvas, so no column is skipped.
        for (const Point p : pointsIn(box, 0.5f)) {
            if (distance(canvas.at(p.x, p.y), opaque(rgb)) <= 30) {
                left = std::min(left, p.x);
                right = std::max(right, p.x);
            }
        }
        return {left, right};
    }

    Canvas canvas{320, 160, 2};
};

TEST_F(FieldDrawing, ShowsItsNumberInTheThemeAndItsLabelMutedAfterIt) {
    Field field{{10, 10, 300, 120}, "Drive", 4};
    Display display{{30, 50, 100, 60}};
    canvas.begin();
    // The display is drawn second because it lies on the field; in the other order the field's
    // face would cover it.
    field.draw(canvas.nvg());
    display.draw(canvas.nvg());
    canvas.end();
    canvas.save("field");
    EXPECT_EQ(canvas.at(200, 80), fieldFace);
    EXPECT_EQ(canvas.at(80, 80), opaque(palette::panel));
    // Radius 4: the very corners stay background, a unit in they are the face.
    EXPECT_EQ(canvas.at(10.1f, 10.1f), opaque(palette::background));
    EXPECT_EQ(canvas.at(14, 14), fieldFace);
    EXPECT_EQ(canvas.at(30.1f, 109.9f), fieldFace); // the display's corner shows the field

    // The number from x 18 on the title band's middle, the label 8 after it.
    const auto [numberLeft, numberRight] = inkColumns({10, 6, 150, 14}, currentTheme().text);
    EXPECT_NEAR(numberLeft, 18, 1.5);
    const float labelX = 18 + labelWidth(canvas.nvg(), "04") + 8;
    EXPECT_LT(numberRight, labelX);
    const auto [labelLeft, labelRight] = inkColumns({10, 6, 150, 14}, palette::mutedText);
    EXPECT_NEAR(labelLeft, labelX, 1.5);
    EXPECT_GT(labelRight, labelX + 20);
}

} // namespace
} // namespace kit::ui
