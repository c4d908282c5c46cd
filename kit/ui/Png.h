#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kit::ui {

/// Straight colour from the premultiplied colour that NanoVG blends: each colour byte c of a pixel whose
/// alpha a lies strictly between 0 and 255 becomes min(255, c x 255 / a), in integers.
void unpremultiply(std::span<std::uint8_t> rgba);

/// Writes RGBA rows as OpenGL reads them back, bottom row first, as an upright PNG at a UTF-8 path. The rows
/// are flipped in place. False when the file cannot be written.
bool writePng(const std::string& utf8Path, int width, int height, std::vector<std::uint8_t>& bottomUpRgba);

/// Writes the bytes to a UTF-8 path; false when that fails.
bool writeFile(const std::string& utf8Path, const std::string& bytes);

} // namespace kit::ui
