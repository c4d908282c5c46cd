#pragma once

#include "kit/Geometry.h"
#include "kit/ParamDef.h"

#include <utility>

namespace kit {
class Plugin;
}

namespace kit::ui {

class View;
class Knob;
class Toggle;

/// [main-thread] Adds an on/off key (32 high, at the top of the rect, showing its parameter's name) and a
/// small unlabelled knob (at the bottom of the rect) for a knob that a switch enables.
std::pair<Knob*, Toggle*> addToggledKnob(View& view, Plugin& plugin, ParamId knobParam, ParamId toggleParam,
                                         Rect rect);

} // namespace kit::ui
