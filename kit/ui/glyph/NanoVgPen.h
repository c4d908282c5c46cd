/*
 * Forwards path commands straight to NanoVG with nothing buffered. It does not begin a path, so
 * the caller must call nvgBeginPath first, or the commands extend the path the context already
 * holds.
 */
#pragma once

#include "kit/ui/glyph/Pen.h"

#include <nanovg.h>

namespace kit::glyph {

/// Adds the path to the NanoVG context's current path.
class NanoVgPen final : public Pen {
public:
    explicit NanoVgPen(NVGcontext* context) noexcept : context_(context) {}

    void moveTo(ui::Point to) override { nvgMoveTo(context_, to.x, to.y); }
    void lineTo(ui::Point to) override { nvgLineTo(context_, to.x, to.y); }
    void quadTo(ui::Point control, ui::Point end) override {
        nvgQuadTo(context_, control.x, control.y, end.x, end.y);
    }
    void cubicTo(ui::Point control1, ui::Point control2, ui::Point end) override {
        nvgBezierTo(context_, control1.x, control1.y, control2.x, control2.y, end.x, end.y);
    }

private:
    // Not owned: the context must outlive the pen.
    NVGcontext* context_;
};

} // namespace kit::glyph
