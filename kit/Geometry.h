#pragma once

namespace kit::ui {

/// A position in editor units (the window's logical size, before the zoom).
struct Point {
    float x = 0;
    float y = 0;
};

/// An axis-aligned box in editor units.
struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    /// The left and top edges are inside, the right and bottom edges outside, so that rects laid side by
    /// side never share a point.
    [[nodiscard]] constexpr bool contains(Point p) const noexcept {
        return x <= p.x && p.x < x + w && y <= p.y && p.y < y + h;
    }
};

} // namespace kit::ui
