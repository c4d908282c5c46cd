#pragma once

#include "kit/ui/glyph/Pen.h"

#include <string>

namespace kit::glyph {

/// Writes the path as SVG path data: "M 1.00 2.00 L 3.46 4.00", control points before the end point.
class SvgPen final : public Pen {
public:
    void moveTo(ui::Point to) override;
    void lineTo(ui::Point to) override;
    void quadTo(ui::Point control, ui::Point end) override;
    void cubicTo(ui::Point control1, ui::Point control2, ui::Point end) override;

    [[nodiscard]] const std::string& data() const noexcept { return data_; }

private:
    void command(char letter);
    void point(ui::Point p);

    std::string data_;
};

} // namespace kit::glyph
