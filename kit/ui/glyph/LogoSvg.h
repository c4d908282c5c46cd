#pragma once

#include "kit/Glyph.h"

#include <cstdint>
#include <span>
#include <string>

namespace kit::glyph {

/// The logo as an SVG file of 256 x 256: the glyph in the box (32, 32, 192, 192), one path per glow pass,
/// wide and faint first, stroked in the colour (0x00RRGGBB) with round caps and joins.
[[nodiscard]] std::string logoSvg(std::span<const Command> glyph, std::uint32_t colour);

} // namespace kit::glyph
