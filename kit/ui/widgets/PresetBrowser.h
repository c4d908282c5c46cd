#pragma once

#include "kit/PresetStore.h"
#include "kit/ui/BrowserState.h"
#include "kit/ui/Widget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {
class Plugin;
}

namespace kit::ui {

class View;

/// [main-thread] The overlay that finds and loads presets: a search field, category chips with a Favourites
/// chip, a count, a Close key, and the presets in columns under category headings, each with a star that
/// marks a favourite. It shows only while the window's browser state says open; the list is read from disk
/// once per opening, and a click loads a preset at once.
class PresetBrowser : public Widget {
public:
    PresetBrowser(Plugin& plugin, View& view, Rect rect, BrowserState& state);

    /// A line of the list: a preset (entry set), a category heading (label) or an empty spacer.
    struct Row {
        std::string label;
        const PresetEntry* entry = nullptr;
    };

    /// The places that do not depend on the chips, and the list below them.
    struct Geometry {
        float left = 0;  ///< L: the inner left edge
        float width = 0; ///< LW: the inner width
        Rect search;
        Rect close;
        Point count;       ///< where the count label starts
        float listTop = 0; ///< T
        float listBottom = 0;
        std::int32_t rowsPerColumn = 1; ///< R
        std::int32_t columns = 1;       ///< K, the columns shown
        float columnWidth = 0;          ///< CW
    };
    /// For a browser at that rect whose lowest chip ends at chipsBottom (0 without chips).
    [[nodiscard]] static Geometry geometry(Rect rect, float chipsBottom) noexcept;

    void draw(NVGcontext* context) override;
    void tick(double dt) override;
    [[nodiscard]] bool takesPointer() const override { return state_->open; }
    [[nodiscard]] bool wantsKeys() const override { return state_->open; }
    [[nodiscard]] std::optional<Help> help() const override;
    void press(Point at, Modifiers modifiers) override;
    void wheel(float delta, Modifiers modifiers) override;
    void hover(Point at) override { pointer_ = at; }
    [[nodiscard]] std::string editText() const override { return state_->search; }
    void commitText(std::string_view text) override;
    void key(KeyCommand command) override;

private:
    struct Chip {
        Rect rect;
        std::string category; ///< empty for "All"
        bool favourites = false;
    };
    /// The filtered entries and the rows made of them; the rows point into `entries`, so a listing moves
    /// but is never copied.
    struct Listing {
        Listing() = default;
        Listing(Listing&&) = default;
        Listing(const Listing&) = delete;
        Listing& operator=(const Listing&) = delete;

        std::vector<PresetEntry> entries;
        std::vector<Row> rows;
    };

    /// Reads the list when the browser has just opened.
    void refresh();
    void readEntries();
    [[nodiscard]] Geometry currentGeometry() const noexcept;
    [[nodiscard]] Listing listing(std::int32_t rowsPerColumn) const;
    [[nodiscard]] Rect rowRect(const Geometry& places, std::size_t index) const noexcept;
    [[nodiscard]] bool hot(Rect area) const noexcept { return hovered && area.contains(pointer_); }
    void layoutChips(NVGcontext* context, const Geometry& places);
    void drawChips(NVGcontext* context) const;
    void drawSearch(NVGcontext* context, const Geometry& places) const;
    void drawList(NVGcontext* context, const Geometry& places, const Listing& list) const;

    Plugin& plugin_;
    View& view_;
    BrowserState* state_;
    std::vector<PresetEntry> entries_;
    bool wasOpen_ = false;
    std::vector<Chip> chips_; ///< as the last frame laid them out
    Point pointer_;
};

} // namespace kit::ui
