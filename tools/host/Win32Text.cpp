/*
 * Converts text with two calls each way: the first asks for the length, the second fills a string
 * of that size.
 */
#include "tools/host/Win32Text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace testhost {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    // The length is passed explicitly because a view need not end in a zero; the result then
    // counts no terminator either.
    const int size = static_cast<int>(utf8.size());
    const int wideSize = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (wideSize <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), wideSize);
    return wide;
}

// Unlike widen, this sets no strict flag, so a lone surrogate is replaced and does not empty the
// text.
std::string narrow(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int narrowSize = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (narrowSize <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(narrowSize), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), narrowSize, nullptr, nullptr);
    return text;
}

} // namespace testhost
