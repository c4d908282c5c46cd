/*
 * Turns RGBA pixels into a PNG file, encoding in memory first and then writing the bytes in one
 * go. Writing a PNG does not undo premultiplied alpha, so blended pixels need unpremultiply
 * beforehand.
 */
#include "kit/ui/Png.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stb_image_write.h>

namespace kit::ui {

void unpremultiply(std::span<std::uint8_t> rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const int alpha = rgba[i + 3];
        // Alpha 0 would divide by zero, and 255 would change nothing.
        if (alpha > 0 && alpha < 255) {
            for (std::size_t c = 0; c < 3; ++c) {
                // 64 at alpha 128 becomes 127; 130 there would give 258 and is held at 255.
                rgba[i + c] = static_cast<std::uint8_t>(std::min(255, rgba[i + c] * 255 / alpha));
            }
        }
    }
}

bool writeFile(const std::string& utf8Path, const std::string& bytes) {
    // Going through u8string makes the path convert from UTF-8 whatever the platform's narrow
    // encoding is.
    std::ofstream out(std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end())),
                      std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool writePng(const std::string& utf8Path, int width, int height, std::vector<std::uint8_t>& bottomUpRgba) {
    const auto row = static_cast<std::ptrdiff_t>(width) * 4;
    if (width <= 0 || height <= 0 || bottomUpRgba.size() < static_cast<std::size_t>(row * height)) {
        return false;
    }
    // Half the rows suffice: of five, 0 swaps with 4, 1 with 3, and 2 stays.
    for (std::ptrdiff_t y = 0; y < height / 2; ++y) {
        const auto top = bottomUpRgba.begin() + y * row;
        std::swap_ranges(top, top + row, bottomUpRgba.begin() + (height - 1 - y) * row);
    }
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &png, width, height, 4, bottomUpRgba.data(), width * 4);
    return !png.empty() && writeFile(utf8Path, png);
}

} // namespace kit::ui
