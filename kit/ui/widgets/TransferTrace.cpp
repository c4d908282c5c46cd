/*
 * Plots recent samples as positions on a transfer curve. `collect` copies what the ring gained
 * since the last call, rejects the copy if the writer may have overwritten it, and thins the rest
 * into points_. `draw` then shows the grid, the curve and a disc at the newest input, and
 * `drawTrail` adds the thinned points to the fading layer. Both rely on the results of the last
 * `collect`.
 */
#include "kit/ui/widgets/TransferTrace.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Palette.h"
#include "kit/ui/glyph/Glow.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kit::ui {

namespace {

constexpr float silentLevel = 1e-4f;
constexpr std::size_t curvePoints = 256;
constexpr int identityDashes = 12;

} // namespace

TransferTrace::TransferTrace(const SampleRing& ring, Setup setup) : source_(&ring), setup_(std::move(setup)) {
    // With the stride floor(n / 160) a frame plots fewer than twice that many.
    points_.reserve(2 * plottedPoints);
}

float TransferTrace::mapped(float sample) const {
    const float x = setup_.input ? setup_.input(sample) : sample;
    // std::clamp lets NaN through, so it is replaced first; infinities end up at -1 or 1.
    return std::isnan(x) ? 0 : std::clamp(x, -1.0f, 1.0f);
}

NVGcolor TransferTrace::lineColour() const {
    return setup_.colour ? setup_.colour() : themeColour(currentTheme().accent);
}

void TransferTrace::collect(double dt) {
    (void)dt;
    points_.clear();
    active_ = false;
    const std::uint64_t written = source_->samplesWritten();
    // After a long pause only the newest 4096 samples are taken and older ones are skipped. Should
    // the counter fall below readPos_, the unsigned difference wraps to a huge number and is
    // capped here; the check of `written < n` then keeps `start` from wrapping.
    const std::uint64_t n = std::min<std::uint64_t>(written - readPos_, sampleCount);
    readPos_ = written;
    if (n == 0 || written < n) {
        return;
    }
    const std::uint64_t start = written - n;
    for (std::uint64_t i = 0; i < n; ++i) {
        samples_[i] = source_->sample(start + i);
    }
    // The oldest copied sample is at written - n and is overwritten once the writer gets more than
    // capacity - n past `written`. The block is then dropped for good, as readPos_ has already
    // moved on.
    if (source_->samplesWritten() - written > SampleRing::capacity - n) {
        return; // the writer came round to the copied samples
    }
    const auto count = static_cast<std::size_t>(n);
    float loudest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        loudest = std::max(loudest, std::abs(samples_[i]));
    }
    if (!(loudest > silentLevel) || !isEnabled()) {
        return;
    }
    active_ = true;
    // 735 new samples give a stride of 4 and 183 points; 100 samples give a stride of 1 and 100
    // points. Starting at stride - 1 takes the last sample of each group.
    const std::size_t stride = std::max<std::size_t>(1, count / plottedPoints);
    for (std::size_t i = stride - 1; i < count; i += stride) {
        points_.push_back(mapped(samples_[i]));
    }
    current_ = mapped(samples_[count - 1]);
}

bool TransferTrace::hasActivity() const {
    // Unread samples count even if silent, because only `collect` can tell whether they are loud
    // enough.
    return active_ || source_->samplesWritten() != readPos_;
}

Point TransferTrace::plotPoint(float x, float y, Rect rect) {
    const Rect plot = plotRect(rect);
    const float bottom = plot.y + plot.h;
    // Screen y grows downwards, so the height is subtracted from the bottom: (0, 0.5) lands at mid
    // width, three quarters of the way up.
    return {plot.x + (std::clamp(x, -1.0f, 1.0f) + 1) / 2 * plot.w,
            bottom - (std::clamp(y, -1.0f, 1.0f) + 1) / 2 * plot.h};
}

void TransferTrace::draw(NVGcontext* context, Rect rect, float glow) {
    if (setup_.grid) {
        const Rect plot = plotRect(rect);
        const Point centre{plot.x + plot.w / 2, plot.y + plot.h / 2};
        nvgBeginPath(context);
        nvgMoveTo(context, plot.x, centre.y);
        nvgLineTo(context, plot.x + plot.w, centre.y);
        nvgMoveTo(context, centre.x, plot.y);
        nvgLineTo(context, centre.x, plot.y + plot.h);
        // Steps of two leave a gap after each dash: the first runs from -1 to about -0.92, the
        // last from about 0.83 to 0.92.
        for (int i = 0; i < 2 * identityDashes; i += 2) {
            const float from = static_cast<float>(i) / identityDashes - 1;
            const float to = static_cast<float>(i + 1) / identityDashes - 1;
            const Point a = plotPoint(from, from, rect);
            const Point b = plotPoint(to, to, rect);
            nvgMoveTo(context, a.x, a.y);
            nvgLineTo(context, b.x, b.y);
        }
        nvgStrokeWidth(context, 1);
        nvgStrokeColor(context, themeColour(palette::line, palette::gridAlpha));
        nvgStroke(context);
    }
    if (!isEnabled() || !setup_.curve) {
        return;
    }
    const NVGcolor colour = lineColour();
    nvgBeginPath(context);
    for (std::size_t i = 0; i < curvePoints; ++i) {
        // Dividing by curvePoints - 1 makes the last point land on the right edge: i = 255 gives
        // 510 / 255 - 1 = 1.
        const float x = static_cast<float>(i) * 2 / (curvePoints - 1) - 1;
        const Point p = plotPoint(x, setup_.curve(x), rect);
        if (i == 0) {
            nvgMoveTo(context, p.x, p.y);
        } else {
            nvgLineTo(context, p.x, p.y);
        }
    }
    glowStroke(context, colour, 2, glow);
    if (active_) {
        const Point p = plotPoint(current_, setup_.curve(current_), rect);
        nvgBeginPath(context);
        nvgCircle(context, p.x, p.y, 3.5f);
        nvgFillColor(context, themeColour(palette::brightText));
        nvgFill(context);
        // Filling does not clear the path, so this strokes the rim of the same disc.
        glowStroke(context, colour, 1, glow);
    }
}

void TransferTrace::drawTrail(NVGcontext* context, Rect rect, float glow) {
    (void)glow;
    if (points_.empty() || !setup_.curve) {
        return;
    }
    nvgBeginPath(context);
    for (const float x : points_) {
        const Point p = plotPoint(x, setup_.curve(x), rect);
        nvgCircle(context, p.x, p.y, 1.5f);
    }
    // The low alpha leaves a single pass faint; the stage blends additively into its layer, so
    // places the signal keeps visiting grow brighter over several frames.
    nvgFillColor(context, nvgTransRGBAf(lineColour(), 0.16f));
    nvgFill(context);
}

} // namespace kit::ui
