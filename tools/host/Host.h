#pragma once

#include "kit/ClapExtra.h"

#include <array>
#include <atomic>
#include <clap/host.h>
#include <clap/plugin.h>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testhost {

/// The host extensions this host can offer; each can be withheld to try a plug-in with a poorer host.
enum class HostExtension {
    Latency,
    Params,
    Gui,
    TimerSupport,
    ContextMenu,
    ContextMenuDraft,
    ThreadCheck,
    State
};
inline constexpr std::size_t hostExtensionCount = 8;

/// An item that the host adds to a plug-in's context menu when asked to populate it.
struct HostMenuItem {
    clap_context_menu_item_kind_t kind = CLAP_CONTEXT_MENU_ITEM_ENTRY;
    std::string label;
    bool enabled = true;
    bool checked = false;
    clap_id actionId = 0;
};

struct MenuAction {
    clap_context_menu_target target{}; ///< a null target is recorded as global with id 0
    clap_id actionId = 0;
};

struct HostTimer {
    clap_id id = CLAP_INVALID_ID;
    std::uint32_t periodMs = 0;
};

struct GuiSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const GuiSize&) const = default;
};

/// The `clap_host` record a plug-in receives, with the host extensions it may use. Nothing happens on its
/// own: timers fire and callbacks run only when a test or the command line asks. Every call the plug-in
/// makes is recorded in order as a short text such as "latency.changed", "params.rescan 1",
/// "gui.request_resize 1280x760", "timer.register 16" or "state.mark_dirty" (see Host.cpp for all of them);
/// the thread-check queries and get_extension are not, being asked all the time, but the extension ids asked
/// for are kept.
///
/// One host serves one plug-in instance. The main thread is the thread that made the host; the audio thread
/// is whichever thread is inside the instance's process. Recording is locked, so a plug-in may call from
/// either.
class Host {
public:
    Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    [[nodiscard]] const clap_host* clap() const noexcept { return &record_; }

    /// [main-thread] What the host offers and answers; all extensions are offered by default.
    void offer(HostExtension extension, bool offered) noexcept;
    [[nodiscard]] bool offers(HostExtension extension) const noexcept;
    /// The answer to gui.request_resize; true by default.
    void setResizeAccepted(bool accepted) noexcept { resizeAccepted_ = accepted; }
    /// What populate adds to a menu (only the kinds that the plug-in's builder supports).
    void setMenuItems(std::vector<HostMenuItem> items);

    /// What the plug-in did.
    [[nodiscard]] std::vector<std::string> calls() const;
    /// How many recorded calls equal `call`.
    [[nodiscard]] std::size_t countOf(const std::string& call) const;
    void clearCalls();
    [[nodiscard]] std::vector<std::string> requestedExtensions() const;
    /// The size of the latest gui.request_resize, accepted or not.
    [[nodiscard]] std::optional<GuiSize> lastResizeRequest() const;
    [[nodiscard]] std::vector<MenuAction> performedActions() const;
    [[nodiscard]] std::vector<HostTimer> timers() const;

    /// [main-thread] Calls the plug-in's on_timer once for each timer registered now, in the order of
    /// registration; returns how many fired.
    std::size_t fireTimers();
    /// [main-thread] Calls on_main_thread if the plug-in asked for it since the last run; returns whether it
    /// did.
    bool runCallback();

    /// For the instance: the plug-in that timers and callbacks go to (null once it is destroyed), and the
    /// span of its process call.
    void attach(const clap_plugin* plugin) noexcept { plugin_.store(plugin, std::memory_order_release); }
    void enterProcess() noexcept {
        audioThread_.store(std::this_thread::get_id(), std::memory_order_release);
    }
    void leaveProcess() noexcept { audioThread_.store(std::thread::id(), std::memory_order_release); }

    [[nodiscard]] bool isMainThread() const noexcept;
    [[nodiscard]] bool isAudioThread() const noexcept;

private:
    struct Callbacks; // the C callbacks, in Host.cpp

    void record(std::string call);
    bool populate(const clap_context_menu_target* target, const clap_context_menu_builder* builder);
    bool registerTimer(std::uint32_t periodMs, clap_id* timerId);
    bool unregisterTimer(clap_id timerId);

    clap_host record_{};
    std::thread::id mainThread_;
    std::atomic<std::thread::id> audioThread_;
    std::atomic<const clap_plugin*> plugin_{nullptr};
    std::array<std::atomic<bool>, hostExtensionCount> offered_{};
    std::atomic<bool> resizeAccepted_{true};
    std::atomic<bool> callbackRequested_{false};

    mutable std::mutex mutex_; // guards everything below
    std::vector<std::string> calls_;
    std::vector<std::string> requestedExtensions_;
    std::optional<GuiSize> lastResize_;
    std::vector<HostMenuItem> menuItems_;
    std::vector<MenuAction> performed_;
    std::vector<HostTimer> timers_;
    clap_id nextTimerId_ = 1;
};

} // namespace testhost
