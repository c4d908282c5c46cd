#pragma once

#include "kit/ui/widgets/Meter.h"

namespace kit::ui {

/// [main-thread] The decibel marks between two meters of the same layout: 0, 12, ... 60, each level with
/// the segment edge it names. Passive: it takes no pointer.
class MeterScale : public Widget {
public:
    MeterScale(Rect bounds, Meter::Layout segments) : Widget(bounds), layout(segments) {}

    void draw(NVGcontext* context) override;
    [[nodiscard]] bool takesPointer() const override { return false; }

    Meter::Layout layout;
};

} // namespace kit::ui
