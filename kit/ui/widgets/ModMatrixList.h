#pragma once

#include "kit/ui/Widget.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kit {
class Plugin;
class Modulation;
} // namespace kit

namespace kit::ui {

/// [main-thread] The list of every modulation route and then every macro link, one row each: the source, the
/// target, an amount bar, the route's curve key and a remove key. It edits the engine's matrix in place and
/// publishes it after every change.
///
/// More rows than fit scroll: the wheel over an amount bar edits that amount (one undo step), anywhere else
/// over the list it scrolls by a row a notch. Without a modulation engine it draws and does nothing.
class ModMatrixList : public Widget {
public:
    static constexpr float rowPitch = 28;
    static constexpr float rowHeight = 24;

    /// One shown row and its parts; computed on demand, never kept beyond a drag.
    struct Row {
        bool isLink = false;
        std::uint64_t index = 0; ///< into the routes, or into the links
        Rect row;
        Rect bar;
        Rect curve;
        Rect remove;
    };

    ModMatrixList(Plugin& plugin, Rect bounds);
    ~ModMatrixList() override;

    void draw(NVGcontext* context) override;
    [[nodiscard]] std::optional<Help> help() const override;
    void press(Point at, Modifiers modifiers) override;
    void drag(Point at, Modifiers modifiers) override;
    void release() override;
    void wheel(float delta, Modifiers modifiers) override;
    void hover(Point at) override;

    /// The rows that fit, from the first one scrolled to.
    [[nodiscard]] std::vector<Row> shownRows() const;
    /// The entry (routes, then links) at the top of the list.
    [[nodiscard]] std::uint64_t firstShown() const;

private:
    [[nodiscard]] std::uint64_t entryCount() const;
    [[nodiscard]] std::uint64_t fittingRows() const;
    [[nodiscard]] std::optional<Row> rowAt(Point at) const;
    [[nodiscard]] bool exists(const Row& row) const;
    [[nodiscard]] float amountOf(const Row& row) const;
    /// Sets a route's amount or a link's "to", limited to -1..1, and publishes; nothing for a row gone.
    void setAmount(const Row& row, double value);
    void remove(const Row& row);
    void scroll(float delta);
    void drawRow(NVGcontext* context, const Row& row);

    Plugin& plugin_;
    Modulation* modulation_;
    Row dragged_;
    bool dragging_ = false;
    Point hoverPoint_;
    std::uint64_t first_ = 0; ///< the scroll position, held within the entries whenever it is read
    float scrollRest_ = 0;    ///< the part of a notch that smooth wheels have not yet scrolled
};

} // namespace kit::ui
