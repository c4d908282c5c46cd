#pragma once

#include "kit/ui/Widget.h"

#include <functional>
#include <string>

namespace kit::ui {

/// [main-thread] The name tab of a small stage: the whole stage is its target, and a press shows the
/// stage's view on the big stage.
class StageChooser : public Widget {
public:
    StageChooser(Rect bounds, std::string label, std::string help, std::function<void()> onPress);

    void draw(NVGcontext* context) override;
    [[nodiscard]] std::optional<Help> help() const override;
    void press(Point at, Modifiers modifiers) override;

private:
    std::string label_;
    std::string help_;
    std::function<void()> onPress_;
};

} // namespace kit::ui
