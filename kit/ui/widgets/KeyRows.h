#pragma once

#include "kit/ParamDef.h"
#include "kit/ui/Widget.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class Plugin;
}

namespace kit::ui {

/// One key with an LED: the face, lighter when hot, the LED lit when on and the label in `ink`. Side by side
/// the LED sits near the face's left edge and the label is centred in the rest; stacked, the LED is above the
/// label.
void drawLedKey(NVGcontext* context, Rect rect, std::string_view label, NVGcolor ink, bool on, bool hot,
                bool stacked);

/// [main-thread] A row of labelled keys, each with an LED, for what the editor switches rather than turns.
/// The row lays its keys out at every draw: side by side in proportion to their labels when they fit, with
/// the LED above the label when they do not, and evenly when even that does not fit. The kinds below say
/// what a key shows and does.
///
/// A point in the gap between two keys belongs, for help and the parameter menu, to the nearer half's key;
/// a press there does nothing.
class KeyRow : public Widget {
public:
    struct Entry {
        const ParamDef* param = nullptr; ///< not owned; null for a tab without parameters
        std::string label;
    };

    /// At least one entry.
    KeyRow(Plugin& owner, Rect bounds, std::vector<Entry> keys);

    void draw(NVGcontext* context) override;
    [[nodiscard]] bool takesPointer() const override { return true; }
    [[nodiscard]] std::optional<std::uint32_t> paramUnderPointer() const override;
    [[nodiscard]] std::optional<Help> help() const override;
    void press(Point at, Modifiers modifiers) override;
    void hover(Point at) override;

    /// The key's LED is lit.
    [[nodiscard]] virtual bool isOn(std::size_t key) const = 0;
    /// A press on the key.
    virtual void activate(std::size_t key) = 0;
    /// The key is drawn as the selected one.
    [[nodiscard]] virtual bool isSelected(std::size_t key) const {
        (void)key;
        return false;
    }

    /// The key a point belongs to: the first whose right edge + 4 reaches it, else the last.
    [[nodiscard]] std::size_t keyAt(Point at) const;
    /// The key's rectangle as last laid out, or its even share of the row before the first layout.
    [[nodiscard]] Rect keyRect(std::size_t key) const;

    Plugin* plugin; ///< not owned
    std::vector<Entry> entries;
    Point hoverPoint;        ///< the last hover position
    std::vector<Rect> rects; ///< the keys as last laid out
    bool stacked = false;    ///< the labels did not fit beside their LEDs

protected:
    /// The label's left edge from its key's left edge, as last laid out; nothing before the first layout.
    [[nodiscard]] std::optional<float> labelInset(std::size_t key) const;

private:
    [[nodiscard]] Rect evenRect(std::size_t key) const;
    void layOut(NVGcontext* context);

    std::vector<float> labelWidths_; // as last measured
};

/// Keys that flip on/off parameters.
class Toggles : public KeyRow {
public:
    struct Entry {
        ParamId param = 0;
        std::string label; ///< empty: the parameter's name
    };

    Toggles(Plugin& owner, Rect bounds, const std::vector<Entry>& toggles);

    [[nodiscard]] bool isOn(std::size_t key) const override;
    void activate(std::size_t key) override;
};

/// One on/off key.
class Toggle : public Toggles {
public:
    Toggle(Plugin& owner, ParamId param, Rect bounds, std::string label = {});
};

/// One key per value of a choice parameter; the current value's key is lit and selected.
class Choice : public KeyRow {
public:
    Choice(Plugin& owner, ParamId param, Rect bounds);

    [[nodiscard]] bool isOn(std::size_t key) const override;
    /// Sets the key's value, also when it is already the value.
    void activate(std::size_t key) override;
    [[nodiscard]] bool isSelected(std::size_t key) const override { return isOn(key); }
};

/// Tabs that select something in the view (a module, a page, a band). A tab may own parameters: its LED
/// shows whether any is on, and a press on the LED switches them (the first one on, or all of them off)
/// instead of selecting the tab.
class SwitchTabs : public KeyRow {
public:
    struct Tab {
        std::string label;
        std::vector<ParamId> params; ///< may be empty
        std::string help;
    };

    /// Both functions must be set.
    SwitchTabs(Plugin& owner, Rect bounds, std::vector<Tab> tabList,
               std::function<bool(std::size_t)> isTabSelected, std::function<void(std::size_t)> selectTab);

    [[nodiscard]] std::optional<std::uint32_t> paramUnderPointer() const override;
    [[nodiscard]] std::optional<Help> help() const override;
    void press(Point at, Modifiers modifiers) override;
    [[nodiscard]] bool isOn(std::size_t key) const override;
    void activate(std::size_t key) override;
    [[nodiscard]] bool isSelected(std::size_t key) const override { return selected(key); }

    /// Where a press switches the tab's parameters: the LED's part of the key, which ends before the label.
    [[nodiscard]] bool inLedZone(std::size_t key, Point at) const;

    std::vector<Tab> tabs;
    std::function<bool(std::size_t)> selected;
    std::function<void(std::size_t)> select;
};

} // namespace kit::ui
