#pragma once

#include "kit/Theme.h"

#include <cstdint>
#include <nanovg.h>

namespace kit::ui {

/// [main-thread] The theme that everything drawn now uses. It starts at "vunder"; each editor frame sets
/// its plug-in's row before it draws, so instances with different themes each draw in their own.
[[nodiscard]] const Theme& currentTheme() noexcept;
/// [main-thread]
void setCurrentTheme(const Theme& theme) noexcept;

/// A 0x00RRGGBB word (a theme or palette colour) at alpha 1.
[[nodiscard]] NVGcolor themeColour(std::uint32_t rgb) noexcept;
/// The same colour at another alpha.
[[nodiscard]] NVGcolor themeColour(std::uint32_t rgb, float alpha) noexcept;
/// The current theme's highlighted accent.
[[nodiscard]] NVGcolor themeBright() noexcept;

} // namespace kit::ui
