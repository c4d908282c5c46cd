#include "kit/ui/widgets/Meter.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/Display.h"
#include "kit/ui/widgets/MeterScale.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/DrawingTheme.h"

#include <array>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>

namespace kit::ui {
namespace {

using test::Canvas;
using test::distance;
using test::DrawingTheme;
using test::opaque;
using test::pointsIn;
using test::Rgba;

constexpr double frame = 1.0 / 64; // a power of two: the ticks add up exactly

TEST(MeterLayout, FitsItsSegmentsIntoAHeightAndKeepsThemAtLeastOneUnitHigh) {
    struct Row {
        int segments;
        bool compact;
        float height;
        float segmentSize;
        float panelHeight;
    };
    // segmentSize = floor((height - top - 4 + 2) / segments) - 2, with top 14, or 4 when compact.
    constexpr std::array rows{
        Row{24, false, 200, 5, 184}, // floor(184 / 24) - 2; then 7 x 24 - 2 + 14 + 4
        Row{24, false, 230, 6, 208}, // floor(214 / 24) - 2
        Row{24, true, 100, 1, 78},   // floor(94 / 24) - 2 = 1; then 3 x 24 - 2 + 4 + 4
        Row{24, true, 40, 1, 78},    // floor(34 / 24) - 2 = -1: kept at 1
        Row{24, false, 10, 1, 88},   // no room at all: kept at 1
        Row{12, true, 130, 8, 126},  // floor(124 / 12) - 2 = 8; then 10 x 12 - 2 + 4 + 4
    };
    for (const Row& row : rows) {
        const Meter::Layout fitted =
            Meter::Layout::fit({.segments = row.segments, .compact = row.compact}, row.height);
        EXPECT_FLOAT_EQ(fitted.segmentSize, row.segmentSize) << row.height;
        EXPECT_FLOAT_EQ(fitted.panelHeight(), row.panelHeight) << row.height;
        EXPECT_FLOAT_EQ(fitted.meterHeight(), row.panelHeight + 14) << row.height;
        EXPECT_EQ(fitted.segments, row.segments);
        EXPECT_EQ(fitted.compact, row.compact);
    }
    // Whatever the height, a fitted panel with segments above the minimum fits into it.
    for (int whole = 88; whole < 600; whole += 7) {
        const auto height = static_cast<float>(whole);
        const Meter::Layout fitted = Meter::Layout::fit({.segments = 24}, height);
        EXPECT_LE(fitted.panelHeight(), height) << height;
        EXPECT_GT(fitted.panelHeight() + 24, height) << height; // and leaves less than a segment pitch
    }
}

/// A meter on two peak words, as the chain raises them.
struct MeterFixture {
    std::array<std::atomic<float>, 2> peaks{};
    Meter meter{Rect{0, 0, 32, 200}, "Out", &peaks[0], &peaks[1], Meter::Layout::fit({.segments = 24}, 186)};

    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            meter.tick(frame);
        }
    }
};

TEST(MeterBallistics, AFullScalePeakShowsAtOnceThenTheBarFallsAndTheHoldWaitsThenFalls) {
    MeterFixture f;
    EXPECT_FALSE(f.meter.animating());
    f.peaks[0] = 1.0f;                // one full-scale sample on the left
    EXPECT_TRUE(f.meter.animating()); // a peak waiting to be taken keeps the frames coming
    f.ticks(1);
    EXPECT_EQ(f.peaks[0].load(), 0.0f); // taken
    const Meter::Channel& left = f.meter.channels[0];
    const Meter::Channel& right = f.meter.channels[1];
    EXPECT_FLOAT_EQ(left.level, 0);
    EXPECT_FLOAT_EQ(left.hold, 0);
    EXPECT_FLOAT_EQ(right.level, -60);
    EXPECT_FLOAT_EQ(right.hold, -60);

    // 24 dB a second for the bar; the hold stays for 1.5 seconds (96 frames) ...
    f.ticks(64);
    EXPECT_NEAR(left.level, -24, 1e-3);
    EXPECT_FLOAT_EQ(left.hold, 0);
    f.ticks(32);
    EXPECT_NEAR(left.level, -36, 1e-3);
    EXPECT_FLOAT_EQ(left.hold, 0);
    // ... and falls from the first frame past them, at the same rate.
    f.ticks(1);
    EXPECT_NEAR(left.hold, -24 * frame, 1e-4);
    f.ticks(31);
    EXPECT_NEAR(left.hold, -12, 1e-3);
    EXPECT_NEAR(left.level, -48, 1e-3);
    // The bar stops at -60, and the hold never falls below the bar.
    f.ticks(64);
    EXPECT_FLOAT_EQ(left.level, -60);
    EXPECT_NEAR(left.hold, -36, 1e-3);
    EXPECT_TRUE(f.meter.animating());
    f.ticks(64);
    EXPECT_FLOAT_EQ(left.hold, -60);
    EXPECT_FALSE(f.meter.animating());
}

