#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kit::ui {

/// One row of a popup menu, and for a submenu the rows it opens. Builders return a tree of these values
/// (the plug-in's parameter menu, the choice controls' value menus); the View turns it into a Menu.
struct MenuItem {
    enum class Kind : std::uint8_t { Action, Check, Separator, Title, Submenu };

    Kind kind = Kind::Action;
    std::string label;
    bool enabled = true;
    bool checked = false; ///< for check rows
    /// Runs when the row is chosen; may be empty, and the row then only closes the menu.
    std::function<void()> callback;
    std::vector<MenuItem> children; ///< the rows of a submenu

    static MenuItem action(std::string label, std::function<void()> callback, bool enabled = true) {
        return {Kind::Action, std::move(label), enabled, false, std::move(callback), {}};
    }
    static MenuItem check(std::string label, bool checked, std::function<void()> callback,
                          bool enabled = true) {
        return {Kind::Check, std::move(label), enabled, checked, std::move(callback), {}};
    }
    static MenuItem separator() { return {Kind::Separator, {}, true, false, {}, {}}; }
    static MenuItem title(std::string label) { return {Kind::Title, std::move(label), false, false, {}, {}}; }
    static MenuItem submenu(std::string label, std::vector<MenuItem> children, bool enabled = true) {
        return {Kind::Submenu, std::move(label), enabled, false, {}, std::move(children)};
    }
};

} // namespace kit::ui
