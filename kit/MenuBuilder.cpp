/*
 * Turns the rows a CLAP host adds through C callbacks into a tree of menu items. The record's ctx
 * leads the static callback back to its builder, and the list on top of the stack receives the
 * row. Beginning a submenu pushes its children list and ending it pops that list again. Choosing
 * an entry calls the host back with the action's id and the parameter as target.
 */
#include "kit/MenuBuilder.h"

#include <string>

namespace kit {
namespace {

std::string labelOf(const char* text) {
    // A std::string cannot be built from a null pointer, so a null label becomes an empty one.
    return text != nullptr ? text : "";
}

} // namespace

MenuBuilder::MenuBuilder(const clap_host* host, const clap_host_context_menu* menu, ParamId id)
    : host_(host), menu_(menu), id_(id) {
    // The record and the stack hold addresses inside this object, so it has to stay where it was
    // constructed.
    builder_.ctx = this;
    builder_.add_item = &MenuBuilder::addItem;
    builder_.supports = &MenuBuilder::supports;
    stack_.push_back(&root_);
}

std::function<void()> MenuBuilder::perform(clap_id actionId) const {
    // The host and menu pointers are copied, not what they point at, so both must still be valid
    // when the row is chosen. Without a menu extension the action does nothing.
    return [host = host_, menu = menu_, id = id_, actionId] {
        if (menu != nullptr && menu->perform != nullptr) {
            const clap_context_menu_target target{CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, id};
            menu->perform(host, &target, actionId);
        }
    };
}

bool MenuBuilder::supports(const clap_context_menu_builder*, clap_context_menu_item_kind_t kind) {
    // The kinds are numbered without gaps up to the title, so one comparison covers them; addItem
    // refuses by the same bound, and the two must change together.
    return kind <= CLAP_CONTEXT_MENU_ITEM_TITLE;
}

bool MenuBuilder::addItem(const clap_context_menu_builder* record, clap_context_menu_item_kind_t kind,
                          const void* data) {
    if (record == nullptr || record->ctx == nullptr || kind > CLAP_CONTEXT_MENU_ITEM_TITLE) {
        return false;
    }
    auto& self = *static_cast<MenuBuilder*>(record->ctx);
    std::vector<ui::MenuItem>& list = *self.stack_.back();
    // No exception may leave this function, since its caller is the host's C interface.
    try {
        switch (kind) {
        case CLAP_CONTEXT_MENU_ITEM_ENTRY: {
            const auto* entry = static_cast<const clap_context_menu_entry*>(data);
            if (entry == nullptr) {
                return false;
            }
            list.push_back(ui::MenuItem::action(labelOf(entry->label), self.perform(entry->action_id),
                                                entry->is_enabled));
            break;
        }
        case CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY: {
            const auto* entry = static_cast<const clap_context_menu_check_entry*>(data);
            if (entry == nullptr) {
                return false;
            }
            list.push_back(ui::MenuItem::check(labelOf(entry->label), entry->is_checked,
                                               self.perform(entry->action_id), entry->is_enabled));
            break;
        }
        case CLAP_CONTEXT_MENU_ITEM_SEPARATOR:
            list.push_back(ui::MenuItem::separator());
            break;
        case CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU: {
            const auto* submenu = static_cast<const clap_context_menu_submenu*>(data);
            if (submenu == nullptr) {
                return false;
            }
            list.push_back(ui::MenuItem::submenu(labelOf(submenu->label), {}, submenu->is_enabled));
            // The address is taken after the push, which may have moved the list's items. Entry A,
            // begin B, entry C, end, entry D gives A, B, D at the root and C under B.
            self.stack_.push_back(&list.back().children);
            break;
        }
        case CLAP_CONTEXT_MENU_ITEM_END_SUBMENU:
            // A host that ends more submenus than it began never takes the root away.
            if (self.stack_.size() > 1) {
                self.stack_.pop_back();
            }
            break;
        case CLAP_CONTEXT_MENU_ITEM_TITLE: {
            const auto* title = static_cast<const clap_context_menu_item_title*>(data);
            if (title == nullptr) {
                return false;
            }
            list.push_back(ui::MenuItem::title(labelOf(title->title)));
            break;
        }
        default:
            return false;
        }
    } catch (...) {
        return false; // out of memory: the host's row is left out
    }
    return true;
}

} // namespace kit
