#pragma once

// One item of a host's context menu, handed to a plug-in's menu builder as the host's populate does.

#include "kit/ClapExtra.h"

namespace testhost {

/// Adds the item with the data that its kind carries (separators and submenu ends carry none); false when the
/// builder refused it.
inline bool addMenuItem(const clap_context_menu_builder* builder, clap_context_menu_item_kind_t kind,
                        const char* label, bool enabled, bool checked, clap_id actionId) {
    const clap_context_menu_entry entry{label, enabled, actionId};
    const clap_context_menu_check_entry check{label, enabled, checked, actionId};
    const clap_context_menu_submenu submenu{label, enabled};
    const clap_context_menu_item_title title{label, enabled};
    const void* data = nullptr;
    switch (kind) {
    case CLAP_CONTEXT_MENU_ITEM_ENTRY:
        data = &entry;
        break;
    case CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY:
        data = &check;
        break;
    case CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU:
        data = &submenu;
        break;
    case CLAP_CONTEXT_MENU_ITEM_TITLE:
        data = &title;
        break;
    default:
        break;
    }
    return builder->add_item(builder, kind, data);
}

} // namespace testhost
