#pragma once

#include "kit/ui/FontData.h"

#include <nanovg.h>
#include <span>

namespace kit::ui {

/// The names that drawing code asks NanoVG for, by role.
namespace fonts {
inline constexpr const char* monoMedium = "mono-medium"; ///< labels and key faces: upper case, size 11
inline constexpr const char* mono = "mono";              ///< values, numbers, menu items, lists
inline constexpr const char* text = "text";              ///< running text such as the help card, size 13
inline constexpr const char* textMedium = "text-medium";
inline constexpr const char* textBold = "text-bold";
inline constexpr const char* fallbackRegular = "fallback-regular"; ///< glyphs missing from the fonts above
inline constexpr const char* fallbackMedium = "fallback-medium";
} // namespace fonts

/// One face as a NanoVG context knows it.
struct FontFace {
    const char* name = nullptr;
    Typeface typeface = Typeface::SpaceGroteskRegular;
    const char* fallback = nullptr; ///< the face that supplies missing glyphs, or null
};

/// All seven faces in the order they are registered: the fallbacks first, so that the others can name them.
[[nodiscard]] std::span<const FontFace> fontFaces() noexcept;

/// [main-thread] Registers every face in the context from the embedded data (which NanoVG only reads and
/// never frees), each with its fallback. False when NanoVG refuses one.
bool registerFonts(NVGcontext* context);

} // namespace kit::ui
