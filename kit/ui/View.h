#pragma once

#include "kit/DragPayload.h"
#include "kit/Geometry.h"
#include "kit/MenuItem.h"
#include "kit/ui/Offscreen.h"
#include "kit/ui/Widget.h"
#include "kit/ui/WidgetRecords.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <nanovg.h>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit::ui {

class Menu;

/// [main-thread] The editor's retained tree: a flat list of owned widgets, drawn first to last and hit-tested
/// last to first (the last added lies on top), with the interaction state that routes input to them: the
/// pointer capture, the hovered widget, the open popup menu, help mode, the one text entry, a dragged
/// payload, the widget under a file drag and a pending file-open request.
///
/// The routing gives the states a priority: an open text entry, then the menu, then help mode, then the
/// capture, then hover. Every pointer here is null or names a widget of the list; each widget's flags mirror
/// them. Points are in editor units.
class View {
public:
    View(float width, float height);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // --- The tree ------------------------------------------------------------------------------------------

    /// Makes a widget, appends it and answers it; the View keeps it.
    template <class W, class... Args> W& add(Args&&... args) {
        auto widget = std::make_unique<W>(std::forward<Args>(args)...);
        W& added = *widget;
        widgets_.push_back(std::move(widget));
        return added;
    }
    /// Commits an open text entry, closes the menu, releases a captured widget, drops the payload unshown,
    /// forgets every pointer, deletes the widgets and takes the new size. Help mode, a pending file request
    /// and the layers stay; the layers are handed out again from the first.
    void clear(float width, float height);
    [[nodiscard]] float width() const noexcept { return width_; }
    [[nodiscard]] float height() const noexcept { return height_; }
    [[nodiscard]] std::size_t widgetCount() const noexcept { return widgets_.size(); }
    [[nodiscard]] Widget& widget(std::size_t index) const { return *widgets_[index]; }

    /// The next layer of the pool, made empty when the pool is short: the k-th caller after a clear always
    /// gets the k-th layer, so a rebuilt tree draws into the frame buffers of the one before.
    Offscreen& nextLayer();
    /// Deletes every layer's frame buffer; the window calls it while its drawing context still exists.
    void deleteLayers();

    // --- Frame ---------------------------------------------------------------------------------------------

    void prepare(NVGcontext* context, float scale, double dt);
    /// Background, widgets, the dragged payload's label, the help overlay, the menu.
    void draw(NVGcontext* context, double dt);
    [[nodiscard]] bool animating() const;

    // --- Pointer -------------------------------------------------------------------------------------------

    [[nodiscard]] Widget* widgetAt(Point at) const;
    /// The topmost widget with help under the point, whether or not it takes the pointer.
    [[nodiscard]] Widget* helpWidgetAt(Point at) const;
    /// The left button went down. The window decides what counts as a double click. True when the press
    /// reached a widget; false when something took it first (it closed a menu or ended a text entry, say),
    /// so that the next press starts no double click.
    bool press(Point at, Modifiers modifiers, bool doubleClick);
    void motion(Point at, Modifiers modifiers);
    /// The left button came up: a dragged payload lands on its target, and the captured widget is released.
    void release();
    /// Nothing while the menu is open, in help mode, while a widget holds the pointer, or for a delta of 0.
    void wheel(Point at, float delta, Modifiers modifiers);
    /// The pointer left the window: the hover ends unless a widget holds the pointer.
    void pointerLeft();
    [[nodiscard]] std::optional<std::uint32_t> paramAt(Point at) const;
    /// Commits an open entry, drops a dragged payload on its target, releases the capture, forgets the
    /// hovered widget, then shows the menu at the point in place of any open one. A menu's own action may
    /// open another: it replaces the first once the action returns.
    void openMenu(std::vector<MenuItem> items, Point at);
    void closeMenu();
    [[nodiscard]] bool menuOpen() const noexcept { return menu_ != nullptr; }
    [[nodiscard]] Menu* menu() const noexcept { return menu_.get(); }
    [[nodiscard]] Widget* captured() const noexcept { return captured_; }
    [[nodiscard]] Widget* hovered() const noexcept { return hovered_; }

