#pragma once

#include <nanovg.h>
#include <string>
#include <string_view>

namespace kit::ui {

/// Labels: "mono-medium" at this size and letter spacing, always in capitals.
inline constexpr float labelSize = 11;
inline constexpr float labelSpacing = 1;

/// Every ASCII letter of the text in upper case; other bytes, UTF-8 among them, stay as they are.
[[nodiscard]] std::string upper(std::string_view text);

// The text functions set the font, size and letter spacing they need, and leave the spacing at 0 (NanoVG's
// own start value) for whoever draws text next.

/// The advance of the upper-cased text as a label.
float labelWidth(NVGcontext* context, std::string_view text);

/// Draws the upper-cased text as a label in that colour, placed by NanoVG's alignment flags.
void drawLabel(NVGcontext* context, float x, float y, std::string_view text, NVGcolor colour, int align);

/// Draws the text as it is in any registered font; answers its advance.
float drawText(NVGcontext* context, float x, float y, std::string_view text, const char* font, float size,
               NVGcolor colour, int align, float letterSpacing = 0);

/// The advance that drawText would answer, without drawing.
float textWidth(NVGcontext* context, std::string_view text, const char* font, float size,
                float letterSpacing = 0);

} // namespace kit::ui
