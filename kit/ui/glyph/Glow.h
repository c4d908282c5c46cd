#pragma once

#include <array>
#include <nanovg.h>

namespace kit::ui {

/// Strokes the current path with the colour at that width. With glow > 0 two wider, fainter strokes go
/// first: (glow x 8 + 1) x width at alpha glow x 0.07, then (glow x 3 + 1) x width at alpha glow x 0.2, each
/// alpha in place of the colour's own. Stages, traces and the logo glow this way.
void glowStroke(NVGcontext* context, NVGcolor colour, float width, float glow);

} // namespace kit::ui

namespace kit::glyph {

/// One stroke of the exported logo's glow.
struct GlowPass {
    float width = 0;
    float alpha = 0;
};

/// The exported logo's 17 strokes: 16 wide faint ones narrowing from 72.96 to 18.96 at alpha 0.05, then the
/// sharp line, 15.36 wide at alpha 1.
[[nodiscard]] std::array<GlowPass, 17> glowPasses() noexcept;

} // namespace kit::glyph
