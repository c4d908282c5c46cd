/*
 * Builds a glow from overlaid strokes, the widest first, so that the sharp line lands on top. One
 * routine strokes at once, the other only lists widths and alphas for its caller.
 */
#include "kit/ui/glyph/Glow.h"

namespace kit::ui {

void glowStroke(NVGcontext* context, NVGcolor colour, float width, float glow) {
    // Glow 0.5 at width 2 strokes 10 wide at alpha 0.035, 5 wide at 0.1, then the line itself.
    if (glow > 0) {
        nvgStrokeColor(context, nvgTransRGBAf(colour, glow * 0.07f));
        nvgStrokeWidth(context, (glow * 8 + 1) * width);
        nvgStroke(context);
        nvgStrokeColor(context, nvgTransRGBAf(colour, glow * 0.2f));
        nvgStrokeWidth(context, (glow * 3 + 1) * width);
        nvgStroke(context);
    }
    nvgStrokeColor(context, colour);
    nvgStrokeWidth(context, width);
    nvgStroke(context);
}

} // namespace kit::ui

namespace kit::glyph {

std::array<GlowPass, 17> glowPasses() noexcept {
    constexpr float lineWidth = 15.36f;
    constexpr float glowWidth = 57.6f;
    std::array<GlowPass, 17> passes{};
    for (std::size_t i = 0; i < 16; ++i) {
        passes[i] = {(1 - static_cast<float>(i) / 16) * glowWidth + lineWidth, 0.05f};
    }
    passes[16] = {lineWidth, 1};
    return passes;
}

} // namespace kit::glyph
