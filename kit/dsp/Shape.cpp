/*
 * Evaluates, edits and saves a function over 0..1, held either as points joined by tension-bent
 * segments or as a row of equal steps. The point edits keep the array packed and sorted by x,
 * because evaluation and insertion find their segment by scanning upwards from the second point.
 * Freehand drawing is built on insertion, and rendering on evaluation. Writing and parsing are a
 * pair: the parser rounds each number through the formatter that the writer uses, and fills a
 * separate shape that replaces this one only after the whole text is accepted.
 */
#include "kit/dsp/Shape.h"

#include "kit/NumberText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kit {
namespace {

/// Limited to 0..1; NaN gives 0, so no edit can carry it into a shape.
float limitUnit(float value) noexcept {
    // A comparison with NaN is false, so NaN falls through to the final 0.
    return value > 0 ? (value < 1 ? value : 1) : 0;
}

/// Limited to -1..1; NaN gives 0 (a straight segment).
float limitTension(float value) noexcept {
    // std::clamp would hand NaN back, since both of its comparisons are false, so NaN is caught
    // first.
    if (std::isnan(value)) {
        return 0;
    }
    return std::clamp(value, -1.0f, 1.0f);
}

/// A whole piece as one plain decimal number: an optional minus, digits, fraction and exponent. No plus, no
/// hexadecimal, nothing left over, nothing infinite or NaN.
std::optional<double> readPlainNumber(std::string_view piece) {
    const std::string_view unsignedPart = piece.starts_with('-') ? piece.substr(1) : piece;
    // The prefix is checked after the minus is removed, so "-0x10" is refused like "0x10".
    if (unsignedPart.size() >= 2 && unsignedPart[0] == '0' &&
        (unsignedPart[1] == 'x' || unsignedPart[1] == 'X')) {
        return std::nullopt;
    }
    std::string_view rest;
    const std::optional<double> value = readLeadingNumber(piece, false, &rest);
    if (!value || !rest.empty() || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

/// Calls `take` for each piece of `list` between single blanks. A blank at the very end is tolerated; an
/// empty piece anywhere else (two blanks in a row, a leading blank) refuses the list.
template <class Take> bool forEachPiece(std::string_view list, char separator, Take&& take) {
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = list.find(separator, begin);
        const std::string_view piece = list.substr(begin, end == std::string_view::npos ? end : end - begin);
        if (piece.empty()) {
            // An empty piece passes only at the end of a list that had something before it. "1 2 "
            // ends with begin at 4, the list's size, and is accepted; "1  2" finds a further
            // separator after the empty piece and is refused, as is an empty list, where begin is
            // still 0.
            return end == std::string_view::npos && begin == list.size() && begin > 0;
        }
        if (!take(piece)) {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        begin = end + 1;
    }
}

std::string formatShapeNumber(float value) {
    return formatNumber("%.5g", static_cast<double>(value));
}

/// The value as the shape text writes it and reads it back, so that a parsed shape is always one that its
/// own text loads as again: points closer than the text's precision would otherwise merge when saved.
double asWritten(double value) {
    // The value is narrowed to float first, as the shape stores it. 0.123456 becomes the text
    // 0.12346 and is read back as that.
    return readLeadingNumber(formatShapeNumber(static_cast<float>(value)), false).value_or(value);
}

} // namespace

void Shape::reset() {
    mode = ShapeMode::Curve;
    points.fill({});
    points[0] = {0, 0, 0.5f};
    // The last point's tension bends nothing, because no segment starts there.
    points[1] = {1, 1, 0};
    pointCount = 2;
    steps.fill(1);
    stepCount = 16;
}

float Shape::valueAt(float x) const {
    x = limitUnit(x);
    if (mode == ShapeMode::Steps) {
        // With 16 steps, x = 0.5 gives index 8. x = 1 gives 16, one past the last step, so the
        // index is limited to 15 below.
        const std::size_t index = static_cast<std::size_t>(static_cast<float>(stepCount) * x);
        return steps[std::min(index, stepCount - 1)];
    }
    std::size_t end = 1;
    // Stops at the last point at the latest, so there is always a segment to read. An x exactly on
    // an inner point uses the segment that ends there.
    while (end < pointCount - 1 && points[end].x < x) {
        ++end;
    }
    const ShapePoint& from = points[end - 1];
    const ShapePoint& to = points[end];
    // The lower limit on the divisor prevents a division by zero or by a tiny gap.
    const float t = limitUnit((x - from.x) / std::max(minPointGap, to.x - from.x));
    // Tension 0 gives exponent 1, a straight line. Tension 0.5 gives 6^-0.5, about 0.41, so
    // halfway along the segment the curve has already covered about 0.75 of the rise; a negative
    // tension gives an exponent above 1 and lags instead.
    return from.y + (to.y - from.y) * std::pow(t, std::pow(6.0f, -from.tension));
}

void Shape::render(std::span<float, renderPoints> out) const {
    for (std::size_t i = 0; i < renderPoints; ++i) {
        out[i] = valueAt((static_cast<float>(i) + 0.5f) / static_cast<float>(renderPoints));
    }
}

int Shape::addPoint(float x, float y) {
    // Checked before anything moves: the shift below needs one free slot after the last point.
    if (pointCount >= maxPoints) {
        return -1;
    }
    x = limitUnit(x);
    std::size_t index = 1;
    while (index < pointCount - 1 && points[index].x < x) {
        ++index;
    }
    // The scan leaves index between 1 and the last point, so both neighbours exist. An x of 0 or 1
    // coincides with an end point and is refused here.
    if (x - points[index - 1].x < minPointGap || points[index].x - x < minPointGap) {
        return -1;
    }
    // Copies from the back because source and destination overlap by all but one element.
    std::copy_backward(points.begin() + static_cast<std::ptrdiff_t>(index),
                       points.begin() + static_cast<std::ptrdiff_t>(pointCount),
                       points.begin() + static_cast<std::ptrdiff_t>(pointCount + 1));
    points[index] = {x, limitUnit(y), points[index - 1].tension};
    ++pointCount;
    return static_cast<int>(index);
}

void Shape::movePoint(std::size_t index, float x, float y) {
    if (index >= pointCount) {
        return;
    }
    // The height is set before the end points return, since they may still move vertically.
    points[index].y = limitUnit(y);
    if (index == 0 || index == pointCount - 1) {
        return;
    }
    const float lowest = points[index - 1].x + minPointGap;
    const float highest = points[index + 1].x - minPointGap;
    const float raised = x >= lowest ? x : lowest; // NaN lands on the lower limit
    points[index].x = raised <= highest ? raised : highest;
}

void Shape::removePoint(std::size_t index) {
    // Written as index + 1 so that the last point and any index beyond it are refused together.
    // After a removal the preceding point's tension shapes the merged segment.
    if (index == 0 || index + 1 >= pointCount) {
        return;
    }
    std::copy(points.begin() + static_cast<std::ptrdiff_t>(index + 1),
              points.begin() + static_cast<std::ptrdiff_t>(pointCount),
              points.begin() + static_cast<std::ptrdiff_t>(index));
    --pointCount;
}

void Shape::setTension(std::size_t index, float tension) {
    // The last point is excluded, as no segment starts there.
    if (index + 1 < pointCount) {
        points[index].tension = limitTension(tension);
    }
}

void Shape::removePointsBetween(float fromX, float toX, float y) {
    const float from = limitUnit(fromX);
    const float to = limitUnit(toX);
    const float lowest = std::min(from, to);
    const float highest = std::max(from, to);
    // When the pointer has not moved in x, the point at that x is removed too, so that the new
    // height can replace it.
    const bool keepFrom = from != to;
    // Compacts in place: kept never runs ahead of i, so no unread point is overwritten. The first
    // point is kept by starting at 1, the last is appended after the loop. Drawing from 0.2 to 0.5
    // over points at 0, 0.2, 0.3, 0.5 and 1 leaves 0, 0.2 and 1, and 0.5 is then inserted afresh.
    std::size_t kept = 1;
    for (std::size_t i = 1; i + 1 < pointCount; ++i) {
        const float x = points[i].x;
        const bool passedOver = x >= lowest && x <= highest && !(keepFrom && x == from);
        if (!passedOver) {
            points[kept++] = points[i];
        }
    }
    points[kept++] = points[pointCount - 1];
    pointCount = kept;

    // At either edge the end point takes the height, because an insertion there would be refused
    // for lying too close to it.
    if (to <= 0) {
        points[0].y = limitUnit(y);
    } else if (to >= 1) {
        // If the insertion is refused, the points removed above stay removed.
        points[pointCount - 1].y = limitUnit(y);
    } else if (const int index = addPoint(to, y); index > 0) {
        const auto placed = static_cast<std::size_t>(index);
        // Insertion copies the split segment's tension to the new point, so both sides are
        // straightened explicitly.
        points[placed].tension = 0;
        points[placed - 1].tension = 0;
    }
}

void Shape::setStep(std::size_t index, float level) {
    if (index < stepCount) {
        steps[index] = limitUnit(level);
    }
}

bool Shape::doubleSteps() {
    if (stepCount > maxSteps / 2) {
        return false;
    }
    // Runs from the top down so that each level is read before its slot is overwritten. With three
    // steps, i = 2 fills slots 4 and 5, then i = 1 fills 2 and 3.
    for (std::size_t i = stepCount; i-- > 0;) {
        const float level = steps[i];
        steps[2 * i] = level;
        steps[2 * i + 1] = level;
    }
    stepCount *= 2;
    return true;
}

bool Shape::halveSteps() {
    if (stepCount <= 1) {
        return false;
    }
    // Five steps become two, holding the old levels 0 and 2. Reading at 2 * i while writing at i
    // lets the loop run upwards in place.
    const std::size_t half = stepCount / 2;
    for (std::size_t i = 0; i < half; ++i) {
        steps[i] = steps[2 * i];
    }
    stepCount = half;
    return true;
}

std::string Shape::toText() const {
    // Points and steps are both written whatever the mode, so the inactive form survives saving.
    std::string text = mode == ShapeMode::Steps ? "steps;" : "curve;";
    for (std::size_t i = 0; i < pointCount; ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += formatShapeNumber(points[i].x) + ',' + formatShapeNumber(points[i].y) + ',' +
                formatShapeNumber(points[i].tension);
    }
    text += ';';
    for (std::size_t i = 0; i < stepCount; ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += formatShapeNumber(steps[i]);
    }
    return text;
}

bool Shape::parse(std::string_view text) {
    const std::size_t firstSemicolon = text.find(';');
    if (firstSemicolon == std::string_view::npos) {
        return false;
    }
    const std::size_t secondSemicolon = text.find(';', firstSemicolon + 1);
    if (secondSemicolon == std::string_view::npos) {
        return false;
    }
    // Starts from the reset state, so steps beyond the count read from the text stand at 1.
    Shape parsed;
    const std::string_view keyword = text.substr(0, firstSemicolon);
    if (keyword == "curve") {
        parsed.mode = ShapeMode::Curve;
    } else if (keyword == "steps") {
        parsed.mode = ShapeMode::Steps;
    } else {
        return false;
    }
    const std::string_view pointList = text.substr(firstSemicolon + 1, secondSemicolon - firstSemicolon - 1);
    const std::string_view stepList = text.substr(secondSemicolon + 1);
    if (pointList.empty() || stepList.empty()) {
        return false;
    }

    std::size_t pointTotal = 0;
    const bool pointsRead = forEachPiece(pointList, ' ', [&](std::string_view piece) {
        std::array<double, 3> values{};
        std::size_t count = 0;
        const bool numbersRead = forEachPiece(piece, ',', [&](std::string_view number) {
            const std::optional<double> value = readPlainNumber(number);
            // The count check keeps a fourth number from being stored past the array.
            if (!value || count >= values.size()) {
                return false;
            }
            values[count++] = asWritten(*value);
            return true;
        });
        // A trailing comma would pass the list rule meant for blanks; a point has exactly three numbers.
        if (!numbersRead || count != values.size() || piece.ends_with(',') || pointTotal >= maxPoints) {
            return false;
        }
        const auto [x, y, tension] = values;
        if (x < 0 || x > 1 || y < 0 || y > 1 || std::abs(tension) > 1) {
            return false;
        }
        const ShapePoint point{static_cast<float>(x), static_cast<float>(y), static_cast<float>(tension)};
        // Compared after rounding: 0.500001 and 0.500002 both become 0.5, so the second is
        // refused.
        if (pointTotal > 0 && !(point.x > parsed.points[pointTotal - 1].x)) {
            return false;
        }
        parsed.points[pointTotal++] = point;
        return true;
    });
    // The exact comparisons work on rounded values, so a last x of 0.999999 has become 1 and
    // passes.
    if (!pointsRead || pointTotal < 2 || parsed.points[0].x != 0 || parsed.points[pointTotal - 1].x != 1) {
        return false;
    }
    parsed.pointCount = pointTotal;

    std::size_t levelTotal = 0;
    const bool stepsRead = forEachPiece(stepList, ' ', [&](std::string_view piece) {
        const std::optional<double> level = readPlainNumber(piece);
        // The range applies to the rounded level, so 1.000001 counts as 1.
        if (!level || asWritten(*level) < 0 || asWritten(*level) > 1 || levelTotal >= maxSteps) {
            return false;
        }
        parsed.steps[levelTotal++] = static_cast<float>(asWritten(*level));
        return true;
    });
    if (!stepsRead || levelTotal == 0) {
        return false;
    }
    parsed.stepCount = levelTotal;
    *this = parsed;
    return true;
}

} // namespace kit
