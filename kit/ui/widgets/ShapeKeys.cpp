/*
 * Lays out a row of equal keys and turns a press into a new mode, a new step count or a call to
 * switch freehand drawing. Drawing and hit testing both take their places from keyRect, and a
 * Key's value is also its index into the labels and the lit states, so those orders must agree.
 */
#include "kit/ui/widgets/ShapeKeys.h"

#include "kit/ui/Draw.h"

#include <utility>

namespace kit::ui {

namespace {

constexpr float keyGap = 8;
constexpr float keyHeight = 32;

} // namespace

ShapeKeys::ShapeKeys(Rect bounds, ShapeAccess access, std::function<void()> toggleDraw)
    : Widget(bounds), access_(std::move(access)), toggleDraw_(std::move(toggleDraw)) {}

// A rect 432 wide leaves (432 - 4 * 8) / 5 = 80 for each key, and the third starts at 2 * 88 =
// 176. The height is fixed, whatever the rect's.
Rect ShapeKeys::keyRect(Key key) const {
    constexpr auto count = static_cast<float>(keyCount);
    const float width = (rect.w - (count - 1) * keyGap) / count;
    return {rect.x + static_cast<float>(key) * (width + keyGap), rect.y, width, keyHeight};
}

// The gaps between keys belong to no key.
std::optional<ShapeKeys::Key> ShapeKeys::keyAt(Point at) const {
    for (std::uint8_t key = 0; key < keyCount; ++key) {
        if (keyRect(Key{key}).contains(at)) {
            return Key{key};
        }
    }
    return std::nullopt;
}

void ShapeKeys::draw(NVGcontext* context) {
    const Shape& shape = access_.shape();
    const std::array<bool, keyCount> on{shape.mode == ShapeMode::Curve, shape.mode == ShapeMode::Steps,
                                        access_.active(), false, false};
    // hoverPoint_ keeps its last place when the pointer leaves, so it counts only while the widget
    // is hovered.
    const std::optional<Key> hot = hovered ? keyAt(hoverPoint_) : std::nullopt;
    for (std::uint8_t key = 0; key < keyCount; ++key) {
        drawKey(context, keyRect(Key{key}), labels[key], on[key], hot == Key{key});
    }
}

void ShapeKeys::press(Point at, Modifiers modifiers) {
    (void)modifiers;
    const std::optional<Key> key = keyAt(at);
    if (!key) {
        return;
    }
    // Handled before the shape is fetched: this key leaves the shape alone, so changed is not
    // called for it.
    if (*key == DrawKey) {
        toggleDraw_();
        return;
    }
    Shape& shape = access_.shape();
    switch (*key) {
    case CurveKey:
        shape.mode = ShapeMode::Curve;
        break;
    case StepsKey:
        shape.mode = ShapeMode::Steps;
        break;
    case HalveKey:
        shape.halveSteps(); // refused at one step; the owner hears of it all the same
        break;
    case DoubleKey:
        shape.doubleSteps();
        break;
    default:
        break;
    }
    access_.changed();
}

std::optional<Help> ShapeKeys::help() const {
    return Help{"Curve, Steps, Draw",
                "Curve: a line through points. Steps: a row of levels, for gates. Draw: "
                "draw the curve by hand. / 2 and x 2: half or twice as many steps, the "
                "pattern as it was."};
}

} // namespace kit::ui
