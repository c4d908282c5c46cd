#include "tools/host/EditorWindow.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace testhost {
namespace {

const wchar_t* windowClass() {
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

EditorWindow::EditorWindow(const Instance& instance, std::uint32_t width, std::uint32_t height)
    : instance_(instance), gui_(instance.extension<clap_plugin_gui>(CLAP_EXT_GUI)) {
    // Without a frame: under Wine without a window manager, a framed window takes seconds to go away.
    HWND window = CreateWindowExW(0, windowClass(), L"Varlok test host", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                                  static_cast<int>(width), static_cast<int>(height), nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    window_ = window;
    pump();
}

EditorWindow::~EditorWindow() {
    close();
    DestroyWindow(static_cast<HWND>(window_));
    pump();
}

bool EditorWindow::open() {
    const clap_plugin* plugin = instance_.plugin();
    if (gui_ == nullptr || !gui_->create(plugin, CLAP_WINDOW_API_WIN32, false)) {
        return false;
    }
    open_ = true;
    clap_window parent{};
    parent.api = CLAP_WINDOW_API_WIN32;
    parent.win32 = window_;
    if (!gui_->set_parent(plugin, &parent)) {
        return false;
    }
    const bool shown = gui_->show(plugin);
    pump();
    return shown;
}

void EditorWindow::close() {
    if (!open_) {
        return;
    }
    open_ = false;
    gui_->hide(instance_.plugin());
    gui_->destroy(instance_.plugin());
    pump();
}

void* EditorWindow::editor() const {
    return GetWindow(static_cast<HWND>(window_), GW_CHILD);
}

void EditorWindow::tick(int count) {
    for (int i = 0; i < count; ++i) {
        instance_.host().fireTimers();
        pump();
    }
}

void EditorWindow::pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace testhost
