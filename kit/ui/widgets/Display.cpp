#include "kit/ui/widgets/Display.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Palette.h"

namespace kit::ui {

void Display::draw(NVGcontext* context) {
    roundedRect(context, rect, 4);
    nvgFillColor(context, themeColour(palette::panel));
    nvgFill(context);
}

} // namespace kit::ui
