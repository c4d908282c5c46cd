#pragma once

#include "kit/ui/Widget.h"

#include <string>
#include <string_view>

namespace kit {
class Plugin;
}

namespace kit::ui {

class View;

/// [main-thread] The title bar at the top of every editor: the logo, the brand word, the plug-in's title
/// and a credit line, then the help button and the zoom button at the right. It reads the zoom, the help
/// mode and the descriptor at every frame. It has no help of its own, so its buttons work in help mode.
class Header : public Widget {
public:
    /// Neither the plug-in nor the view is owned; the window makes the header at (0, 0, width, 48).
    Header(Plugin& owner, View& shown, Rect bounds);

    /// The descriptor's name as the header shows it, without a leading "qov ".
    [[nodiscard]] static std::string titleOf(std::string_view name);
    /// The zoom after this one: the first of 0.75, 1, 1.5 and 2 larger than it, and after 2 again 0.75.
    [[nodiscard]] static double nextZoom(double zoom) noexcept;
    /// The buttons, in a header of that rect.
    [[nodiscard]] static Rect helpButton(Rect rect) noexcept;
    [[nodiscard]] static Rect zoomButton(Rect rect) noexcept;

    void draw(NVGcontext* context) override;
    /// The help button flips help mode; the zoom button steps the zoom.
    void press(Point at, Modifiers modifiers) override;
    void hover(Point at) override { hoverPoint = at; }

    Plugin* plugin;
    View* view;
    std::string title;
    Point hoverPoint;
};

/// The icon of a plug-in without a logo glyph, `size` units square with its top left at (x, y).
void drawDefaultIcon(NVGcontext* context, float size, float x, float y);

} // namespace kit::ui
