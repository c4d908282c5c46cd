#pragma once

#include "kit/ParamDef.h"
#include "kit/ui/Widget.h"

#include <cstdint>
#include <optional>

namespace kit {
class Plugin;
}

namespace kit::ui {

/// [main-thread] A widget bound to one parameter of the plug-in. Every change goes through the plug-in's
/// editor edit calls, so the host hears each interaction as one gesture.
class Control : public Widget {
public:
    /// `param` must be one of the plug-in's parameters; its definition is looked up here, once.
    Control(Plugin& owner, ParamId param, Rect bounds);

    [[nodiscard]] bool takesPointer() const override { return true; }
    /// A right click offers this parameter's menu.
    [[nodiscard]] std::optional<std::uint32_t> paramUnderPointer() const override { return def->id; }
    /// The parameter's shown name and help text.
    [[nodiscard]] std::optional<Help> help() const override;

    Plugin* plugin;      ///< not owned
    const ParamDef* def; ///< not owned: the plug-in's own definition of the parameter
};

} // namespace kit::ui
