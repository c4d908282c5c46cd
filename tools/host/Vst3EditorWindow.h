#pragma once

#include "tools/host/Vst3Host.h"
#include "tools/host/Vst3Instance.h"

#include <cstdint>
#include <travesty/view.h>

namespace testhost {

/// [main-thread] A host-side window that a VST3 plug-in's editor opens into, as a DAW's plug-in window: the
/// edit controller's "editor" view, attached to the window as an HWND, with the host's frame, which resizes
/// the window when the plug-in asks. Time passes as the module's own timer ticks on this thread. Windows
/// only.
class Vst3EditorWindow {
public:
    /// A visible top-level window of that size, without a frame; it becomes the host's frame window.
    Vst3EditorWindow(Vst3Instance& instance, Vst3Host& host, std::uint32_t width = 1400,
                     std::uint32_t height = 900);
    Vst3EditorWindow(const Vst3EditorWindow&) = delete;
    Vst3EditorWindow& operator=(const Vst3EditorWindow&) = delete;
    /// Closes an open editor first.
    ~Vst3EditorWindow();

    /// create_view "editor", set_frame, the platform check, get_size (the window takes that size), and
    /// attached; false at the first call that fails. The view is kept until `close`, even then.
    bool open();
    /// removed, set_frame null, and the view let go. Nothing when there is no view.
    void close();
    [[nodiscard]] bool isOpen() const noexcept { return attached_; }

    /// The view, or null; and its calls, while there is one.
    [[nodiscard]] v3_plugin_view** view() const noexcept { return view_; }
    [[nodiscard]] const v3_plugin_view& calls() const noexcept;
    /// The host window (an HWND).
    [[nodiscard]] void* parent() const noexcept { return window_; }
    /// The editor's own window (the host window's first child), or null.
    [[nodiscard]] void* editor() const;
    /// The host window's client size.
    [[nodiscard]] v3_view_rect windowSize() const;

    /// The user resizes the host window: check_size_constraint, then the window takes the size the view
    /// allows and on_size tells the view. False when the view refuses either.
    bool resize(std::int32_t width, std::int32_t height);

    /// Handles this thread's messages until the module's timer has ticked `count` times (at most 5 seconds).
    void tick(int count = 1);
    /// Dispatches the thread's pending messages but the timer's.
    static void pump();

private:
    void setWindowSize(std::int32_t width, std::int32_t height);

    Vst3Instance& instance_;
    Vst3Host& host_;
    void* window_ = nullptr;
    v3_plugin_view** view_ = nullptr;
    bool attached_ = false;
};

} // namespace testhost
