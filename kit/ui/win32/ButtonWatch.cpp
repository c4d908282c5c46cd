/*
 * Notices a left button that was released where the window got no message, by subclassing the
 * window and reading the button state that comes with every mouse move. The heap-allocated
 * ButtonWatch is the subclass's reference data, so it has to live until removeButtonWatch has
 * taken the subclass off. The window's own procedure still gets each message afterwards.
 */
#include "kit/ui/win32/Native.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h:
#include <commctrl.h>

namespace kit::ui {

struct ButtonWatch {
    HWND window = nullptr;
    std::function<void()> lost;
};

namespace {

constexpr UINT_PTR watchId = 0x6B697462; // "kitb"

LRESULT CALLBACK watchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR data) {
    // Before the window's own procedure sees the move, so that the release comes first.
    if (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON) == 0) {
        auto* watch = reinterpret_cast<ButtonWatch*>(data);
        if (watch->lost) {
            watch->lost();
        }
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &watchProc, watchId);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

ButtonWatch* installButtonWatch(void* window, std::function<void()> lost) {
    auto* watch = new ButtonWatch{static_cast<HWND>(window), std::move(lost)};
    // On failure no subclass refers to the watch, so it is freed here and the caller gets null.
    if (!SetWindowSubclass(watch->window, &watchProc, watchId, reinterpret_cast<DWORD_PTR>(watch))) {
        delete watch;
        return nullptr;
    }
    return watch;
}

void removeButtonWatch(ButtonWatch* watch) {
    if (watch == nullptr) {
        return;
    }
    RemoveWindowSubclass(watch->window, &watchProc, watchId);
    delete watch;
}

} // namespace kit::ui
