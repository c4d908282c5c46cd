/*
 * Finds this module's own path on Windows and runs a timer on a hidden window whose ticks go to
 * Component::tickAll(). Start and stop share timerWindow, so a second start, or a stop without a
 * start, does nothing. Both belong on one thread, since Windows lets only the creating thread
 * destroy a window.
 */
#ifdef _WIN32

#include "kit/vst3/Component.h"
#include "kit/vst3/Module.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The module this code is linked into.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace kit::vst3 {
namespace {

constexpr UINT_PTR timerId = 1;
constexpr UINT periodMs = 16;
constexpr wchar_t className[] = L"KitVst3Timer";

HINSTANCE self() noexcept {
    // The linker puts __ImageBase at the module's load address, which is also its HINSTANCE; in a
    // DLL this differs from the host executable's handle.
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

HWND timerWindow = nullptr;

LRESULT CALLBACK timerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == timerId) {
        Component::tickAll();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

std::string modulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(self(), path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A length equal to the buffer size means that the path was cut off, so the buffer doubles
        // (260, then 520) and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // This first call only measures the UTF-8 length, without a terminator because the input
    // length is given.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) {
        WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), utf8.data(), bytes,
                            nullptr, nullptr);
    }
    return utf8;
}

void startModuleTimer() {
    if (timerWindow != nullptr) {
        return;
    }
    // A message-only window of this module's own class: WM_TIMER arrives on the thread that made it.
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = timerProc;
    windowClass.hInstance = self();
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
    timerWindow = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, self(), nullptr);
    if (timerWindow != nullptr) {
        SetTimer(timerWindow, timerId, periodMs, nullptr);
    }
}

void stopModuleTimer() {
    if (timerWindow == nullptr) {
        return;
    }
    KillTimer(timerWindow, timerId);
    // The window goes before its class, as a class with open windows cannot be unregistered.
    DestroyWindow(timerWindow);
    timerWindow = nullptr;
    UnregisterClassW(className, self());
}

} // namespace kit::vst3

#endif
