#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kit::ui {

/// One colour set, each colour 0x00RRGGBB. In every row the text colour equals the accent.
struct Theme {
    std::string_view name;
    std::uint32_t accent = 0; ///< what is on or selected: key faces, LEDs, help outlines, traces
    std::uint32_t bright = 0; ///< the highlighted accent
    std::uint32_t dim = 0;    ///< an accent-tinted dark: LEDs that are off, filled areas
    std::uint32_t text = 0;   ///< titles
    std::uint32_t ink = 0;    ///< labels on an accent face
};

inline constexpr std::array<Theme, 11> themeTable{{
    {"morvin", 0xF76A00, 0xFF8342, 0x3F1600, 0xF76A00, 0x16100E},
    {"orsel", 0x55DDAE, 0x68EDBE, 0x062B1F, 0x55DDAE, 0x0F1311},
    {"tamiq", 0x4C8DFF, 0x689FFF, 0x112342, 0x4C8DFF, 0x0F1216},
    {"vunder", 0xA4A4A4, 0xB4B4B4, 0x242424, 0xA4A4A4, 0x121212},
    {"skarn", 0x00B4BB, 0x2DC4CB, 0x032A2C, 0x00B4BB, 0x0F1213},
    {"pomel", 0xE67DE3, 0xF78DF4, 0x341833, 0xE67DE3, 0x141014},
    {"pomel rill", 0xC39800, 0xD3A827, 0x2E2202, 0xC39800, 0x13110E},
    {"ferrow", 0xD4BDFF, 0xE1D2FF, 0x262032, 0xD4BDFF, 0x121113},
    {"lisk", 0xEDB793, 0xFEC7A3, 0x2F2017, 0xEDB793, 0x131110},
    {"ambro", 0xEA6744, 0xFC7754, 0x3C180E, 0xEA6744, 0x15100F},
    {"doven", 0x6DFADC, 0xBAFFED, 0x032B24, 0x6DFADC, 0x0F1311},
}};

/// The row with that name; the first row when none has it.
constexpr const Theme& findTheme(std::string_view name) noexcept {
    for (const Theme& theme : themeTable) {
        if (theme.name == name) {
            return theme;
        }
    }
    return themeTable[0];
}

} // namespace kit::ui
