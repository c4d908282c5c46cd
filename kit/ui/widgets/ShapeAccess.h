#pragma once

#include "kit/dsp/Shape.h"

#include <functional>

namespace kit::ui {

/// How the shape widgets reach the shape they edit. The owner decides where the shape lives, what follows a
/// change (publishing it to the audio thread, recording it for undo) and whether freehand drawing is on.
/// Every function must be set.
struct ShapeAccess {
    std::function<Shape&()> shape;
    /// Called after every change the widgets make.
    std::function<void()> changed;
    /// The phase (0..1) of the playing position to mark on the shape; negative for none.
    std::function<double()> position;
    /// Whether a press in Curve mode draws freehand.
    std::function<bool()> active;
};

} // namespace kit::ui
