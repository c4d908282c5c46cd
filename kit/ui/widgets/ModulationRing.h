#pragma once

#include "kit/Geometry.h"
#include "kit/ParamDef.h"

#include <nanovg.h>

namespace kit {
class Plugin;
}

namespace kit::ui {

/// [main-thread] The ring a knob draws inside its track to show its modulation: how far the routes and
/// macro links reach around the stored position (the accent, faint) and where the modulated value is now
/// (the bright accent from the stored position, and a dot on the knob's radius). Angles follow NanoVG,
/// clockwise from the positive x axis; `startAngle` is position 0 and `sweep` the angle from 0 to 1.
///
/// `radius` is the radius of the knob's track and `strokeWidth` its width; the ring lies just inside it.
/// `highlighted` (a modulation source is dragged over the knob) circles the knob in the accent. Without a
/// modulation engine nothing is drawn; without a route or link on the parameter only the highlight is.
void drawModulationRing(NVGcontext* context, Plugin& plugin, ParamId param, Point centre, float radius,
                        float strokeWidth, float basePosition, float startAngle, float sweep,
                        bool highlighted);

} // namespace kit::ui
