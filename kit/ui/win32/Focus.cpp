/*
 * Asks whether a window has the keyboard focus and passes the focus to its parent, if it has one.
 */
#include "kit/ui/win32/Native.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace kit::ui {

bool holdsKeyboardFocus(void* window) {
    return window != nullptr && GetFocus() == static_cast<HWND>(window);
}

void handFocusToParent(void* window) {
    if (HWND parent = GetParent(static_cast<HWND>(window))) {
        SetFocus(parent);
    }
}

} // namespace kit::ui
