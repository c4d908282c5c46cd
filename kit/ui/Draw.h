#pragma once

#include "kit/Geometry.h"
#include "kit/ui/glyph/Glow.h"

#include <nanovg.h>
#include <string_view>

namespace kit::ui {

/// Begins a new path holding a rounded rect; the radius shrinks to fit half the width and half the height.
void roundedRect(NVGcontext* context, Rect rect, float radius);
/// Fills a rounded rect in one colour.
void fillRoundedRect(NVGcontext* context, Rect rect, float radius, NVGcolor colour);
/// Outlines a rounded rect with a 1-unit line half a unit inside its edge, so that the line covers the rect's
/// outermost pixels and nothing beyond.
void strokeInnerEdge(NVGcontext* context, Rect rect, float radius, NVGcolor colour);

/// A key's face: the rect 2 units less high, so that it sits on a 2-unit shadow.
[[nodiscard]] constexpr Rect faceRect(Rect rect) noexcept {
    return {rect.x, rect.y, rect.w, rect.h - 2};
}

/// The plot area of transfer traces and of curve editors laid over a stage: the rect inset by 6.
[[nodiscard]] constexpr Rect plotRect(Rect rect) noexcept {
    return {rect.x + 6, rect.y + 6, rect.w - 12, rect.h - 12};
}

/// A key: the shadow, the face (the theme's accent when on, else lighter when hot) and the label centred on
/// the face in capitals. On wins over hot.
void drawKey(NVGcontext* context, Rect rect, std::string_view label, bool on, bool hot);

/// The shadow and face of a key in a face colour of the caller's choice, without a label.
void drawPanel(NVGcontext* context, Rect rect, NVGcolor face);

/// An LED: a disc of radius 4 in the theme's dim colour when off; in its accent with a soft halo when on.
void drawLed(NVGcontext* context, Point centre, bool on);

} // namespace kit::ui
