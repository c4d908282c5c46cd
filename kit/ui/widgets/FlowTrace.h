#pragma once

#include "kit/dsp/ScopeBuffer.h"
#include "kit/ui/widgets/Trace.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit::ui {

/// [main-thread] The chain as a row of module boxes on a line from IN to OUT, with a pulse travelling along
/// it on every hit of the input: an envelope with a 50 ms release opens a gate above 0.05, and each opening
/// starts a pulse that crosses in 0.6 seconds.
class FlowTrace : public Trace {
public:
    static constexpr std::size_t maxMarkers = 8;

    struct Block {
        std::string label;
        std::function<bool()> isOn; ///< empty: off
    };

    /// One pulse on its way.
    struct Marker {
        double pos = 0;      ///< 0..1 along the line
        double prevPos = -1; ///< where the trail layer last drew it; -1 before
    };

    FlowTrace(const ScopeBuffer& scope, std::vector<Block> blocks);

    void collect(double dt) override;
    [[nodiscard]] bool hasActivity() const override;
    void draw(NVGcontext* context, Rect rect, float glow) override;
    void drawTrail(NVGcontext* context, Rect rect, float glow) override;

    [[nodiscard]] const std::vector<Marker>& markers() const noexcept { return markers_; }
    [[nodiscard]] float envelope() const noexcept { return envelope_; }

private:
    const ScopeBuffer* source_;
    std::vector<Block> blocks_;
    std::uint64_t readPos_ = 0;
    float envelope_ = 0;
    bool gate_ = false;
    std::vector<Marker> markers_;
};

} // namespace kit::ui
