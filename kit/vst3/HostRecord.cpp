// The CLAP host record that the plug-in receives, and how its calls reach the VST3 host: on the UI thread,
// after the CLAP call that caused them has returned.

#include "kit/vst3/Calls.h"
#include "kit/vst3/View.h"

#include <algorithm>
#include <clap/ext/thread-check.h>

namespace kit::vst3 {
namespace {

// The top bit marks a waiting resize, so that 0 can mean none, even if the plug-in asks for a size
// of 0 by 0. It leaves 31 bits for the width and 32 for the height.
constexpr std::uint64_t resizeWaiting = std::uint64_t{1} << 63;
// The period asked of the run loop, and also the shortest one that a plug-in's timer gets.
constexpr std::chrono::milliseconds tickPeriod{16};
/// A timer that is due within this much of a tick fires at that tick.
constexpr std::chrono::milliseconds tickSlack{8};

} // namespace

// The C callbacks behind the CLAP host record. Each finds its Component through `host_data`.
// Requests that may come from other threads are only noted in flags, which `serviceHost()` works
// off later; calls that need an immediate answer from the host or the view are made on the main
// thread only. The tables are static, so the pointers that `getExtension` returns stay valid.
struct HostCalls {
    static Component& of(const clap_host* host) noexcept { return *static_cast<Component*>(host->host_data); }

    static constexpr clap_host_latency latency{
        .changed = [](const clap_host* host) noexcept { of(host).latencyChanged_ = true; },
    };

    static constexpr clap_host_params params{
        .rescan =
            [](const clap_host* host, clap_param_rescan_flags flags) noexcept {
                Component& component = of(host);
                if ((flags & (CLAP_PARAM_RESCAN_ALL | CLAP_PARAM_RESCAN_INFO)) != 0) {
                    // Only these two flags can change which parameters exist or how they are
                    // described; new values alone leave the map as it is.
                    component.pendingParamRebuild_.store(true);
                }
                std::int32_t restart = 0;
                if ((flags & (CLAP_PARAM_RESCAN_ALL | CLAP_PARAM_RESCAN_INFO)) != 0) {
                    restart |= V3_RESTART_PARAM_TITLES_CHANGED;
                }
                if ((flags & (CLAP_PARAM_RESCAN_ALL | CLAP_PARAM_RESCAN_VALUES)) != 0) {
                    restart |= V3_RESTART_PARAM_VALUES_CHANGED;
                }
                // A text-only rescan has no VST3 counterpart: the host asks for texts when it shows them.
                component.pendingRestart_.fetch_or(restart);
            },
        .clear = [](const clap_host*, clap_id, clap_param_clear_flags) noexcept {},
        .request_flush = [](const clap_host* host) noexcept { of(host).pendingFlush_.store(true); },
    };

    static constexpr clap_host_state state{
        .mark_dirty = [](const clap_host* host) noexcept { of(host).pendingDirty_.store(true); },
    };

    static constexpr clap_host_gui gui{
        .resize_hints_changed = [](const clap_host*) noexcept {},
        .request_resize =
            [](const clap_host* host, std::uint32_t width, std::uint32_t height) noexcept {
                Component& component = of(host);
                // On the main thread the plug-in gets the frame's real answer. From elsewhere the
                // request is only stored, and true means accepted, not done.
                if (component.isMainThread()) {
                    return component.requestResize(width, height);
                }
                // 800 by 600 is stored as the marker bit, 800 in the bits from 32 up and 600 in
                // the low 32. One atomic word keeps width and height together, and a newer request
                // replaces one still waiting.
                component.pendingResize_.store(resizeWaiting | std::uint64_t{width} << 32 | height);
                return true;
            },
        .request_show =
            [](const clap_host* host) noexcept {
                Component& component = of(host);
                // Opening the editor is a call of the second handler interface, so without it the
                // plug-in is told no.
                if (!component.isMainThread() || component.handler2_ == nullptr) {
                    return false;
                }
                return tableOf<ComponentHandler2Table>(component.handler2_)
                           .handler.request_open_editor(component.handler2_, editorViewName) == resultOk;
            },
        .request_hide = [](const clap_host*) noexcept { return false; },
        .closed = [](const clap_host*, bool) noexcept {},
    };

