#pragma once

#include "kit/Geometry.h"

#include <nanovg.h>

namespace kit::ui {

/// [main-thread] The arc of a knob's modulation ring between two normalised positions, in either order and
/// limited to 0..1, at `startAngle + position * sweep` (NanoVG's angles, clockwise from the positive x axis).
/// One clockwise stroke 1.5 units wide with butt caps; nothing when it would be shorter than 0.001 radians.
void drawModulationArc(NVGcontext* context, Point centre, float radius, float startAngle, float sweep,
                       float from, float to, NVGcolor colour);

} // namespace kit::ui
