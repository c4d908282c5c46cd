/*
 * Turns new scope columns into pulses and draws them crossing a row of blocks. collect runs an
 * envelope and a gate over the unread columns, adds a marker at an opening, then moves the markers
 * and removes those past the end. draw shows them on the line and brightens the boxes they are in,
 * and drawTrail strokes the stretch covered since the previous trail. Read position, envelope and
 * gate persist between calls, so a hit spread over two collects still starts one pulse.
 */
#include "kit/ui/widgets/FlowTrace.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/glyph/Glow.h"
#include "kit/ui/widgets/ScopeColumns.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kit::ui {

namespace {

constexpr double releaseSeconds = 0.05;
constexpr double crossingSeconds = 0.6;
constexpr float gateLevel = 0.05f;
constexpr float lineInset = 28; // room for "IN" and "OUT"
constexpr float textSize = 9;
constexpr float markerRadius = 3;

} // namespace

FlowTrace::FlowTrace(const ScopeBuffer& scope, std::vector<Block> blocks)
    : source_(&scope), blocks_(std::move(blocks)) {
    // collect never holds more than maxMarkers, so adding a marker does not reallocate.
    markers_.reserve(maxMarkers);
}

void FlowTrace::collect(double dt) {
    const double columnSeconds = static_cast<double>(source_->columnLength()) / source_->sampleRate();
    // The envelope's factor for one column: 480 samples at 48000 Hz last 0.01 s, which gives
    // exp(-0.2), about 0.82.
    const auto decay = static_cast<float>(std::exp(-columnSeconds / releaseSeconds));
    // The release is applied per column and not per call, so the envelope does not depend on how
    // the columns are divided among calls. The returned position is where the next call resumes.
    readPos_ = readNewColumns(*source_, readPos_, [&](std::uint64_t, const ScopeBuffer::Column& column) {
        const float peak = std::max(std::abs(column.minimum), std::abs(column.maximum));
        // Jumps up to a louder peak at once and otherwise decays. After a full-scale peak of 1.0
        // followed by silence it takes about 0.15 s (0.05 * ln 20) to fall to the gate level.
        envelope_ = std::max(decay * envelope_, peak);
        // One pulse per opening of the gate; a hit that keeps it open starts no more.
        if (!gate_ && envelope_ > gateLevel && markers_.size() < maxMarkers) {
            markers_.push_back({});
        }
        // Updated even when the markers are at their limit, so an opening at that moment is
        // dropped and not made up for once a place is free.
        gate_ = envelope_ > gateLevel;
    });
    // dt is in seconds: 0.03 moves a pulse by 0.05 of the line. A pulse added just above moves in
    // this same call, so it is first drawn a little past the start.
    for (Marker& marker : markers_) {
        marker.pos += dt / crossingSeconds;
    }
    std::erase_if(markers_, [](const Marker& marker) { return marker.pos > 1; });
}

bool FlowTrace::hasActivity() const {
    // Unread columns count even when they are silent, since the envelope and the read position
    // have yet to catch up with them.
    return !markers_.empty() || source_->columnsWritten() != readPos_;
}

