#pragma once

#include "kit/ui/Widget.h"

#include <string>

namespace kit::ui {

/// [main-thread] A titled, numbered frame that a page layout puts around a row of controls: a 26-unit title
/// band with the number and the label, and the content below it with 8-unit margins. Passive: it takes no
/// pointer, so the controls laid over it get every click.
class Field : public Widget {
public:
    /// The position in the page is the field's number, written with two digits at least ("01").
    Field(Rect bounds, std::string title, int position);

    /// Where the controls go in a field of that rect.
    [[nodiscard]] static constexpr Rect content(Rect rect) noexcept {
        return {rect.x + 8, rect.y + 26, rect.w - 16, rect.h - 34};
    }
    [[nodiscard]] Rect content() const noexcept { return content(rect); }

    void draw(NVGcontext* context) override;
    [[nodiscard]] bool takesPointer() const override { return false; }

    std::string label;
    std::string number;
};

} // namespace kit::ui
