#pragma once

#include "kit/Geometry.h"
#include "kit/MenuItem.h"

#include <cstddef>
#include <nanovg.h>
#include <optional>
#include <vector>

namespace kit::ui {

/// [main-thread] A popup menu drawn inside the editor: it owns its item tree, cascades submenus on hover and
/// runs an item's action when it is clicked. Levels are laid out on the first frame after they open, since
/// measuring text needs the drawing context; until then a new level cannot be hit.
class Menu {
public:
    /// One open level of the cascade: the top menu first, then one per open submenu.
    struct Level {
        const std::vector<MenuItem>* items = nullptr; ///< the menu's own items or a submenu's children
        Point anchor;
        float flipEdge = 0; ///< a submenu that does not fit opens to the left of this x
        Rect rect;          ///< w = 0 until laid out
        std::vector<Rect> itemRects;
        int hovered = -1;
    };

    struct Hit {
        std::size_t level = 0;
        int item = -1; ///< -1: the level's padding
    };

    Menu(std::vector<MenuItem> items, Point at, float viewWidth, float viewHeight);
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    /// Lays out the levels that are not yet, then draws them all, submenus on top.
    void draw(NVGcontext* context);
    /// Lays out the levels that are not yet.
    void layout(NVGcontext* context);
    [[nodiscard]] std::optional<Hit> hitTest(Point at) const;
    void hover(Point at);
    /// True: the menu is done (an item ran or the press fell outside) and its owner deletes it.
    bool press(Point at);

    [[nodiscard]] const std::vector<Level>& levels() const noexcept { return levels_; }

private:
    void layoutLevel(NVGcontext* context, Level& level, bool top) const;
    void drawLevel(NVGcontext* context, const Level& level) const;

    std::vector<MenuItem> items_;
    std::vector<Level> levels_;
    float viewWidth_;
    float viewHeight_;
};

} // namespace kit::ui
