/*
 * Draws a rounded frame whose title band holds a padded number and, after it, a muted label. The
 * constructor turns the position into text once, and draw measures that text to find where the
 * label starts, so a longer number pushes the label right.
 */
#include "kit/ui/widgets/Field.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"

#include <utility>

namespace kit::ui {
namespace {

constexpr std::uint32_t face = 0x1B1917; // (27, 25, 23)
constexpr float radius = 4;
constexpr float inset = 8;
constexpr float titleMiddle = 13; // the middle of the 26-unit title band
constexpr float numberGap = 8;

/// As "%02d": at least two digits, a minus sign before them.
std::string twoDigits(int number) {
    const bool negative = number < 0;
    // Widening to long long before the negation keeps the lowest int representable. For -5 the
    // digits are "5", padded to "05", and the sign added last gives "-05".
    std::string digits = std::to_string(negative ? -static_cast<long long>(number) : number);
    if (digits.size() < 2) {
        digits.insert(0, 2 - digits.size(), '0');
    }
    return negative ? "-" + digits : digits;
}

} // namespace

Field::Field(Rect bounds, std::string title, int position)
    : Widget(bounds), label(std::move(title)), number(twoDigits(position)) {}

void Field::draw(NVGcontext* context) {
    fillRoundedRect(context, rect, radius, themeColour(face));
    const float x = rect.x + inset;
    const float y = rect.y + titleMiddle;
    const int align = NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE;
    drawLabel(context, x, y, number, themeColour(currentTheme().text), align);
    drawLabel(context, x + labelWidth(context, number) + numberGap, y, label, themeColour(palette::mutedText),
              align);
}

} // namespace kit::ui
