// The window's events: pugl's input turned into View operations and the plug-in's edit transactions.

#include "kit/Plugin.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/NanoVg.h"
#include "kit/ui/win32/Native.h"
#include "kit/ui/window/Window.h"

#include <cmath>

namespace kit::ui {
namespace {

constexpr double doubleClickSeconds = 0.35;
constexpr float doubleClickDistance = 4; // units, on each axis
constexpr float gripSize = 16;           // the corner square that resizes a resizable editor

Modifiers modifiersOf(PuglMods state) {
    return {.fine = (state & (PUGL_MOD_SHIFT | PUGL_MOD_CTRL)) != 0};
}

// Keys without a command give nullopt, which keyPress drops; printable characters reach an entry
// as PUGL_TEXT events instead.
std::optional<KeyCommand> commandOf(std::uint32_t key) {
    switch (key) {
    case PUGL_KEY_BACKSPACE:
        return KeyCommand::Backspace;
    case '\t':
        return KeyCommand::Next;
    case '\r':
    case '\n':
        return KeyCommand::Commit;
    case PUGL_KEY_ESCAPE:
        return KeyCommand::Cancel;
    case PUGL_KEY_UP:
        return KeyCommand::Up;
    case PUGL_KEY_DOWN:
        return KeyCommand::Down;
    default:
        return std::nullopt;
    }
}

// ASCII letters only: 'Z' (90) becomes 90 - 65 + 97 = 122, 'z'; other codes pass unchanged. Thus
// Ctrl+Z is recognised whether or not Shift or Caps Lock raises the letter.
std::uint32_t lowered(std::uint32_t key) {
    return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
}

} // namespace

// Whatever can alter the picture sets dirty_, and each event, even an ignored one, ends in
// releaseFocusWhenIdle, because any of them may have closed the last thing that wanted keys.
void Window::handleEvent(const PuglEvent& event) {
    switch (event.type) {
    case PUGL_CREATE:
        realize();
        break;
    case PUGL_DESTROY:
        unrealize();
        break;
    case PUGL_EXPOSE:
        drawFrame();
        break;
    case PUGL_FOCUS_OUT:
        // The keyboard went elsewhere: the next press that needs it takes it again.
        focused_ = false;
        dirty_ = true;
        view_.endTextEntry(true);
        break;
    case PUGL_KEY_PRESS:
        keyPress(event.key);
        break;
    case PUGL_TEXT:
        dirty_ = true;
        view_.typeText(event.text.string);
        break;
    case PUGL_POINTER_IN:
        dirty_ = true;
        break;
    case PUGL_POINTER_OUT:
        dirty_ = true;
        view_.pointerLeft();
        break;
    case PUGL_BUTTON_PRESS:
        dirty_ = true;
        // pugl numbers the left button 0 and the right one 1. A right press only marks the window
        // dirty; its menu opens on release.
        if (event.button.button == 0) {
            leftPress(toUnits(event.button.x, event.button.y), modifiersOf(event.button.state),
                      puglGetTime(world_));
        }
        break;
    case PUGL_BUTTON_RELEASE:
        dirty_ = true;
        if (event.button.button == 0) {
            leftRelease();
        } else if (event.button.button == 1) {
            rightRelease(toUnits(event.button.x, event.button.y), modifiersOf(event.button.state));
        }
        break;
    case PUGL_MOTION: {
        dirty_ = true;
        const Point at = toUnits(event.motion.x, event.motion.y);
        // With a zoom of 1.5 and a grip taken 10 units from the right edge, a pointer at x = 420
        // asks for (420 + 10) * 1.5 = 645 pixels. The floor at 0 keeps a drag past the top left
        // corner from wrapping to a huge unsigned size.
        if (resizing_) {
            // The corner stays under the pointer.
            plugin_.requestViewResize(
                static_cast<std::uint32_t>(
                    std::max(0L, std::lround(static_cast<double>(at.x + gripOffset_.x) * scale_))),
                static_cast<std::uint32_t>(
                    std::max(0L, std::lround(static_cast<double>(at.y + gripOffset_.y) * scale_))));
        } else {
            view_.motion(at, modifiersOf(event.motion.state));
        }
        break;
    }
    case PUGL_SCROLL:
        // A sideways scroll has no vertical delta, and nothing scrolls sideways.
        if (event.scroll.dy != 0) {
            dirty_ = true;
            view_.wheel(toUnits(event.scroll.x, event.scroll.y), static_cast<float>(event.scroll.dy),
                        modifiersOf(event.scroll.state));
        }
        break;
    default:
        break;
    }
    releaseFocusWhenIdle();
}

void Window::realize() {
    nanovg_ = createNanoVg();
    if (nanovg_ == nullptr) {
        return; // without OpenGL 3 the frames are only cleared
    }
    registerFonts(nanovg_);
}

// The layers go first, while the NanoVG context that they were made with still exists. The
// exchange leaves nanovg_ null, which drawFrame tests for.
void Window::unrealize() {
    view_.deleteLayers();
    deleteNanoVg(std::exchange(nanovg_, nullptr));
}

void Window::keyPress(const PuglKeyEvent& key) {
    dirty_ = true;
    const bool ctrl = (key.state & PUGL_MOD_CTRL) != 0;
    const bool shift = (key.state & PUGL_MOD_SHIFT) != 0;
    const bool entry = view_.textEntryOpen();
    // Without an open entry, each Ctrl combination ends here, so none reaches a menu or widget:
    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo.
    if (ctrl && !entry) {
        const std::uint32_t letter = lowered(key.key);
        if (letter == 'z' && !shift) {
            plugin_.undo();
        } else if (letter == 'z' || letter == 'y') {
            plugin_.redo();
        }
        return;
    }
    // Reached only with an entry open, since the branch above returns otherwise. Pasted text takes
    // the same path as typed text.
    if (ctrl && lowered(key.key) == 'v') {
        view_.typeText(clipboardText());
        return;
    }
    // With an entry open, Escape falls through and becomes its Cancel command, so a first Escape
    // ends the entry and leaves help mode alone.
    if (key.key == PUGL_KEY_ESCAPE && !entry) {
        if (view_.menuOpen() || view_.helpMode()) {
            view_.closeMenu();
            view_.leaveHelp();
            return;
        }
    }
    if (!entry && view_.keyboardWidget() == nullptr) {
        return;
    }
    if (const std::optional<KeyCommand> command = commandOf(key.key)) {
        view_.key(*command);
    }
}

void Window::leftPress(Point at, Modifiers modifiers, double now) {
    const float w = view_.width();
    const float h = view_.height();
    // The grip comes before the widgets beneath it, and returns before beginEdit, so a resize drag
    // opens no edit transaction.
    if (plugin_.resizable() && at.x >= w - gripSize && at.x < w && at.y >= h - gripSize && at.y < h) {
        resizing_ = true;
        gripOffset_ = {w - at.x, h - at.y};
        return;
    }
    // The button-up of the last press never came: that press ends first, with its transaction.
    if (view_.captured() != nullptr || view_.payload()) {
        leftRelease();
    }
    // Clicks at 10.0, 10.2 and 10.4 s on one spot are single, double, single: the second resets
    // the time to -1, so the third sees a gap of 11.4 s.
    const bool doubleClick = now - lastPressTime_ < doubleClickSeconds &&
                             std::abs(at.x - lastPressPoint_.x) < doubleClickDistance &&
                             std::abs(at.y - lastPressPoint_.y) < doubleClickDistance;
    // A third click starts afresh.
    lastPressTime_ = doubleClick ? -1 : now;
    lastPressPoint_ = at;
    // Opened before the view sees the press, so that changes made by the press itself belong to
    // the transaction that leftRelease ends.
    plugin_.beginEdit();
    if (!view_.press(at, modifiers, doubleClick)) {
        // Taken before any widget (it closed a menu or ended an entry, say): the next press is a single one.
        lastPressTime_ = -1;
    }
    // A plain click on a widget that needs no keys leaves the keyboard with the host.
    if (wantsKeyboard() && !focused_) {
        puglGrabFocus(puglView_);
        focused_ = true;
    }
}

// The view finishes its drag before the edits are closed, so a last change made on release still
// falls inside them. leftPress also calls this for a press that was left open.
void Window::leftRelease() {
    if (resizing_) {
        resizing_ = false;
        return;
    }
    view_.release();
    plugin_.endAllEdits();
}

void Window::rightRelease(Point at, Modifiers modifiers) {
    view_.closeMenu();
    view_.motion(at, modifiers);
    if (const std::optional<std::uint32_t> id = view_.paramAt(at)) {
        view_.openMenu(plugin_.paramMenu(*id), at);
        puglGrabFocus(puglView_);
        focused_ = true;
    }
}

bool Window::wantsKeyboard() const {
    // Escape closes a menu and leaves help mode: both hold the keyboard as an entry does.
    return view_.textEntryOpen() || view_.menuOpen() || view_.helpMode() || view_.keyboardWidget() != nullptr;
}

void Window::releaseFocusWhenIdle() {
    if (!focused_ || wantsKeyboard()) {
        return;
    }
    // Cleared before the hand-over, so a focus event that this causes finds nothing left to
    // release. The focus is passed on only if the window still holds it; otherwise it would be
    // taken from whoever has it now.
    focused_ = false;
    if (holdsKeyboardFocus(nativeWindow())) {
        handFocusToParent(nativeWindow());
    }
}

} // namespace kit::ui
