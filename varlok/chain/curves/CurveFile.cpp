/*
 * Turns curve text, WAV bytes and drawn shapes into curve tables. Text takes two steps:
 * parseCurveFile checks it line by line into a CurveFile, then fileTable samples that, going
 * through drawnTable when the file holds a shape. wavToCurve goes from bytes to table in one step.
 * Tables made from points, shapes and WAV files pass through normalisePeak last. No state is kept
 * between calls, and faults in the input come back as failures, with a line number where one line
 * is to blame.
 */
#include "varlok/chain/curves/CurveFile.h"

#include "kit/NumberText.h"
#include "kit/Wav.h"
#include "varlok/chain/curves/CurveMath.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace qov::varlok {
namespace {

constexpr std::string_view curveFileHeader = "zentucurve 1";

bool isBlankOrTab(char c) noexcept {
    return c == ' ' || c == '\t';
}

std::string_view skipBlanksAndTabs(std::string_view text) {
    while (!text.empty() && isBlankOrTab(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

/// A line without leading blanks and tabs and without trailing blanks, tabs and CR.
std::string_view cutLine(std::string_view line) {
    line = skipBlanksAndTabs(line);
    while (!line.empty() && (isBlankOrTab(line.back()) || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

/// A number of a point at the start of the text, in the plain decimal form (an optional minus, no plus, no
/// hexadecimal), finite and within -1..1. `rest` receives what follows.
std::optional<float> readCoordinate(std::string_view text, std::string_view& rest) {
    // The sign is set aside for this check only, so that "-0x1" is refused as well as "0x1"; the
    // number itself is read from the full text.
    const std::string_view unsignedPart = text.starts_with('-') ? text.substr(1) : text;
    if (unsignedPart.size() >= 2 && unsignedPart[0] == '0' &&
        (unsignedPart[1] == 'x' || unsignedPart[1] == 'X')) {
        return std::nullopt;
    }
    const std::optional<double> value = kit::readLeadingNumber(text, false, &rest);
    // The finite test has to stand beside the range tests: both comparisons are false for NaN,
    // which would otherwise pass.
    if (!value || !std::isfinite(*value) || *value < -1 || *value > 1) {
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

/// "x y": two coordinates apart, blanks and tabs around them.
std::optional<CurveFilePoint> readPoint(std::string_view text) {
    std::string_view rest;
    const std::optional<float> x = readCoordinate(skipBlanksAndTabs(text), rest);
    // At least one blank or tab has to follow x, so "0.5-0.5" is refused and not read as two
    // numbers.
    if (!x || rest.empty() || !isBlankOrTab(rest.front())) {
        return std::nullopt;
    }
    const std::optional<float> y = readCoordinate(skipBlanksAndTabs(rest), rest);
    if (!y || !skipBlanksAndTabs(rest).empty()) {
        return std::nullopt;
    }
    return CurveFilePoint{*x, *y};
}

std::string lineText(std::size_t lineNumber) {
    // A 64-bit line number has at most 20 digits, so the conversion cannot run out of room and its
    // error can be ignored.
    std::array<char, 24> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), lineNumber);
    (void)error;
    return "line " + std::string(digits.data(), end) + ": ";
}

} // namespace

kit::Result<CurveFile> parseCurveFile(std::string_view text) {
    if (text.empty()) {
        return kit::failure("an empty file");
    }
    CurveFile file;
    std::size_t lineNumber = 0;
    std::size_t lineStart = 0;
    bool lastLine = false;
    // Text that ends in a newline gives one more, empty line here, which is skipped like other
    // empty lines.
    while (!lastLine) {
        const std::size_t lineEnd = text.find('\n', lineStart);
        lastLine = lineEnd == std::string_view::npos;
        const std::string_view line =
            cutLine(text.substr(lineStart, lastLine ? std::string_view::npos : lineEnd - lineStart));
        // On the last line lineEnd is npos and this wraps to 0, but the loop ends before lineStart
        // is used again.
        lineStart = lineEnd + 1;
        ++lineNumber;
        const auto fail = [&](std::string_view message) {
            return kit::failure(lineText(lineNumber) + std::string(message));
        };

        if (lineNumber == 1) {
            if (line != curveFileHeader) {
                return fail("not a curve file (it starts with \"zentucurve 1\")");
            }
            continue;
        }
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        // Without a space find gives npos and the whole line is the keyword, with an empty value.
        // A bare "name" therefore sets an empty name.
        const std::string_view keyword = line.substr(0, line.find(' '));
        const std::string_view value = skipBlanksAndTabs(line.substr(keyword.size()));
        if (keyword == "name") {
            file.name = value;
        } else if (keyword == "point") {
            if (file.hasShape) {
                return fail("points and a shape in one file");
            }
            const std::optional<CurveFilePoint> point = readPoint(value);
            if (!point) {
                return fail("a point is two numbers, x and y, each -1..1");
            }
            // Compared as stored: two x that differ only beyond float precision would make an empty segment.
            if (!file.points.empty() && !(point->x > file.points.back().x)) {
                return fail("a point's x is past the one before");
            }
            if (file.points.size() >= maxCurveFilePoints) {
                return fail("more points than a curve takes");
            }
            file.points.push_back(*point);
        } else if (keyword == "shape") {
            // Together with the test under "point" this refuses a mix in either order, and a
            // second shape too.
            if (file.hasShape || !file.points.empty()) {
                return fail("one shape, without points");
            }
            if (!file.shape.parse(value)) {
                return fail("not a shape");
            }
            file.hasShape = true;
        } else {
            return fail("unknown: " + std::string(keyword));
        }
    }
    // Only the whole file can show this fault, so the message carries no line number.
    if (!file.hasShape && file.points.size() < 2) {
        return kit::failure("a curve needs two points or a shape");
    }
    return file;
}

CurveValues fileTable(const CurveFile& file) {
    if (file.hasShape) {
        return drawnTable(file.shape);
    }
    CurveValues y{};
    // A default-made CurveFile can get here without points, and front() and back() below need at
    // least one.
    if (file.points.empty()) {
        return y;
    }
    const std::vector<CurveFilePoint>& points = file.points;
    // Because x rises from entry to entry, the index never moves back and the points are walked
    // once for the whole table.
    std::size_t above = 0; // the first point at or above x; x only grows
    for (std::size_t i = 0; i < curvePoints; ++i) {
        const float x = curveInputAt(i);
        while (above < points.size() && points[above].x < x) {
            ++above;
        }
        if (above == 0) {
            y[i] = points.front().y;
        } else if (above == points.size()) {
            y[i] = points.back().y;
        } else {
            const CurveFilePoint& from = points[above - 1];
            const CurveFilePoint& to = points[above];
            // With points (-1, -1) and (0.2, 0.6), x = 0 gives -1 + 1.6 * 1 / 1.2 = 0.333. The
            // parser's rule that x strictly rises keeps the divisor above zero.
            y[i] = from.y + (to.y - from.y) * (x - from.x) / (to.x - from.x);
        }
    }
    normalisePeak(y);
    return y;
}

kit::Result<CurveValues> wavToCurve(std::span<const std::uint8_t> bytes) {
    kit::Result<kit::SampleData> sound = kit::readWav(bytes);
    if (!sound) {
        return kit::failure(sound.error());
    }
    const std::vector<float>& left = sound->left;
    const std::vector<float>& right = sound->right;
    const std::size_t frames = left.size();
    if (frames == 0) {
        return kit::failure("the WAV file holds no sound");
    }
    // The right channel counts only when it is as long as the left; otherwise the left is used
    // alone, which also keeps right[k] within bounds.
    const bool stereo = right.size() == frames;
    // In double, so that even the largest float samples cannot overflow into infinity on the way.
    const auto sampleAt = [&](std::size_t k) {
        const auto finite = [](float v) { return std::isfinite(v) ? static_cast<double>(v) : 0.0; };
        return stereo ? (finite(left[k]) + finite(right[k])) * 0.5 : finite(left[k]);
    };
    const auto lastFrame = static_cast<float>(frames - 1);
    CurveValues y{};
    for (std::size_t i = 0; i < curvePoints; ++i) {
        // Three frames over 4097 entries: entry 1024 lies at 1024 / 4096 * 2 = 0.5, halfway
        // between frames 0 and 1.
        const float position = static_cast<float>(i) / static_cast<float>(curvePoints - 1) * lastFrame;
        // Float rounds large frame numbers, possibly upwards: 16777219 becomes 16777220. The limit
        // keeps n on a real frame.
        const std::size_t n = std::min(static_cast<std::size_t>(position), frames - 1);
        // At the last frame m equals n, so the difference is 0 and the fraction has no effect. A
        // file of one frame works the same way.
        const std::size_t m = std::min(n + 1, frames - 1);
        const double fraction = static_cast<double>(position) - static_cast<double>(n);
        y[i] = static_cast<float>(sampleAt(n) + fraction * (sampleAt(m) - sampleAt(n)));
    }
    normalisePeak(y);
    return y;
}

CurveValues drawnTable(const kit::Shape& shape) {
    CurveValues y{};
    for (std::size_t i = 0; i < curvePoints; ++i) {
        // Input 0.5 reads the shape at 0.75, and a shape value of 0.75 there comes back as 2 *
        // 0.75 - 1 = 0.5.
        y[i] = 2 * shape.valueAt((curveInputAt(i) + 1) * 0.5f) - 1;
    }
    normalisePeak(y);
    return y;
}

kit::Shape straightShape() {
    kit::Shape shape;
    // This is the only change to a default shape. On the straight line drawnTable gives 2 * ((x +
    // 1) / 2) - 1, which is x again.
    shape.points[0].tension = 0;
    return shape;
}

CurveValues defaultDrawnTable() {
    return drawnTable(straightShape());
}

} // namespace qov::varlok
