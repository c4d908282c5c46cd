#pragma once

#include "kit/Geometry.h"
#include "kit/Glyph.h"

#include <nanovg.h>
#include <span>

namespace kit::glyph {

/// Strokes the glyph into the rect with round caps and joins, 0.08 of the rect's width wide, with that glow
/// (kit::ui::glowStroke). The header draws the logo this way. NanoVG's state is kept.
void drawGlyph(NVGcontext* context, std::span<const Command> glyph, ui::Rect rect, NVGcolor colour,
               float glow);

/// The logo as exported: the glyph in the box (32, 32, 192, 192) of a 256 x 256 canvas, stroked once per
/// glow pass. NanoVG's state is kept.
void drawLogo(NVGcontext* context, std::span<const Command> glyph, NVGcolor colour);

} // namespace kit::glyph
