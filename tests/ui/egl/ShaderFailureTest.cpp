#include "tests/ui/Canvas.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>

namespace kit::ui {
namespace {

// Told to accept only GLSL 1.20, the driver refuses NanoVG's shaders: the answer must be no context, not a
// crash on NanoVG's way out of its half-made one. The driver reads these variables when the display is
// first opened, so the canvas is made in a process of its own.
TEST(NanoVgDeathTest, GivesNoContextWhenItsShadersDoNotCompile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("MESA_GLSL_VERSION_OVERRIDE", "120", 1);
            setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
            const test::Canvas canvas(8, 8);
            std::cerr << "canvas: " << (canvas.ready() ? "ready" : canvas.failure()) << '\n';
            std::exit(0);
        },
        testing::ExitedWithCode(0), "canvas: no NanoVG context");
}

} // namespace
} // namespace kit::ui
