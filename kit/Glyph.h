#pragma once

#include <cstdint>

namespace kit::glyph {

enum class CommandKind : std::uint8_t { Move, Line, Quadratic, Cubic };

/// One step of a vector glyph in a unit box (0..1 on both axes): the end point, then the control points
/// that its kind uses (one for a quadratic curve, two for a cubic one).
struct Command {
    CommandKind kind = CommandKind::Move;
    float x = 0, y = 0;
    float c1x = 0, c1y = 0;
    float c2x = 0, c2y = 0;
};

} // namespace kit::glyph