    static constexpr clap_host_timer_support timerSupport{
        .register_timer =
            [](const clap_host* host, std::uint32_t periodMs, clap_id* timerId) noexcept {
                Component& component = of(host);
                if (timerId == nullptr || !component.isMainThread()) {
                    return false;
                }
                // Growing the list may throw, and an exception leaving a noexcept callback would
                // end the process.
                try {
                    *timerId = component.nextTimerId_++;
                    // The first call comes no sooner than one tick period: a timer of 5 ms is
                    // first due after 16 ms. The period is stored as asked, and `tick()` applies
                    // the same floor to later calls.
                    component.timers_.push_back(
                        {.id = *timerId,
                         .period = std::chrono::milliseconds(periodMs),
                         .next = std::chrono::steady_clock::now() +
                                 std::max(std::chrono::milliseconds(periodMs), tickPeriod)});
                } catch (...) {
                    return false;
                }
                return true;
            },
        .unregister_timer =
            [](const clap_host* host, clap_id timerId) noexcept {
                Component& component = of(host);
                auto& timers = component.timers_;
                const auto found =
                    std::find_if(timers.begin(), timers.end(),
                                 [&](const Component::ClapTimer& timer) { return timer.id == timerId; });
                if (found == timers.end()) {
                    return false;
                }
                // Erasing moves the timers behind this one, which is why `tick()` holds ids rather
                // than iterators while it calls the plug-in.
                timers.erase(found);
                return true;
            },
    };

    static constexpr clap_host_context_menu contextMenu{
        .populate =
            [](const clap_host* host, const clap_context_menu_target* target,
               const clap_context_menu_builder* builder) noexcept {
                Component& component = of(host);
                if (!component.isMainThread()) {
                    return false;
                }
                // Declared out here because `paramId` may point to it until `populate` returns. A
                // null `paramId` asks for the menu of the whole plug-in.
                v3_param_id id = 0;
                const v3_param_id* paramId = nullptr;
                if (target != nullptr && target->kind == CLAP_CONTEXT_MENU_TARGET_KIND_PARAM) {
                    const ParamEntry* entry = component.paramMap_.findClap(target->id);
                    // An unknown parameter fails outright; going on with a null id would show the
                    // wrong menu.
                    if (entry == nullptr) {
                        return false;
                    }
                    id = entry->vstId;
                    paramId = &id;
                }
                // Without an editor the view is null, and the host's menu is asked for all the
                // same.
                void* view = component.view_ != nullptr ? component.view_->object() : nullptr;
                try {
                    return component.menu_.populate(component.handler_, view, paramId, builder);
                } catch (...) {
                    return false;
                }
            },
        .perform =
            [](const clap_host* host, const clap_context_menu_target*, clap_id actionId) noexcept {
                Component& component = of(host);
                return component.isMainThread() && component.menu_.perform(actionId);
            },
        .can_popup = [](const clap_host*) noexcept { return false; },
        .popup = [](const clap_host*, const clap_context_menu_target*, std::int32_t, std::int32_t,
                    std::int32_t) noexcept { return false; },
    };

    static constexpr clap_host_thread_check threadCheck{
        .is_main_thread = [](const clap_host* host) noexcept { return of(host).isMainThread(); },
        .is_audio_thread =
            [](const clap_host* host) noexcept {
                // The answer holds for the moment of the call: the audio thread is whichever one
                // `audioThread_` names now.
                return of(host).audioThread_.load(std::memory_order_acquire) == std::this_thread::get_id();
            },
    };

    static const void* getExtension(const clap_host*, const char* id) noexcept {
        if (id == nullptr) {
            return nullptr;
        }
        // Ids are compared as text, since the plug-in's string need not share an address with the
        // constant. An id not listed below yields null, which tells the plug-in that the extension
        // is absent.
        const std::string_view wanted(id);
        if (wanted == CLAP_EXT_LATENCY) {
            return &latency;
        }
        if (wanted == CLAP_EXT_PARAMS) {
            return &params;
        }
        if (wanted == CLAP_EXT_STATE) {
            return &state;
        }
        if (wanted == CLAP_EXT_GUI) {
            return &gui;
        }
        if (wanted == CLAP_EXT_TIMER_SUPPORT) {
            return &timerSupport;
        }
        if (wanted == CLAP_EXT_CONTEXT_MENU) {
            return &contextMenu;
        }
        if (wanted == CLAP_EXT_THREAD_CHECK) {
            return &threadCheck;
        }
        return nullptr;
    }

    // --- The run loop's timer handler (Linux hosts) ---

    static v3_result V3_API timerQuery(void* face, const v3_tuid iid, void** object) {
        if (object == nullptr) {
            return invalidArgument;
        }
        if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_timer_handler_iid)) {
            // The timer face is part of the Component, so a reference to it is counted on the
            // Component. It is taken before the pointer is handed out.
            self(face).addRef();
            *object = face;
            return resultOk;
        }
        *object = nullptr;
        return noInterface;
    }

    static void V3_API onTimer(void* face) {
        Component& component = self(face);
        // The tick calls into the plug-in and the host, either of which may drop the last outside
        // reference; this one keeps the Component alive until `tick()` has returned.
        component.addRef();
        component.tick();
        component.release();
    }
};

