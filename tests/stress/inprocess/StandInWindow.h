#pragma once

// What the editor window does with its View, without a window: the handlers for the pointer, the keys, the
// text and the file drops with the edit transactions around them, the corner grip, the idle step (a pending
// file request answered, the rebuild at a new view generation) and the frame, drawn into a canvas where the
// platform has one.

#include "kit/Plugin.h"
#include "kit/ui/BrowserState.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Credit.h"
#include "kit/ui/Menu.h"
#include "kit/ui/View.h"
#include "kit/ui/window/Chrome.h"
#include "tests/ui/Canvas.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nanovg.h>
#include <optional>
#include <span>
#include <string_view>

namespace stress {

/// A key as the window receives it: an editing key, or a letter with Ctrl (undo, redo, paste).
struct KeyPress {
    enum Code : char { Backspace = 'B', Tab = 'T', Enter = 'R', Escape = 'X', Up = 'U', Down = 'D' };
    char code = 0; ///< one of Code, or a lower-case letter
    bool ctrl = false;
    bool shift = false;
};

/// [main-thread]
class StandInWindow {
public:
    static constexpr float gripSize = 16;

    /// Without a canvas (or with one that is not ready) frames draw nothing.
    StandInWindow(kit::Plugin& plugin, kit::ui::test::Canvas* canvas)
        : plugin_(plugin), canvas_(canvas != nullptr && canvas->ready() ? canvas : nullptr),
          view_(plugin.viewSize().width, plugin.viewSize().height) {
        const clap_plugin_descriptor& descriptor = plugin.descriptor();
        view_.setHelpCard(descriptor.name, plugin.description(), descriptor.version,
                          kit::ui::creditLine(descriptor.vendor));
        rebuild();
    }
    /// As the window closes: an open entry commits and a held widget ends its gesture.
    ~StandInWindow() {
        view_.clear(view_.width(), view_.height());
        plugin_.endAllEdits();
        view_.deleteLayers();
    }
    StandInWindow(const StandInWindow&) = delete;
    StandInWindow& operator=(const StandInWindow&) = delete;

    [[nodiscard]] kit::ui::View& view() noexcept { return view_; }
    [[nodiscard]] bool resizing() const noexcept { return resizing_; }
    [[nodiscard]] bool draws() const noexcept { return canvas_ != nullptr; }
    /// How often the tree was made again since the first build.
    [[nodiscard]] int rebuilds() const noexcept { return builds_ - 1; }

    // --- The handlers ------------------------------------------------------------------------------------

    void leftPress(kit::ui::Point at, kit::ui::Modifiers modifiers, bool doubleClick) {
        const float w = view_.width();
        const float h = view_.height();
        if (plugin_.resizable() && at.x >= w - gripSize && at.x < w && at.y >= h - gripSize && at.y < h) {
            resizing_ = true;
            gripOffset_ = {w - at.x, h - at.y};
            return;
        }
        if (view_.captured() != nullptr || view_.payload()) {
            leftRelease(); // the button-up of the last press never came
        }
        plugin_.beginEdit();
        view_.press(at, modifiers, doubleClick);
    }

    void motion(kit::ui::Point at, kit::ui::Modifiers modifiers) {
        if (resizing_) {
            // The host agrees to any size from the minimum up to what the canvas holds.
            const kit::ViewSize minimum = plugin_.minimumViewSize();
            resize(std::clamp(at.x + gripOffset_.x, minimum.width, std::max(minimum.width, maxWidth)),
                   std::clamp(at.y + gripOffset_.y, minimum.height, std::max(minimum.height, maxHeight)));
            return;
        }
        view_.motion(at, modifiers);
    }

    void leftRelease() {
        if (resizing_) {
            resizing_ = false;
            return;
        }
        view_.release();
        plugin_.endAllEdits();
    }

    void rightClick(kit::ui::Point at, kit::ui::Modifiers modifiers) {
        view_.closeMenu();
        view_.motion(at, modifiers);
        if (const std::optional<std::uint32_t> id = view_.paramAt(at)) {
            view_.openMenu(plugin_.paramMenu(*id), at);
        }
    }

    /// A sideways scroll (no vertical delta) never reaches the View.
    void scroll(kit::ui::Point at, float dy, kit::ui::Modifiers modifiers) {
        if (dy != 0) {
            view_.wheel(at, dy, modifiers);
        }
    }

    void key(KeyPress press, std::string_view clipboard) {
        const bool entry = view_.textEntryOpen();
        if (press.ctrl && !entry) {
            if (press.code == 'z' && !press.shift) {
                plugin_.undo();
            } else if (press.code == 'z' || press.code == 'y') {
                plugin_.redo();
            }
            return;
        }
        if (press.ctrl && press.code == 'v') {
            view_.typeText(clipboard);
            return;
        }
        if (press.code == KeyPress::Escape && !entry && (view_.menuOpen() || view_.helpMode())) {
            view_.closeMenu();
            view_.leaveHelp();
            return;
        }
        if (!entry && view_.keyboardWidget() == nullptr) {
            return;
        }
        if (const std::optional<kit::ui::KeyCommand> command = commandOf(press.code)) {
            view_.key(*command);
        }
    }

