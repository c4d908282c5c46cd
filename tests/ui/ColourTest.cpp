/*
 * Checks that the current theme starts as vunder, that its bright colour follows a switch to
 * ambro, and puts vunder back for later tests.
 */
#include "kit/ui/Colour.h"

#include <gtest/gtest.h>

namespace kit::ui {
namespace {

TEST(CurrentTheme, StartsAtVunderAndFollowsEachFrame) {
    EXPECT_EQ(currentTheme().name, "vunder");
    setCurrentTheme(findTheme("ambro"));
    const NVGcolor bright = themeBright();
    EXPECT_FLOAT_EQ(bright.r, 252.0f / 255);
    EXPECT_FLOAT_EQ(bright.g, 119.0f / 255);
    EXPECT_FLOAT_EQ(bright.b, 84.0f / 255);
    EXPECT_FLOAT_EQ(bright.a, 1);
    setCurrentTheme(findTheme("vunder"));
}

} // namespace
} // namespace kit::ui
