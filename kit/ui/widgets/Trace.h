#pragma once

#include "kit/Geometry.h"

#include <nanovg.h>

namespace kit::ui {

/// [main-thread] One picture that a stage draws from the analysis data that the audio thread leaves behind.
/// Once a frame the stage lets it `collect` what is new (without locks: a trace copies what it needs and
/// drops what the writer may have overwritten meanwhile), then draws it into its trail layer and into the
/// frame. Rects are in the stage's own coordinates, (0, 0, w, h); glow is the stage settings' glow.
class Trace {
public:
    Trace() = default;
    virtual ~Trace() = default;
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    /// dt: seconds since the last frame.
    virtual void collect(double dt) = 0;
    /// Whether the stage must keep redrawing.
    [[nodiscard]] virtual bool hasActivity() const = 0;
    virtual void draw(NVGcontext* context, Rect rect, float glow) = 0;
    /// Into the trail layer, which fades what it is given over the following frames.
    virtual void drawTrail(NVGcontext* context, Rect rect, float glow) = 0;
};

} // namespace kit::ui
