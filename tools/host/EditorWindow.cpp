/*
 * Holds a plug-in's CLAP editor inside a Win32 window made by the host. The constructor makes the
 * window, open puts the editor in it, tick keeps both running, and close or the destructor takes
 * the editor down. Messages go through the calling thread's queue, so posted ones wait until pump
 * runs.
 */
#include "tools/host/EditorWindow.h"

#include "tools/host/HostWindow.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace testhost {

EditorWindow::EditorWindow(const Instance& instance, std::uint32_t width, std::uint32_t height)
    : instance_(instance), gui_(instance.extension<clap_plugin_gui>(CLAP_EXT_GUI)) {
    window_ = createHostWindow(width, height);
    pump();
}

EditorWindow::~EditorWindow() {
    // The editor goes first, since destroying a parent window destroys its child windows too.
    close();
    DestroyWindow(static_cast<HWND>(window_));
    pump();
}

bool EditorWindow::open() {
    const clap_plugin* plugin = instance_.plugin();
    if (gui_ == nullptr || !gui_->create(plugin, CLAP_WINDOW_API_WIN32, false)) {
        return false;
    }
    // Set before set_parent and show, so that close still destroys the gui when either fails.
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
