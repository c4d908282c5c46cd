/*
 * Draws a column of decibel numbers, placing them with the same layout arithmetic that Meter uses
 * for its columns.
 */
#include "kit/ui/widgets/MeterScale.h"

#include "kit/NumberText.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"

#include <array>
#include <cmath>

namespace kit::ui {

void MeterScale::draw(NVGcontext* context) {
    constexpr std::array<float, 6> marksDb{0, -12, -24, -36, -48, -60};
    const float height = layout.columnHeight();
    const float bottom = rect.y + layout.top() + height;
    for (const float mark : marksDb) {
        // The 60s repeat the floor and range in Meter.cpp and must change with them. The -12 mark
        // lands at 48 / 60, or 80 % of the column's height.
        const float y = bottom - (mark + 60) / 60 * height;
        drawText(context, rect.x + rect.w / 2, y, formatNumber("%.0f", std::abs(static_cast<double>(mark))),
                 fonts::mono, 9, themeColour(palette::mutedText), NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
    }
}

} // namespace kit::ui
