#pragma once

#include "tools/host/Instance.h"

#include <clap/ext/gui.h>
#include <cstdint>

namespace testhost {

/// [main-thread] A host-side window that a plug-in's editor opens into, as a DAW's plug-in window, with the
/// "clap.gui" calls that open, show, hide and close the editor in it, and the host's part of its life: the
/// timers the plug-in registered and the thread's window messages. Windows only.
class EditorWindow {
public:
    /// A visible top-level window of that size, without a frame.
    explicit EditorWindow(const Instance& instance, std::uint32_t width = 1400, std::uint32_t height = 900);
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;
    /// Closes an open editor first.
    ~EditorWindow();

    /// The plug-in's gui extension, or null.
    [[nodiscard]] const clap_plugin_gui* gui() const noexcept { return gui_; }
    /// The host window (an HWND).
    [[nodiscard]] void* parent() const noexcept { return window_; }

    /// create ("win32", not floating), set_parent, show; false at the first call that fails.
    bool open();
    /// hide, destroy. Nothing when not open.
    void close();
    [[nodiscard]] bool isOpen() const noexcept { return open_; }
    /// The plug-in is about to be destroyed with its editor open, which closes the editor itself.
    void forget() noexcept { open_ = false; }
    /// The editor's own window (the host window's first child), or null.
    [[nodiscard]] void* editor() const;

    /// Fires the host's timers once, then dispatches the thread's pending messages; `count` times.
    void tick(int count = 1);
    /// Dispatches the thread's pending messages.
    static void pump();

private:
    const Instance& instance_;
    const clap_plugin_gui* gui_ = nullptr;
    void* window_ = nullptr;
    bool open_ = false;
};

} // namespace testhost
