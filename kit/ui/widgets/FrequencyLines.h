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

/// [main-thread] Vertical lines at frequencies over the spectrum, on the shared logarithmic axis
/// (FrequencyAxis.h): a line on a parameter drags sideways to set it, a line without one is a fixed mark.
class FrequencyLines : public Widget {
public:
    struct Line {
        std::int32_t param = -1; ///< -1: a fixed mark at `frequency`
        double frequency = 0;    ///< Hz, for a mark
        std::string label;
        std::function<bool()> visible;    ///< empty: shown
        std::function<NVGcolor()> colour; ///< empty: the theme's accent (marks are always muted)
    };

    FrequencyLines(Plugin& plugin, Rect bounds, std::vector<Line> lines);

    void draw(NVGcontext* context) override;
    [[nodiscard]] std::optional<Help> help() const override;
    [[nodiscard]] std::optional<std::uint32_t> paramUnderPointer() const override;
    void press(Point at, Modifiers modifiers) override;
    void drag(Point at, Modifiers modifiers) override;
    void release() override;
    void hover(Point at) override;

    /// The visible line on a parameter whose x lies within 6 units of the position's, the nearest; on a tie
    /// the later line. -1 for none.
    [[nodiscard]] std::int32_t lineAt(Point at) const;

    Plugin* plugin;
    std::vector<Line> lines;
    std::int32_t held = -1; ///< the line being dragged, -1 for none
    Point hoverPoint;

private:
    [[nodiscard]] double valueOf(const Line& line) const;
    [[nodiscard]] const Line* lineOf(std::int32_t index) const noexcept;
};

} // namespace kit::ui
