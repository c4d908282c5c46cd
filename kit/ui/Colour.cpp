#include "kit/ui/Colour.h"

namespace kit::ui {

namespace {

// Written at the start of each frame and read while it draws, all on the main thread.
constinit const Theme* current = &findTheme("vunder");

float channel(std::uint32_t rgb, int shift) noexcept {
    return static_cast<float>((rgb >> shift) & 0xFFu) / 255.0f;
}

} // namespace

const Theme& currentTheme() noexcept {
    return *current;
}

void setCurrentTheme(const Theme& theme) noexcept {
    current = &theme;
}

NVGcolor themeColour(std::uint32_t rgb) noexcept {
    return themeColour(rgb, 1.0f);
}

NVGcolor themeColour(std::uint32_t rgb, float alpha) noexcept {
    return nvgRGBAf(channel(rgb, 16), channel(rgb, 8), channel(rgb, 0), alpha);
}

NVGcolor themeBright() noexcept {
    return themeColour(currentTheme().bright);
}

} // namespace kit::ui
