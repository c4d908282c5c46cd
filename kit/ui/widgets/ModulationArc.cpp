/*
 * Clamps and orders two positions on a knob's sweep, then strokes the arc between them as one
 * NanoVG path, or returns before touching the context when the arc is too short.
 */
#include "kit/ui/widgets/ModulationArc.h"

#include <algorithm>
#include <cmath>

namespace kit::ui {
namespace {

constexpr float arcWidth = 1.5f;
constexpr float shortestArc = 0.001f; // radians

} // namespace

void drawModulationArc(NVGcontext* context, Point centre, float radius, float startAngle, float sweep,
                       float from, float to, NVGcolor colour) {
    // With a positive sweep, lo before hi keeps the end angle past the start; swapped ends would
    // make NVG_CW go the long way round.
    const float lo = std::clamp(std::min(from, to), 0.0f, 1.0f);
    const float hi = std::clamp(std::max(from, to), 0.0f, 1.0f);
    if (!((hi - lo) * std::fabs(sweep) >= shortestArc)) {
        return; // also when a position is not a number
    }
    nvgBeginPath(context);
    nvgArc(context, centre.x, centre.y, radius, startAngle + lo * sweep, startAngle + hi * sweep, NVG_CW);
    nvgLineCap(context, NVG_BUTT);
    nvgStrokeWidth(context, arcWidth);
    nvgStrokeColor(context, colour);
    nvgStroke(context);
}

} // namespace kit::ui
