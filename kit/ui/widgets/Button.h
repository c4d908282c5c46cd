#pragma once

#include "kit/ui/Widget.h"

#include <functional>
#include <string>

namespace kit::ui {

/// [main-thread] A labelled push button: it acts as the button goes down, not when it comes up, and every
/// press of a quick double click acts.
class Button : public Widget {
public:
    /// `action` must not be empty.
    Button(Rect bounds, std::string buttonLabel, std::string helpBody, std::function<void()> action);

    void draw(NVGcontext* context) override;
    [[nodiscard]] std::optional<Help> help() const override { return Help{label, helpText}; }
    void press(Point at, Modifiers modifiers) override;

    std::string label;
    std::string helpText; ///< the help card's body
    std::function<void()> onPress;
};

} // namespace kit::ui
