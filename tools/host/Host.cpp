/*
 * Gives a plug-in a table of C callbacks and turns what it calls into texts, stored values and
 * fixed or preset answers. A callback finds its Host through host_data, takes mutex_ for the
 * lists, and leaves single flags to atomics. In the other direction, fireTimers and runCallback
 * call into the plug-in that attach has set. No lock is held while plug-in code runs, because that
 * code may call straight back into the host and lock the same mutex.
 */
#include "tools/host/Host.h"

#include "tools/host/MenuItem.h"

#include <algorithm>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <cstring>
#include <string_view>

#ifndef TESTHOST_VERSION
#define TESTHOST_VERSION "0"
#endif

namespace testhost {
namespace {

std::string number(std::uint64_t value) {
    return std::to_string(value);
}

// A null target reads the same as an explicit global one. A parameter with id 7 gives "param 7",
// and another kind keeps both numbers, so kind 5 with id 3 gives "kind 5 3".
std::string targetText(const clap_context_menu_target* target) {
    if (target == nullptr || target->kind == CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL) {
        return "global";
    }
    if (target->kind == CLAP_CONTEXT_MENU_TARGET_KIND_PARAM) {
        return "param " + number(target->id);
    }
    return "kind " + number(target->kind) + " " + number(target->id);
}

} // namespace

// The recorded texts, one per host call:
//   latency.changed
//   params.rescan FLAGS, params.clear ID FLAGS, params.request_flush
//   gui.resize_hints_changed, gui.request_resize WxH, gui.request_show, gui.request_hide, gui.closed 0|1
//   timer.register PERIOD_MS, timer.unregister ID
//   context_menu.populate TARGET, context_menu.perform TARGET ACTION, context_menu.can_popup,
//   context_menu.popup TARGET   (TARGET is "global" or "param ID")
//   state.mark_dirty
//   request_restart, request_process, request_callback
struct Host::Callbacks {
    // Works because the constructor puts `this` into host_data; the record must therefore be used
    // only while that Host lives at the same address.
    static Host& of(const clap_host* host) noexcept { return *static_cast<Host*>(host->host_data); }

    static constexpr clap_host_latency latency{
        .changed = [](const clap_host* host) { of(host).record("latency.changed"); },
    };

    static constexpr clap_host_state state{
        .mark_dirty = [](const clap_host* host) { of(host).record("state.mark_dirty"); },
    };

    static constexpr clap_host_params params{
        .rescan = [](const clap_host* host,
                     clap_param_rescan_flags flags) { of(host).record("params.rescan " + number(flags)); },
        .clear =
            [](const clap_host* host, clap_id paramId, clap_param_clear_flags flags) {
                of(host).record("params.clear " + number(paramId) + " " + number(flags));
            },
        .request_flush = [](const clap_host* host) { of(host).record("params.request_flush"); },
    };

    static constexpr clap_host_gui gui{
        .resize_hints_changed = [](const clap_host* host) { of(host).record("gui.resize_hints_changed"); },
        .request_resize =
            [](const clap_host* host, std::uint32_t width, std::uint32_t height) {
                Host& self = of(host);
                {
                    // The lock ends with this inner block, since record takes the same
                    // non-recursive mutex and would deadlock if it were still held.
                    std::lock_guard lock(self.mutex_);
                    self.lastResize_ = GuiSize{width, height};
                }
                self.record("gui.request_resize " + number(width) + "x" + number(height));
                return self.resizeAccepted_.load(std::memory_order_relaxed);
            },
        .request_show =
            [](const clap_host* host) {
                of(host).record("gui.request_show");
                return true;
            },
        .request_hide =
            [](const clap_host* host) {
                of(host).record("gui.request_hide");
                return true;
            },
        .closed =
            [](const clap_host* host, bool wasDestroyed) {
                of(host).record(std::string("gui.closed ") + (wasDestroyed ? "1" : "0"));
            },
    };

    static constexpr clap_host_timer_support timerSupport{
        .register_timer = [](const clap_host* host, std::uint32_t periodMs,
                             clap_id* timerId) { return of(host).registerTimer(periodMs, timerId); },
        .unregister_timer = [](const clap_host* host,
                               clap_id timerId) { return of(host).unregisterTimer(timerId); },
    };