// Counting goes to the Component's own functions, so a run loop that holds the handler holds the
// Component.
const v3_timer_handler_cpp timerTable{
    {HostCalls::timerQuery, componentAddRef, componentRelease},
    {HostCalls::onTimer},
};

void Component::installHostRecord() noexcept {
    // The record carries `this`, so the Component must stay at its address for as long as the
    // plug-in may use the record.
    hostRecord_ = clap_host{
        .clap_version = KIT_CLAP_VERSION_INIT,
        .host_data = this,
        .name = "VST3 host",
        .vendor = "",
        .url = "",
        .version = "",
        .get_extension = &HostCalls::getExtension,
        .request_restart =
            [](const clap_host* host) noexcept {
                // The only VST3 way to have the plug-in deactivated and activated again.
                HostCalls::of(host).pendingRestart_.fetch_or(V3_RESTART_LATENCY_CHANGED);
            },
        .request_process = [](const clap_host*) noexcept {},
        .request_callback =
            [](const clap_host* host) noexcept { HostCalls::of(host).pendingCallback_.store(true); },
    };
}

// --- Host calls on the UI thread
// --------------------------------------------------------------------------------

void Component::restartComponent(std::int32_t flags) noexcept {
    // Callers may pass whatever flags they have gathered: with none set, or no handler, the host
    // is not troubled.
    if (handler_ != nullptr && flags != 0) {
        tableOf<ComponentHandlerTable>(handler_).handler.restart_component(handler_, flags);
    }
}

void Component::deliverEdit(const HostEdit& edit) noexcept {
    if (handler_ == nullptr) {
        return;
    }
    const v3_component_handler& handler = tableOf<ComponentHandlerTable>(handler_).handler;
    // `gestures_` lists the parameters whose begin has been sent without an end. It keeps the
    // host's calls paired: Begin, Begin, Value, End, End for one id comes out as one begin, one
    // perform and one end.
    const auto open = std::find(gestures_.begin(), gestures_.end(), edit.id);
    switch (edit.kind) {
    case HostEdit::Kind::Begin:
        if (open == gestures_.end()) {
            try {
                // Recorded before the host hears of it. If the list cannot grow, no begin is sent,
                // and the values that follow each get a gesture of their own.
                gestures_.push_back(edit.id);
            } catch (...) {
                return;
            }
            handler.begin_edit(handler_, edit.id);
        }
        break;
    case HostEdit::Kind::Value:
        if (open != gestures_.end()) {
            handler.perform_edit(handler_, edit.id, edit.normalised);
        } else {
            // VST3 hears values only inside a gesture: a lone value gets one of its own.
            handler.begin_edit(handler_, edit.id);
            handler.perform_edit(handler_, edit.id, edit.normalised);
            handler.end_edit(handler_, edit.id);
        }
        break;
    case HostEdit::Kind::End:
        if (open != gestures_.end()) {
            // Removed before the host is called, while the iterator is certainly still valid; the
            // host's code might lead back here and change the list.
            gestures_.erase(open);
            handler.end_edit(handler_, edit.id);
        }
        break;
    }
}

bool Component::requestResize(std::uint32_t width, std::uint32_t height) noexcept {
    // Only an open view has a frame to ask, so without one the request is refused.
    if (view_ == nullptr) {
        return false;
    }
    return view_->askFrameToResize(width, height);
}

