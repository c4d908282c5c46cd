#pragma once

#include "kit/ui/Widget.h"
#include "kit/ui/widgets/ShapeAccess.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace kit::ui {

/// [main-thread] The row of five keys beside a shape editor: "Curve" and "Steps" choose the mode, "Draw"
/// turns freehand drawing on or off (the owner keeps that state), "/ 2" and "x 2" halve or double the steps.
class ShapeKeys : public Widget {
public:
    enum Key : std::uint8_t { CurveKey, StepsKey, DrawKey, HalveKey, DoubleKey };
    static constexpr std::size_t keyCount = 5;
    static constexpr std::array<std::string_view, keyCount> labels{"Curve", "Steps", "Draw", "/ 2", "x 2"};

    /// toggleDraw: called by the "Draw" key; must be set.
    ShapeKeys(Rect bounds, ShapeAccess access, std::function<void()> toggleDraw);

    void draw(NVGcontext* context) override;
    [[nodiscard]] std::optional<Help> help() const override;
    void press(Point at, Modifiers modifiers) override;
    void hover(Point at) override { hoverPoint_ = at; }

    [[nodiscard]] Rect keyRect(Key key) const;

private:
    [[nodiscard]] std::optional<Key> keyAt(Point at) const;

    ShapeAccess access_;
    std::function<void()> toggleDraw_;
    Point hoverPoint_;
};

} // namespace kit::ui
