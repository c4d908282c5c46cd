#include "kit/ui/widgets/ShapeEditor.h"

#include "kit/dsp/Shape.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/ShapeKeys.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/DrawingTheme.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace kit::ui {
namespace {

using test::Canvas;
using test::distance;
using test::DrawingTheme;
using test::opaque;
using test::over;
using test::Rgba;

/// An editor over (100, 50, 400, 200) and keys over (100, 10, 272, 32) on one shape, counting the changes.
class ShapeEditing : public ::testing::Test {
protected:
    ShapeAccess access() {
        return {.shape = [this]() -> Shape& { return shape; },
                .changed = [this] { ++changes; },
                .position = [this] { return position; },
                .active = [this] { return freehand; }};
    }
    /// The editor-unit point of a shape point.
    [[nodiscard]] static Point at(float sx, float sy) {
        return {editorRect.x + sx * editorRect.w, editorRect.y + (1 - sy) * editorRect.h};
    }
    void click(Point p) {
        view.press(p, {}, false);
        view.release();
    }
    void doubleClick(Point p) {
        click(p);
        view.press(p, {}, true);
        view.release();
    }
    void dragFromTo(Point from, Point to) {
        view.press(from, {}, false);
        view.motion(to, {});
        view.release();
    }

    static constexpr Rect editorRect{100, 50, 400, 200};
    Shape shape;
    int changes = 0;
    int toggles = 0;
    bool freehand = false;
    double position = -1;
    StageSettings settings;
    View view{600, 300};
    ShapeEditor& editor = view.add<ShapeEditor>(editorRect, access(), settings);
    ShapeKeys& keys = view.add<ShapeKeys>(Rect{100, 10, 272, 32}, access(), [this] { ++toggles; });
};

TEST_F(ShapeEditing, APressOnAnEmptySpotAddsAPointAndDragsItADoubleClickRemovesIt) {
    view.press(at(0.5f, 0.2f), {}, false);
    ASSERT_EQ(shape.pointCount, 3U);
    EXPECT_FLOAT_EQ(shape.points[1].x, 0.5f);
    EXPECT_FLOAT_EQ(shape.points[1].y, 0.2f);
    view.motion(at(0.6f, 0.3f), {});
    EXPECT_FLOAT_EQ(shape.points[1].x, 0.6f);
    EXPECT_FLOAT_EQ(shape.points[1].y, 0.3f);
    view.release();
    EXPECT_EQ(changes, 2);

    // The first click of the double click takes the point without changing it; the second removes it.
    doubleClick(at(0.6f, 0.3f));
    EXPECT_EQ(shape.pointCount, 2U);
    EXPECT_EQ(changes, 3);

    // The end points stay.
    doubleClick(at(0.99f, 0.99f));
    EXPECT_EQ(shape.pointCount, 2U);
}

TEST_F(ShapeEditing, DraggingARingUpLiftsTheSegmentWhicheverWayItRuns) {
    // 125 units up bend a segment by a full unit of tension: 50 units by 0.4.
    struct Row {
        const char* what;
        float fromY, toY;
        float tension;
    };
    for (const Row row : {Row{"rising", 0, 1, 0.4f}, Row{"falling", 1, 0, -0.4f}}) {
        SCOPED_TRACE(row.what);
        shape.reset();
        shape.points[0] = {0, row.fromY, 0};
        shape.points[1] = {1, row.toY, 0};
        const Point ring = at(0.5f, shape.valueAt(0.5f));
        dragFromTo(ring, {ring.x + 30, ring.y - 50});
        EXPECT_NEAR(shape.points[0].tension, row.tension, 1e-5);
        EXPECT_EQ(shape.pointCount, 2U) << "a bend adds no point";

        // A double click on the ring makes the line straight again.
        doubleClick(at(0.5f, shape.valueAt(0.5f)));
        EXPECT_EQ(shape.points[0].tension, 0);
    }
}

TEST_F(ShapeEditing, AFullShapeRefusesANewPointAndTheDragDoesNothing) {
    for (int i = 1; shape.pointCount < Shape::maxPoints; ++i) {
        ASSERT_GE(shape.addPoint(static_cast<float>(i) / 200, 0.5f), 0);
    }
    const Shape before = shape;
    dragFromTo(at(0.9f, 0.05f), at(0.95f, 0.1f));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(shape.toText(), before.toText());
}

TEST_F(ShapeEditing, AStepsDragPaintsEveryStepItCrosses) {
    shape.mode = ShapeMode::Steps;
    shape.steps.fill(1);
    // One fast move from the first step at 0.2 to the last at 0.8: the steps between take the heights the
    // pointer had over their middles.
    view.press(at(1.0f / 32, 0.2f), {}, false);
    view.motion(at(31.0f / 32, 0.8f), {});
    view.release();
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(shape.steps[i], 0.2f + 0.6f * static_cast<float>(i) / 15, 1e-5) << i;
    }

    // Back to the left and out above the editor: the level there is held at 1, and the steps passed rise
    // towards it.
    view.press(at(31.0f / 32, 0.5f), {}, false);
    view.motion({editorRect.x + 10, editorRect.y - 40}, {});
    view.release();
    EXPECT_EQ(shape.steps[0], 1);
    EXPECT_EQ(shape.steps[15], 0.5f);
    for (std::size_t i = 1; i < 15; ++i) {
        EXPECT_GT(shape.steps[i], shape.steps[i + 1]) << i;
    }
    EXPECT_EQ(changes, 4);
}

