/*
 * Draws a response curve and its draggable points for each band set in use, and turns drags and
 * wheel turns into parameter changes. Point positions are not stored: pointPosition works them out
 * from the parameters, for drawing and hit testing alike. A press picks the nearest point and
 * begins gestures, drags set values within them, and release ends them; grab carries the point
 * between these calls. The wheel and the parameter lookup use the point under the last hover
 * position instead.
 */
#include "kit/ui/widgets/EqCurve.h"

#include "kit/Plugin.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/widgets/FrequencyAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit::ui {
namespace {

constexpr double gainRangeDb = 24; // the top and bottom edges
constexpr float grabDistance = 9;  // a point is grabbed from closer than this
constexpr int curvePoints = 192;   // the response is drawn through this many points
constexpr float pointRadius = 5;
constexpr float strokeWidth = 1.5f;
constexpr float labelSizeUnits = 9;
constexpr float labelLift = 9; // the label's bottom sits this far above the point
constexpr double qStep = 0.03; // of the normalised range per wheel notch
constexpr double fineQStep = 0.006;

// A negative id means that the point has no such parameter, which callers see as null.
const ParamDef* definitionOf(const Plugin& plugin, std::int32_t id) {
    return id >= 0 ? plugin.params().definition(static_cast<ParamId>(id)) : nullptr;
}

/// A point without a frequency parameter has nowhere to be.
bool shown(const EqCurve::Point& point) {
    return point.hzParam >= 0 && (!point.visible || point.visible());
}

// A set without a response is out of use, so code past this test may call response unchecked. A
// set without an active function counts as active.
bool inUse(const EqCurve::BandSet& set) {
    return set.response && (!set.active || set.active());
}

NVGcolor colourOf(const EqCurve::BandSet& set) {
    return set.colour ? set.colour() : themeColour(currentTheme().accent);
}

} // namespace

EqCurve::EqCurve(Plugin& owner, Rect bounds, std::vector<BandSet> bandSets)
    : Widget(bounds), plugin(&owner), sets(std::move(bandSets)) {}

float EqCurve::gainY(double gainDb) const noexcept {
    // NaN would pass through std::clamp unchanged, so it is placed at 0 dB. Gains beyond the range
    // lie on the edges.
    const double t = std::isnan(gainDb) ? 0.0 : std::clamp(gainDb / gainRangeDb, -1.0, 1.0);
    // y grows downwards, so a positive gain is subtracted: in a box from y = 0 and 200 high, +12
    // dB gives t = 0.5 and y = 100 - 50 = 50.
    return rect.y + rect.h / 2 - static_cast<float>(t) * rect.h / 2;
}

kit::ui::Point EqCurve::pointPosition(const BandSet& set, const Point& point) const {
    const double hz = point.hzParam >= 0 ? plugin->params().value(static_cast<ParamId>(point.hzParam)) : 0.0;
    // A point without a gain parameter rides on its set's curve, at the response for its own
    // frequency.
    const double gainDb = point.gainParam >= 0 ? plugin->params().value(static_cast<ParamId>(point.gainParam))
                          : set.response       ? set.response(hz)
                                               : 0.0;
    return {frequencyX(hz, rect), gainY(gainDb)};
}

EqCurve::Grab EqCurve::pointAt(kit::ui::Point at) const {
    Grab found;
    // The search runs backwards because draw paints forwards: of two points in the same place, the
    // one painted on top is found.
    float best = std::numeric_limits<float>::max();
    // Last to first, and only a strictly nearer point replaces one found: on a tie the later one wins.
    for (std::size_t s = sets.size(); s-- > 0;) {
        const BandSet& set = sets[s];
        if (!inUse(set)) {
            continue;
        }
        for (std::size_t p = set.points.size(); p-- > 0;) {
            if (!shown(set.points[p])) {
                continue;
            }
            const kit::ui::Point position = pointPosition(set, set.points[p]);
            const float distance = std::hypot(position.x - at.x, position.y - at.y);
            if (distance < grabDistance && distance < best) {
                best = distance;
                found = {s, p, true};
            }
        }
    }
    return found;
}

// Gives null when nothing is held or when the indices no longer fit the sets. The pointer leads
// into the sets' own vectors, so it must not be kept across a change to them.
const EqCurve::Point* EqCurve::grabbed(const Grab& which) const noexcept {
    if (!which.held || which.set >= sets.size() || which.point >= sets[which.set].points.size()) {
        return nullptr;
    }
    return &sets[which.set].points[which.point];
}

