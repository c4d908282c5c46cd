#pragma once

#include "kit/ui/Widget.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Plugin;
}

namespace kit::ui {

/// [main-thread] The response curves of one or more sets of EQ bands over the spectrum, with a point per
/// band: dragging a point sets its frequency sideways and its gain up and down, the wheel over it its Q.
/// Frequencies run on the shared logarithmic axis (FrequencyAxis.h); gains from +24 dB at the top edge to
/// -24 dB at the bottom, 0 dB in the middle.
class EqCurve : public Widget {
public:
    struct Point {
        std::int32_t hzParam = -1;
        std::int32_t gainParam = -1; ///< -1: the point sits on the curve and moves only sideways
        std::int32_t qParam = -1;    ///< -1: the wheel does nothing
        std::string label;
        std::function<bool()> visible; ///< empty: shown
    };

    struct BandSet {
        std::function<double(double hz)> response; ///< magnitude in dB; a set without one draws nothing
        std::function<NVGcolor()> colour;          ///< empty: the theme's accent
        std::vector<Point> points;
        std::function<bool()> active; ///< empty: active; an inactive set draws nothing and cannot be grabbed
    };

    EqCurve(Plugin& plugin, Rect bounds, std::vector<BandSet> bandSets);

    void draw(NVGcontext* context) override;
    [[nodiscard]] std::optional<Help> help() const override;
    [[nodiscard]] std::optional<std::uint32_t> paramUnderPointer() const override;
    void press(kit::ui::Point at, Modifiers modifiers) override;
    void drag(kit::ui::Point at, Modifiers modifiers) override;
    void release() override;
    void wheel(float delta, Modifiers modifiers) override;
    void hover(kit::ui::Point at) override;

    /// Where a point is drawn: its frequency across, its gain (or the curve's, without a gain) up.
    [[nodiscard]] kit::ui::Point pointPosition(const BandSet& set, const Point& point) const;

    /// A point of a set, by position in `sets` and in its points.
    struct Grab {
        std::uint64_t set = 0;
        std::uint64_t point = 0;
        bool held = false;
    };
    /// The point nearest to the position and closer than 9 units, among the visible points of the active
    /// sets; on a tie the later set or point.
    [[nodiscard]] Grab pointAt(kit::ui::Point at) const;

    Plugin* plugin;
    std::vector<BandSet> sets; ///< in drawing order
    Grab grab;
    kit::ui::Point hoverPoint;

private:
    [[nodiscard]] float gainY(double gainDb) const noexcept;
    [[nodiscard]] const Point* grabbed(const Grab& which) const noexcept;
};

} // namespace kit::ui
