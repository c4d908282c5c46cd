#pragma once

#include "kit/ui/BrowserState.h"
#include "kit/ui/Widget.h"

#include <array>
#include <cstddef>
#include <string>

namespace kit {
class Plugin;
}

namespace kit::ui {

class View;

/// [main-thread] The title bar's row of preset and history controls: arrows that step through the presets, a
/// name field that shows the current one and opens the browser, and the keys Save, Undo, Redo, A/B, Copy and,
/// for a product that can make settings up, Dice and Mutate. Everything it does goes to the plug-in; the
/// browser's open flag belongs to the window.
class PresetBar : public Widget {
public:
    PresetBar(Plugin& plugin, View& view, Rect rect, BrowserState& browser);

    /// The places of a bar: the arrows, the name field and every key. Without Dice and Mutate those two
    /// are empty and Copy is rightmost.
    struct Layout {
        Rect previous;
        Rect name;
        Rect next;
        Rect save;
        Rect undo;
        Rect redo;
        Rect ab;
        Rect copy;
        Rect dice;
        Rect mutate;
    };
    [[nodiscard]] static Layout layout(Rect bar, bool withRandom) noexcept;

    void draw(NVGcontext* context) override;
    [[nodiscard]] std::optional<Help> help() const override;
    void press(Point at, Modifiers modifiers) override;
    void hover(Point at) override { pointer_ = at; }
    [[nodiscard]] bool onTextArea(Point at) const override;
    [[nodiscard]] std::string editText() const override;
    void commitText(std::string_view text) override;

private:
    /// Loads the preset d places on (-1 or +1), wrapping; one that cannot be loaded is passed over.
    void step(int direction);
    [[nodiscard]] bool hot(Rect key) const noexcept { return hovered && key.contains(pointer_); }
    void drawAB(NVGcontext* context, Rect key) const;
    void drawName(NVGcontext* context, Rect field) const;

    Plugin& plugin_;
    View& view_;
    BrowserState* browser_;
    Point pointer_;
    /// The last save failed: the field says so until the next press here, or until the current preset
    /// changes.
    bool saveFailed_ = false;
    std::string nameAtFailure_;
};

} // namespace kit::ui
