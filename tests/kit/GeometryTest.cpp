/*
 * Checks that Rect::contains is half-open: the rectangle at 10, 20 with width 30 and height 40
 * holds x from 10 to just below 40 and y from 20 to just below 60.
 */
#include "kit/Geometry.h"

#include <gtest/gtest.h>

namespace kit::ui {
namespace {

TEST(Rect, ContainsItsLeftAndTopEdgesButNotItsRightAndBottom) {
    const Rect rect{10, 20, 30, 40};
    struct Row {
        Point p;
        bool inside{};
    };
    constexpr Row rows[]{
        {{10, 20}, true},  {{10, 59.9f}, true}, {{39.9f, 20}, true},  {{40, 30}, false},
        {{20, 60}, false}, {{9.9f, 30}, false}, {{20, 19.9f}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(rect.contains(row.p), row.inside) << row.p.x << ", " << row.p.y;
    }
}

} // namespace
} // namespace kit::ui