void Component::serviceHost() noexcept {
    // The calls below can lead back here through the host or the plug-in. `servicing_` turns such
    // a nested call away, and what it would have done waits for a later pass.
    if (servicing_ || plugin_ == nullptr || !isMainThread()) {
        return;
    }
    servicing_ = true;
    HostEdit edit;
    while (edits_.pop(edit)) {
        deliverEdit(edit);
    }
    // Each flag is cleared as it is read, before the work is done, so a request raised during the
    // work is kept for the next pass instead of being wiped.
    if (pendingFlush_.exchange(false)) {
        // While blocks run, the next block takes the plug-in's edits instead.
        flushOnMain(nullptr);
    }
    // Read without clearing, because the rebuild must wait until the plug-in is inactive and no
    // block is running; until then the request stays pending. It comes before the restart below,
    // so that a host told of new titles reads the new map.
    if (pendingParamRebuild_.load() && (gate_.load() & gateProcessing) == 0 && !active_) {
        pendingParamRebuild_.store(false);
        paramMap_.rebuild(plugin_, params_);
    }
    checkLatency();
    if (const std::int32_t flags = pendingRestart_.exchange(0); flags != 0) {
        // Noted before the call, since the host may deactivate and reactivate the plug-in inside
        // it. The mark is only ever added here, not removed.
        latencyRestartSent_ = latencyRestartSent_ || (flags & V3_RESTART_LATENCY_CHANGED) != 0;
        restartComponent(flags);
    }
    if (pendingDirty_.exchange(false)) {
        if (handler2_ != nullptr) {
            tableOf<ComponentHandler2Table>(handler2_).handler.set_dirty(handler2_, 1);
        } else {
            // Without the second handler interface there is no dirty call, so the host is told
            // that values changed instead.
            restartComponent(V3_RESTART_PARAM_VALUES_CHANGED);
        }
    }
    // Undoes the packing: the marker is masked off before the shift, or it would end up in the
    // width. A word of 0 means nothing was asked.
    if (const std::uint64_t resize = pendingResize_.exchange(0); (resize & resizeWaiting) != 0) {
        requestResize(static_cast<std::uint32_t>((resize & ~resizeWaiting) >> 32),
                      static_cast<std::uint32_t>(resize & 0xFFFFFFFFu));
    }
    // `plugin_` is tested again because the host calls above may have led to its removal.
    if (pendingCallback_.exchange(false) && plugin_ != nullptr) {
        plugin_->on_main_thread(plugin_);
    }
    servicing_ = false;
}

void Component::tick() noexcept {
    if (plugin_ == nullptr || !isMainThread()) {
        return;
    }
    // Runs on every tick, even when the plug-in has no timers, so that flags set from other
    // threads are picked up.
    serviceHost();
    if (timerSupport_ == nullptr || timers_.empty()) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // By id, since a timer may unregister itself or others while it runs.
    std::vector<clap_id> due;
    for (ClapTimer& timer : timers_) {
        // With ticks at 32 and 48 ms, a timer due at 40 fires at 32, since 32 + 8 reaches 40; one
        // due at 41 waits for 48. If the first has a period of 30 ms, it is next due at 70.
        if (now + tickSlack >= timer.next) {
            // From when it was due, not from now: a tick that came late is not followed by one that is
            // skipped. One left far behind starts afresh rather than firing in a burst.
            timer.next = std::max(timer.next + std::max(timer.period, tickPeriod), now);
            due.push_back(timer.id);
        }
    }
    for (const clap_id id : due) {
        // Looked up afresh for each id, because an earlier callback in this loop may have
        // unregistered the timer or taken the plug-in away.
        const bool stillThere = std::any_of(timers_.begin(), timers_.end(),
                                            [&](const ClapTimer& timer) { return timer.id == id; });
        if (stillThere && plugin_ != nullptr) {
            timerSupport_->on_timer(plugin_, id);
        }
    }
}

void Component::registerRunLoop(v3_run_loop** loop, bool fromFrame) noexcept {
    // One loop at a time: while a loop is registered, another is ignored, so the timer does not
    // tick twice as often.
    if (loop == nullptr || runLoop_ != nullptr) {
        return;
    }
    auto* handler = reinterpret_cast<v3_timer_handler**>(&timerFace_);
    if (v3_cpp_obj(loop)->register_timer(loop, handler, static_cast<std::uint64_t>(tickPeriod.count())) !=
        resultOk) {
        return;
    }
    // The reference is taken only once the timer is registered, so a refusal leaves nothing to
    // undo.
    v3_cpp_obj_ref(loop);
    runLoop_ = loop;
    runLoopFromFrame_ = fromFrame;
}

void Component::unregisterRunLoop() noexcept {
    if (runLoop_ == nullptr) {
        return;
    }
    v3_run_loop** loop = runLoop_;
    // Cleared before the host is called, so a nested call finds nothing to unregister. The local
    // copy keeps the loop reachable, and its reference goes last, after the loop has been used.
    runLoop_ = nullptr;
    v3_cpp_obj(loop)->unregister_timer(loop, reinterpret_cast<v3_timer_handler**>(&timerFace_));
    v3_cpp_obj_unref(loop);
}

void Component::useFrameRunLoop(v3_run_loop** loop) noexcept {
    if (loop == nullptr) {
        // A null loop means that the frame's loop is gone. A loop that came from elsewhere does
        // not depend on the frame and keeps ticking.
        if (runLoopFromFrame_) {
            unregisterRunLoop();
        }
        return;
    }
    registerRunLoop(loop, true);
}

void Component::setView(View* view) noexcept {
    // No reference is taken, so the view has to report its own end through `viewRemoved()`.
    view_ = view;
}

void Component::viewRemoved(View* view) noexcept {
    // A view that goes after a newer one was set must not clear the newer one or drop its menu.
    if (view_ == view) {
        view_ = nullptr;
        menu_.drop();
    }
}

} // namespace kit::vst3
