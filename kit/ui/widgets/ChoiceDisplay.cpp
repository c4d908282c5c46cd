/*
 * Shows a choice parameter as a box with an arrow at each end, and turns presses and wheel turns
 * into steps of its value. The value is not cached: drawing and stepping both read it from the
 * plug-in and round it to a whole index. Drawing and pressing take the arrow zones from the same
 * arrowWidth, so what is drawn matches what reacts.
 */
#include "kit/ui/widgets/ChoiceDisplay.h"

#include "kit/Plugin.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/View.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace kit::ui {

namespace {

constexpr float boxRadius = 4;
constexpr float arrowHalfSize = 4; // the arrows are 8 wide and 8 high
constexpr float textGap = 8;       // after the label, and before the secondary text
constexpr float valueSize = 13;
constexpr float secondarySize = 9;
constexpr float secondarySpacing = 1;

/// An arrow centred at the point, its tip pointing left or right.
void fillArrow(NVGcontext* context, Point centre, bool pointsLeft, NVGcolor colour) {
    // The base lies at the opposite offset from the centre, so this sign alone flips the arrow.
    const float tip = pointsLeft ? -arrowHalfSize : arrowHalfSize;
    nvgBeginPath(context);
    nvgMoveTo(context, centre.x + tip, centre.y);
    nvgLineTo(context, centre.x - tip, centre.y - arrowHalfSize);
    nvgLineTo(context, centre.x - tip, centre.y + arrowHalfSize);
    nvgClosePath(context);
    nvgFillColor(context, colour);
    nvgFill(context);
}

} // namespace

// The view is kept as a pointer, so it must outlive this display.
ChoiceDisplay::ChoiceDisplay(Plugin& owner, View& menuView, ParamId param, Rect bounds,
                             std::string fixedLabel, std::function<std::string()> secondaryText,
                             std::function<std::vector<MenuItem>()> menuItems)
    : Control(owner, param, bounds), view(&menuView), label(std::move(fixedLabel)),
      text(std::move(secondaryText)), menu(std::move(menuItems)) {}

void ChoiceDisplay::step(int n) {
    // Rounded first, so that a value between two choices steps from the nearer one: 2.3 with n = 1
    // goes to 3.
    const double current = std::round(plugin->params().value(def->id));
    // In a range of 0 to 4, a step of +1 from 4 is clamped back to 4, and the test below then
    // drops it.
    const double next = std::clamp(current + n, def->minimum, def->maximum);
    if (next != current) {
        plugin->setParamWithGesture(def->id, next);
    }
}

void ChoiceDisplay::press(Point at, Modifiers modifiers) {
    (void)modifiers;
    const float arrow = arrowWidth();
    // The bounds include the top and left edges but not the bottom and right ones.
    const bool inRows = rect.y <= at.y && at.y < rect.y + rect.h;
    const bool onRightArrow = inRows && rect.x + rect.w - arrow <= at.x && at.x < rect.x + rect.w;
    // Tested first, so the left arrow wins where the two zones overlap in a very narrow box.
    if (inRows && rect.x <= at.x && at.x < rect.x + arrow) {
        step(-1);
    } else if (menu && !onRightArrow) {
        // The items are built afresh for each press, and the menu is placed at the middle area's
        // bottom left corner.
        view->openMenu(menu(), {rect.x + arrow, rect.y + rect.h});
    } else {
        step(+1); // the right arrow, or anywhere on a display without a menu
    }
}

void ChoiceDisplay::wheel(float delta, Modifiers modifiers) {
    (void)modifiers;
    // Without this a zero delta would count as a downward turn and step forward.
    if (delta == 0) {
        return;
    }
    // The size of delta is ignored: each call moves by one choice at most.
    step(delta > 0 ? -1 : +1);
}

void ChoiceDisplay::hover(Point at) {
    hoverPoint = at;
}

void ChoiceDisplay::draw(NVGcontext* context) {
    const Theme& theme = currentTheme();
    fillRoundedRect(context, rect, boxRadius, themeColour(palette::panel));
    if (hovered) {
        nvgStrokeWidth(context, 1); // the box's outline: its path is still the current one
        nvgStrokeColor(context, themeColour(palette::grip));
        nvgStroke(context);
    }

    const float arrow = arrowWidth();
    const float middleY = rect.y + rect.h / 2;
    const Rect left{rect.x, rect.y, arrow, rect.h};
    const Rect right{rect.x + rect.w - arrow, rect.y, arrow, rect.h};
    const auto arrowColour = [&](Rect zone) {
        // hoverPoint keeps its last value, so hovered has to be tested as well.
        return themeColour(hovered && zone.contains(hoverPoint) ? palette::brightText : palette::mutedText);
    };
    fillArrow(context, {left.x + arrow / 2, middleY}, true, arrowColour(left));
    fillArrow(context, {right.x + arrow / 2, middleY}, false, arrowColour(right));

    const Rect middle{rect.x + arrow, rect.y, rect.w - 2 * arrow, rect.h};
    nvgSave(context);
    // Keeps a long name from running over the arrows; the restore at the end lifts the clip.
    nvgScissor(context, middle.x, middle.y, middle.w, middle.h);
    float valueX = middle.x;
    if (!label.empty()) {
        drawLabel(context, middle.x, middleY, label, themeColour(palette::mutedText),
                  NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
        valueX += labelWidth(context, label) + textGap;
    }
    // The index is checked while still a double, because converting a negative or far too large
    // one to size_t is undefined. An index without a name draws empty text, and so does NaN, which
    // fails both comparisons.
    const double index = std::clamp(std::round(plugin->params().value(def->id)), def->minimum, def->maximum);
    const std::string_view name = index >= 0 && index < static_cast<double>(def->choices.size())
                                      ? def->choices[static_cast<std::size_t>(index)]
                                      : std::string_view{};
    const float nameWidth = drawText(context, valueX, middleY, name, fonts::monoMedium, valueSize,
                                     themeColour(theme.text), NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    if (text) {
        // Changed to upper case before measuring, so that the width is that of the text drawn.
        // With no label, a name 40 wide and a text 30 wide need a middle of 40 + 8 + 30 = 78.
        const std::string secondary = upper(text());
        const float width = textWidth(context, secondary, fonts::mono, secondarySize, secondarySpacing);
        // Shown only where it fits beside the value.
        if (!secondary.empty() && middle.x + middle.w >= valueX + nameWidth + textGap + width) {
            drawText(context, middle.x + middle.w, middleY, secondary, fonts::mono, secondarySize,
                     themeColour(palette::mutedText), NVG_ALIGN_RIGHT | NVG_ALIGN_MIDDLE, secondarySpacing);
        }
    }
    nvgRestore(context);
}

} // namespace kit::ui
