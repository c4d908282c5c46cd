#pragma once

#include "kit/ui/Widget.h"

namespace kit::ui {

/// [main-thread] A plain dark panel that read-outs and plots lie on. Passive: it takes no pointer.
class Display : public Widget {
public:
    explicit Display(Rect bounds) : Widget(bounds) {}

    void draw(NVGcontext* context) override;
    [[nodiscard]] bool takesPointer() const override { return false; }
};

} // namespace kit::ui
