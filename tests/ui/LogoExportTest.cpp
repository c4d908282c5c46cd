/*
 * Checks the two halves of exporting the logo: the SVG text built from path commands and one
 * accent colour, and the pixel conversion to straight alpha for a PNG.
 */
#include "kit/ui/Png.h"
#include "kit/ui/glyph/LogoSvg.h"

#include <array>
#include <gtest/gtest.h>

namespace kit::glyph {
namespace {

TEST(LogoSvg, HoldsOnePathPerGlowPassInTheAccent) {
    const std::array<Command, 2> line{{{CommandKind::Move, 0, 0.5f}, {CommandKind::Line, 1, 0.5f}}};
    const std::string svg = logoSvg(line, 0xEA6744);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this header.
    EXPECT_EQ(
        svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 "
                  "256\">\n"
                  "<g fill=\"none\" stroke=\"#ea6744\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n",
                  0),
        0u);
    std::size_t paths = 0;
    for (std::size_t at = svg.find("<path "); at != std::string::npos; at = svg.find("<path ", at + 1)) {
        ++paths;
    }
    EXPECT_EQ(paths, 17u);
    // Wide and faint first, the sharp line last; the unit box maps into (32, 32, 192, 192).
    EXPECT_NE(
        svg.find(
            "<path stroke-width=\"72.96\" stroke-opacity=\"0.050\" d=\"M 32.00 128.00 L 224.00 128.00\"/>\n"),
        std::string::npos);
    EXPECT_NE(
        svg.find(
            "<path stroke-width=\"15.36\" stroke-opacity=\"1.000\" d=\"M 32.00 128.00 L 224.00 128.00\"/>\n"
            "</g>\n</svg>\n"),
        std::string::npos);
    EXPECT_NE(logoSvg(line, 0x00B4BB).find("stroke=\"#00b4bb\""), std::string::npos);
}

TEST(LogoPng, UndoesThePremultipliedAlpha) {
    // Colour is scaled by 255 / alpha and cut, not rounded: 64 x 255 / 128 = 127.5 gives 127. A
    // pixel with alpha 0 keeps its bytes, as there is nothing to divide by.
    std::array<std::uint8_t, 12> pixels{64, 32, 128, 128, /**/ 10, 20, 30, 0, /**/ 200, 100, 50, 255};
    ui::unpremultiply(pixels);
    EXPECT_EQ(pixels, (std::array<std::uint8_t, 12>{127, 63, 255, 128, 10, 20, 30, 0, 200, 100, 50, 255}));
}

} // namespace
} // namespace kit::glyph
