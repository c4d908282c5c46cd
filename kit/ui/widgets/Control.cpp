/*
 * Binds a widget to one parameter by looking up its definition at construction; the help card's
 * texts are then read through that pointer.
 */
#include "kit/ui/widgets/Control.h"

#include "kit/Plugin.h"

#include <string>

namespace kit::ui {

Control::Control(Plugin& owner, ParamId param, Rect bounds)
    : Widget(bounds), plugin(&owner), def(findParamDef(owner.params().definitions(), param)) {}

std::optional<Help> Control::help() const {
    return Help{std::string(def->name), std::string(def->help)};
}

} // namespace kit::ui