void EqCurve::draw(NVGcontext* context) {
    const float middle = rect.y + rect.h / 2;
    nvgBeginPath(context);
    nvgMoveTo(context, rect.x, middle);
    nvgLineTo(context, rect.x + rect.w, middle);
    nvgStrokeWidth(context, 1);
    nvgStrokeColor(context, themeColour(palette::line, palette::gridAlpha));
    nvgStroke(context);

    // During a drag the held point stays lit even when the pointer is elsewhere; otherwise the
    // point under the pointer is lit.
    Grab highlighted = grab;
    if (!highlighted.held && hovered) {
        highlighted = pointAt(hoverPoint);
    }
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const BandSet& set = sets[s];
        if (!inUse(set)) {
            continue;
        }
        const NVGcolor colour = colourOf(set);
        nvgBeginPath(context);
        for (int j = 0; j < curvePoints; ++j) {
            // Dividing by one less than the count puts the first sample on the left edge and the
            // last, j = 191, on the right edge. Samples are evenly spaced across the box, and
            // frequencyAt gives the frequency for each.
            const float px = rect.x + static_cast<float>(j) * rect.w / (curvePoints - 1);
            const float py = gainY(set.response(frequencyAt(px, rect)));
            if (j == 0) {
                nvgMoveTo(context, px, py);
            } else {
                nvgLineTo(context, px, py);
            }
        }
        nvgStrokeWidth(context, strokeWidth);
        nvgStrokeColor(context, colour);
        nvgStroke(context);

        // Points follow their own set's curve so that they lie on top of it, though a later set's
        // curve may cross them.
        for (std::size_t p = 0; p < set.points.size(); ++p) {
            const Point& point = set.points[p];
            if (!shown(point)) {
                continue;
            }
            const kit::ui::Point at = pointPosition(set, point);
            const bool lit = highlighted.held && highlighted.set == s && highlighted.point == p;
            nvgBeginPath(context);
            nvgCircle(context, at.x, at.y, pointRadius);
            // An unlit point is filled with the panel colour, which hides the curve beneath it.
            nvgFillColor(context, lit ? colour : themeColour(palette::panel));
            nvgFill(context);
            nvgStrokeWidth(context, strokeWidth);
            nvgStrokeColor(context, colour);
            nvgStroke(context);
            if (!point.label.empty()) {
                drawText(context, at.x, at.y - labelLift, point.label, fonts::mono, labelSizeUnits, colour,
                         NVG_ALIGN_CENTER | NVG_ALIGN_BOTTOM);
            }
        }
    }
}

std::optional<Help> EqCurve::help() const {
    return Help{
        "EQ curve",
        "What the EQ does to each frequency. Drag a band's point sideways for its frequency and up or "
        "down for its gain; the wheel over it sets its Q. A cut's point sits on the curve and moves "
        "only sideways. Right-click a point for its frequency's menu."};
}

std::optional<std::uint32_t> EqCurve::paramUnderPointer() const {
    const Point* point = grabbed(pointAt(hoverPoint));
    if (point == nullptr) {
        return std::nullopt;
    }
    // pointAt returns only shown points, whose hzParam is not negative, so the cast keeps the id.
    return static_cast<std::uint32_t>(point->hzParam);
}

void EqCurve::press(kit::ui::Point at, Modifiers) {
    grab = pointAt(at);
    const Point* point = grabbed(grab);
    if (point == nullptr) {
        return;
    }
    // Both gestures begin here, even if the drag then moves only one of the values; release has to
    // end the same ones.
    plugin->beginGesture(static_cast<ParamId>(point->hzParam));
    if (point->gainParam >= 0) {
        plugin->beginGesture(static_cast<ParamId>(point->gainParam));
    }
}

void EqCurve::drag(kit::ui::Point at, Modifiers) {
    const Point* point = grabbed(grab);
    if (point == nullptr) {
        return;
    }
    if (const ParamDef* hz = definitionOf(*plugin, point->hzParam)) {
        // The point goes to the pointer itself: its offset from the pointer at the press is not
        // kept, so the first drag can make it jump by a few units.
        plugin->setParam(hz->id, hz->clamp(frequencyAt(at.x, rect)));
    }
    if (const ParamDef* gain = definitionOf(*plugin, point->gainParam)) {
        const float half = rect.h / 2;
        // The reverse of gainY: in a box from y = 0 and 200 high, y = 50 gives t = 0.5, so 12 dB.
        // Above or below the box t stays at 1 or -1, and a box without height gives 0 dB instead
        // of a division by zero.
        const double t = half > 0 ? std::clamp((rect.y + half - at.y) / half, -1.0f, 1.0f) : 0.0f;
        plugin->setParam(gain->id, gain->clamp(t * gainRangeDb));
    }
}

void EqCurve::release() {
    // grabbed does not ask whether the point is shown, so a point hidden in mid-drag still has its
    // gestures ended.
    if (const Point* point = grabbed(grab)) {
        plugin->endGesture(static_cast<ParamId>(point->hzParam));
        if (point->gainParam >= 0) {
            plugin->endGesture(static_cast<ParamId>(point->gainParam));
        }
    }
    // Drag calls after this do nothing until a press finds a point again.
    grab = {};
}

void EqCurve::wheel(float delta, Modifiers modifiers) {
    // Looked up from the hover position, so the wheel needs no press first. A point without a Q
    // parameter ignores it.
    const Point* point = grabbed(pointAt(hoverPoint));
    const ParamDef* q = point != nullptr ? definitionOf(*plugin, point->qParam) : nullptr;
    if (q == nullptr) {
        return;
    }
    const double step = modifiers.fine ? fineQStep : qStep;
    // Steps are taken on the normalised scale and then mapped back: from 0.5 a delta of 2 goes to
    // 0.56, or to 0.512 with the fine modifier.
    const double position =
        std::clamp(q->normalize(plugin->params().value(q->id)) + step * static_cast<double>(delta), 0.0, 1.0);
    plugin->setParamWithGesture(q->id, q->denormalize(position));
}

void EqCurve::hover(kit::ui::Point at) {
    hoverPoint = at;
}

} // namespace kit::ui
