/*
 * Hosts a VST3 editor view in a native window and drives it through the calls a DAW would make.
 * open creates the view, gives it the host's frame and attaches it, and close undoes those steps
 * in reverse. Size changes reach the window either from the plug-in, through the resizer set on
 * the host, or from resize, which asks the view first. Messages are dispatched only inside tick
 * and pump, so the editor's timers stand still between ticks.
 */
#include "tools/host/Vst3EditorWindow.h"

#include "kit/vst3/Vst3Extra.h"
#include "tools/host/HostWindow.h"

#include <chrono>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace testhost {
namespace {

using kit::vst3::resultOk;
using kit::vst3::resultTrue;

} // namespace

Vst3EditorWindow::Vst3EditorWindow(Vst3Instance& instance, Vst3Host& host, std::uint32_t width,
                                   std::uint32_t height)
    : instance_(instance), host_(host) {
    window_ = createHostWindow(width, height);
    // The lambda holds this object's address, so the destructor has to clear it.
    host_.setFrameResizer([this](std::int32_t w, std::int32_t h) { setWindowSize(w, h); });
    pump();
}

Vst3EditorWindow::~Vst3EditorWindow() {
    // The view must leave the window before the window is destroyed, and the resizer stays set
    // until then in case the view asks for a size while closing.
    close();
    host_.setFrameResizer({});
    DestroyWindow(static_cast<HWND>(window_));
    pump();
}

const v3_plugin_view& Vst3EditorWindow::calls() const noexcept {
    // Reads through view_, so the callers in this class check that it is not null first.
    return (*reinterpret_cast<v3_plugin_view_cpp* const*>(view_))->view;
}

bool Vst3EditorWindow::open() {
    // A view kept from an earlier failed open is used again instead of creating a second one.
    if (view_ == nullptr) {
        view_ = instance_.controllerCalls().ctrl.create_view(instance_.controller(), "editor");
        if (view_ == nullptr) {
            return false;
        }
    }
    const v3_plugin_view& view = calls();
    // The frame is set before attaching, so that the view can already ask for a resize or query
    // the frame during attached.
    if (view.set_frame(view_, host_.frame()) != resultOk ||
        view.is_platform_type_supported(view_, V3_VIEW_PLATFORM_TYPE_HWND) != resultTrue) {
        return false;
    }
    v3_view_rect size{};
    if (view.get_size(view_, &size) != resultOk) {
        return false;
    }
    // The rectangle gives edges, not a size: left 10 and right 810 make a width of 800.
    setWindowSize(size.right - size.left, size.bottom - size.top);
    attached_ = view.attached(view_, window_, V3_VIEW_PLATFORM_TYPE_HWND) == resultOk;
    pump();
    return attached_;
}

void Vst3EditorWindow::close() {
    if (view_ == nullptr) {
        return;
    }
    const v3_plugin_view& view = calls();
    // removed pairs with a successful attached only; a view whose open failed midway skips it.
    if (attached_) {
        view.removed(view_);
        attached_ = false;
    }
    view.set_frame(view_, nullptr);
    v3_cpp_obj_unref(view_);
    view_ = nullptr;
    pump();
}

void* Vst3EditorWindow::editor() const {
    return GetWindow(static_cast<HWND>(window_), GW_CHILD);
}

v3_view_rect Vst3EditorWindow::windowSize() const {
    RECT client{};
    GetClientRect(static_cast<HWND>(window_), &client);
    return {0, 0, client.right - client.left, client.bottom - client.top};
}

void Vst3EditorWindow::setWindowSize(std::int32_t width, std::int32_t height) {
    // The flags make Windows ignore the two zeros for the position and leave the stacking order
    // and the activation as they are.
    SetWindowPos(static_cast<HWND>(window_), nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Vst3EditorWindow::resize(std::int32_t width, std::int32_t height) {
    if (view_ == nullptr) {
        return false;
    }
    const v3_plugin_view& view = calls();
    v3_view_rect wanted{0, 0, width, height};
    // The view may alter the rectangle: asked for 1000x700 it may answer 1000x650, which then goes
    // to both the window and on_size. If it refuses here, nothing has changed yet.
    if (view.check_size_constraint(view_, &wanted) != resultOk) {
        return false;
    }
    setWindowSize(wanted.right - wanted.left, wanted.bottom - wanted.top);
    const bool taken = view.on_size(view_, &wanted) == resultOk;
    pump();
    return taken;
}

void Vst3EditorWindow::tick(int count) {
    // WM_TIMER comes only while the queue is otherwise empty, at most once a period: count them as they come.
    int seen = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (seen < count && std::chrono::steady_clock::now() < limit) {
        MSG message{};
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Sleeps until a message comes or 50 ms pass, so that the time limit is checked even
            // when no message arrives.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            continue;
        }
        seen += message.message == WM_TIMER ? 1 : 0;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    pump();
}

void Vst3EditorWindow::pump() {
    // All but the timer's: a tick that takes longer than its period would keep the queue full for ever.
    MSG message;
    // WM_TIMER is 0x0113, so the two ranges end at 0x0112 and begin at 0x0114. The null window
    // takes in the messages of all this thread's windows.
    while (PeekMessageW(&message, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
           PeekMessageW(&message, nullptr, WM_TIMER + 1, 0xFFFFFFFF, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace testhost
