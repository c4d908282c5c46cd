/*
 * Turns a glyph's commands into the context's current path once, then strokes that path several
 * times without rebuilding it, since a NanoVG stroke leaves the path in place.
 */
#include "kit/ui/glyph/Draw.h"

#include "kit/ui/glyph/Glow.h"
#include "kit/ui/glyph/NanoVgPen.h"

namespace kit::glyph {

namespace {

void beginGlyphPath(NVGcontext* context, std::span<const Command> glyph, ui::Rect rect) {
    nvgBeginPath(context);
    NanoVgPen pen(context);
    replay(glyph, rect, pen);
    // Cap and join belong to the state that the callers save and restore around this call; without
    // that pair they would carry over into later strokes.
    nvgLineCap(context, NVG_ROUND);
    nvgLineJoin(context, NVG_ROUND);
}

} // namespace

void drawGlyph(NVGcontext* context, std::span<const Command> glyph, ui::Rect rect, NVGcolor colour,
               float glow) {
    nvgSave(context);
    beginGlyphPath(context, glyph, rect);
    ui::glowStroke(context, colour, rect.w * 0.08f, glow);
    nvgRestore(context);
}

void drawLogo(NVGcontext* context, std::span<const Command> glyph, NVGcolor colour) {
    nvgSave(context);
    beginGlyphPath(context, glyph, {32, 32, 192, 192});
    for (const GlowPass& pass : glowPasses()) {
        nvgStrokeColor(context, nvgTransRGBAf(colour, pass.alpha));
        nvgStrokeWidth(context, pass.width);
        nvgStroke(context);
    }
    nvgRestore(context);
}

} // namespace kit::glyph
