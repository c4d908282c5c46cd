/*
 * Appends path commands to one string as they arrive, each a letter followed by its points, with
 * coordinates rounded to two decimals.
 */
#include "kit/ui/glyph/SvgPen.h"

#include "kit/NumberText.h"

namespace kit::glyph {

void SvgPen::command(char letter) {
    // The space goes between commands, so the data does not start with one.
    if (!data_.empty()) {
        data_ += ' ';
    }
    data_ += letter;
}

void SvgPen::point(ui::Point p) {
    data_ += formatNumber(" %.2f", p.x);
    data_ += formatNumber(" %.2f", p.y);
}

void SvgPen::moveTo(ui::Point to) {
    command('M');
    point(to);
}

void SvgPen::lineTo(ui::Point to) {
    command('L');
    point(to);
}

void SvgPen::quadTo(ui::Point control, ui::Point end) {
    command('Q');
    point(control);
    point(end);
}

void SvgPen::cubicTo(ui::Point control1, ui::Point control2, ui::Point end) {
    command('C');
    point(control1);
    point(control2);
    point(end);
}

} // namespace kit::glyph
