/*
 * Translates a VST3 context menu into calls on a CLAP menu builder and later sends the chosen
 * action back to the item's target. `populate()` walks the host's items in order and keeps the
 * menu object in `menu_` together with its reference. `perform()` asks that same object for the
 * item again by index. The reference is given up by `drop()` or at the end of `perform()`, so one
 * kept menu serves for one choice.
 */
#include "kit/vst3/HostMenu.h"

#include "kit/vst3/Utf16.h"

#include <algorithm>

namespace kit::vst3 {

void HostMenu::drop() noexcept {
    if (menu_ != nullptr) {
        v3_cpp_obj_unref(menu_);
        menu_ = nullptr;
    }
}

bool HostMenu::populate(v3_component_handler** handler, void* view, const v3_param_id* paramId,
                        const clap_context_menu_builder* builder) {
    // The old menu goes first, whatever happens next, so a failed call leaves no earlier menu that
    // an action id could reach.
    drop();
    labels_.clear();
    if (builder == nullptr || builder->add_item == nullptr) {
        return false;
    }
    if (handler == nullptr) {
        return true;
    }
    ComponentHandler3Table** menus = nullptr;
    if (v3_cpp_obj_query_interface(handler, componentHandler3Iid, &menus) != resultOk || menus == nullptr) {
        return true;
    }
    menu_ = static_cast<ContextMenuTable**>(
        tableOf<ComponentHandler3Table>(menus).createContextMenu(menus, view, paramId));
    // Only the menu itself is needed from here on, so the interface gained by the query is
    // released whether or not a menu was created.
    v3_cpp_obj_unref(menus);
    if (menu_ == nullptr) {
        return true;
    }
    const ContextMenuTable& table = tableOf<ContextMenuTable>(menu_);
    const std::int32_t count = table.getItemCount(menu_);
    // With room for all labels up front the vector never reallocates, so the text pointers already
    // given to the builder stay valid. A negative count reserves nothing and skips the loop.
    labels_.reserve(static_cast<std::size_t>(std::max(count, 0)));
    const auto supports = [&](clap_context_menu_item_kind_t kind) {
        // A builder without `supports` is taken to accept every kind.
        return builder->supports == nullptr || builder->supports(builder, kind);
    };
    for (std::int32_t index = 0; index < count; ++index) {
        ContextMenuItem item{};
        void* target = nullptr;
        if (table.getItem(menu_, index, &item, &target) != resultOk) {
            continue;
        }
        labels_.push_back(fromUtf16(item.name, std::size(item.name)));
        const char* label = labels_.back().c_str();
        const bool enabled = (item.flags & menuDisabled) == 0;
        // The id is the host's index, counting separators and unreadable items too: for entry,
        // separator, entry the ids are 0 and 2.
        const auto action = static_cast<clap_id>(index);
        // The group values hold the separator and disabled bits: they come first.
        if ((item.flags & menuGroupStart) == menuGroupStart) {
            const clap_context_menu_submenu submenu{label, true};
            if (supports(CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU)) {
                builder->add_item(builder, CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU, &submenu);
            }
        } else if ((item.flags & menuGroupEnd) == menuGroupEnd) {
            if (supports(CLAP_CONTEXT_MENU_ITEM_END_SUBMENU)) {
                builder->add_item(builder, CLAP_CONTEXT_MENU_ITEM_END_SUBMENU, nullptr);
            }
        } else if ((item.flags & menuSeparator) != 0) {
            if (supports(CLAP_CONTEXT_MENU_ITEM_SEPARATOR)) {
                builder->add_item(builder, CLAP_CONTEXT_MENU_ITEM_SEPARATOR, nullptr);
            }
        } else if ((item.flags & menuChecked) != 0 && supports(CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY)) {
            const clap_context_menu_check_entry entry{label, enabled, true, action};
            builder->add_item(builder, CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY, &entry);
        } else if (supports(CLAP_CONTEXT_MENU_ITEM_ENTRY)) {
            // A checked item also lands here when the builder knows no check entries; it loses its
            // tick but can still be chosen.
            const clap_context_menu_entry entry{label, enabled, action};
            builder->add_item(builder, CLAP_CONTEXT_MENU_ITEM_ENTRY, &entry);
        }
    }
    return true;
}

bool HostMenu::perform(clap_id actionId) {
    if (menu_ == nullptr) {
        return false;
    }
    ContextMenuTable** menu = menu_;
    menu_ = nullptr; // the item may build the next menu; this one is done with
    const ContextMenuTable& table = tableOf<ContextMenuTable>(menu);
    bool done = false;
    // A negative count is raised to 0 before the unsigned comparison, so no id passes. With 5
    // items, ids 0 to 4 do.
    if (actionId < static_cast<clap_id>(std::max(table.getItemCount(menu), 0))) {
        ContextMenuItem item{};
        void* target = nullptr;
        if (table.getItem(menu, static_cast<std::int32_t>(actionId), &item, &target) == resultOk &&
            target != nullptr) {
            auto** object = static_cast<ContextMenuTargetTable**>(target);
            done = tableOf<ContextMenuTargetTable>(object).executeMenuItem(object, item.tag) == resultOk;
        }
    }
    // Released only after the item has run, since its target may depend on the menu.
    v3_cpp_obj_unref(menu);
    return done;
}

} // namespace kit::vst3
