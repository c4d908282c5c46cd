/*
 * Draws a label tab at the top left of its rect and hands a press anywhere on the widget to a
 * callback. While hovered, the label brightens and an outline marks the whole rect, not just the
 * tab, as the target.
 */
#include "kit/ui/widgets/StageChooser.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"

#include <utility>

namespace kit::ui {

namespace {

constexpr float radius = 4;
constexpr float tabHeight = 20;
constexpr float tabPadding = 8;

} // namespace

StageChooser::StageChooser(Rect bounds, std::string label, std::string help, std::function<void()> onPress)
    : Widget(bounds), label_(std::move(label)), help_(std::move(help)), onPress_(std::move(onPress)) {}

void StageChooser::draw(NVGcontext* context) {
    // The tab is as wide as its text plus 8 on either side, so a long label can reach past the
    // rect: nothing here clips it.
    fillRoundedRect(context, {rect.x, rect.y, labelWidth(context, label_) + 2 * tabPadding, tabHeight},
                    radius, themeColour(palette::panel));
    drawLabel(context, rect.x + tabPadding, rect.y + tabHeight / 2, label_,
              themeColour(hovered ? palette::brightText : palette::mutedText),
              NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    if (hovered) {
        roundedRect(context, rect, radius);
        nvgStrokeWidth(context, 1);
        nvgStrokeColor(context, themeColour(currentTheme().accent));
        nvgStroke(context);
    }
}

std::optional<Help> StageChooser::help() const {
    return Help{label_, help_ + " Click to show it large."};
}

void StageChooser::press(Point at, Modifiers modifiers) {
    (void)at, (void)modifiers;
    // An empty callback is allowed and makes the press do nothing; calling an empty std::function
    // would throw.
    if (onPress_) {
        onPress_();
    }
}

} // namespace kit::ui
