#pragma once

#include "kit/Geometry.h"
#include "kit/Glyph.h"

#include <span>

namespace kit::glyph {

/// Where a glyph's path goes: NanoVG for drawing, SVG path data for the logo export.
class Pen {
public:
    virtual ~Pen() = default;
    virtual void moveTo(ui::Point to) = 0;
    virtual void lineTo(ui::Point to) = 0;
    virtual void quadTo(ui::Point control, ui::Point end) = 0;
    virtual void cubicTo(ui::Point control1, ui::Point control2, ui::Point end) = 0;
};

/// Feeds the glyph to the pen with each unit-box point (u, v) mapped into the rect as
/// (x + w * u, y + h * v). Commands of an unknown kind are skipped.
void replay(std::span<const Command> commands, ui::Rect rect, Pen& pen);

} // namespace kit::glyph
