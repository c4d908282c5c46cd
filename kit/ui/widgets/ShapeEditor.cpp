/*
 * Draws a shape and turns pointer gestures into edits of it. A press chooses one drag mode and
 * stores what that mode needs, drag carries it on from there, and release ends it, so a drag with
 * no press before it does nothing. Hit testing and drawing work out positions with the same
 * helpers, so a point or ring is grabbed where it is seen. Edits go straight into the owner's
 * shape, and the owner is told after each one through the access.
 */
#include "kit/ui/widgets/ShapeEditor.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/glyph/Glow.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kit::ui {

namespace {

/// Pointer units up per unit of tension: 125 units bend a segment fully.
constexpr float tensionPerUnit = 0.008f;
constexpr float dimAlpha = 0.55f;
constexpr float ringRadius = 3;
constexpr float pointRadius = 3.5f;
constexpr float markerRadius = 4.5f;

float unit(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// With 16 steps, 0.5 gives step 8, while 1 gives 16, which the limit brings back to 15. The count
// must be at least 1, because 0 - 1 would wrap round.
std::size_t stepAt(float sx, std::size_t stepCount) {
    return std::min(static_cast<std::size_t>(std::floor(sx * static_cast<float>(stepCount))), stepCount - 1);
}

// The segment must have a point after it, so callers loop only while i + 1 < pointCount.
float middleOf(const Shape& shape, std::size_t segment) {
    return (shape.points[segment].x + shape.points[segment + 1].x) / 2;
}

} // namespace

// The settings are kept by pointer and read at each draw, so they must outlive the editor.
ShapeEditor::ShapeEditor(Rect bounds, ShapeAccess access, const StageSettings& settings)
    : Widget(bounds), access_(std::move(access)), settings_(&settings) {}

// Screen y grows downwards and shape y upwards, hence the 1 - y. The limit lets a drag go on
// outside the rect, held at its edge. Both sizes divide, so neither may be zero.
Point ShapeEditor::toShape(Point at) const {
    return {unit((at.x - rect.x) / rect.w), unit(1 - (at.y - rect.y) / rect.h)};
}

Point ShapeEditor::toScreen(float sx, float sy) const {
    return {rect.x + sx * rect.w, rect.y + (1 - sy) * rect.h};
}

namespace {

// Compares squares, which saves the root; a pointer at exactly the distance still counts.
bool near(Point a, Point b, float distance) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy <= distance * distance;
}

} // namespace