    // --- Payload drags -------------------------------------------------------------------------------------

    [[nodiscard]] const std::optional<DragPayload>& payload() const noexcept { return payload_; }
    [[nodiscard]] Point payloadPoint() const noexcept { return payloadPoint_; }
    [[nodiscard]] Widget* payloadTarget() const noexcept { return payloadTarget_; }

    // --- Files dragged from outside ------------------------------------------------------------------------

    /// Chooses the widget the files would land on; answers whether there is one.
    bool fileDragOver(Point at, std::span<const std::filesystem::path> paths);
    /// Hands the files to the widget they land on; false when none takes them.
    bool dropFiles(Point at, std::span<const std::filesystem::path> paths);
    /// The drag left the window.
    void clearFileTarget();
    [[nodiscard]] Widget* fileTarget() const noexcept { return fileTarget_; }

    // --- Keys and text -------------------------------------------------------------------------------------

    /// Commits an open entry, then opens one on the widget with its text, all of it selected.
    void beginTextEntry(Widget& widget);
    void endTextEntry(bool commit);
    /// Typed or pasted text: printable ASCII only (and line feeds when multiline), up to the maximum length.
    void typeText(std::string_view text);
    void key(KeyCommand command);
    /// The first widget that wants the editing keys, or null.
    [[nodiscard]] Widget* keyboardWidget() const;
    [[nodiscard]] Widget* textWidget() const noexcept { return textWidget_; }
    [[nodiscard]] bool textEntryOpen() const noexcept { return textWidget_ != nullptr; }
    [[nodiscard]] const std::string& editBuffer() const noexcept { return editBuffer_; }

    // --- Help mode -----------------------------------------------------------------------------------------

    /// The header's help button: flips help mode, forgets the shown card and closes the menu.
    void toggleHelp();
    void leaveHelp();
    [[nodiscard]] bool helpMode() const noexcept { return helpMode_; }
    [[nodiscard]] Widget* helpWidget() const noexcept { return helpWidget_; }
    /// The overlay: dims below the header, outlines every widget with help and shows one card.
    void drawHelp(NVGcontext* context);
    /// The default card's texts, which the window fills when it is made.
    void setHelpCard(std::string title, std::string description, std::string version, std::string credit);

    // --- File requests -------------------------------------------------------------------------------------

    /// Leaves a file-open request for the window, in place of one still pending. The dialog is shown later,
    /// outside event handling.
    void openFile(FileFilter filter, std::function<void(const std::filesystem::path&)> callback);
    [[nodiscard]] std::optional<FileRequest> takeFileRequest();

private:
    void setHovered(Widget* widget);
    void setFileTarget(Widget* widget);
    void setPayloadTarget(Widget* widget);
    /// Ends the capture; the widget gets release.
    void releaseCapture();
    /// Drops a dragged payload on its target, if any, and forgets it.
    void dropPayload();
    [[nodiscard]] Widget* chooseFileTarget(Point at, std::span<const std::filesystem::path> paths) const;
    void pressMenu(Point at);

    float width_;
    float height_;
    std::vector<std::unique_ptr<Widget>> widgets_;
    std::deque<Offscreen> layers_; // a deque: a layer handed out never moves
    std::size_t nextLayer_ = 0;
    Widget* captured_ = nullptr;
    Widget* hovered_ = nullptr;
    std::unique_ptr<Menu> menu_;
    bool helpMode_ = false;
    std::string title_;
    std::string description_;
    std::string version_;
    std::string credit_;
    Widget* helpWidget_ = nullptr;
    Widget* textWidget_ = nullptr;
    Widget* fileTarget_ = nullptr;
    std::optional<DragPayload> payload_;
    Point payloadPoint_;
    Widget* payloadTarget_ = nullptr;
    std::optional<FileRequest> fileRequest_;
    std::string editBuffer_;
    TextEntryOptions editOptions_;
    bool replacing_ = false;
};

} // namespace kit::ui
