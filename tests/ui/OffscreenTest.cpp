/*
 * Checks through pixel reads and the GL binding how an offscreen layer lives: begin makes it or
 * keeps it, bind and unbind enclose the drawing, image hands the result to NanoVG, and destroy
 * empties it. The tests share a fixture whose canvas supplies the NanoVG context. After begin and
 * after unbind, frame buffer 0 must be bound again.
 */
#include "kit/ui/Offscreen.h"

#include "kit/ui/gl/Gl.h"
#include "tests/ui/Canvas.h"

#include <gtest/gtest.h>

namespace kit::ui {
namespace {

using test::readPixel;
using test::Rgba;

constexpr Rgba black{0, 0, 0, 255};
constexpr Rgba red{255, 0, 0, 255};

GLint boundFramebuffer() {
    // No frame buffer has this name, so a query that writes nothing cannot pass for the default,
    // 0.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

class Layers : public ::testing::Test {
protected:
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }

    /// Fills the top half of the bound layer with red.
    void paintTopHalf(int width, int height) {
        NVGcontext* vg = canvas.nvg();
        nvgBeginFrame(vg, static_cast<float>(width), static_cast<float>(height), 1);
        nvgBeginPath(vg);
        nvgRect(vg, 0, 0, static_cast<float>(width), static_cast<float>(height) / 2);
        nvgFillColor(vg, nvgRGB(255, 0, 0));
        nvgFill(vg);
        nvgEndFrame(vg);
    }

    test::Canvas canvas{64, 32};
};

TEST_F(Layers, KeepTheirContentUntilTheirSizeChanges) {
    NVGcontext* vg = canvas.nvg();
    Offscreen layer;
    ASSERT_TRUE(layer.begin(vg, 64, 32));
    EXPECT_NE(layer.image(), 0);
    EXPECT_EQ(boundFramebuffer(), 0) << "the default frame buffer is bound again";

    layer.bind();
    EXPECT_EQ(readPixel(5, 5, 32), black);
    paintTopHalf(64, 32);
    layer.unbind();
    EXPECT_EQ(boundFramebuffer(), 0);

    const int image = layer.image();
    ASSERT_TRUE(layer.begin(vg, 64, 32));
    EXPECT_EQ(layer.image(), image);
    layer.bind();
    EXPECT_EQ(readPixel(5, 5, 32), red);
    EXPECT_EQ(readPixel(5, 25, 32), black);
    layer.unbind();

    // Shown as an image, the layer's top stays on top.
    canvas.begin();
    nvgBeginPath(vg);
    nvgRect(vg, 0, 0, 64, 32);
    nvgFillPaint(vg, nvgImagePattern(vg, 0, 0, 64, 32, 0, layer.image(), 1));
    nvgFill(vg);
    canvas.end();
    EXPECT_EQ(canvas.at(5, 5), red);
    EXPECT_EQ(canvas.at(5, 25), black);

    // Only the width differs, which is enough to drop the red.
    ASSERT_TRUE(layer.begin(vg, 48, 32));
    EXPECT_EQ(layer.width(), 48);
    layer.bind();
    EXPECT_EQ(readPixel(5, 5, 32), black) << "a new size starts cleared";
    layer.unbind();

    layer.destroy();
    EXPECT_EQ(layer.image(), 0);
}

TEST_F(Layers, OneThatCannotBeMadeStaysEmptyAndBindsTheDefault) {
    Offscreen layer;
    EXPECT_FALSE(layer.begin(canvas.nvg(), 0, 0));
    EXPECT_EQ(layer.image(), 0);
    EXPECT_EQ(layer.width(), 0);
    layer.bind();
    EXPECT_EQ(boundFramebuffer(), 0);
}

} // namespace
} // namespace kit::ui
