#include "kit/dsp/Shape.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kit {
namespace {

/// A curve through the given (x, y, tension) corners.
Shape curveThrough(std::initializer_list<ShapePoint> corners) {
    Shape shape;
    shape.pointCount = 0;
    for (const ShapePoint& corner : corners) {
        shape.points[shape.pointCount++] = corner;
    }
    return shape;
}

std::vector<float> xs(const Shape& shape) {
    std::vector<float> out;
    out.reserve(shape.pointCount);
    for (std::size_t i = 0; i < shape.pointCount; ++i) {
        out.push_back(shape.points[i].x);
    }
    return out;
}

TEST(Shape, CurveValuesFollowTheTension) {
    // t^(6^-tension) between the corners: 0 straight, 1 rises early (t^(1/6)), -1 late (t^6).
    struct Row {
        float tension, x, expected;
    };
    constexpr Row rows[]{
        {0.5f, 0.5f, 0.753538f},  // the default shape: 0.5^(6^-0.5)
        {0.0f, 0.25f, 0.25f},     // straight
        {1.0f, 0.5f, 0.890899f},  // 0.5^(1/6)
        {-1.0f, 0.5f, 0.015625f}, // 0.5^6
        {0.0f, -3.0f, 0.0f},      // x limited to 0..1
        {0.0f, 7.0f, 1.0f},
    };
    for (const Row& row : rows) {
        Shape shape;
        shape.points[0].tension = row.tension;
        EXPECT_NEAR(shape.valueAt(row.x), row.expected, 2e-6) << row.tension << " at " << row.x;
    }

    // Two segments: y 0.2 -> 1 over 0..0.5, then straight down to 0.
    const Shape peak = curveThrough({{0, 0.2f, 0}, {0.5f, 1, 0}, {1, 0, 0}});
    EXPECT_NEAR(peak.valueAt(0.25f), 0.6f, 1e-6);
    EXPECT_NEAR(peak.valueAt(0.75f), 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(peak.valueAt(0.5f), 1.0f);
}

TEST(Shape, RendersAtTheMiddleOfEachCell) {
    const Shape shape;
    std::array<float, Shape::renderPoints> out{};
    shape.render(out);
    EXPECT_FLOAT_EQ(out[0], shape.valueAt(1.0f / 4096));
    EXPECT_FLOAT_EQ(out[2047], shape.valueAt(4095.0f / 4096));
}

TEST(Shape, StepsCoverEqualWidths) {
    Shape shape;
    shape.mode = ShapeMode::Steps;
    for (std::size_t i = 0; i < 16; ++i) {
        shape.setStep(i, static_cast<float>(i) / 16);
    }
    EXPECT_EQ(shape.valueAt(0), 0.0f);
    EXPECT_EQ(shape.valueAt(1), 15.0f / 16); // the last step includes x = 1
    EXPECT_EQ(shape.valueAt(0.49f), 7.0f / 16);
    EXPECT_EQ(shape.valueAt(0.5f), 8.0f / 16);

    shape.setStep(16, 0.5f); // beyond the count
    shape.setStep(3, 2.0f);  // limited
    EXPECT_EQ(shape.steps[16], 1.0f);
    EXPECT_EQ(shape.steps[3], 1.0f);
}

TEST(Shape, AddPointKeepsNeighboursApart) {
    Shape shape;
    EXPECT_EQ(shape.addPoint(0.0003f, 0.5f), -1); // too close to the first point
    EXPECT_EQ(shape.addPoint(0.9996f, 0.5f), -1); // too close to the last
    EXPECT_EQ(shape.addPoint(0.5f, 2.0f), 1);
    EXPECT_EQ(shape.points[1].y, 1.0f);       // y limited
    EXPECT_EQ(shape.points[1].tension, 0.5f); // both halves keep the split segment's tension
    EXPECT_EQ(shape.points[0].tension, 0.5f);
    EXPECT_EQ(shape.addPoint(0.25f, 0.1f), 1); // inserted in x order
    EXPECT_EQ(xs(shape), (std::vector<float>{0, 0.25f, 0.5f, 1}));

    Shape full;
    for (int i = 1; i <= 126; ++i) {
        ASSERT_GE(full.addPoint(static_cast<float>(i) / 127, 0.5f), 0) << i;
    }
    EXPECT_EQ(full.pointCount, 128u);
    EXPECT_EQ(full.addPoint(0.5f / 127, 0.5f), -1); // a 129th point
}

TEST(Shape, MoveAndRemoveKeepTheEnds) {
    Shape shape = curveThrough({{0, 0, 0}, {0.3f, 0.3f, 0}, {0.6f, 0.6f, 0}, {1, 1, 0}});
    shape.movePoint(0, 0.5f, 0.7f);
    EXPECT_EQ(shape.points[0].x, 0.0f);
    EXPECT_EQ(shape.points[0].y, 0.7f);
    shape.movePoint(1, 0.9f, 0.2f); // held below its right neighbour
    EXPECT_FLOAT_EQ(shape.points[1].x, 0.6f - Shape::minPointGap);
    shape.movePoint(2, 0.0f, 0.2f); // held above its left neighbour
    EXPECT_FLOAT_EQ(shape.points[2].x, shape.points[1].x + Shape::minPointGap);
    shape.movePoint(9, 0.5f, 0.5f); // beyond the count: nothing

    shape.removePoint(0);
    shape.removePoint(3);
    shape.removePoint(4);
    EXPECT_EQ(shape.pointCount, 4u);
    shape.removePoint(1);
    EXPECT_EQ(shape.pointCount, 3u);
    EXPECT_EQ(shape.points[2].x, 1.0f);

    shape.setTension(0, -3.0f);
    shape.setTension(2, 0.7f); // the last point's tension has no segment
    EXPECT_EQ(shape.points[0].tension, -1.0f);
    EXPECT_EQ(shape.points[2].tension, 0.0f);
}

TEST(Shape, FreehandStrokeKeepsWhatItDrew) {
    // A stroke from 0.1 to 0.4, one pointer movement at a time: every point placed stays.
    Shape shape;
    const float path[]{0.1f, 0.2f, 0.3f, 0.4f};
    const float heights[]{0.9f, 0.8f, 0.7f, 0.6f};
    shape.removePointsBetween(path[0], path[0], heights[0]);
    for (std::size_t i = 1; i < std::size(path); ++i) {
        shape.removePointsBetween(path[i - 1], path[i], heights[i]);
    }
    EXPECT_EQ(xs(shape), (std::vector<float>{0, 0.1f, 0.2f, 0.3f, 0.4f, 1}));
    for (std::size_t i = 0; i < std::size(path); ++i) {
        EXPECT_EQ(shape.points[i + 1].y, heights[i]);
    }
    // The drawn line is made of straight segments, from the point before the stroke on.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(shape.points[i].tension, 0.0f) << i;
    }

    // Going back over the stroke removes what it passes, except where it starts.
    shape.removePointsBetween(0.4f, 0.15f, 0.5f);
    EXPECT_EQ(xs(shape), (std::vector<float>{0, 0.1f, 0.15f, 0.4f, 1}));
    // Holding still redraws the point under the pointer.
    shape.removePointsBetween(0.15f, 0.15f, 0.25f);
    EXPECT_EQ(xs(shape), (std::vector<float>{0, 0.1f, 0.15f, 0.4f, 1}));
    EXPECT_EQ(shape.points[2].y, 0.25f);

    // At the ends the first and last point take the height; passing everything clears the inside.
    shape.removePointsBetween(0.5f, -1.0f, 0.3f);
    shape.removePointsBetween(0.0f, 2.0f, 0.4f);
    EXPECT_EQ(xs(shape), (std::vector<float>{0, 1}));
    EXPECT_EQ(shape.points[0].y, 0.3f);
    EXPECT_EQ(shape.points[1].y, 0.4f);
}

TEST(Shape, DoublesAndHalvesSteps) {
    struct Row {
        std::size_t count;
        bool doubles, halves;
        std::size_t doubled, halved;
    };
    constexpr Row rows[]{{1, true, false, 2, 1},
                         {3, true, true, 6, 1},
                         {32, true, true, 64, 16},
                         {33, false, true, 33, 16},
                         {64, false, true, 64, 32}};
    for (const Row& row : rows) {
        Shape doubled;
        doubled.stepCount = row.count;
        EXPECT_EQ(doubled.doubleSteps(), row.doubles) << row.count;
        EXPECT_EQ(doubled.stepCount, row.doubled) << row.count;
        Shape halved;
        halved.stepCount = row.count;
        EXPECT_EQ(halved.halveSteps(), row.halves) << row.count;
        EXPECT_EQ(halved.stepCount, row.halved) << row.count;
    }

    Shape shape;
    shape.stepCount = 5;
    for (std::size_t i = 0; i < 5; ++i) {
        shape.steps[i] = 0.1f * static_cast<float>(i);
    }
    ASSERT_TRUE(shape.doubleSteps());
    EXPECT_EQ(shape.steps[0], 0.0f);
    EXPECT_EQ(shape.steps[1], 0.0f);
    EXPECT_EQ(shape.steps[8], 0.4f);
    EXPECT_EQ(shape.steps[9], 0.4f);
    ASSERT_TRUE(shape.halveSteps());
    ASSERT_TRUE(shape.halveSteps()); // 5 steps: keeps steps 0 and 2
    EXPECT_EQ(shape.stepCount, 2u);
    EXPECT_EQ(shape.steps[0], 0.0f);
    EXPECT_EQ(shape.steps[1], 0.2f);
}

TEST(Shape, WritesItsTextForm) {
    EXPECT_EQ(Shape().toText(), "curve;0,0,0.5 1,1,0;1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1");
    Shape shape = curveThrough({{0, 0.123456f, -0.25f}, {1, 1, 0}});
    shape.mode = ShapeMode::Steps;
    shape.stepCount = 2;
    shape.steps[0] = 1.0f / 3;
    EXPECT_EQ(shape.toText(), "steps;0,0.12346,-0.25 1,1,0;0.33333 1");
}

TEST(Shape, ParsesOnlyWellFormedText) {
    struct Row {
        const char* text;
        bool accepted;
    };
    const Row rows[]{
        {"curve;0,0,0 1,1,0;1", true},
        {"steps;0,0,0 0.5,0.2,-1 1,1,0;0 0.5 1", true},
        {"curve;0,0,0 1,1,0 ;1 ", true},  // one blank at the end of a list
        {"curve;0,0,0 0.5,1,0;1", false}, // last x not 1
        {"curve;0.1,0,0 1,1,0;1", false}, // first x not 0
        {"curve;0,0,0 1,1,2;1", false},   // tension beyond 1
        {"curve;0,0,0 1,1.5,0;1", false}, // y beyond 1
        {"steps;0,0,0 1,1,0;", false},    // no levels
        {"Curve;0,0,0 1,1,0;1", false},   // the keyword is case-sensitive
        {"curve;0,0,0  1,1,0;1", false},  // two blanks in a row
        {"curve; 0,0,0 1,1,0;1", false},  // a leading blank
        {"curve;0,0,0 1,1,0;1  ", false},
        {"curve;0,0,0 1,1;1", false}, // two numbers in a point
        {"curve;0,0,0 1,1,0,;1", false},
        {"curve;0,0,0 1,1,0,0;1", false},
        {"curve;0,0,0 0.5,0,0 0.5,1,0 1,1,0;1", false}, // x not rising
        // Apart, but not at the text's five digits: saved, the two would be one point and refused.
        {"curve;0,0,0 0.500001,0,0 0.500002,0,0 1,1,0;1", false},
        {"curve;0,0,0 1,1.000001,0;1", true}, // within the range once written
        {"curve;0,0,0 1,1,0;1.5", false},
        {"curve;0,0,0 1,1,0;nan", false},
        {"curve;0,0,0 1,1,0;inf", false},
        {"curve;0,0,0 1,+1,0;1", false},   // no plus sign
        {"curve;0,0,0 0x1,1,0;1", false},  // decimal only
        {"curve;0,0,0 1,1,0;0.5x", false}, // a number must use up its piece
        {"curve;;1", false},
        {"curve;0,0,0 1,1,0", false}, // one ";"
        {"", false},
        {"curve;0,0,0 1,1,0;1;", false},
    };
    for (const Row& row : rows) {
        Shape shape;
        EXPECT_EQ(shape.parse(row.text), row.accepted) << row.text;
        if (!row.accepted) {
            EXPECT_EQ(shape.toText(), Shape().toText()) << "changed by " << row.text;
        }
    }

    // The steps part sets the count, from 1 to 64 levels; the rest come back at the default 1.
    std::string levels;
    for (int i = 0; i < 65; ++i) {
        levels += (i > 0 ? " " : "") + std::string("0.5");
    }
    Shape shape;
    EXPECT_FALSE(shape.parse("steps;0,0,0 1,1,0;" + levels));
    ASSERT_TRUE(shape.parse("steps;0,0,0 1,1,0;" + levels.substr(4)));
    EXPECT_EQ(shape.stepCount, 64u);
    ASSERT_TRUE(shape.parse("curve;0,0,0 1,1,0;0"));
    EXPECT_EQ(shape.stepCount, 1u);
    EXPECT_EQ(shape.steps[1], 1.0f);
    EXPECT_EQ(shape.mode, ShapeMode::Curve);

    std::string manyPoints = "curve;0,0,0";
    for (int i = 1; i < 127; ++i) {
        manyPoints += " " + std::to_string(i) + "e-3,0.5,0";
    }
    EXPECT_TRUE(shape.parse(manyPoints + " 1,1,0;1")); // 128 points
    EXPECT_EQ(shape.pointCount, 128u);
    EXPECT_FALSE(shape.parse(manyPoints + " 0.5,1,0 1,1,0;1")); // 129
}

TEST(Shape, TextRoundTripsEditedShapes) {
    Shape shape;
    shape.addPoint(0.123456f, 0.654321f);
    shape.addPoint(0.7f, 0.333333f);
    shape.setTension(1, -0.987654f);
    shape.movePoint(2, 0.71234567f, 0.1f);
    shape.removePointsBetween(0.3f, 0.35f, 0.9f);
    shape.stepCount = 7;
    shape.setStep(6, 0.0123456f);
    shape.mode = ShapeMode::Steps;

    Shape copy;
    ASSERT_TRUE(copy.parse(shape.toText()));
    const auto near = [](float a, float b) {
        return std::abs(a - b) <= 1e-4f * std::max(std::abs(b), 1e-3f);
    };
    ASSERT_EQ(copy.pointCount, shape.pointCount);
    ASSERT_EQ(copy.stepCount, shape.stepCount);
    EXPECT_EQ(copy.mode, ShapeMode::Steps);
    for (std::size_t i = 0; i < shape.pointCount; ++i) {
        EXPECT_TRUE(near(copy.points[i].x, shape.points[i].x)) << i;
        EXPECT_TRUE(near(copy.points[i].y, shape.points[i].y)) << i;
        EXPECT_TRUE(near(copy.points[i].tension, shape.points[i].tension)) << i;
    }
    for (std::size_t i = 0; i < shape.stepCount; ++i) {
        EXPECT_TRUE(near(copy.steps[i], shape.steps[i])) << i;
    }
}

} // namespace
} // namespace kit
