/*
 * Checks the exact SVG path text written for points and replayed commands, and the widths and
 * strengths of the glow's passes.
 */
#include "kit/ui/glyph/Glow.h"
#include "kit/ui/glyph/SvgPen.h"

#include <array>
#include <gtest/gtest.h>

namespace kit::glyph {
namespace {

TEST(SvgPen, WritesEachPointWithTwoDecimals) {
    SvgPen pen;
    pen.moveTo({1, 2});
    pen.lineTo({3.456f, 4});
    EXPECT_EQ(pen.data(), "M 1.00 2.00 L 3.46 4.00");
}

TEST(GlyphReplay, MapsTheUnitBoxIntoTheRectAndSkipsUnknownKinds) {
    const std::array commands{
        Command{CommandKind::Move, 0, 0},
        Command{CommandKind::Line, 1, 0.5f},
        // A kind no table names, which the replay must skip; the enum's byte holds it well-defined.
        // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange)
        Command{static_cast<CommandKind>(7), 0.5f, 0.5f},
        Command{CommandKind::Quadratic, 1, 1, 0.5f, 0},
        Command{CommandKind::Cubic, 0, 1, 0.25f, 0.5f, 0.75f, 0.25f},
    };
    SvgPen pen;
    // A unit point lands at x = 10 + 100 * ux, y = 20 + 50 * uy, so (1, 0.5) gives 110, 45. Curve
    // commands hold their end point first, while the path text writes it last.
    replay(commands, {10, 20, 100, 50}, pen);
    EXPECT_EQ(pen.data(), "M 10.00 20.00 L 110.00 45.00 Q 60.00 20.00 110.00 70.00 "
                          "C 35.00 45.00 85.00 32.50 10.00 70.00");
}

TEST(GlyphGlow, SeventeenPassesFromWideAndFaintToTheSharpLine) {
    const auto passes = glowPasses();
    EXPECT_FLOAT_EQ(passes[0].width, 72.96f);
    EXPECT_FLOAT_EQ(passes[15].width, 18.96f);
    EXPECT_FLOAT_EQ(passes[16].width, 15.36f);
    // Stops at 15 because the body also reads the next pass; the last one, at full alpha, is
    // checked after the loop.
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(passes[i].alpha, 0.05f) << i;
        EXPECT_GT(passes[i].width, passes[i + 1].width) << i;
    }
    EXPECT_FLOAT_EQ(passes[16].alpha, 1);
}

} // namespace
} // namespace kit::glyph
