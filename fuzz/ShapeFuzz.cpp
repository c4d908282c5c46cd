// Shape texts as a state or a curve file brings them, then the editor's edits on the shape: any bytes. The
// text before the first NUL is parsed; each 9 bytes after it are one edit (an operation and two coordinates).
// A parsed or edited shape keeps its invariants, renders within 0..1 and reads back from its own text.

#include "kit/dsp/Shape.h"
#include "varlok/chain/curves/CurveFile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Parses a shape from the text part of the input, then applies the edits to that same object and
// aborts on the first broken rule, printing the shape as text. The invariants are checked after
// parsing and after each edit, as rendering and indexing rely on them. Rendering and the text
// round trip are checked after parsing and once more after the last edit.
[[noreturn]] void fault(const char* what, const kit::Shape& shape) {
    std::fprintf(stderr, "fault: %s\nshape: %s\n", what, shape.toText().c_str());
    std::abort();
}

void checkInvariants(const kit::Shape& shape) {
    // The counts come first, since the checks below use them as indexes: a count of 0 would make
    // pointCount - 1 wrap around.
    if (shape.pointCount < 2 || shape.pointCount > kit::Shape::maxPoints) {
        fault("a point count out of range", shape);
    }
    if (shape.stepCount < 1 || shape.stepCount > kit::Shape::maxSteps) {
        fault("a step count out of range", shape);
    }
    if (shape.points[0].x != 0 || shape.points[shape.pointCount - 1].x != 1) {
        fault("ends off 0 and 1", shape);
    }
    for (std::size_t i = 0; i < shape.pointCount; ++i) {
        const kit::ShapePoint& point = shape.points[i];
        // Written as a negated range so that NaN fails too; y < 0 || y > 1 would let it pass.
        if (!(point.y >= 0 && point.y <= 1) || !(std::abs(point.tension) <= 1)) {
            fault("a point out of range", shape);
        }
        // Strictly rising, so two points at the same x are a fault. With the ends at 0 and 1 this
        // also keeps every x in range.
        if (i > 0 && !(point.x > shape.points[i - 1].x)) {
            fault("points out of order", shape);
        }
    }
    for (std::size_t i = 0; i < shape.stepCount; ++i) {
        if (!(shape.steps[i] >= 0 && shape.steps[i] <= 1)) {
            fault("a step out of range", shape);
        }
    }
}

void checkRendered(const kit::Shape& shape) {
    std::array<float, kit::Shape::renderPoints> table{};
    shape.render(table);
    for (const float value : table) {
        if (!(value >= 0 && value <= 1)) {
            fault("a rendered value beyond 0..1", shape);
        }
    }
    for (const float y : qov::varlok::drawnTable(shape)) {
        if (!std::isfinite(y) || std::abs(y) > 1) {
            fault("a drawn curve beyond -1..1", shape);
        }
    }
}

/// Its own text reads back, and to the same text.
void checkText(const kit::Shape& shape) {
    const std::string text = shape.toText();
    kit::Shape again;
    // Parsing into a fresh shape shows that the text alone carries what toText writes.
    if (!again.parse(text)) {
        fault("a shape that does not read its own text", shape);
    }
    if (again.toText() != text) {
        fault("a shape whose text reads back as another", shape);
    }
}

float coordinate(const std::uint8_t* bytes) {
    std::uint32_t raw = 0;
    // Copied because the bytes may lie at any address, where reading them as a number directly
    // could be misaligned.
    std::memcpy(&raw, bytes, sizeof raw);
    // Mostly within -0.25..1.25 in fine steps; the top bit takes the raw float, NaN and infinity included.
    if ((raw & 0x80000000u) != 0) {
        float value = 0;
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }
    // Gives -0.25 for 0, 0.5 for 750000 and 1.25 for 1500000, so some edits fall outside 0..1.
    return static_cast<float>(raw % 1500001u) / 1000000.0f - 0.25f;
}

void edit(kit::Shape& shape, const std::uint8_t* op) {
    const float a = coordinate(op + 1);
    const float b = coordinate(op + 5);
    // Shares its byte with the first coordinate. The modulus lets it reach maxPoints and maxPoints
    // + 1, past any existing point, so the edits must cope with a bad index.
    const std::size_t index = static_cast<std::size_t>(op[1]) % (kit::Shape::maxPoints + 2);
    switch (op[0] % 11) {
    case 0:
        shape.addPoint(a, b);
        break;
    case 1:
        shape.movePoint(index, a, b);
        break;
    case 2:
        shape.removePoint(index);
        break;
    case 3:
        shape.setTension(index, b);
        break;
    case 4:
        // The third coordinate overlaps the last two bytes of a and the first two of b, which
        // keeps the edit within its nine bytes.
        shape.removePointsBetween(a, b, coordinate(op + 3));
        break;
    case 5:
        shape.setStep(index % (kit::Shape::maxSteps + 2), b);
        break;
    case 6:
        shape.doubleSteps();
        break;
    case 7:
        shape.halveSteps();
        break;
    case 8:
        shape.mode = kit::ShapeMode::Steps;
        break;
    case 9:
        shape.mode = kit::ShapeMode::Curve;
        break;
    default:
        (void)shape.valueAt(a);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* end = data + size;
    // Without a NUL this is the end, so the whole input is text and no edits follow.
    const auto* nul = std::find(data, end, std::uint8_t{0});
    const std::string_view text(reinterpret_cast<const char*>(data), static_cast<std::size_t>(nul - data));

    kit::Shape shape;
    const std::string before = shape.toText();
    // A refusal does not end the run: the edits then work on the shape as constructed.
    if (!shape.parse(text)) {
        if (shape.toText() != before) {
            fault("a refused text changed the shape", shape);
        }
    }
    checkInvariants(shape);
    checkRendered(shape);
    checkText(shape);

    constexpr std::size_t opBytes = 9;
    const std::uint8_t* op = nul == end ? end : nul + 1;
    // Compares the bytes left, so a tail shorter than nine is ignored and edit does not read past
    // the end.
    for (; end - op >= static_cast<std::ptrdiff_t>(opBytes); op += opBytes) {
        edit(shape, op);
        // Checked inside the loop so that a fault shows the shape right after the edit that broke
        // it.
        checkInvariants(shape);
    }
    checkRendered(shape);
    checkText(shape);
    return 0;
}
