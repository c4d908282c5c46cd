#pragma once

#include "kit/DragPayload.h"
#include "kit/Geometry.h"
#include "kit/ui/WidgetRecords.h"

#include <cstdint>
#include <filesystem>
#include <nanovg.h>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kit::ui {

/// [main-thread] The base of every element of the editor. Widgets never talk to each other: the View routes
/// every interaction to them, and keeps the flags below in step with its own pointers.
///
/// A widget that answers press gets release when the button comes up, when the View is cleared and when
/// the button came up where the window did not see it; a widget that begins something in press (a gesture,
/// a transaction) ends it in release, and ends only what it began.
class Widget {
public:
    explicit Widget(Rect bounds) : rect(bounds) {}
    virtual ~Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    virtual void draw(NVGcontext* context) = 0;
    /// Before the frame, outside NanoVG's frame: off-screen drawing, at the window's zoom.
    virtual void prepare(NVGcontext* context, float scale, double dt) {
        (void)context, (void)scale, (void)dt;
    }
    /// Just before draw.
    virtual void tick(double dt) { (void)dt; }
    /// True keeps the window redrawing.
    [[nodiscard]] virtual bool animating() const { return false; }
    /// False: skipped by every hit test.
    [[nodiscard]] virtual bool takesPointer() const { return true; }
    /// The parameter a right click offers the menu of.
    [[nodiscard]] virtual std::optional<std::uint32_t> paramUnderPointer() const { return std::nullopt; }
    [[nodiscard]] virtual std::optional<Help> help() const { return std::nullopt; }
    /// The left button went down here; the widget holds the pointer until release.
    virtual void press(Point at, Modifiers modifiers) { (void)at, (void)modifiers; }
    /// The pointer moved while this widget holds it.
    virtual void drag(Point at, Modifiers modifiers) { (void)at, (void)modifiers; }
    virtual void release() {}
    /// The second press of a double click (the first came as press and release). A widget without a
    /// double-click action of its own takes it as another press, so that quick clicks are never lost.
    virtual void doubleClick(Point at, Modifiers modifiers) { press(at, modifiers); }
    virtual void wheel(float delta, Modifiers modifiers) { (void)delta, (void)modifiers; }
    virtual void hover(Point at) { (void)at; }
    /// True where a double click opens the text entry.
    [[nodiscard]] virtual bool onTextArea(Point at) const {
        (void)at;
        return false;
    }
    /// The text an entry starts with.
    [[nodiscard]] virtual std::string editText() const { return {}; }
    [[nodiscard]] virtual TextEntryOptions textOptions() const { return {}; }
    virtual void commitText(std::string_view text) { (void)text; }
    /// Files dragged over this widget would land on it.
    [[nodiscard]] virtual bool acceptsFiles(std::span<const std::filesystem::path> paths) const {
        (void)paths;
        return false;
    }
    /// Files dragged anywhere over the window would land on it.
    [[nodiscard]] virtual bool acceptsFilesAnywhere(std::span<const std::filesystem::path> paths) const {
        (void)paths;
        return false;
    }
    virtual void dropFiles(std::span<const std::filesystem::path> paths) { (void)paths; }
    /// True: takes the editing keys while no text entry is open, and the window keeps the keyboard.
    [[nodiscard]] virtual bool wantsKeys() const { return false; }
    virtual void key(KeyCommand command) { (void)command; }
    /// What dragging this widget onto another one carries, if anything.
    [[nodiscard]] virtual std::optional<DragPayload> dragPayload() const { return std::nullopt; }
    [[nodiscard]] virtual bool acceptsPayload(const DragPayload& payload) const {
        (void)payload;
        return false;
    }
    virtual void dropPayload(const DragPayload& payload) { (void)payload; }

    Rect rect;
    bool hovered = false;       ///< the pointer is over it
    bool pressed = false;       ///< it holds the pointer
    bool fileTarget = false;    ///< files dragged over the window would land on it
    bool payloadTarget = false; ///< a dragged payload would land on it
    /// The text being typed while this widget's entry is open; null otherwise.
    const std::string* editBuffer = nullptr;
    /// While the entry is open: true until the first edit, which replaces the whole text.
    const bool* editReplacing = nullptr;
};

} // namespace kit::ui
