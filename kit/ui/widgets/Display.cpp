/*
 * Fills the widget's rectangle with the theme's panel colour, with corners of radius 4.
 */
#include "kit/ui/widgets/Display.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Palette.h"

namespace kit::ui {

void Display::draw(NVGcontext* context) {
    fillRoundedRect(context, rect, 4, themeColour(palette::panel));
}

} // namespace kit::ui
