/*
 * Maps unit-box commands into a rectangle and hands them to a pen in their order, so that drawing
 * and SVG export share one reading of the glyph.
 */
#include "kit/ui/glyph/Pen.h"

namespace kit::glyph {

void replay(std::span<const Command> commands, ui::Rect rect, Pen& pen) {
    // In the rect (32, 32, 192, 192) the point (0.5, 0.25) lands at (128, 80).
    const auto place = [&rect](float u, float v) {
        return ui::Point{rect.x + rect.w * u, rect.y + rect.h * v};
    };
    for (const Command& command : commands) {
        const ui::Point end = place(command.x, command.y);
        switch (command.kind) {
        case CommandKind::Move:
            pen.moveTo(end);
            break;
        case CommandKind::Line:
            pen.lineTo(end);
            break;
        case CommandKind::Quadratic:
            pen.quadTo(place(command.c1x, command.c1y), end);
            break;
        case CommandKind::Cubic:
            pen.cubicTo(place(command.c1x, command.c1y), place(command.c2x, command.c2y), end);
            break;
        default: // a kind from a newer glyph table
            break;
        }
    }
}

} // namespace kit::glyph
