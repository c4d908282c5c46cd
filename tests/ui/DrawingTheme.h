#pragma once

// The theme that the drawing tests take their colours from.

#include "kit/Theme.h"
#include "kit/ui/Colour.h"

namespace kit::ui::test {

/// Ambro while it lives, as the drawing tests' colours are Ambro's; the default, Vunder, again after.
class DrawingTheme {
public:
    DrawingTheme() noexcept { setCurrentTheme(findTheme("ambro")); }
    ~DrawingTheme() { setCurrentTheme(findTheme("vunder")); }
    DrawingTheme(const DrawingTheme&) = delete;
    DrawingTheme& operator=(const DrawingTheme&) = delete;
};

} // namespace kit::ui::test
