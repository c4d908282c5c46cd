/*
 * Turns the peak words of two channels into falling bars, a held segment and a number. Each tick
 * takes the words, converts them to decibels and updates every channel's level and hold; draw only
 * reads these and maps them to segments through litCount. Level and hold start at the -60 dB
 * floor, and tick keeps them from going under it.
 */
#include "kit/ui/widgets/Meter.h"

#include "kit/NumberText.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kit::ui {
namespace {

constexpr float floorDb = -60;
constexpr float rangeDb = 60;
constexpr double fallDbPerSecond = 24;
constexpr double holdSeconds = 1.5;
constexpr float segmentGap = 2;
constexpr float columnWidth = 7;
constexpr float columnPitch = 9; // from the left column's edge to the right one's
constexpr float numberSize = 10;
constexpr std::uint32_t overColour = palette::errorText; // a mix bus would clip

/// Segment colours by band, lit then unlit.
struct Band {
    float belowDb; ///< the band holds the segments whose centre lies below this
    std::uint32_t lit;
    std::uint32_t unlit;
};
// The order matters: draw gives each band the segments that the earlier bands left, so the limits
// must rise and the infinite one must come last to take the rest. With 24 segments of 2.5 dB,
// green gets 0 to 18, yellow 19 to 22 and red 23.
constexpr std::array<Band, 3> bands{{
    {-12, 0x97D100, 0x2E3E14},                                    // green
    {-3, 0xFFE65A, 0x3F3815},                                     // yellow
    {std::numeric_limits<float>::infinity(), 0xD62E5C, 0x522A30}, // red
}};

// A count of zero or less becomes one, because fit, litCount and draw divide by it.
int segmentCount(const Meter::Layout& layout) {
    return std::max(1, layout.segments);
}

/// The segments lit by a level: those whose lower edge lies below it.
int litCount(float db, int segments) {
    const double perSegment = static_cast<double>(rangeDb) / segments;
    // At -12 dB with 24 segments, 48 / 2.5 = 19.2 rounds up to 20 lit. The clamp comes before the
    // cast, so that a level above 0 dB fills the column and no out-of-range value reaches the int
    // conversion.
    const double lit = std::ceil(static_cast<double>(db - floorDb) / perSegment);
    return static_cast<int>(std::clamp(lit, 0.0, static_cast<double>(segments)));
}

} // namespace

// --- Layout -----------------------------------------------------------------------------------------------

Meter::Layout Meter::Layout::fit(Layout layout, float height) noexcept {
    // No gap follows the last segment, so one is added back before dividing. A height of 200 with
    // 24 segments and the 14-unit top gives floor(184 / 24) = 7, hence segments 5 high.
    const float pitch =
        std::floor((height - layout.top() - 4 + segmentGap) / static_cast<float>(segmentCount(layout)));
    layout.segmentSize = std::max(1.0f, pitch - segmentGap);
    return layout;
}

float Meter::Layout::columnHeight() const noexcept {
    return (segmentSize + segmentGap) * static_cast<float>(segmentCount(*this)) - segmentGap;
}

// --- Meter ------------------------------------------------------------------------------------------------

Meter::Meter(Rect bounds, std::string name, std::atomic<float>* leftPeak, std::atomic<float>* rightPeak,
             Layout segments)
    : Widget(bounds), label(std::move(name)), layout(segments) {
    channels[0].peak = leftPeak;
    channels[1].peak = rightPeak;
}

