#pragma once

#include "kit/MenuItem.h"
#include "kit/ui/widgets/Control.h"

#include <functional>
#include <string>
#include <vector>

namespace kit::ui {

class View;

/// [main-thread] A choice parameter shown as one value box: the arrows at its two ends step to the previous
/// or next value (never wrapping), the middle opens a menu of values when one is given and otherwise steps
/// forward, and the wheel steps too (up goes back). A short secondary text may sit at the box's right.
///
/// Products derive their own displays from it (a chooser that also takes files, say).
class ChoiceDisplay : public Control {
public:
    ChoiceDisplay(Plugin& owner, View& menuView, ParamId param, Rect bounds, std::string fixedLabel = {},
                  std::function<std::string()> secondaryText = {},
                  std::function<std::vector<MenuItem>()> menuItems = {});

    void draw(NVGcontext* context) override;
    void press(Point at, Modifiers modifiers) override;
    void wheel(float delta, Modifiers modifiers) override;
    void hover(Point at) override;

    /// Moves the value by n within its range; nothing, and no gesture, when that leaves it unchanged.
    void step(int n);

    /// The width of each arrow zone at the two ends.
    [[nodiscard]] float arrowWidth() const noexcept { return 0.75f * rect.h; }

    View* view; ///< not owned: whose popup menu the middle opens
    std::string label;
    std::function<std::string()> text;           ///< the secondary text; may be empty
    std::function<std::vector<MenuItem>()> menu; ///< the middle's menu; may be empty
    Point hoverPoint;                            ///< the last point given to hover
};

} // namespace kit::ui
