// The help overlay: what help mode lays over the editor.

#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/View.h"

#include <algorithm>

namespace kit::ui {
namespace {

constexpr float headerHeight = 48;
constexpr float cardWidth = 270;
constexpr float cardInset = 12;
// 270 - 2 * 12 leaves a text column of 246, used for measuring and drawing alike so that both
// break lines at the same words.
constexpr float wrapWidth = cardWidth - 2 * cardInset;
constexpr float bodySize = 13;
constexpr float lineHeight = 1.4f;
constexpr const char* hint = "Point at a control to see what it does.";

// NanoVG measures with whatever text state is current, so this must run before wrappedHeight.
// Drawing sets it again, because the card's labels change the font in between.
void runningText(NVGcontext* context) {
    nvgFontFace(context, fonts::text);
    nvgFontSize(context, bodySize);
    nvgTextLetterSpacing(context, 0);
    nvgTextLineHeight(context, lineHeight);
    nvgTextAlign(context, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
}

/// The height of the text wrapped in the card's column.
float wrappedHeight(NVGcontext* context, const std::string& text) {
    if (text.empty()) {
        return 0;
    }
    float bounds[4]{};
    nvgTextBoxBounds(context, 0, 0, wrapWidth, text.data(), text.data() + text.size(), bounds);
    // The bounds are left, top, right, bottom, so this difference is the height of all the lines
    // together.
    return bounds[3] - bounds[1];
}

void wrapped(NVGcontext* context, float x, float y, const std::string& text, NVGcolor colour) {
    if (text.empty()) {
        return;
    }
    runningText(context);
    nvgFillColor(context, colour);
    nvgTextBox(context, x, y, wrapWidth, text.data(), text.data() + text.size());
}

} // namespace

// Paints from back to front: the dimming below the header, an outline round each widget that has
// help, then the card over both. The card's height is measured before it is placed, since the
// placement depends on it.
void View::drawHelp(NVGcontext* context) {
    const Theme& theme = currentTheme();
    nvgBeginPath(context);
    nvgRect(context, 0, headerHeight, width_, height_ - headerHeight);
    nvgFillColor(context, themeColour(palette::panel, palette::helpDimAlpha));
    nvgFill(context);

    for (const auto& widget : widgets_) {
        if (!widget->help()) {
            continue;
        }
        const bool shown = widget.get() == helpWidget_;
        const float m = shown ? 2.0f : 1.0f;
        // A stroke straddles its path, so half its width is added to keep the same gap of 3 to the
        // widget: 3.5 for the thin outline, 4 for the thick one.
        const float grow = 3 + m / 2;
        const Rect& r = widget->rect;
        roundedRect(context, {r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow}, 4);
        nvgStrokeWidth(context, m);
        nvgStrokeColor(context, shown ? themeColour(theme.bright) : themeColour(theme.accent, 0.55f));
        nvgStroke(context);
    }

    const std::optional<Help> widgetHelp = helpWidget_ != nullptr ? helpWidget_->help() : std::nullopt;
    // The view's own title and description also stand in when the pointed widget answers no help.
    const bool defaultCard = !widgetHelp;
    const Help card = widgetHelp ? *widgetHelp : Help{title_, description_};

    runningText(context);
    const float c = wrappedHeight(context, card.body);
    const float f = defaultCard ? wrappedHeight(context, hint) + 10 : 0;
    // The body starts 31 below the card's top and ends 12 above its foot, which makes 43. A body
    // 40 high gives a card of 83, and the default card adds the hint and the gap of 10 above it.
    const float cardHeight = c + 43 + f;

    float x = (width_ - cardWidth) / 2;
    float y = 64;
    if (!defaultCard) {
        const Rect& r = helpWidget_->rect;
        x = r.x + r.w / 2 - cardWidth / 2;
        y = r.y + r.h + 10;
        // No room below, so the card goes above the widget. In a view 400 high, a widget at y 340
        // with height 30 puts a card of 90 at 380; it would end at 470, past 392, and moves to
        // 240.
        if (y + cardHeight > height_ - 8) {
            y = r.y - 10 - cardHeight;
        }
    }
    // Each lower bound first, so that the upper one wins where both apply.
    x = std::min(std::max(x, 8.0f), width_ - cardWidth - 8);
    // 56 is 8 below the header. A card too tall for the space keeps its foot in view and rises
    // past that limit: 150 high in a view of 200 lands at 42.
    y = std::min(std::max(y, 56.0f), height_ - 8 - cardHeight);

    roundedRect(context, {x, y, cardWidth, cardHeight}, 4);
    nvgFillColor(context, themeColour(palette::panel));
    nvgFill(context);
    roundedRect(context, {x + 0.5f, y + 0.5f, cardWidth - 1, cardHeight - 1}, 4);
    nvgStrokeWidth(context, 1);
    nvgStrokeColor(context, themeColour(palette::line));
    nvgStroke(context);

    const int topLeft = NVG_ALIGN_LEFT | NVG_ALIGN_TOP;
    drawLabel(context, x + cardInset, y + cardInset, card.title, themeColour(theme.text), topLeft);
    if (defaultCard) {
        float taken = x + cardInset + labelWidth(context, card.title);
        if (!version_.empty()) {
            drawLabel(context, taken + 8, y + cardInset, version_, themeColour(palette::mutedText), topLeft);
            taken += 8 + labelWidth(context, version_);
        }
        // The credit stands at the right end, where it does not run into the title and version; a long
        // title leaves it to the header, which shows it too.
        const float creditRight = x + cardWidth - cardInset;
        // With the card at x 0, a title 80 wide and a version 40 wide, taken is 140 and the right
        // end 258, so a credit up to 110 wide is drawn.
        if (!credit_.empty() && creditRight - labelWidth(context, credit_) >= taken + 8) {
            drawLabel(context, creditRight, y + cardInset, credit_, themeColour(palette::mutedText),
                      NVG_ALIGN_RIGHT | NVG_ALIGN_TOP);
        }
    }
    wrapped(context, x + cardInset, y + 31, card.body, themeColour(palette::brightText));
    if (defaultCard) {
        wrapped(context, x + cardInset, y + 31 + c + 10, hint, themeColour(palette::mutedText));
    }
}

} // namespace kit::ui
