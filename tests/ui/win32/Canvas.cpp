#include "tests/ui/Canvas.h"

// Under Windows the drawing tests will draw through the editor window; until it exists they are skipped.

namespace kit::ui::test {

Canvas::Canvas(int width, int height, float pixelRatio)
    : width_(width), height_(height), pixelRatio_(pixelRatio), pixelWidth_(0), pixelHeight_(0),
      failure_("drawing under Windows goes through the editor window") {}

Canvas::~Canvas() = default;

void Canvas::begin() {}

void Canvas::end() {}

Rgba Canvas::at(float, float) const {
    return {};
}

Rgba Canvas::pixel(int, int) const {
    return {};
}

std::string Canvas::save(const std::string&) const {
    return {};
}

Rgba readPixel(int, int, int) {
    return {};
}

bool canvasDraws() noexcept {
    return false;
}

} // namespace kit::ui::test