    static constexpr clap_host_context_menu contextMenu{
        .populate =
            [](const clap_host* host, const clap_context_menu_target* target,
               const clap_context_menu_builder* builder) { return of(host).populate(target, builder); },
        .perform =
            [](const clap_host* host, const clap_context_menu_target* target, clap_id actionId) {
                Host& self = of(host);
                {
                    std::lock_guard lock(self.mutex_);
                    MenuAction action{.actionId = actionId};
                    if (target != nullptr) {
                        action.target = *target;
                    }
                    self.performed_.push_back(action);
                }
                self.record("context_menu.perform " + targetText(target) + " " + number(actionId));
                return true;
            },
        .can_popup =
            [](const clap_host* host) {
                of(host).record("context_menu.can_popup");
                return false;
            },
        .popup =
            [](const clap_host* host, const clap_context_menu_target* target, std::int32_t, std::int32_t,
               std::int32_t) {
                of(host).record("context_menu.popup " + targetText(target));
                return false;
            },
    };

    static constexpr clap_host_thread_check threadCheck{
        .is_main_thread = [](const clap_host* host) { return of(host).isMainThread(); },
        .is_audio_thread = [](const clap_host* host) { return of(host).isAudioThread(); },
    };

    static const void* getExtension(const clap_host* host, const char* id) {
        if (id == nullptr) {
            return nullptr;
        }
        Host& self = of(host);
        {
            // Each non-null id is kept, also unknown and withheld ones, and an id asked for twice
            // appears twice.
            std::lock_guard lock(self.mutex_);
            self.requestedExtensions_.emplace_back(id);
        }
        const std::string_view wanted = id;
        // A withheld extension answers null just as an unknown one does, so the plug-in cannot
        // tell the two apart.
        const auto offered = [&](HostExtension extension, const void* table) -> const void* {
            return self.offers(extension) ? table : nullptr;
        };
        if (wanted == CLAP_EXT_LATENCY) {
            return offered(HostExtension::Latency, &latency);
        }
        if (wanted == CLAP_EXT_PARAMS) {
            return offered(HostExtension::Params, &params);
        }
        if (wanted == CLAP_EXT_GUI) {
            return offered(HostExtension::Gui, &gui);
        }
        if (wanted == CLAP_EXT_TIMER_SUPPORT) {
            return offered(HostExtension::TimerSupport, &timerSupport);
        }
        if (wanted == CLAP_EXT_CONTEXT_MENU) {
            return offered(HostExtension::ContextMenu, &contextMenu);
        }
        // The draft id has the same table as the final one but its own switch, so a test can offer
        // either without the other.
        if (wanted == CLAP_EXT_CONTEXT_MENU_COMPAT) {
            return offered(HostExtension::ContextMenuDraft, &contextMenu);
        }
        if (wanted == CLAP_EXT_THREAD_CHECK) {
            return offered(HostExtension::ThreadCheck, &threadCheck);
        }
        if (wanted == CLAP_EXT_STATE) {
            return offered(HostExtension::State, &state);
        }
        return nullptr;
    }
};

// Construct the host on the thread that is to count as main, because the id taken here is not
// changed later.
Host::Host() : mainThread_(std::this_thread::get_id()) {
    for (std::atomic<bool>& offered : offered_) {
        offered.store(true, std::memory_order_relaxed);
    }
    record_ = clap_host{
        .clap_version = KIT_CLAP_VERSION_INIT,
        .host_data = this,
        .name = "Varlok test host",
        .vendor = "Zentu",
        .url = "",
        .version = TESTHOST_VERSION,
        .get_extension = &Callbacks::getExtension,
        .request_restart = [](const clap_host* host) { Callbacks::of(host).record("request_restart"); },
        .request_process = [](const clap_host* host) { Callbacks::of(host).record("request_process"); },
        .request_callback =
            [](const clap_host* host) {
                Host& self = Callbacks::of(host);
                // Several requests before the next runCallback merge into one, as this is a flag
                // and not a count; the recorded texts still show each of them.
                self.callbackRequested_.store(true, std::memory_order_release);
                self.record("request_callback");
            },
    };
}

void Host::offer(HostExtension extension, bool offered) noexcept {
    offered_[static_cast<std::size_t>(extension)].store(offered, std::memory_order_relaxed);
}

bool Host::offers(HostExtension extension) const noexcept {
    return offered_[static_cast<std::size_t>(extension)].load(std::memory_order_relaxed);
}

void Host::setMenuItems(std::vector<HostMenuItem> items) {
    std::lock_guard lock(mutex_);
    menuItems_ = std::move(items);
}

// Locks mutex_ itself, so a caller must not hold it. The position in calls_ is the order in which
// threads got the lock.
void Host::record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<std::string> Host::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Compares whole texts, arguments included: "params.rescan 1" does not count an entry
// "params.rescan 17".
std::size_t Host::countOf(const std::string& call) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(calls_.begin(), calls_.end(), call));
}

