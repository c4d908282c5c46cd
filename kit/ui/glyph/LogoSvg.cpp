/*
 * Writes the logo as SVG text: the glyph is replayed once and its path data repeated for each glow
 * pass. The box and passes are those of drawLogo, so the two exports match only while both use the
 * same ones.
 */
#include "kit/ui/glyph/LogoSvg.h"

#include "kit/NumberText.h"
#include "kit/ui/glyph/Glow.h"
#include "kit/ui/glyph/SvgPen.h"

namespace kit::glyph {

std::string logoSvg(std::span<const Command> glyph, std::uint32_t colour) {
    SvgPen pen;
    replay(glyph, {32, 32, 192, 192}, pen);

    constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // Bits above the low 24 are dropped and leading zeros kept: 0x000A80FF gives "0a80ff".
    for (int shift = 20; shift >= 0; shift -= 4) {
        hex.push_back(digits[(colour >> shift) & 0xF]);
    }
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                      "viewBox=\"0 0 256 256\">\n";
    svg += "<g fill=\"none\" stroke=\"#" + hex + "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
    for (const GlowPass& pass : glowPasses()) {
        svg += "<path stroke-width=\"" + formatNumber("%.2f", pass.width) + "\" stroke-opacity=\"" +
               formatNumber("%.3f", pass.alpha) + "\" d=\"" + pen.data() + "\"/>\n";
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

} // namespace kit::glyph
