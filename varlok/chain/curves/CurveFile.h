#pragma once

#include "kit/Result.h"
#include "kit/dsp/Shape.h"
#include "varlok/chain/curves/CurveTable.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {
class Plugin;
} // namespace kit

// Curves that come from outside the library: drawn shapes, curve files and WAV files, each turned into the
// 4097 values of a curve table. All of it is main-thread work.
//
// A curve file (".zentucurve") is a small text, read line by line:
//
//     zentucurve 1
//     # comments and empty lines are skipped
//     name Lean Fold
//     point -1 -1
//     point 0.2 0.6
//     point 1 1
//
// or, instead of points, one line "shape <text of a kit::Shape>". Points are joined by straight lines and the
// ends held flat beyond the first and last; a shape's 0..1 range maps onto the curve's -1..1 both ways.

namespace qov::varlok {

class CurveSlots;

/// One corner of a curve file, in the curve's own -1..1 ranges.
struct CurveFilePoint {
    float x = 0;
    float y = 0;
};

/// What a curve file holds.
struct CurveFile {
    std::string name; ///< possibly empty
    std::vector<CurveFilePoint> points;
    kit::Shape shape;
    bool hasShape = false;
};

inline constexpr std::size_t maxCurveFilePoints = 1024;

/// The file dialog's filter: its shown name and its patterns.
inline constexpr std::pair<std::string_view, std::string_view> curveFileFilter{"Curves",
                                                                               "*.zentucurve;*.wav;*.wave"};

/// The file, or the first fault with its line number ("line 3: unknown: scale").
kit::Result<CurveFile> parseCurveFile(std::string_view text);

/// The file's curve, normalised to a peak of 1; all zeros without points or shape.
CurveValues fileTable(const CurveFile& file);

/// The whole WAV file spread over the input range (first frame at -1, last at +1; stereo as the mean of both
/// channels), normalised to a peak of 1. Samples that are not finite count as 0.
kit::Result<CurveValues> wavToCurve(std::span<const std::uint8_t> bytes);

/// The shape's 0..1 mapped onto -1..1 both ways, normalised to a peak of 1. Unlike a library curve it is not
/// shifted through the origin: a shape flat at 0.5 is silence.
CurveValues drawnTable(const kit::Shape& shape);

/// The straight drawn line: the identity y = x.
CurveValues defaultDrawnTable();

/// The straight line from (0, 0) to (1, 1) that every slot's drawing starts from.
kit::Shape straightShape();

/// [main-thread] The editor's load of a picked or dropped file into the curve slot of a stage (0, 1) and
/// curve (0 A, 1 B): ".wav" and ".wave" (any case) as WAV, anything else as curve text. On success the slot's
/// curve parameter becomes "File" in one host gesture; on failure nothing changes.
kit::Result<void> loadCurveFile(kit::Plugin& plugin, CurveSlots& slots, int stage, int b,
                                const std::filesystem::path& path);

} // namespace qov::varlok
