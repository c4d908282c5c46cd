#include "kit/ui/win32/Native.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace kit::ui {

std::string clipboardText() {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(nullptr)) {
        return {};
    }
    std::string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            // The text ends at its terminating zero, which may come before the end of the block.
            const std::size_t capacity = GlobalSize(data) / sizeof(wchar_t);
            std::size_t length = 0;
            while (length < capacity && wide[length] != L'\0') {
                ++length;
            }
            text = utf8FromWide({wide, length});
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

} // namespace kit::ui