    void text(std::string_view typed) { view_.typeText(typed); }
    void focusOut() { view_.endTextEntry(true); }
    void pointerLeft() { view_.pointerLeft(); }
    /// The button came up outside the window, which only its button watch saw.
    void buttonLost() {
        if (view_.captured() != nullptr || view_.payload() || resizing_) {
            leftRelease();
        }
    }

    bool dragFilesOver(kit::ui::Point at, std::span<const std::filesystem::path> paths) {
        return view_.fileDragOver(at, paths);
    }
    void dragFilesLeave() { view_.clearFileTarget(); }
    bool dropFiles(kit::ui::Point at, std::span<const std::filesystem::path> paths) {
        plugin_.beginEdit();
        const bool taken = view_.dropFiles(at, paths);
        plugin_.endAllEdits();
        return taken;
    }

    /// The new logical size: the tree is made again from scratch at it.
    void resize(float width, float height) {
        if (width == view_.width() && height == view_.height()) {
            return;
        }
        plugin_.setViewSize({width, height});
        view_.clear(width, height);
        rebuild();
    }

    // --- Idle and frames ---------------------------------------------------------------------------------

    /// The file the dialog would answer with, or none when the user cancels it.
    using FileDialog = std::function<std::optional<std::filesystem::path>(const kit::ui::FileFilter&)>;

    /// Answers a pending file request through the dialog, then rebuilds when the generation moved.
    void idle(const FileDialog& dialog) {
        if (std::optional<kit::ui::FileRequest> request = view_.takeFileRequest()) {
            if (const std::optional<std::filesystem::path> chosen = dialog(request->filter)) {
                plugin_.beginEdit();
                if (request->callback) {
                    request->callback(*chosen);
                }
                plugin_.endAllEdits();
            }
        }
        if (plugin_.viewGeneration() != generation_) {
            view_.clear(view_.width(), view_.height());
            rebuild();
        }
    }

    /// Prepares and draws one frame, as the window's expose does; nothing without a canvas.
    void frame(double dt) {
        if (canvas_ == nullptr) {
            return;
        }
        NVGcontext* context = canvas_->nvg();
        kit::ui::setCurrentTheme(plugin_.theme());
        // The layers follow the zoom, as the window's do; the canvas keeps its own scale.
        view_.prepare(context, scale * static_cast<float>(plugin_.uiScale()), dt);
        canvas_->begin();
        view_.draw(context, dt);
        canvas_->end();
    }

    /// Lays the open menu's levels out, as its next frame would; nothing without a canvas.
    void layoutMenu() {
        if (canvas_ != nullptr && view_.menu() != nullptr) {
            view_.menu()->layout(canvas_->nvg());
        }
    }

    /// The frames' scale (small: the drawing code runs whole, and the driver's rasterising stays quick), and
    /// the largest editor that the grip makes, which the canvas holds at that scale.
    static constexpr float scale = 0.25f;
    static constexpr float maxWidth = 1800;
    static constexpr float maxHeight = 1100;
    static_assert(maxWidth * scale <= kit::ui::test::Canvas::maxPixels &&
                  maxHeight * scale <= kit::ui::test::Canvas::maxPixels);

private:
    static std::optional<kit::ui::KeyCommand> commandOf(char code) {
        switch (code) {
        case KeyPress::Backspace:
            return kit::ui::KeyCommand::Backspace;
        case KeyPress::Tab:
            return kit::ui::KeyCommand::Next;
        case KeyPress::Enter:
            return kit::ui::KeyCommand::Commit;
        case KeyPress::Escape:
            return kit::ui::KeyCommand::Cancel;
        case KeyPress::Up:
            return kit::ui::KeyCommand::Up;
        case KeyPress::Down:
            return kit::ui::KeyCommand::Down;
        default:
            return std::nullopt;
        }
    }

    /// As the window's rebuild: the header, the preset bar, the product's own view, the browser over all.
    void rebuild() {
        ++builds_;
        generation_ = plugin_.viewGeneration();
        const float w = view_.width();
        const float h = view_.height();
        const bool presets = !plugin_.factoryPresets().empty();
        kit::ui::addHeader(view_, plugin_, {0, 0, w, 48});
        if (presets) {
            kit::ui::addPresetBar(view_, plugin_, browser_, {232, 8, w - 360, 32});
        }
        plugin_.buildView(view_);
        if (presets) {
            kit::ui::addPresetBrowser(view_, plugin_, browser_, {16, 48, w - 32, h - 64});
        }
    }

    kit::Plugin& plugin_;
    kit::ui::test::Canvas* canvas_;
    kit::ui::View view_;
    kit::ui::BrowserState browser_;
    std::uint32_t generation_ = 0;
    int builds_ = 0;
    bool resizing_ = false;
    kit::ui::Point gripOffset_;
};

} // namespace stress
