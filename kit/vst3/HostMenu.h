#pragma once

#include "kit/ClapExtra.h"
#include "kit/vst3/Vst3Extra.h"

#include <string>
#include <vector>

namespace kit::vst3 {

/// The host's context menu for a parameter (or the whole plug-in), offered to the CLAP plug-in through the
/// host's "clap.context-menu/1": each host item becomes a CLAP item whose action id is its index. The menu is
/// kept until an item is performed, the next menu is built, or the view loses focus or goes.
class HostMenu {
public:
    HostMenu() = default;
    HostMenu(const HostMenu&) = delete;
    HostMenu& operator=(const HostMenu&) = delete;
    ~HostMenu() { drop(); }

    /// [main-thread] Asks the handler's IComponentHandler3 for the menu and hands its items to `builder`.
    /// True with nothing added when the handler has no menus; false for a broken builder.
    bool populate(v3_component_handler** handler, void* view, const v3_param_id* paramId,
                  const clap_context_menu_builder* builder);
    /// [main-thread] Runs the kept menu's item `actionId` on its target; false when there is no such item.
    bool perform(clap_id actionId);
    void drop() noexcept;

private:
    ContextMenuTable** menu_ = nullptr;
    std::vector<std::string> labels_; ///< the items' texts, alive while the menu is kept
};

} // namespace kit::vst3