void Host::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

std::vector<std::string> Host::requestedExtensions() const {
    std::lock_guard lock(mutex_);
    return requestedExtensions_;
}

std::optional<GuiSize> Host::lastResizeRequest() const {
    std::lock_guard lock(mutex_);
    return lastResize_;
}

std::vector<MenuAction> Host::performedActions() const {
    std::lock_guard lock(mutex_);
    return performed_;
}

std::vector<HostTimer> Host::timers() const {
    std::lock_guard lock(mutex_);
    return timers_;
}

// Between enterProcess and leaveProcess the main thread counts as the audio thread and not as
// main, so a test that does everything on one thread still sees exactly one role at a time.
bool Host::isMainThread() const noexcept {
    const std::thread::id self = std::this_thread::get_id();
    return self == mainThread_ && audioThread_.load(std::memory_order_acquire) != self;
}

// Between process calls audioThread_ holds a default id, which equals that of no running thread,
// so the answer is then false everywhere.
bool Host::isAudioThread() const noexcept {
    return audioThread_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

bool Host::registerTimer(std::uint32_t periodMs, clap_id* timerId) {
    // Recorded before the check, so a refused registration leaves its text too. This also has to
    // come before the lock, which record takes for itself.
    record("timer.register " + number(periodMs));
    if (timerId == nullptr) {
        return false;
    }
    // The id is drawn and the entry added under one lock, so two threads cannot draw the same
    // number. Ids count up from 1, and unregistering a timer does not free its id for reuse.
    std::lock_guard lock(mutex_);
    *timerId = nextTimerId_++;
    timers_.push_back({.id = *timerId, .periodMs = periodMs});
    return true;
}

bool Host::unregisterTimer(clap_id timerId) {
    record("timer.unregister " + number(timerId));
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(timers_.begin(), timers_.end(),
                                    [&](const HostTimer& timer) { return timer.id == timerId; });
    if (found == timers_.end()) {
        return false;
    }
    timers_.erase(found);
    return true;
}

// Periods play no part: timers of 16 ms and 1000 ms both fire once per call. Without a plug-in, or
// without its timer extension, the result is 0 even when timers are registered.
std::size_t Host::fireTimers() {
    const clap_plugin* plugin = plugin_.load(std::memory_order_acquire);
    if (plugin == nullptr) {
        return 0;
    }
    const auto* support =
        static_cast<const clap_plugin_timer_support*>(plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
    if (support == nullptr || support->on_timer == nullptr) {
        return 0;
    }
    // A copy: the plug-in may register or unregister timers from inside on_timer.
    const std::vector<HostTimer> due = timers();
    // A timer that on_timer unregisters during the round still fires if its turn is yet to come,
    // and one registered during it waits for the next call.
    for (const HostTimer& timer : due) {
        support->on_timer(plugin, timer.id);
    }
    return due.size();
}

bool Host::runCallback() {
    const clap_plugin* plugin = plugin_.load(std::memory_order_acquire);
    // The exchange clears the flag before the call, so a request made from inside on_main_thread
    // is kept for the next run. With no plug-in attached the exchange is skipped and a pending
    // request stays pending.
    if (plugin == nullptr || !callbackRequested_.exchange(false, std::memory_order_acq_rel)) {
        return false;
    }
    plugin->on_main_thread(plugin);
    return true;
}

bool Host::populate(const clap_context_menu_target* target, const clap_context_menu_builder* builder) {
    record("context_menu.populate " + targetText(target));
    if (builder == nullptr || builder->add_item == nullptr) {
        return false;
    }
    std::vector<HostMenuItem> items;
    {
        std::lock_guard lock(mutex_);
        items = menuItems_;
    }
    bool added = true;
    for (const HostMenuItem& item : items) {
        // A builder without a supports function is offered each item. Skipped items do not count
        // as failures, so a list of only unsupported kinds returns true.
        if (builder->supports != nullptr && !builder->supports(builder, item.kind)) {
            continue;
        }
        // addMenuItem stands before `added` so that && cannot skip it. If the second of three
        // items fails, the third is still added and the result is false.
        added =
            addMenuItem(builder, item.kind, item.label.c_str(), item.enabled, item.checked, item.actionId) &&
            added;
    }
    return added;
}

} // namespace testhost
