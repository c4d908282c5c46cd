#include "kit/ui/widgets/WaveformTrace.h"

#include "kit/ui/Colour.h"
#include "kit/ui/glyph/Glow.h"
#include "kit/ui/widgets/ScopeColumns.h"

#include <algorithm>
#include <cmath>

namespace kit::ui {

namespace {

constexpr double scrollColumnSeconds = 1.0 / 256; // 1024 columns show 4 seconds
constexpr float fillAlpha = 0.28f;
constexpr float trailAlpha = 0.16f;

float lineAlpha(float glow) {
    return (glow * 0.6f + 0.4f) * 0.8f;
}

} // namespace

void WaveformTrace::collect(double dt) {
    (void)dt;
    const double cycleBeats = cycle_ ? cycle_() : 0;
    if (cycleBeats != lastCycle_ || std::isnan(cycleBeats) || std::isnan(lastCycle_)) {
        clearColumns();
        lastCycle_ = cycleBeats;
        lastColumn_ = noColumn;
    }
    readPos_ = readNewColumns(*source_, readPos_, [&](std::uint64_t, const ScopeBuffer::Column& column) {
        if (cycle_) {
            fold(column, cycleBeats);
        } else {
            scroll(column);
        }
    });
    empty_ = std::all_of(columns_.begin(), columns_.end(),
                         [](const MinMax& c) { return c.minimum == 0 && c.maximum == 0; });
}

void WaveformTrace::fold(const ScopeBuffer::Column& column, double cycleBeats) {
    // A stopped transport has no song position to fold by; neither has a cycle of no length. The next
    // column played may lie anywhere in the cycle: it follows no previous one, so that the columns between
    // where the transport stopped and where it starts again keep their picture.
    if (column.beats == -1 || !(cycleBeats > 0) || !std::isfinite(cycleBeats) ||
        !std::isfinite(column.beats)) {
        folding_ = false;
        lastColumn_ = noColumn;
        return;
    }
    folding_ = true;
    const double x = column.beats / cycleBeats;
    phase_ = x - std::floor(x);
    const auto k = std::min(static_cast<std::uint64_t>(std::floor(phase_ * columnCount)),
                            std::uint64_t{columnCount - 1});
    const MinMax value{column.minimum, column.maximum};
    if (k == lastColumn_) {
        columns_[k].minimum = std::min(columns_[k].minimum, value.minimum);
        columns_[k].maximum = std::max(columns_[k].maximum, value.maximum);
    } else if (lastColumn_ < columnCount && k > lastColumn_) {
        // Moved on by more than one column: fill the gap, so that a wide display shows no holes.
        for (std::uint64_t j = lastColumn_ + 1; j <= k; ++j) {
            columns_[j] = value;
        }
    } else if (lastColumn_ < columnCount && 2 * k < lastColumn_) {
        // The cycle wrapped: fill from k back over the start to the column after the last one.
        std::uint64_t j = k;
        for (std::uint64_t n = k + columnCount - lastColumn_; n > 0; --n) {
            columns_[j] = value;
            j = j == 0 ? columnCount - 1 : j - 1;
        }
    } else {
        columns_[k] = value; // a jump back, or the first column
    }
    lastColumn_ = k;
}

void WaveformTrace::scroll(const ScopeBuffer::Column& column) {
    runningMinimum_ = std::min(runningMinimum_, column.minimum);
    runningMaximum_ = std::max(runningMaximum_, column.maximum);
    columnTime_ += static_cast<double>(source_->columnLength()) / source_->sampleRate();
    while (columnTime_ >= scrollColumnSeconds) {
        columnTime_ -= scrollColumnSeconds;
        std::copy(columns_.begin() + 1, columns_.end(), columns_.begin());
        columns_.back() = {runningMinimum_, runningMaximum_};
        runningMinimum_ = 0;
        runningMaximum_ = 0;
    }
}

void WaveformTrace::clearColumns() {
    columns_.fill({});
}

bool WaveformTrace::hasActivity() const {
    if (!empty_) {
        return true;
    }
    const std::uint64_t written = source_->columnsWritten();
    if (written == 0) {
        return false;
    }
    const ScopeBuffer::Column newest = source_->column(written - 1);
    return newest.minimum != 0 || newest.maximum != 0 || newest.beats != -1;
}

void WaveformTrace::outline(NVGcontext* context, Rect rect) const {
    const float middle = rect.y + rect.h / 2;
    const float half = rect.h / 2;
    const auto points = static_cast<std::size_t>(std::floor(std::max(rect.w, 0.0f))) + 1;
    // The columns that pixel j covers: at least one, none past the last.
    const auto span = [points](std::size_t j) {
        const std::size_t first = std::min(j * columnCount / points, columnCount - 1);
        const std::size_t end = std::clamp((j + 1) * columnCount / points, first + 1, columnCount);
        return std::pair{first, end};
    };
    const auto y = [middle, half](float value) { return middle - std::clamp(value, -1.0f, 1.0f) * half; };
    nvgBeginPath(context);
    for (std::size_t j = 0; j < points; ++j) {
        const auto [first, end] = span(j);
        float maximum = columns_[first].maximum;
        for (std::size_t k = first + 1; k < end; ++k) {
            maximum = std::max(maximum, columns_[k].maximum);
        }
        const float x = rect.x + static_cast<float>(j);
        if (j == 0) {
            nvgMoveTo(context, x, y(maximum));
        } else {
            nvgLineTo(context, x, y(maximum));
        }
    }
    for (std::size_t j = points; j-- > 0;) {
        const auto [first, end] = span(j);
        float minimum = columns_[first].minimum;
        for (std::size_t k = first + 1; k < end; ++k) {
            minimum = std::min(minimum, columns_[k].minimum);
        }
        nvgLineTo(context, rect.x + static_cast<float>(j), y(minimum));
    }
    nvgClosePath(context);
}

void WaveformTrace::draw(NVGcontext* context, Rect rect, float glow) {
    if (empty_) {
        return;
    }
    const NVGcolor line = colour ? colour() : themeColour(currentTheme().accent);
    const auto paint = [&](NVGcolor c) {
        outline(context, rect);
        nvgFillColor(context, nvgTransRGBAf(c, fillAlpha));
        nvgFill(context);
        nvgStrokeColor(context, nvgTransRGBAf(c, lineAlpha(glow)));
        nvgStrokeWidth(context, 1);
        nvgStroke(context);
    };
    if (!(folding_ && cycle_ && showPlayhead)) {
        paint(line);
        return;
    }
    // What the playhead has passed in this cycle is lit.
    const NVGcolor bright = colour ? colour() : themeBright();
    const float e = rect.x + static_cast<float>(phase_) * rect.w;
    nvgSave(context);
    nvgIntersectScissor(context, rect.x, rect.y, e - rect.x, rect.h);
    paint(bright);
    nvgRestore(context);
    nvgSave(context);
    nvgIntersectScissor(context, e, rect.y, rect.x + rect.w - e, rect.h);
    paint(line);
    nvgRestore(context);

    nvgBeginPath(context);
    nvgMoveTo(context, e, rect.y);
    nvgLineTo(context, e, rect.y + rect.h);
    glowStroke(context, bright, 1.5f, glow);
    nvgBeginPath(context);
    nvgMoveTo(context, e - 3.5f, rect.y);
    nvgLineTo(context, e + 3.5f, rect.y);
    nvgLineTo(context, e, rect.y + 5.25f);
    nvgClosePath(context);
    nvgFillColor(context, bright);
    nvgFill(context);
}

void WaveformTrace::drawTrail(NVGcontext* context, Rect rect, float glow) {
    (void)glow;
    if (!(folding_ && cycle_ && showPlayhead)) {
        trailPhase_ = -1;
        return;
    }
    // The wake covers what the playhead crossed since the last frame; after a wrap it starts afresh.
    const double from = trailPhase_ >= 0 && trailPhase_ <= phase_ ? trailPhase_ : phase_;
    const float left = rect.x + static_cast<float>(from) * rect.w;
    const float right = rect.x + static_cast<float>(phase_) * rect.w;
    nvgBeginPath(context);
    nvgRect(context, left, rect.y, right - left, rect.h);
    nvgFillColor(context, themeColour(currentTheme().accent, trailAlpha));
    nvgFill(context);
    trailPhase_ = phase_;
}

} // namespace kit::ui