TEST(MeterBallistics, APeakBetweenFramesIsNeverLostAndANewHoldWaitsAfresh) {
    MeterFixture f;
    f.peaks[1] = 0.5f; // -6.02 dB
    f.ticks(1);
    EXPECT_NEAR(f.meter.channels[1].hold, -6.0206, 1e-3);
    f.ticks(80); // the hold is still waiting
    // A lower peak raises the bar but not the hold; a higher one raises both and restarts the wait.
    f.peaks[1] = 0.25f;
    f.ticks(1);
    EXPECT_NEAR(f.meter.channels[1].level, -12.041, 1e-3);
    EXPECT_NEAR(f.meter.channels[1].hold, -6.0206, 1e-3);
    f.peaks[1] = 2.0f; // +6.02 dB, above full scale
    f.ticks(1);
    EXPECT_NEAR(f.meter.channels[1].hold, 6.0206, 1e-3);
    f.ticks(96);
    EXPECT_NEAR(f.meter.channels[1].hold, 6.0206, 1e-3);
    // A word that is no number reads as nothing, so it cannot stick the bar.
    f.peaks[0] = std::numeric_limits<float>::infinity();
    f.peaks[1] = std::numeric_limits<float>::quiet_NaN();
    f.ticks(1);
    EXPECT_FLOAT_EQ(f.meter.channels[0].level, -60);
    EXPECT_NEAR(f.meter.channels[1].level, 6.0206 - 24 * 97 * frame, 1e-3);
}

TEST(MeterBallistics, TellsItsHelpAndLetsClicksThrough) {
    View view{200, 300};
    auto& meter = view.add<Meter>(Rect{10, 10, 32, 200}, "Input", nullptr, nullptr, Meter::Layout{});
    EXPECT_EQ(view.widgetAt({20, 50}), nullptr);
    const std::optional<Help> help = meter.help();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->title, "Input");
    EXPECT_EQ(
        help->body,
        "The peak level of the left and right channel: green up to -12 dB, yellow up to -3 dB, red above. "
        "The highest peak stays lit a moment and the number shows it, red above 0 dB, where a mix bus "
        "would clip.");
    meter.tick(frame); // null words read as silence
    EXPECT_FALSE(meter.animating());
    auto& scale = view.add<MeterScale>(Rect{42, 10, 20, 200}, Meter::Layout{});
    EXPECT_FALSE(scale.takesPointer());
}

// --- Drawing ----------------------------------------------------------------------------------------------

constexpr std::uint32_t greenLit = 0x97D100, greenUnlit = 0x2E3E14;
constexpr std::uint32_t yellowLit = 0xFFE65A, yellowUnlit = 0x3F3815;
constexpr std::uint32_t redLit = 0xD62E5C, redUnlit = 0x522A30;
constexpr std::uint32_t over = 0xF7758C;

