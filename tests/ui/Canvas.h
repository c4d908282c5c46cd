#pragma once

#include "kit/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nanovg.h>
#include <ostream>
#include <string>
#include <vector>

namespace kit::ui::test {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    friend bool operator==(const Rgba&, const Rgba&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgba& c) {
        return out << "rgba(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ")";
    }
};

/// A 0x00RRGGBB word as an opaque pixel.
constexpr Rgba opaque(std::uint32_t rgb) noexcept {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb), 255};
}

/// Channels of a over b at that alpha, as blending onto an opaque frame gives them.
inline Rgba over(std::uint32_t a, std::uint32_t b, double alpha) {
    const auto mix = [alpha](std::uint32_t top, std::uint32_t bottom, int shift) {
        const double t = (top >> shift) & 0xFF;
        const double u = (bottom >> shift) & 0xFF;
        return static_cast<std::uint8_t>(std::lround(u + (t - u) * alpha));
    };
    return {mix(a, b, 16), mix(a, b, 8), mix(a, b, 0), 255};
}

/// The largest difference of the colour channels, alpha included.
inline int distance(Rgba a, Rgba b) noexcept {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

/// The points of a box, step apart from its top left corner, row by row: where a test reads the canvas.
/// Counted in whole steps, so that no float counter drifts.
inline std::vector<Point> pointsIn(Rect box, float step) {
    std::vector<Point> points;
    for (int row = 0; box.y + static_cast<float>(row) * step < box.y + box.h; ++row) {
        for (int column = 0; box.x + static_cast<float>(column) * step < box.x + box.w; ++column) {
            points.push_back(
                {box.x + static_cast<float>(column) * step, box.y + static_cast<float>(row) * step});
        }
    }
    return points;
}

/// [main-thread] Somewhere to draw without a window: an OpenGL 3.3 core context made once for the process
/// and a NanoVG context with the embedded fonts. A canvas draws into the lower left corner of the context's
/// default frame buffer. Sizes are logical units; the canvas has pixelRatio pixels per unit.
class Canvas {
public:
    static constexpr int maxPixels = 1024;

    Canvas(int width, int height, float pixelRatio = 1);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    /// False when no OpenGL context or no NanoVG context could be made; why is in failure().
    [[nodiscard]] bool ready() const noexcept { return nvg_ != nullptr; }
    [[nodiscard]] const std::string& failure() const noexcept { return failure_; }
    [[nodiscard]] NVGcontext* nvg() const noexcept { return nvg_; }

    /// Binds the canvas, fills it with the editor's background and begins a NanoVG frame.
    void begin();
    /// Ends the frame and reads the pixels back.
    void end();
    /// One whole frame of a view (anything with draw(context, seconds)): begin, draw, end.
    template <class Drawn> void draw(Drawn& view, double seconds = 0) {
        begin();
        view.draw(nvg_, seconds);
        end();
    }

    /// The pixel under a logical point, from the last frame, with the origin at the top left.
    [[nodiscard]] Rgba at(float x, float y) const;
    [[nodiscard]] Rgba pixel(int x, int y) const;
    [[nodiscard]] int pixelWidth() const noexcept { return pixelWidth_; }
    [[nodiscard]] int pixelHeight() const noexcept { return pixelHeight_; }
    [[nodiscard]] const std::vector<Rgba>& pixels() const noexcept { return pixels_; }
    /// Every pixel that a logical box covers, if only in part, row by row, from the last frame.
    [[nodiscard]] std::vector<Rgba> pixelsIn(Rect box) const {
        const auto first = [this](float units) { return static_cast<int>(std::floor(units * pixelRatio_)); };
        const auto end = [this](float units) { return static_cast<int>(std::ceil(units * pixelRatio_)); };
        std::vector<Rgba> inside;
        for (int y = first(box.y); y < end(box.y + box.h); ++y) {
            for (int x = first(box.x); x < end(box.x + box.w); ++x) {
                inside.push_back(pixel(x, y));
            }
        }
        return inside;
    }

    /// Writes the last frame to ui-shots/<name>.png under the working folder; answers the path.
    std::string save(const std::string& name) const;

private:
    int width_;
    int height_;
    float pixelRatio_;
    int pixelWidth_;
    int pixelHeight_;
    NVGcontext* nvg_ = nullptr;
    std::string failure_;
    std::vector<Rgba> pixels_;
};

/// Whether some pixel of the box lies within `tolerance` of the colour.
[[nodiscard]] inline bool shows(const Canvas& canvas, Rect box, std::uint32_t rgb, int tolerance) {
    return std::ranges::any_of(canvas.pixelsIn(box),
                               [&](Rgba c) { return distance(c, opaque(rgb)) <= tolerance; });
}

/// The pixel (origin at the top left) of the bound frame buffer, whose height is given.
[[nodiscard]] Rgba readPixel(int x, int y, int height);

} // namespace kit::ui::test

namespace kit::ui::test {

/// Whether this platform's canvas draws: natively it must, so a canvas that is not ready fails the test;
/// under Windows the canvas comes with the editor window, and until then drawing tests are skipped.
[[nodiscard]] bool canvasDraws() noexcept;

} // namespace kit::ui::test

/// In a fixture's SetUp: skips or fails (see canvasDraws) when the canvas is not ready.
#define KIT_REQUIRE_CANVAS(canvas)                                                                           \
    do {                                                                                                     \
        if (!(canvas).ready()) {                                                                             \
            if (!::kit::ui::test::canvasDraws()) {                                                           \
                GTEST_SKIP() << (canvas).failure();                                                          \
            }                                                                                                \
            FAIL() << (canvas).failure();                                                                    \
        }                                                                                                    \
    } while (false)
