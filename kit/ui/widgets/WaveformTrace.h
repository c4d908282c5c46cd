#pragma once

#include "kit/dsp/ScopeBuffer.h"
#include "kit/ui/widgets/Trace.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace kit::ui {

/// [main-thread] The waveform of a scope as 1024 columns of minimum and maximum. Without a cycle function it
/// scrolls and shows the last 4 seconds; with one it folds the signal over one musical cycle, placing each
/// scope column by its song position, and shows a playhead while the transport runs.
class WaveformTrace : public Trace {
public:
    static constexpr std::size_t columnCount = 1024;
    static constexpr std::uint64_t noColumn = columnCount;

    struct MinMax {
        float minimum = 0;
        float maximum = 0;
    };

    /// cycle: the length of one cycle in beats; empty to scroll.
    WaveformTrace(const ScopeBuffer& scope, std::function<double()> cycle)
        : source_(&scope), cycle_(std::move(cycle)) {}

    void collect(double dt) override;
    [[nodiscard]] bool hasActivity() const override;
    void draw(NVGcontext* context, Rect rect, float glow) override;
    void drawTrail(NVGcontext* context, Rect rect, float glow) override;

    /// The line's colour; empty for the theme's accent.
    std::function<NVGcolor()> colour;
    bool showPlayhead = true;

    [[nodiscard]] const std::array<MinMax, columnCount>& columns() const noexcept { return columns_; }
    [[nodiscard]] bool empty() const noexcept { return empty_; }
    [[nodiscard]] bool folding() const noexcept { return folding_; }
    /// Where the playhead is within the cycle, 0..1.
    [[nodiscard]] double phase() const noexcept { return phase_; }

private:
    void fold(const ScopeBuffer::Column& column, double cycleBeats);
    void scroll(const ScopeBuffer::Column& column);
    void clearColumns();
    /// The outline of the columns: maxima left to right, then minima back.
    void outline(NVGcontext* context, Rect rect) const;

    const ScopeBuffer* source_;
    std::function<double()> cycle_;
    std::uint64_t readPos_ = 0;
    std::array<MinMax, columnCount> columns_{};
    bool empty_ = true;
    double lastCycle_ = 0;
    std::uint64_t lastColumn_ = noColumn;
    double phase_ = 0;
    double trailPhase_ = -1;
    bool folding_ = false;
    double columnTime_ = 0; // seconds gathered towards the next scrolled column
    float runningMinimum_ = 0;
    float runningMaximum_ = 0;
};

} // namespace kit::ui
