/*
 * Draws a key from the widget's own state and runs the stored action on a press, wherever it lands
 * and whatever modifiers are held.
 */
#include "kit/ui/widgets/Button.h"

#include "kit/ui/Draw.h"

#include <utility>

namespace kit::ui {

Button::Button(Rect bounds, std::string buttonLabel, std::string helpBody, std::function<void()> action)
    : Widget(bounds), label(std::move(buttonLabel)), helpText(std::move(helpBody)),
      onPress(std::move(action)) {}

void Button::draw(NVGcontext* context) {
    drawKey(context, rect, label, pressed, hovered);
}

void Button::press(Point at, Modifiers modifiers) {
    (void)at, (void)modifiers;
    onPress();
}

} // namespace kit::ui