void Meter::tick(double dt) {
    const auto fall = static_cast<float>(fallDbPerSecond * dt);
    for (Channel& channel : channels) {
        const float peak = channel.peak != nullptr ? channel.peak->exchange(0, std::memory_order_relaxed) : 0;
        // A word that is not a finite number (a broken signal) reads as nothing: it would stick the bar.
        const float fresh =
            peak > 0 && std::isfinite(peak) ? 20 * std::log10(peak) : -std::numeric_limits<float>::infinity();
        // A higher peak shows at once; otherwise the bar drops by this tick's share, 0.4 dB for a
        // dt of 1/60 second. The floor also absorbs the minus infinity that stands for silence.
        channel.level = std::max({fresh, channel.level - fall, floorDb});
        // An equal peak counts too, so a steady tone keeps restarting the hold time.
        if (fresh >= channel.hold) {
            channel.hold = fresh;
            channel.holdTime = 0;
        } else {
            channel.holdTime += dt;
            if (channel.holdTime > holdSeconds) {
                // The falling hold stops at the bar, which is itself never below the floor, so
                // after silence both rest at exactly -60 dB and animating can answer false.
                channel.hold = std::max(channel.hold - fall, channel.level);
            }
        }
    }
}

bool Meter::animating() const {
    return std::any_of(channels.begin(), channels.end(), [](const Channel& channel) {
        // This only looks at the word. Taking it here would leave nothing for the next tick to
        // show.
        return (channel.peak != nullptr && channel.peak->load(std::memory_order_relaxed) > 0) ||
               channel.level > floorDb || channel.hold > floorDb;
    });
}

std::optional<Help> Meter::help() const {
    return Help{label,
                "The peak level of the left and right channel: green up to -12 dB, yellow up to -3 dB, "
                "red above. The highest peak stays lit a moment and the number shows it, red above 0 "
                "dB, where a mix bus would clip."};
}

void Meter::draw(NVGcontext* context) {
    const int segments = segmentCount(layout);
    const float perSegmentDb = rangeDb / static_cast<float>(segments);
    const float size = layout.segmentSize;
    const float bottom = rect.y + layout.top() + layout.columnHeight();
    // The two columns span 9 + 7 = 16 units, so half of that centres them.
    const float leftX = std::round(rect.x + rect.w / 2 - 8);

    std::array<int, 2> lit{};
    std::array<int, 2> holdIndex{};
    for (std::size_t c = 0; c < channels.size(); ++c) {
        lit[c] = litCount(channels[c].level, segments);
        // The hold marks the topmost segment its level would light: -12 dB lights 20 of 24, so
        // index 19. At the floor it is -1, which matches no segment.
        holdIndex[c] = channels[c].hold <= floorDb ? -1 : litCount(channels[c].hold, segments) - 1;
    }
    // One path for each band and state: six fills for the whole meter.
    int first = 0;
    for (const Band& band : bands) {
        int end = first;
        while (end < segments && (static_cast<float>(end) + 0.5f) * perSegmentDb + floorDb < band.belowDb) {
            ++end;
        }
        for (const bool on : {true, false}) {
            nvgBeginPath(context);
            for (std::size_t c = 0; c < channels.size(); ++c) {
                const float x = leftX + columnPitch * static_cast<float>(c);
                for (int j = first; j < end; ++j) {
                    // The lit pass takes the bar's segments and the hold's, the unlit pass exactly
                    // the others, so each segment is drawn once.
                    if ((j < lit[c] || j == holdIndex[c]) == on) {
                        nvgRect(context, x, bottom - static_cast<float>(j) * (size + segmentGap) - size,
                                columnWidth, size);
                    }
                }
            }
            nvgFillColor(context, themeColour(on ? band.lit : band.unlit));
            nvgFill(context);
        }
        first = end;
    }

    const float held = std::max(channels[0].hold, channels[1].hold);
    const bool silent = held <= floorDb;
    const std::uint32_t colour = held > 0 ? overColour : silent ? palette::mutedText : currentTheme().text;
    const float centre = rect.x + rect.w / 2;
    const float below = rect.y + layout.panelHeight() + 9;
    const int middle = NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE;
    drawText(context, centre, layout.compact ? below : rect.y + 8,
             silent ? std::string("-inf") : formatNumber("%.1f", static_cast<double>(held)), fonts::mono,
             numberSize, themeColour(colour), middle);
    if (!layout.compact) {
        drawLabel(context, centre, below, label, themeColour(palette::mutedText), middle);
    }
}

} // namespace kit::ui
