/*
 * Builds the right-click rows for one parameter: a reset that runs as a complete gesture through
 * the plug-in's own edit calls, then the rows the host contributes. Without a usable host menu the
 * reset stands alone.
 */
#include "kit/MenuBuilder.h"
#include "kit/Plugin.h"

namespace kit {

std::vector<ui::MenuItem> Plugin::paramMenu(ParamId id) {
    std::vector<ui::MenuItem> items;
    const ParamDef* definition = params_.definition(id);
    if (definition == nullptr) {
        return items;
    }
    // The definition's own text, not the shown one: the reset names the value that is stored.
    const double initial = definition->defaultValue;
    // Id and value are captured by copy, since the action outlives this call's locals.
    items.push_back(ui::MenuItem::action("Reset to " + definition->toText(initial), [this, id, initial] {
        beginGesture(id);
        setParam(id, initial);
        endGesture(id);
    }));

    const auto* menu = hostExtension<clap_host_context_menu>(CLAP_EXT_CONTEXT_MENU);
    if (menu == nullptr) {
        menu = hostExtension<clap_host_context_menu>(CLAP_EXT_CONTEXT_MENU_COMPAT);
    }
    if (menu == nullptr || menu->populate == nullptr) {
        return items;
    }
    MenuBuilder builder(host_, menu, id);
    const clap_context_menu_target target{CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, id};
    // The separator waits for a real host row, so it never ends the menu.
    if (menu->populate(host_, &target, builder.clap()) && !builder.items().empty()) {
        items.push_back(ui::MenuItem::separator());
        for (ui::MenuItem& item : builder.items()) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

} // namespace kit