class MeterDrawing : public ::testing::Test {
protected:
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }

    DrawingTheme theme;

    /// Draws the widgets on a Display, as the output page lays them out.
    void draw(std::initializer_list<Widget*> widgets, const std::string& name) {
        canvas.begin();
        Display behind{{0, 0, 120, 240}};
        behind.draw(canvas.nvg());
        for (Widget* widget : widgets) {
            nvgSave(canvas.nvg());
            widget->draw(canvas.nvg());
            nvgRestore(canvas.nvg());
        }
        canvas.end();
        canvas.save(name);
    }

    /// The centre of segment j of a column (0 left, 1 right) of a meter at x with that layout.
    static Point segmentCentre(float x, float w, const Meter::Layout& layout, int column, int j) {
        const float x0 = std::round(x + w / 2 - 8) + 9 * static_cast<float>(column);
        const float bottom = layout.top() + (layout.segmentSize + 2) * 24 - 2;
        return {x0 + 3.5f,
                bottom - static_cast<float>(j) * (layout.segmentSize + 2) - layout.segmentSize / 2};
    }

    /// The rows of the region holding ink of roughly that colour.
    [[nodiscard]] std::pair<float, float> inkRows(Rect box, std::uint32_t rgb, int tolerance) const {
        float top = 1e9f;
        float bottom = -1e9f;
        for (const Point p : pointsIn(box, 0.5f)) {
            if (distance(canvas.at(p.x, p.y), opaque(rgb)) <= tolerance) {
                top = std::min(top, p.y);
                bottom = std::max(bottom, p.y);
            }
        }
        return {top, bottom};
    }

    // Two pixels a unit: the segments' edges fall on whole pixels.
    Canvas canvas{120, 240, 2};
};

TEST_F(MeterDrawing, TwentyFourSegmentsSpanTwoAndAHalfDecibelsInThreeBands) {
    const Meter::Layout layout = Meter::Layout::fit({.segments = 24}, 186); // segments 5 high
    ASSERT_FLOAT_EQ(layout.segmentSize, 5);
    std::array<std::atomic<float>, 2> peaks{};
    Meter meter{{10, 0, 32, 200}, "Out", &peaks[0], &peaks[1], layout};
    peaks[0] = 1.0f;                                           // 0 dB: every segment lit
    peaks[1] = static_cast<float>(std::pow(10.0, -13.0 / 20)); // -13 dB
    meter.tick(frame);
    draw({&meter}, "meter-bands");
    for (int j = 0; j < 24; ++j) {
        const std::uint32_t lit = j <= 18 ? greenLit : j <= 22 ? yellowLit : redLit;
        const std::uint32_t unlit = j <= 18 ? greenUnlit : j <= 22 ? yellowUnlit : redUnlit;
        // -13 dB lights the segments below it: ceil(47 / 2.5) = 19, the hold is the 19th (j = 18).
        EXPECT_EQ(canvas.at(segmentCentre(10, 32, layout, 0, j).x, segmentCentre(10, 32, layout, 0, j).y),
                  opaque(lit))
            << j;
        EXPECT_EQ(canvas.at(segmentCentre(10, 32, layout, 1, j).x, segmentCentre(10, 32, layout, 1, j).y),
                  opaque(j < 19 ? lit : unlit))
            << j;
    }
    // 7 wide, 2 apart: between the columns and between two segments lies the panel.
    const Point first = segmentCentre(10, 32, layout, 0, 0);
    EXPECT_EQ(canvas.at(first.x + 3.75f, first.y), opaque(palette::panel)); // x0 + 7.25
    EXPECT_EQ(canvas.at(first.x - 3.75f, first.y), opaque(palette::panel));
    EXPECT_EQ(canvas.at(first.x, first.y - 3.5f), opaque(palette::panel)); // the gap above segment 0
    EXPECT_EQ(canvas.at(first.x, first.y + 3), opaque(palette::panel));    // below the column's bottom
}

TEST_F(MeterDrawing, TheHoldSegmentStaysLitAboveAFallingBar) {
    const Meter::Layout layout = Meter::Layout::fit({.segments = 24}, 186);
    std::array<std::atomic<float>, 2> peaks{};
    Meter meter{{10, 0, 32, 200}, "Out", &peaks[0], &peaks[1], layout};
    peaks[0] = static_cast<float>(std::pow(10.0, -4.0 / 20)); // -4 dB: the hold lights segment 22
    meter.tick(frame);
    for (int i = 0; i < 64; ++i) {
        meter.tick(frame); // the bar falls to -28 dB: 13 segments
    }
    draw({&meter}, "meter-hold");
    for (int j = 0; j < 24; ++j) {
        const Point c = segmentCentre(10, 32, layout, 0, j);
        const bool lit = j < 13 || j == 22;
        const std::uint32_t expected = j <= 18   ? (lit ? greenLit : greenUnlit)
                                       : j <= 22 ? (lit ? yellowLit : yellowUnlit)
                                                 : redUnlit;
        EXPECT_EQ(canvas.at(c.x, c.y), opaque(expected)) << j;
    }
}