// Measures on screen, not in shape units, so the reach is a circle whatever the rect's
// proportions. Where two points are both in reach, the one with the lower index wins.
std::optional<std::size_t> ShapeEditor::pointAt(Point at) const {
    const Shape& s = shape();
    for (std::size_t i = 0; i < s.pointCount; ++i) {
        if (near(toScreen(s.points[i].x, s.points[i].y), at, hitDistance)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ShapeEditor::ringAt(Point at) const {
    const Shape& s = shape();
    for (std::size_t i = 0; i + 1 < s.pointCount; ++i) {
        // The height comes from the curve itself, not from the mean of the two ends, so the ring
        // stays on a bent segment.
        const float m = middleOf(s, i);
        if (near(toScreen(m, s.valueAt(m)), at, hitDistance)) {
            return i;
        }
    }
    return std::nullopt;
}

void ShapeEditor::paint(Point at, bool continuing) {
    Shape& s = shape();
    const Point to = toShape(at);
    const std::size_t count = s.stepCount;
    const std::size_t step = stepAt(to.x, count);
    if (continuing) {
        // A fast drag moves over several steps between two pointer events: each one it passed gets the
        // height the pointer had over its middle.
        const Point from = lastPaint_;
        const std::size_t first = stepAt(from.x, count);
        // Example with 16 steps: moving from x 0.2 to 0.45 goes from step 3 to step 7. The middle
        // of step 5 is 5.5 / 16 = 0.344, so t is 0.575 of the way between the two heights. Equal x
        // values would divide by zero and take the new height instead.
        const auto levelAt = [&](std::size_t j) {
            const float middle = (static_cast<float>(j) + 0.5f) / static_cast<float>(count);
            const float t = to.x != from.x ? unit((middle - from.x) / (to.x - from.x)) : 1;
            return from.y + (to.y - from.y) * t;
        };
        // At most one of these two loops runs: this one for a move to the right, the next for a
        // move to the left. Both leave out the end steps, since the first was painted by the event
        // before and the last is set below.
        for (std::size_t j = first + 1; j < step; ++j) {
            s.setStep(j, levelAt(j));
        }
        for (std::size_t j = step + 1; j < first; ++j) {
            s.setStep(j, levelAt(j));
        }
    }
    s.setStep(step, to.y);
    // Kept for the next event of the same drag; the press that starts a drag paints without
    // reading it.
    lastPaint_ = to;
    access_.changed();
}

// The order of the tests decides what a press means: Steps mode paints, then freehand drawing
// takes over, then a point wins over a ring, and only a press near neither adds a point.
void ShapeEditor::press(Point at, Modifiers modifiers) {
    (void)modifiers;
    Shape& s = shape();
    // Cleared first, so that a press which takes hold of nothing leaves the following drag without
    // effect.
    dragMode_ = DragMode::None;
    if (s.mode == ShapeMode::Steps) {
        dragMode_ = DragMode::Paint;
        paint(at, false);
        return;
    }
    const Point p = toShape(at);
    if (access_.active()) {
        dragMode_ = DragMode::Freehand;
        lastDrawX_ = p.x;
        // Both ends are the pressed x: the stroke begins with no width, and drag extends it from
        // lastDrawX_.
        s.removePointsBetween(p.x, p.x, p.y);
        access_.changed();
        return;
    }
    if (const std::optional<std::size_t> point = pointAt(at)) {
        dragIndex_ = *point;
        dragMode_ = DragMode::MovePoint;
        return;
    }
    if (const std::optional<std::size_t> segment = ringAt(at)) {
        dragIndex_ = *segment;
        // Bending works from the height and tension at the press, not from the last event, so no
        // rounding builds up over a long drag.
        dragStartY_ = at.y;
        dragStartTension_ = s.points[*segment].tension;
        dragMode_ = DragMode::Bend;
        return;
    }
    const int added = s.addPoint(p.x, p.y);
    if (added < 0) {
        return; // full, or too close to a neighbour
    }
    // The new point is held at once, so the same press can go on to move it.
    dragIndex_ = static_cast<std::size_t>(added);
    dragMode_ = DragMode::MovePoint;
    access_.changed();
}

void ShapeEditor::drag(Point at, Modifiers modifiers) {
    (void)modifiers;
    Shape& s = shape();
    const Point p = toShape(at);
    switch (dragMode_) {
    case DragMode::None:
        return;
    case DragMode::MovePoint:
        s.movePoint(dragIndex_, p.x, p.y);
        break;
    case DragMode::Bend: {
        // The shape is read afresh on every event and may have fewer points than at the press;
        // without an end point there is no segment to bend.
        if (dragIndex_ + 1 >= s.pointCount) {
            return;
        }
        // Up bends a rising segment towards rising early, a falling one the other way: up always lifts.
        const float sign = s.points[dragIndex_ + 1].y >= s.points[dragIndex_].y ? 1.0f : -1.0f;
        // Moving up 25 units adds 25 * 0.008 = 0.2 on a rising or level segment and takes 0.2 away
        // on a falling one.
        s.setTension(dragIndex_, dragStartTension_ + (dragStartY_ - at.y) * sign * tensionPerUnit);
        break;
    }
    case DragMode::Freehand:
        // lastDrawX_ stays put when a move is too short, so slow moves add up until they reach the
        // step. On a rect 240 units wide that is 2 units.
        if (std::abs(p.x - lastDrawX_) < freehandStep) {
            return;
        }
        s.removePointsBetween(lastDrawX_, p.x, p.y);
        lastDrawX_ = p.x;
        break;
    case DragMode::Paint:
        paint(at, true);
        // paint has already told the owner of the change.
        return;
    }
    access_.changed();
}

void ShapeEditor::release() {
    dragMode_ = DragMode::None;
}

void ShapeEditor::doubleClick(Point at, Modifiers modifiers) {
    Shape& s = shape();
    if (s.mode != ShapeMode::Curve) {
        Widget::doubleClick(at, modifiers); // a quick second click paints like the first
        return;
    }
    hoverPoint_ = at;
    // Points are tried before rings, as in press.
    if (const std::optional<std::size_t> point = pointAt(hoverPoint_)) {
        s.removePoint(*point);
    } else if (const std::optional<std::size_t> segment = ringAt(hoverPoint_)) {
        s.setTension(*segment, 0);
    } else {
        return;
    }
    access_.changed();
}

// Only builds the path; the caller fills or strokes it.
void ShapeEditor::outline(NVGcontext* context, bool closeAlongTop) const {
    const Shape& s = shape();
    nvgBeginPath(context);
    if (s.mode == ShapeMode::Steps) {
        const float width = rect.w / static_cast<float>(s.stepCount);
        for (std::size_t i = 0; i < s.stepCount; ++i) {
            const Point left = toScreen(0, s.steps[i]);
            const float x = rect.x + static_cast<float>(i) * width;
            if (i == 0) {
                nvgMoveTo(context, x, left.y);
            } else {
                nvgLineTo(context, x, left.y);
            }
            // Each step adds its left and right end at one height, so the line to the next step's
            // left end is the upright edge between them.
            nvgLineTo(context, x + width, left.y);
        }
    } else {
        // One sample for every two units of width, and at least one, since n divides below.
        const std::size_t n = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(rect.w * 0.5f)));
        for (std::size_t i = 0; i <= n; ++i) {
            const float sx = static_cast<float>(i) / static_cast<float>(n);
            const Point p = toScreen(sx, s.valueAt(sx));
            if (i == 0) {
                nvgMoveTo(context, p.x, p.y);
            } else {
                nvgLineTo(context, p.x, p.y);
            }
        }
    }
    // Going back along the top edge encloses the area above the shape, which is the part that draw
    // dims.
    if (closeAlongTop) {
        nvgLineTo(context, rect.x + rect.w, rect.y);
        nvgLineTo(context, rect.x, rect.y);
        nvgClosePath(context);
    }
}

void ShapeEditor::draw(NVGcontext* context) {
    const Shape& s = shape();
    const float glow = settings_->glow;
    const NVGcolor accent = themeColour(currentTheme().accent);
    // Pairs with nvgRestore at the end, which takes back the clipping and the additive blending
    // set in between.
    nvgSave(context);
    nvgIntersectScissor(context, rect.x, rect.y, rect.w, rect.h);

    // The step divisions show in both modes, so that a curve can be lined up with a pattern.
    nvgBeginPath(context);
    for (std::size_t i = 1; i < s.stepCount; ++i) {
        const float x = rect.x + static_cast<float>(i) / static_cast<float>(s.stepCount) * rect.w;
        nvgMoveTo(context, x, rect.y);
        nvgLineTo(context, x, rect.y + rect.h);
    }
    nvgStrokeWidth(context, 1);
    nvgStrokeColor(context, themeColour(palette::line, palette::gridAlpha));
    nvgStroke(context);

    // What the shape takes away is dimmed.
    outline(context, true);
    nvgFillColor(context, nvgRGBAf(0, 0, 0, dimAlpha));
    nvgFill(context);
    // Adds the line's light to what lies beneath it. Normal blending must come back before the
    // rings and points, or their fills would add up with the line instead of covering it.
    nvgGlobalCompositeBlendFunc(context, NVG_ONE, NVG_ONE);
    outline(context, false);
    glowStroke(context, accent, 1.75f, glow);
    nvgGlobalCompositeOperation(context, NVG_SOURCE_OVER);

    if (s.mode == ShapeMode::Curve) {
        for (std::size_t i = 0; i + 1 < s.pointCount; ++i) {
            const float m = middleOf(s, i);
            const Point ring = toScreen(m, s.valueAt(m));
            nvgBeginPath(context);
            nvgCircle(context, ring.x, ring.y, ringRadius);
            nvgFillColor(context, themeColour(palette::panel));
            nvgFill(context);
            nvgStrokeWidth(context, 1);
            nvgStrokeColor(context, accent);
            nvgStroke(context);
        }
        // Drawn after the rings, so a point covers a ring it overlaps, just as a press prefers the
        // point.
        for (std::size_t i = 0; i < s.pointCount; ++i) {
            const Point point = toScreen(s.points[i].x, s.points[i].y);
            nvgBeginPath(context);
            nvgCircle(context, point.x, point.y, pointRadius);
            nvgFillColor(context, accent);
            nvgFill(context);
        }
    }

    if (access_.position) {
        if (const double v = access_.position(); v >= 0) {
            const auto x = static_cast<float>(v);
            const Point marker = toScreen(x, s.valueAt(x));
            nvgGlobalCompositeBlendFunc(context, NVG_ONE, NVG_ONE);
            nvgBeginPath(context);
            nvgCircle(context, marker.x, marker.y, markerRadius);
            // The marker stays visible with the glow turned off: glow 0 gives an alpha of 0.32,
            // glow 1 gives 0.8.
            nvgFillColor(context, themeColour(currentTheme().accent, (glow * 0.6f + 0.4f) * 0.8f));
            nvgFill(context);
        }
    }
    nvgRestore(context);
}

std::optional<Help> ShapeEditor::help() const {
    return Help{"Shape",
                "The volume over one round; what the shape takes away is dimmed. Curve: drag a point, "
                "press anywhere for a new one, double-click to remove one, drag a ring up or down to "
                "bend its line. Steps: drag across them to paint. Line the dips up with the kick "
                "behind them."};
}

} // namespace kit::ui