TEST_F(ShapeEditing, FreehandIgnoresTinyMovesAndReplacesWhatItPasses) {
    freehand = true;
    view.press(at(0.2f, 0.5f), {}, false);
    EXPECT_EQ(changes, 1);
    view.motion(at(0.2f + 0.5f / 120, 0.9f), {});
    EXPECT_EQ(changes, 1) << "less than 1/120 of the width";
    view.motion(at(0.4f, 0.5f), {});
    view.release();
    EXPECT_EQ(changes, 2);
    EXPECT_NEAR(shape.valueAt(0.3f), 0.5f, 1e-5) << "a straight line between the stroke's points";
}

TEST_F(ShapeEditing, ASlowFreehandStrokeLastsTheWholeWidth) {
    // One unit at a time across 400 units: the stroke must not run out of points on the way.
    freehand = true;
    view.press(at(0.01f, 0.3f), {}, false);
    for (int x = 5; static_cast<float>(x) < editorRect.w - 4; ++x) {
        view.motion({editorRect.x + static_cast<float>(x), at(0, 0.3f).y}, {});
    }
    view.release();
    EXPECT_LE(shape.pointCount, Shape::maxPoints);
    for (const float x : {0.05f, 0.5f, 0.8f, 0.97f}) {
        EXPECT_NEAR(shape.valueAt(x), 0.3f, 1e-4) << x;
    }
}

TEST_F(ShapeEditing, TheKeysChooseTheModeAndHalveOrDoubleTheSteps) {
    // Keys of (272 - 32) / 5 = 48, 8 apart, from x 100.
    const auto key = [](int i) { return Point{100 + 56 * static_cast<float>(i) + 24, 26}; };
    shape.addPoint(0.5f, 0.5f);

    click(key(1));
    EXPECT_EQ(shape.mode, ShapeMode::Steps);
    EXPECT_EQ(shape.pointCount, 3U) << "the points stay for the way back";
    click(key(3));
    EXPECT_EQ(shape.stepCount, 8U);
    click(key(4));
    click(key(4));
    EXPECT_EQ(shape.stepCount, 32U);
    click(key(0));
    EXPECT_EQ(shape.mode, ShapeMode::Curve);
    EXPECT_EQ(shape.pointCount, 3U);
    EXPECT_EQ(changes, 5);

    click(key(2));
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(changes, 5) << "drawing is the owner's state";

    click(key(4));
    EXPECT_EQ(shape.stepCount, 64U);
    click(key(4));
    EXPECT_EQ(shape.stepCount, 64U) << "refused above 32 steps";
    EXPECT_EQ(changes, 7) << "the owner hears of a refused one too";
    click({100 + 50, 26}); // between two keys
    EXPECT_EQ(changes, 7);
}

// --- How it looks -----------------------------------------------------------------------------------------

class ShapeDrawing : public ShapeEditing {
protected:
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }

    DrawingTheme theme;

    void frame() { canvas.draw(view); }

    Canvas canvas{600, 300};
};

TEST_F(ShapeDrawing, DimsWhatTheShapeTakesAwayOverTheStepGrid) {
    // A flat curve at 0.5: above it is dimmed, below not; the sixteen step divisions show in both modes.
    shape.points[0] = {0, 0.5f, 0};
    shape.points[1] = {1, 0.5f, 0};
    shape.steps.fill(0.5f);
    position = 0.75;
    const Rgba plain = opaque(palette::background);
    const Rgba dimmed = over(0, palette::background, 0.55);
    for (const ShapeMode mode : {ShapeMode::Curve, ShapeMode::Steps}) {
        shape.mode = mode;
        frame();
        canvas.save(mode == ShapeMode::Curve ? "shape-editor-curve" : "shape-editor-steps");
        SCOPED_TRACE(mode == ShapeMode::Curve ? "curve" : "steps");
        EXPECT_EQ(canvas.at(110, 230), plain);
        EXPECT_LE(distance(canvas.at(110, 70), dimmed), 1);
        // The division at 1/16 lies on x 125, across two pixels.
        EXPECT_GT(canvas.at(124.5f, 230).r, plain.r);
        EXPECT_GT(canvas.at(124.5f, 70).r, dimmed.r);
        EXPECT_EQ(canvas.at(130, 230), plain);
    }
    // The position marker glows on the shape, wider than the line.
    EXPECT_GT(canvas.at(400, 153.5f).r, 100);
    EXPECT_LT(canvas.at(200, 153.5f).r, 60);
}

TEST_F(ShapeDrawing, LooksAtACurveWithItsPointsAndRings) {
    // Not a check: a picture for a person to look at, with the keys above.
    shape.addPoint(0.3f, 0.9f);
    shape.addPoint(0.6f, 0.2f);
    shape.setTension(1, -0.6f);
    position = 0.45;
    view.motion(at(0.3f, 0.9f), {});
    frame();
    canvas.save("shape-editor-points");
}

} // namespace
} // namespace kit::ui
