#pragma once

#include "kit/vst3/Vst3Extra.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <travesty/host.h>
#include <travesty/view.h>
#include <vector>

namespace testhost {

/// What the VST3 host side can offer; each can be withheld to try the layer with a poorer host.
enum class Vst3Feature { Handler2, Menus, RunLoop };

/// An item of the menus that the host hands out.
struct Vst3MenuItem {
    std::string name;
    std::int32_t tag = 0;
    std::int32_t flags = 0;
    bool withTarget = true; ///< false: the item has no target
};

/// The objects a VST3 host gives a plug-in: the host application (the initialise context, which also offers
/// the run loop), the component handler (with IComponentHandler2 and IComponentHandler3), the run loop and
/// the view's frame. Nothing happens on its own: timers fire when a test asks. Every call is recorded in
/// order as a short text:
///   begin_edit ID, perform_edit ID VALUE, end_edit ID, restart_component FLAGS, set_dirty 0|1,
///   request_open_editor NAME, resize_view WxH, menu ID|global, execute TAG, timer.register MS,
///   timer.unregister
/// Reference counts are kept, so that a test can see every reference given back, and so is every call that
/// came on another thread than the one that made the host, where VST3 allows none. [main-thread]
class Vst3Host {
public:
    Vst3Host();
    ~Vst3Host();
    Vst3Host(const Vst3Host&) = delete;
    Vst3Host& operator=(const Vst3Host&) = delete;

    [[nodiscard]] v3_funknown** context() noexcept { return reinterpret_cast<v3_funknown**>(&application_); }
    [[nodiscard]] v3_component_handler** handler() noexcept {
        return reinterpret_cast<v3_component_handler**>(&handler_);
    }
    [[nodiscard]] v3_plugin_frame** frame() noexcept { return reinterpret_cast<v3_plugin_frame**>(&frame_); }

    void offer(Vst3Feature feature, bool offered) noexcept;
    void setMenuItems(std::vector<Vst3MenuItem> items);
    /// What resize_view answers; after agreeing it calls the view's on_size, as hosts do.
    void setResizeAccepted(bool accepted) noexcept { resizeAccepted_ = accepted; }
    /// What an agreed resize_view does to the host's window before it calls on_size; nothing when empty.
    void setFrameResizer(std::function<void(std::int32_t width, std::int32_t height)> resizer) {
        frameResizer_ = std::move(resizer);
    }

    [[nodiscard]] std::vector<std::string> calls() const;
    [[nodiscard]] std::size_t countOf(const std::string& call) const;
    void clearCalls();
    /// References that the plug-in holds on the host's objects (menus included).
    [[nodiscard]] std::int64_t heldReferences() const noexcept { return held_.load(); }
    [[nodiscard]] std::size_t liveMenus() const noexcept { return menus_.load(); }
    /// The recorded calls that came on another thread than the host's own.
    [[nodiscard]] std::size_t callsOffMainThread() const noexcept { return offThread_.load(); }

    /// Calls on_timer of every handler registered with the run loop; returns how many.
    std::size_t fireTimers();
    [[nodiscard]] std::size_t timerCount() const;

private:
    struct Calls;
    template <class Table> struct Object {
        const Table* table;
        Vst3Host* host;
    };

    void record(std::string call);

    Object<v3_host_application_cpp> application_;
    Object<kit::vst3::ComponentHandlerTable> handler_;
    Object<kit::vst3::ComponentHandler2Table> handler2_;
    Object<kit::vst3::ComponentHandler3Table> handler3_;
    Object<v3_run_loop_cpp> runLoop_;
    Object<v3_plugin_frame_cpp> frame_;
    Object<kit::vst3::ContextMenuTargetTable> target_;
    std::atomic<std::int64_t> held_{0};
    std::atomic<std::size_t> menus_{0};
    bool offered_[3] = {true, true, true};
    bool resizeAccepted_ = true;
    std::function<void(std::int32_t, std::int32_t)> frameResizer_;
    std::thread::id mainThread_ = std::this_thread::get_id();
    std::atomic<std::size_t> offThread_{0};

    mutable std::mutex mutex_; // guards the records
    std::vector<std::string> calls_;
    std::vector<Vst3MenuItem> menuItems_;
    std::vector<v3_timer_handler**> timers_;
};

} // namespace testhost