TEST_F(MeterDrawing, TheNumberShowsTheHeldPeakInItsColourAndTheLabelGoesBelow) {
    const Meter::Layout layout = Meter::Layout::fit({.segments = 24}, 186);
    std::array<std::atomic<float>, 2> peaks{};
    Meter loud{{10, 0, 32, 200}, "Out", &peaks[0], &peaks[1], layout};
    peaks[1] = 1.5f; // +3.5 dB
    loud.tick(frame);
    Meter quiet{{60, 0, 32, 200}, "In", nullptr, nullptr, layout};
    quiet.tick(frame);
    draw({&loud, &quiet}, "meter-numbers");

    // Each is the text of the Part drawn where it says, in its colour: the same pixels.
    const std::vector<Rgba> drawn = canvas.pixels();
    canvas.begin();
    Display{{0, 0, 120, 240}}.draw(canvas.nvg());
    drawText(canvas.nvg(), 26, 8, "3.5", fonts::mono, 10, themeColour(over),
             NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
    drawText(canvas.nvg(), 76, 8, "-inf", fonts::mono, 10, themeColour(palette::mutedText),
             NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
    drawLabel(canvas.nvg(), 26, layout.panelHeight() + 9, "Out", themeColour(palette::mutedText),
              NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
    drawLabel(canvas.nvg(), 76, layout.panelHeight() + 9, "In", themeColour(palette::mutedText),
              NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
    canvas.end();
    const auto region = [&](const std::vector<Rgba>& pixels, float y0, float y1) {
        std::vector<Rgba> rows;
        for (int y = static_cast<int>(y0 * 2); y < static_cast<int>(y1 * 2); ++y) {
            for (int x = 0; x < canvas.pixelWidth(); ++x) {
                rows.push_back(
                    pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.pixelWidth()) +
                           static_cast<std::size_t>(x)]);
            }
        }
        return rows;
    };
    EXPECT_TRUE(region(drawn, 0, 14) == region(canvas.pixels(), 0, 14));
    const float labelY = layout.panelHeight();
    EXPECT_TRUE(region(drawn, labelY + 2, labelY + 16) == region(canvas.pixels(), labelY + 2, labelY + 16));
}

TEST_F(MeterDrawing, ACompactMeterPutsItsNumberBelowAndTheScaleLinesUpWithItsSegments) {
    const Meter::Layout layout =
        Meter::Layout::fit({.segments = 24, .compact = true}, 150); // segments 4 high
    ASSERT_FLOAT_EQ(layout.segmentSize, 4);
    std::array<std::atomic<float>, 2> peaks{};
    Meter meter{{10, 10, 32, 200}, "Out", &peaks[0], &peaks[1], layout};
    peaks[0] = static_cast<float>(std::pow(10.0, -9.0 / 20)); // -9 dB, in the theme's colour
    meter.tick(frame);
    MeterScale scale{{44, 10, 20, 200}, layout};
    draw({&meter, &scale}, "meter-compact");
    // The number below the column, centred at y + panelHeight + 9; nothing above it.
    const float below = 10 + layout.panelHeight();
    const auto [numberTop, numberBottom] = inkRows({10, below, 32, 18}, currentTheme().text, 40);
    EXPECT_NEAR((numberTop + numberBottom) / 2, below + 9, 1.5);
    EXPECT_GT(numberTop, below + 3);
    const auto [above, aboveBottom] = inkRows({10, 0, 32, below}, currentTheme().text, 40);
    EXPECT_GT(above, aboveBottom); // none found
    // The marks lie level with the edges they name, 0 dB at the column's top and 60 at its bottom: each
    // sits the same way on its line, one fifth of the column apart.
    const float height = layout.columnHeight();
    const float bottom = 10 + 4 + height;
    std::optional<float> offset;
    for (const int mark : {0, 12, 24, 36, 48, 60}) {
        const float y = bottom - static_cast<float>(60 - mark) / 60 * height;
        const auto [top, low] = inkRows({44, y - 7, 20, 14}, palette::mutedText, 40);
        const float centre = (top + low) / 2;
        EXPECT_NEAR(centre, y, 2) << mark;
        offset = offset.value_or(centre - y);
        EXPECT_NEAR(centre - y, *offset, 0.75) << mark;
    }
}

} // namespace
} // namespace kit::ui
