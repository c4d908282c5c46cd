/*
 * Draws a knob's modulation in layers: the highlight circle, the faint reach, the bright arc to
 * the live value, and the dot on top. Each early return ends the drawing at the last layer there
 * is data for. The values are read from the plug-in's modulation engine on every call, so nothing
 * is kept between frames.
 */
#include "kit/ui/widgets/ModulationRing.h"

#include "kit/Plugin.h"
#include "kit/dsp/Modulation.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/widgets/ModulationArc.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kit::ui {

namespace {

constexpr float ringGap = 2; // between the track's inner edge and the ring, and around the highlight
// Half of arcWidth in ModulationArc.cpp; the two change together, or the gap to the track is no
// longer ringGap.
constexpr float ringHalfWidth = 0.75f; // half the ring's line width
constexpr float reachAlpha = 0.35f;
constexpr float dotScale = 0.75f; // the live dot's radius, in track widths

} // namespace

void drawModulationRing(NVGcontext* context, Plugin& plugin, ParamId param, Point centre, float radius,
                        float strokeWidth, float basePosition, float startAngle, float sweep,
                        bool highlighted) {
    const Modulation* modulation = plugin.modulation();
    if (modulation == nullptr) {
        return;
    }
    const Theme& theme = currentTheme();
    if (highlighted) {
        nvgBeginPath(context);
        nvgCircle(context, centre.x, centre.y, radius + strokeWidth / 2 + ringGap);
        nvgStrokeWidth(context, 1);
        nvgStrokeColor(context, themeColour(theme.accent));
        nvgStroke(context);
    }
    const ModSpan span = modulation->span(param);
    if (!span.any) {
        return;
    }
    // With radius 20 and strokeWidth 4 this gives 15.25: the stroke's outer edge lies at 16,
    // ringGap inside the track's inner edge at 18.
    const float ringRadius = radius - strokeWidth / 2 - ringGap - ringHalfWidth;
    drawModulationArc(context, centre, ringRadius, startAngle, sweep, basePosition + span.down,
                      basePosition + span.up, themeColour(theme.accent, reachAlpha));

    const std::int32_t index = modulation->targets().indexOf(param);
    // A parameter that is not a target gets -1 and so leaves by the same return as an unplaced
    // one.
    const float live = index < 0 ? -1.0f : modulation->knobPosition(static_cast<std::size_t>(index));
    if (live < 0) {
        return; // the audio thread has not placed it yet
    }
    drawModulationArc(context, centre, ringRadius, startAngle, sweep, basePosition, live, themeBright());
    // Clamped as the arc clamps its ends, so the dot sits at the angle where the bright arc stops.
    const float angle = startAngle + std::clamp(live, 0.0f, 1.0f) * sweep;
    nvgBeginPath(context);
    nvgCircle(context, centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle),
              dotScale * strokeWidth);
    nvgFillColor(context, themeColour(palette::brightText));
    nvgFill(context);
}

} // namespace kit::ui
