#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/View.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/Probe.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kit::ui {
namespace {

using test::Canvas;
using test::distance;
using test::opaque;
using test::pointsIn;
using test::Probe;
using test::Rgba;

/// The panel colour laid over the background at the help dimming's alpha.
Rgba dimmed() {
    const auto mix = [](double top, double bottom) {
        return static_cast<std::uint8_t>(
            std::lround(bottom + (top - bottom) * static_cast<double>(palette::helpDimAlpha)));
    };
    return {mix(5, 18), mix(5, 17), mix(5, 16), 255};
}

class HelpOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        KIT_REQUIRE_CANVAS(canvas);
        setCurrentTheme(findTheme("ambro"));
        view.setHelpCard("Varlok", "Plays hardtekk, hardcore and gabber kicks into a distortion chain",
                         "0.9.0", "ZENTU audio tools");
        knob.helpText = Help{"Drive", "How hard the signal hits the curve."};
        low.helpText = Help{"Floor", "Near the bottom edge: its card goes above it."};
        view.toggleHelp();
    }
    void TearDown() override { setCurrentTheme(findTheme("vunder")); }

    void frame(const std::string& name) {
        canvas.draw(view, 1.0 / 60);
        canvas.save(name);
    }

    /// The extent of the card: the run of panel pixels on a column, from a point known to be inside.
    [[nodiscard]] std::pair<float, float> cardRows(float x, float inside) const {
        float top = inside;
        while (top > 0 && distance(canvas.at(x, top - 1), opaque(palette::panel)) <= 3) {
            --top;
        }
        float bottom = inside;
        while (bottom < 400 && distance(canvas.at(x, bottom + 1), opaque(palette::panel)) <= 3) {
            ++bottom;
        }
        return {top, bottom};
    }

    Canvas canvas{600, 400};
    View view{600, 400};
    Probe& knob = view.add<Probe>(Rect{40, 100, 60, 60});
    Probe& low = view.add<Probe>(Rect{300, 340, 60, 40});
    Probe& plain = view.add<Probe>(Rect{450, 100, 60, 60}); // no help: no outline
};

TEST_F(HelpOverlay, DimsBelowTheHeaderAndOutlinesWhatHasHelp) {
    frame("help-default");
    EXPECT_LE(distance(canvas.at(580, 20), opaque(palette::background)), 1); // the header band stays
    EXPECT_LE(distance(canvas.at(580, 200), dimmed()), 2);
    // Outlines 1 wide, 3.5 outside the rect, in the accent at 0.55 over the dimming.
    const Rgba outline = canvas.at(40 - 3.5f, 130);
    EXPECT_GT(distance(outline, dimmed()), 40);
    EXPECT_LE(distance(canvas.at(450 - 3.5f, 130), dimmed()), 2);
    // The default card: 270 wide, centred, from y 64.
    EXPECT_LE(distance(canvas.at(300, 70), opaque(palette::panel)), 3);
    EXPECT_LE(distance(canvas.at((600 - 270) / 2.0f - 2, 70), dimmed()), 2);
    EXPECT_LE(distance(canvas.at((600 - 270) / 2.0f + 270 + 2, 70), dimmed()), 2);
    const auto [top, bottom] = cardRows(165 + 4, 70);
    EXPECT_NEAR(top, 64, 1.5);
    // c + 43 + f high, c and f being the wrapped heights of the body and of the hint (plus 10).
    const auto wrapped = [&](const char* text) {
        nvgFontFace(canvas.nvg(), "text");
        nvgFontSize(canvas.nvg(), 13);
        nvgTextLineHeight(canvas.nvg(), 1.4f);
        nvgTextAlign(canvas.nvg(), NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
        float bounds[4]{};
        nvgTextBoxBounds(canvas.nvg(), 0, 0, 246, text, nullptr, bounds);
        return bounds[3] - bounds[1];
    };
    const float c = wrapped("Plays hardtekk, hardcore and gabber kicks into a distortion chain");
    const float f = wrapped("Point at a control to see what it does.") + 10;
    EXPECT_GT(c, 30);                                 // two lines
    EXPECT_NEAR(bottom + 1 - top + 1, c + 43 + f, 2); // the run lies inside the 1-unit border
}

TEST_F(HelpOverlay, ACreditThatWouldRunIntoTheTitleAndVersionIsLeftToTheHeader) {
    view.setHelpCard("Varlok FX", "Distorts kicks.", "0.9.0", "ZENTU audio tools");
    frame("help-long-title");
    const float cardX = (600 - 270) / 2.0f;
    const float taken =
        cardX + 12 + labelWidth(canvas.nvg(), "Varlok FX") + 8 + labelWidth(canvas.nvg(), "0.9.0");
    ASSERT_GT(taken + 8 + labelWidth(canvas.nvg(), "ZENTU audio tools"), cardX + 270 - 12)
        << "the credit cannot fit";
    for (const Point p : pointsIn({taken + 3, 64 + 12, cardX + 270 - 12 - (taken + 3), 11}, 1)) {
        EXPECT_LE(distance(canvas.at(p.x, p.y), opaque(palette::panel)), 3) << p.x << ", " << p.y;
    }
}

TEST_F(HelpOverlay, AWidgetsCardGoesBelowItOrAboveWhenItWouldPassTheBottom) {
    view.motion({70, 130}, {});
    ASSERT_EQ(view.helpWidget(), &knob);
    frame("help-widget");
    // Centred under the knob, clamped to x 8; 10 below its bottom.
    const auto [top, bottom] = cardRows(12, 175);
    EXPECT_NEAR(top, 170, 1.5);
    EXPECT_LE(distance(canvas.at(6, 175), dimmed()), 2);
    // Its outline is the bright colour, 2 wide.
    EXPECT_LE(distance(canvas.at(40 - 4, 130), opaque(findTheme("ambro").bright)), 40);
    (void)bottom;

    view.motion({320, 360}, {});
    ASSERT_EQ(view.helpWidget(), &low);
    frame("help-above");
    const float cardX = 330 - 135;
    const auto [aboveTop, aboveBottom] = cardRows(cardX + 4, 300);
    EXPECT_NEAR(aboveBottom + 1, 340 - 10, 1.5);
}

TEST(PayloadLabel, FollowsThePointerAsAKeyOnceTheDragLeavesItsSource) {
    Canvas canvas{400, 200};
    KIT_REQUIRE_CANVAS(canvas);
    setCurrentTheme(findTheme("ambro"));
    View view{400, 200};
    Probe& source = view.add<Probe>(Rect{10, 100, 60, 30});
    source.offers = DragPayload{"modulation", 0, "LFO 1"};
    view.press({20, 110}, {}, false);
    view.motion({200, 150}, {});
    canvas.draw(view, 1.0 / 60);
    canvas.save("payload-drag");
    // The key's face, in the accent, at (x + 8, y - 32).
    EXPECT_LE(distance(canvas.at(214, 124), opaque(findTheme("ambro").accent)), 2);
    EXPECT_LE(distance(canvas.at(205, 122), opaque(palette::background)), 2);
    setCurrentTheme(findTheme("vunder"));
}

} // namespace
} // namespace kit::ui
