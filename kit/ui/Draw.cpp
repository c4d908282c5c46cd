/*
 * Draws the editor's basic controls with NanoVG, from rounded rectangles and discs. Each shape
 * begins a new path, sets its paint and then fills or strokes, and later shapes cover earlier
 * ones, so the order of calls decides what stays visible. Accent colours come from the current
 * theme at the moment of drawing, which must therefore be set beforehand.
 */
#include "kit/ui/Draw.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"

#include <algorithm>

namespace kit::ui {

namespace {

constexpr float keyRadius = 3;
constexpr float ledRadius = 4;
constexpr float haloRadius = 10;
constexpr float haloAlpha = 0.45f;

void disc(NVGcontext* context, Point centre, float radius) {
    nvgBeginPath(context);
    nvgCircle(context, centre.x, centre.y, radius);
}

} // namespace

void roundedRect(NVGcontext* context, Rect rect, float radius) {
    nvgBeginPath(context);
    // A rect 4 wide and 20 high with radius 3 is drawn with radius 2, half its width.
    nvgRoundedRect(context, rect.x, rect.y, rect.w, rect.h, std::min({radius, rect.w / 2, rect.h / 2}));
}

void fillRoundedRect(NVGcontext* context, Rect rect, float radius, NVGcolor colour) {
    roundedRect(context, rect, radius);
    nvgFillColor(context, colour);
    nvgFill(context);
}

void strokeInnerEdge(NVGcontext* context, Rect rect, float radius, NVGcolor colour) {
    // For x = 10 and w = 20 the path runs from 10.5 to 29.5, so the 1-unit stroke covers 10 to 11
    // and 29 to 30.
    roundedRect(context, {rect.x + 0.5f, rect.y + 0.5f, rect.w - 1, rect.h - 1}, radius);
    nvgStrokeWidth(context, 1);
    nvgStrokeColor(context, colour);
    nvgStroke(context);
}

void drawPanel(NVGcontext* context, Rect rect, NVGcolor face) {
    // The shadow is the colour halfway between the panels' and an idle key's.
    fillRoundedRect(context, rect, keyRadius,
                    nvgLerpRGBA(themeColour(palette::panel), themeColour(palette::keyIdle), 0.5f));
    // Drawn over the shadow, whose lowest 2 units stay visible.
    fillRoundedRect(context, faceRect(rect), keyRadius, face);
}

void drawKey(NVGcontext* context, Rect rect, std::string_view label, bool on, bool hot) {
    const Theme& theme = currentTheme();
    // The face and the ink test on before hot in the same order, so the two colours always belong
    // to the same state.
    const std::uint32_t face = on ? theme.accent : hot ? palette::keyHot : palette::keyIdle;
    const std::uint32_t ink = on ? theme.ink : hot ? palette::brightText : palette::mutedText;
    drawPanel(context, rect, themeColour(face));
    const Rect top = faceRect(rect);
    // Centred on the face, not on the whole rect: for a key 20 high, the label's middle lies at 9.
    drawLabel(context, top.x + top.w / 2, top.y + top.h / 2, label, themeColour(ink),
              NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
}

void drawLed(NVGcontext* context, Point centre, bool on) {
    const Theme& theme = currentTheme();
    if (on) {
        // The halo goes first so that the LED's own disc covers its centre.
        disc(context, centre, haloRadius);
        nvgFillPaint(context,
                     nvgRadialGradient(context, centre.x, centre.y, ledRadius, haloRadius,
                                       themeColour(theme.accent, haloAlpha), themeColour(theme.accent, 0)));
        nvgFill(context);
    }
    disc(context, centre, ledRadius);
    nvgFillColor(context, themeColour(on ? theme.accent : theme.dim));
    nvgFill(context);
}

} // namespace kit::ui