void FlowTrace::draw(NVGcontext* context, Rect rect, float glow) {
    const float x0 = rect.x + lineInset;
    const float x1 = rect.x + rect.w - lineInset;
    const float lineY = rect.y + rect.h / 2;
    const std::size_t n = blocks_.size();
    // Without blocks the slot is 0, which avoids the division; the loops are then skipped and the
    // line runs unbroken from IN to OUT.
    const float slot = n > 0 ? (x1 - x0) / static_cast<float>(n) : 0;
    const float boxWidth = 0.84f * slot;
    const float boxHeight = std::min(44.0f, rect.h / 2);
    // Centres a box in its slot. With a slot of 100 the box is 84 wide, and the first one spans 8
    // to 92 from x0.
    const auto boxLeft = [&](std::size_t i) {
        return x0 + (static_cast<float>(i) + 0.5f) * slot - 0.42f * slot;
    };
    const auto markerX = [&](const Marker& marker) {
        return x0 + (x1 - x0) * static_cast<float>(marker.pos);
    };
    const NVGcolor accent = themeColour(currentTheme().accent);

    // The line, broken by the boxes.
    nvgBeginPath(context);
    // Holds the right edge of the previous box, so each piece covers just the gap before the next
    // one. All pieces go into one path and are stroked together.
    float from = x0;
    for (std::size_t i = 0; i < n; ++i) {
        nvgMoveTo(context, from, lineY);
        nvgLineTo(context, boxLeft(i), lineY);
        from = boxLeft(i) + boxWidth;
    }
    nvgMoveTo(context, from, lineY);
    nvgLineTo(context, x1, lineY);
    nvgStrokeWidth(context, 1);
    nvgStrokeColor(context, themeColour(palette::line, 0.8f));
    nvgStroke(context);
    const NVGcolor muted = themeColour(palette::mutedText);
    drawText(context, x0 - 4, lineY, "IN", fonts::mono, textSize, muted, NVG_ALIGN_RIGHT | NVG_ALIGN_MIDDLE);
    drawText(context, x1 + 4, lineY, "OUT", fonts::mono, textSize, muted, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);

    for (std::size_t i = 0; i < n; ++i) {
        const Rect box{boxLeft(i), lineY - boxHeight / 2, boxWidth, boxHeight};
        const bool on = blocks_[i].isOn && blocks_[i].isOn();
        // Tests the pulse's centre, with both edges of the box included. Only a block that is on
        // shows the result.
        const bool passing = std::any_of(markers_.begin(), markers_.end(), [&](const Marker& marker) {
            const float x = markerX(marker);
            return x >= box.x && x <= box.x + box.w;
        });
        roundedRect(context, box, 3);
        if (on && passing) {
            nvgFillColor(context, themeColour(currentTheme().accent, 0.45f));
            nvgFill(context);
            glowStroke(context, accent, 1, glow);
        } else if (on) {
            nvgFillColor(context, themeColour(currentTheme().accent, 0.28f));
            nvgFill(context);
            nvgStrokeWidth(context, 1);
            nvgStrokeColor(context, accent);
            nvgStroke(context);
        } else {
            nvgStrokeWidth(context, 1);
            nvgStrokeColor(context, themeColour(palette::line));
            nvgStroke(context);
        }
        const std::string label = upper(blocks_[i].label);
        // A label that does not fit is left out whole, not cut.
        if (textWidth(context, label, fonts::mono, textSize) <= box.w - 4) {
            drawText(context, box.x + box.w / 2, lineY, label, fonts::mono, textSize,
                     themeColour(on ? palette::brightText : palette::mutedText),
                     NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
        }
    }

    for (const Marker& marker : markers_) {
        nvgBeginPath(context);
        nvgCircle(context, markerX(marker), lineY, markerRadius);
        nvgFillColor(context, themeColour(palette::brightText));
        nvgFill(context);
        glowStroke(context, accent, 1, glow);
    }
}

void FlowTrace::drawTrail(NVGcontext* context, Rect rect, float glow) {
    (void)glow;
    const float x0 = rect.x + lineInset;
    const float x1 = rect.x + rect.w - lineInset;
    const float lineY = rect.y + rect.h / 2;
    nvgLineCap(context, NVG_ROUND);
    for (Marker& marker : markers_) {
        // A pulse without a trail yet starts at its own position. Using the -1 directly would draw
        // a stroke from far left of the line.
        const double from = marker.prevPos < 0 ? marker.pos : marker.prevPos;
        nvgBeginPath(context);
        nvgMoveTo(context, x0 + (x1 - x0) * static_cast<float>(from), lineY);
        nvgLineTo(context, x0 + (x1 - x0) * static_cast<float>(marker.pos), lineY);
        nvgStrokeWidth(context, 6);
        nvgStrokeColor(context, themeColour(currentTheme().accent, 0.16f));
        nvgStroke(context);
        // The next stroke starts where this one ended, so the pieces join up however many collects
        // lie between two trails.
        marker.prevPos = marker.pos;
    }
    // The cap is context state, so it is set back or later strokes would get round ends too.
    nvgLineCap(context, NVG_BUTT);
}

} // namespace kit::ui
