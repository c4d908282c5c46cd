#include "kit/ui/Draw.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/glyph/Draw.h"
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

class DrawingKit : public ::testing::Test {
protected:
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }

    DrawingTheme theme;

    /// The pixel of the box that differs most from the colour: on a key face, the fullest part of the label.
    [[nodiscard]] Rgba farthestFrom(Rect box, Rgba colour) const {
        Rgba farthest = colour;
        for (const Rgba c : canvas.pixelsIn(box)) {
            if (distance(c, colour) > distance(farthest, colour)) {
                farthest = c;
            }
        }
        return farthest;
    }

    // Three pixels a unit, as in a zoomed editor: the stems of the labels then cover whole pixels.
    static constexpr float ratio = 3;
    Canvas canvas{200, 130, ratio};
};

TEST_F(DrawingKit, KeysShowTheirFaceLipAndLabelColours) {
    const Theme& ambro = findTheme("ambro");
    struct Row {
        bool on, hot;
        std::uint32_t face, label;
    };
    const std::array rows{
        Row{true, false, ambro.accent, ambro.ink},
        Row{true, true, ambro.accent, ambro.ink}, // on wins over hot
        Row{false, true, palette::keyHot, palette::brightText},
        Row{false, false, palette::keyIdle, palette::mutedText},
    };
    ASSERT_EQ(opaque(ambro.accent), (Rgba{234, 103, 68, 255}));
    ASSERT_EQ(opaque(ambro.ink), (Rgba{21, 16, 15, 255}));

    const auto keyAt = [](std::size_t i) { return Rect{10, 10 + 30 * static_cast<float>(i), 90, 24}; };
    canvas.begin();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        drawKey(canvas.nvg(), keyAt(i), "Key", rows[i].on, rows[i].hot);
    }
    drawLed(canvas.nvg(), {130, 22}, true);
    drawLed(canvas.nvg(), {160, 22}, false);
    drawPanel(canvas.nvg(), {120, 40, 70, 50}, themeColour(palette::keyIdle));
    drawLabel(canvas.nvg(), 126, 52, "Panel", themeColour(palette::mutedText),
              NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    drawText(canvas.nvg(), 126, 72, "-12.5 dB", "mono", 12, themeColour(palette::brightText),
             NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    drawText(canvas.nvg(), 120, 110, "Running text", "text", 13, themeColour(ambro.text),
             NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    canvas.end();
    canvas.save("drawing-kit-keys");

    // The shadow's colour lies halfway between the panels' (5, 5, 5) and an idle face's (42, 39, 36).
    const Rgba shadow{24, 22, 21, 255};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "on " << rows[i].on << ", hot " << rows[i].hot);
        const Rect key = keyAt(i);
        EXPECT_LE(distance(canvas.at(key.x + 4, key.y + 4), opaque(rows[i].face)), 1);
        EXPECT_LE(distance(canvas.at(key.x + key.w / 2, key.y + key.h - 1), shadow), 1);
        const Rect face = faceRect(key);
        const Rect inside{face.x + 3, face.y + 3, face.w - 6, face.h - 6};
        EXPECT_LE(distance(farthestFrom(inside, opaque(rows[i].face)), opaque(rows[i].label)), 2);
    }
}

TEST_F(DrawingKit, LedsGlowInTheAccentWhenOnAndShowTheDimColourWhenOff) {
    const Theme& ambro = findTheme("ambro");
    const Point on{40, 40};
    const Point off{120, 40};
    canvas.begin();
    drawLed(canvas.nvg(), on, true);
    drawLed(canvas.nvg(), off, false);
    canvas.end();

    EXPECT_EQ(canvas.at(on.x, on.y), opaque(ambro.accent));
    EXPECT_EQ(canvas.at(off.x, off.y), opaque(ambro.dim));
    // The halo fades linearly from the accent at alpha 0.45 at radius 4 to nothing at radius 10. The pixel
    // just right of x + 7 has its centre at 7 + 1/6 units.
    for (const float dx : {5.0f, 7.0f, 9.0f}) {
        constexpr double pixels = ratio;
        const double centre = (std::floor(double{on.x + dx} * pixels) + 0.5) / pixels - double{on.x};
        const double alpha = 0.45 * (1 - (centre - 4) / 6);
        EXPECT_LE(distance(canvas.at(on.x + dx, on.y), over(ambro.accent, palette::background, alpha)), 2)
            << dx;
    }
    EXPECT_EQ(canvas.at(on.x + 11, on.y), opaque(palette::background));
    EXPECT_EQ(canvas.at(off.x + 6, off.y), opaque(palette::background));
}

TEST_F(DrawingKit, LabelsAreDrawnInCapitalsWhateverTheCaseGiven) {
    const auto label = [this](auto draw) {
        canvas.begin();
        draw(canvas.nvg());
        canvas.end();
        return canvas.pixels();
    };
    const NVGcolor colour = themeColour(palette::brightText);
    const int align = NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE;
    const auto capitals = label([&](NVGcontext* vg) { drawLabel(vg, 10, 20, "GAIN 2X", colour, align); });
    const auto mixed = label([&](NVGcontext* vg) { drawLabel(vg, 10, 20, "Gain 2x", colour, align); });
    // The same text drawn as it is, in the label's font: the comparison can tell the cases apart.
    const auto asGiven = label([&](NVGcontext* vg) {
        drawText(vg, 10, 20, "Gain 2x", "mono-medium", labelSize, colour, align, labelSpacing);
    });
    EXPECT_TRUE(mixed == capitals);
    EXPECT_FALSE(asGiven == capitals);
}

TEST_F(DrawingKit, GlowStrokeLaysTwoFaintWiderStrokesUnderTheLine) {
    const Theme& ambro = findTheme("ambro");
    constexpr std::array line{glyph::Command{glyph::CommandKind::Move, 0, 0.5f},
                              glyph::Command{glyph::CommandKind::Line, 1, 0.5f}};
    // 100 wide: the line is 8 wide; with glow 1 the strokes under it are 32 and 72 wide.
    const Rect box{20, 30, 100, 60};
    const float y = 60;
    canvas.begin();
    glyph::drawGlyph(canvas.nvg(), line, box, themeColour(ambro.accent), 1);
    canvas.end();
    canvas.save("drawing-kit-glow");

    const Rgba wide = over(ambro.accent, palette::background, 0.07);
    const Rgba both =
        over(ambro.accent, (std::uint32_t{wide.r} << 16) | (std::uint32_t{wide.g} << 8) | wide.b, 0.2);
    EXPECT_EQ(canvas.at(70, y), opaque(ambro.accent));
    EXPECT_LE(distance(canvas.at(70, y + 10), both), 1);
    EXPECT_LE(distance(canvas.at(70, y - 25), wide), 1);
    EXPECT_EQ(canvas.at(70, y + 40), opaque(palette::background));
}

} // namespace
} // namespace kit::ui
