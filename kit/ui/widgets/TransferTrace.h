#pragma once

#include "kit/dsp/ScopeBuffer.h"
#include "kit/ui/widgets/Trace.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kit::ui {

/// [main-thread] A transfer curve over -1..1 with the live signal riding on it: each frame the newest
/// samples of a ring are mapped onto the curve's input, the last one is shown as a disc on the curve and
/// about 160 of them build up in the trail layer where the signal has been.
class TransferTrace : public Trace {
public:
    static constexpr std::size_t sampleCount = 4096;
    static constexpr std::size_t plottedPoints = 160;

    struct Setup {
        std::function<float(float)> curve; ///< the transfer curve over -1..1
        std::function<float(float)>
            input;                     ///< maps a sample to the curve's input, such as a drive; may be empty
        std::function<bool()> enabled; ///< empty: always
        std::function<NVGcolor()> colour; ///< empty: the theme's accent
        bool grid = false;                ///< draw the axes and the identity line
    };

    TransferTrace(const SampleRing& ring, Setup setup);

    void collect(double dt) override;
    [[nodiscard]] bool hasActivity() const override;
    void draw(NVGcontext* context, Rect rect, float glow) override;
    void drawTrail(NVGcontext* context, Rect rect, float glow) override;

    /// Where (x, y) of -1..1 lies in the plot area of the rect: -1 at the left and bottom, +1 at the right
    /// and top; x and y are limited to -1..1.
    [[nodiscard]] static Point plotPoint(float x, float y, Rect rect);

    /// The curve inputs gathered by the last collect; the disc sits at `current`.
    [[nodiscard]] const std::vector<float>& points() const noexcept { return points_; }
    [[nodiscard]] bool active() const noexcept { return active_; }
    [[nodiscard]] float current() const noexcept { return current_; }

private:
    [[nodiscard]] bool isEnabled() const { return !setup_.enabled || setup_.enabled(); }
    [[nodiscard]] float mapped(float sample) const;
    [[nodiscard]] NVGcolor lineColour() const;

    const SampleRing* source_;
    Setup setup_;
    std::uint64_t readPos_ = 0;
    std::array<float, sampleCount> samples_{};
    std::vector<float> points_;
    bool active_ = false;
    float current_ = 0;
};

} // namespace kit::ui
