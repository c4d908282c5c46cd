/*
 * Creates a visible popup window at the top left of the screen, registering its window class on
 * first use.
 */
#include "tools/host/HostWindow.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace testhost {
namespace {

const wchar_t* windowClass() {
    // The static initialiser runs once per process, so later calls do not try to register the name
    // again, which Windows would refuse.
    static const wchar_t* name = [] {
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = DefWindowProcW;
        type.hInstance = GetModuleHandleW(nullptr);
        type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        type.lpszClassName = L"VarlokTestHostWindow";
        RegisterClassExW(&type);
        return type.lpszClassName;
    }();
    return name;
}

} // namespace

void* createHostWindow(std::uint32_t width, std::uint32_t height) {
    // WS_CLIPCHILDREN keeps the window from painting over an editor embedded in it.
    HWND window = CreateWindowExW(0, windowClass(), L"Varlok test host", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                                  static_cast<int>(width), static_cast<int>(height), nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

} // namespace testhost
