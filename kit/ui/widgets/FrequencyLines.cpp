/*
 * Draws vertical lines at frequencies and lets the pointer drag those bound to a parameter. lineAt
 * does the hit test for the highlight, for paramUnderPointer and for press; press stores its
 * answer in held, so drag and release stay with that line wherever the pointer goes. Positions are
 * computed from the parameter's current value on each use. Since held is an index, lines must keep
 * its order during a drag.
 */
#include "kit/ui/widgets/FrequencyLines.h"

#include "kit/Plugin.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/widgets/FrequencyAxis.h"

#include <algorithm>
#include <cmath>

namespace kit::ui {
namespace {

constexpr float grabDistance = 6; // a line is grabbed this close to it, sideways
constexpr float gripSize = 6;
constexpr float labelSizeUnits = 9;
constexpr float labelOffsetX = 4;
constexpr float labelOffsetY = 10;

bool shown(const FrequencyLines::Line& line) {
    return !line.visible || line.visible();
}

} // namespace

FrequencyLines::FrequencyLines(Plugin& owner, Rect bounds, std::vector<Line> frequencyLines)
    : Widget(bounds), plugin(&owner), lines(std::move(frequencyLines)) {}

double FrequencyLines::valueOf(const Line& line) const {
    return line.param >= 0 ? plugin->params().value(static_cast<ParamId>(line.param)) : line.frequency;
}

const FrequencyLines::Line* FrequencyLines::lineOf(std::int32_t index) const noexcept {
    // Rejects -1 for "none" and also an index past the end, which can occur because lines and held
    // are public and may change between events.
    return index >= 0 && static_cast<std::size_t>(index) < lines.size()
               ? &lines[static_cast<std::size_t>(index)]
               : nullptr;
}

std::int32_t FrequencyLines::lineAt(Point at) const {
    std::int32_t found = -1;
    // Starts at the limit, so a line exactly 6 units away still counts. With the pointer at 100
    // and lines at 95 and 103, best goes from 6 to 5 to 3 and the second line is found.
    float best = grabDistance;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.param < 0 || !shown(line)) {
            continue; // marks are never grabbed
        }
        // Only the sideways distance counts, so a line can be grabbed at any height, not just at
        // its grip.
        const float distance = std::fabs(frequencyX(valueOf(line), rect) - at.x);
        // First to last, and an equal distance replaces: on a tie the later line wins.
        if (distance <= best) {
            best = distance;
            found = static_cast<std::int32_t>(i);
        }
    }
    return found;
}

void FrequencyLines::draw(NVGcontext* context) {
    // hoverPoint keeps its last value once the pointer has left, so without the hovered test a
    // line could stay highlighted.
    const std::int32_t under = hovered ? lineAt(hoverPoint) : -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (!shown(line)) {
            continue;
        }
        const bool mark = line.param < 0;
        const auto index = static_cast<std::int32_t>(i);
        // A one-unit stroke is centred on its path: 100.3 becomes 100.5, and the stroke fills 100
        // to 101 instead of straddling two columns.
        const float lx = std::round(frequencyX(valueOf(line), rect)) + 0.5f; // a crisp vertical line
        const NVGcolor colour = mark          ? themeColour(palette::mutedText)
                                : line.colour ? line.colour()
                                              : themeColour(currentTheme().accent);
        // The held line stays thick even when the pointer is beyond the grab distance, for example
        // when the parameter's range has stopped it.
        const bool thick = !mark && (index == held || index == under);
        nvgBeginPath(context);
        nvgMoveTo(context, lx, rect.y);
        nvgLineTo(context, lx, rect.y + rect.h);
        nvgStrokeWidth(context, thick ? 2.0f : 1.0f);
        nvgStrokeColor(context, colour);
        nvgStroke(context);
        if (!mark) {
            nvgBeginPath(context);
            nvgRect(context, lx - gripSize / 2, rect.y, gripSize, gripSize);
            nvgFillColor(context, colour);
            nvgFill(context);
        }
        if (!line.label.empty()) {
            drawText(context, lx + labelOffsetX, rect.y + labelOffsetY, line.label, fonts::mono,
                     labelSizeUnits, colour, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
        }
    }
}

std::optional<Help> FrequencyLines::help() const {
    return Help{"Frequency lines",
                "Drag a line sideways to set its frequency; right-click it for Reset and the "
                "host's entries. A line without a knob is a mark."};
}

std::optional<std::uint32_t> FrequencyLines::paramUnderPointer() const {
    // lineAt skips marks, so a line found here has a param of 0 or more and the cast to unsigned
    // keeps its value.
    const Line* line = lineOf(lineAt(hoverPoint));
    return line != nullptr ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(line->param))
                           : std::nullopt;
}

void FrequencyLines::press(Point at, Modifiers) {
    // A press out of reach of the lines leaves held at -1, and the drag and release that follow
    // then do nothing.
    held = lineAt(at);
    if (const Line* line = lineOf(held)) {
        plugin->beginGesture(static_cast<ParamId>(line->param));
    }
}

void FrequencyLines::drag(Point at, Modifiers) {
    const Line* line = lineOf(held);
    if (line == nullptr) {
        return;
    }
    const ParamId id = static_cast<ParamId>(line->param);
    if (const ParamDef* definition = plugin->params().definition(id)) {
        // The middle of the rect gives 20 * sqrt(1000), about 632 Hz. The parameter's range may be
        // narrower than the axis: with a maximum of 500 the value stops there while the pointer
        // moves on.
        plugin->setParam(id, std::clamp(frequencyAt(at.x, rect), definition->minimum, definition->maximum));
    }
}

void FrequencyLines::release() {
    if (const Line* line = lineOf(held)) {
        // Closes the gesture that press opened on the same parameter. held is cleared only
        // afterwards, because the line is looked up through it.
        plugin->endGesture(static_cast<ParamId>(line->param));
    }
    held = -1;
}

void FrequencyLines::hover(Point at) {
    hoverPoint = at;
}

} // namespace kit::ui
