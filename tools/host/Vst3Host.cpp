/*
 * Plays the host's side of VST3 towards a plug-in: it hands out interface objects, answers their
 * calls and logs many of them as text lines. Each object pairs a function table with its Vst3Host,
 * and the functions in Calls follow that pair from the raw pointer back to the shared state.
 * References to these objects and to the menus add up in held_, which frees nothing; a menu alone
 * is deleted, at its own last release. One mutex guards the log, the menu items and the timer
 * list, and it is let go before plug-in code is called.
 */
#include "tools/host/Vst3Host.h"

#include "kit/NumberText.h"
#include "kit/vst3/Utf16.h"

#include <algorithm>

namespace testhost {

using namespace kit::vst3;

namespace {

/// A menu that createContextMenu hands out; it lives until the plug-in lets go of it.
struct HostMenu {
    // Must stay first: the plug-in takes the object's address as a pointer to a table pointer.
    const ContextMenuTable* table;
    // Starts at one, the reference that createContextMenu gives its caller.
    std::atomic<std::uint32_t> references{1};
    std::vector<Vst3MenuItem> items;
    // The three pointers lead into the Vst3Host that made the menu, so the host has to outlive it.
    void* target = nullptr;
    std::atomic<std::int64_t>* held = nullptr;
    std::atomic<std::size_t>* live = nullptr;
};

} // namespace

// The functions behind the tables. They are static because the plug-in calls them through plain
// function pointers with the object as first argument; as a nested type it may use the host's
// private members.
struct Vst3Host::Calls {
    template <class Table> static Vst3Host& of(void* object) noexcept {
        return *static_cast<Object<Table>*>(object)->host;
    }
    // Reads the host pointer without knowing the table's type, so that one addRef and one release
    // serve several interfaces. This needs the pointer to sit at the same place in every Object.
    static Vst3Host& host(void* object) noexcept { return *static_cast<Object<void>*>(object)->host; }

    static std::uint32_t V3_API addRef(void* object) {
        // One count for all the host's objects, so the number returned is the host's total, not
        // that of this one interface.
        return static_cast<std::uint32_t>(++host(object).held_);
    }
    static std::uint32_t V3_API release(void* object) {
        return static_cast<std::uint32_t>(--host(object).held_);
    }

    // Ends a successful query: the caller receives a reference of its own, so it is counted here
    // and has to be released.
    static v3_result answer(void* object, void** out) {
        ++host(object).held_;
        *out = object;
        return resultOk;
    }

    // --- The host application, which is also the initialise context ---

    static v3_result V3_API applicationQuery(void* object, const v3_tuid iid, void** out) {
        Vst3Host& self = host(object);
        if (out == nullptr) {
            return invalidArgument;
        }
        *out = nullptr;
        if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_host_application_iid)) {
            return answer(object, out);
        }
        // A feature that is not offered falls through to noInterface, just as with a host that
        // does not know the interface.
        if (v3_tuid_match(iid, v3_run_loop_iid) && self.offered_[static_cast<int>(Vst3Feature::RunLoop)]) {
            return answer(&self.runLoop_, out);
        }
        return noInterface;
    }
    static v3_result V3_API getName(void*, v3_str_128 name) {
        // A v3_str_128 holds 128 UTF-16 units, the limit passed here.
        toUtf16("Varlok test host", name, 128);
        return resultOk;
    }
    // Makes nothing: whatever class is asked for, the plug-in gets null and noInterface.
    static v3_result V3_API createHostObject(void*, v3_tuid, v3_tuid, void** out) {
        if (out != nullptr) {
            *out = nullptr;
        }
        return noInterface;
    }

    // --- The component handler ---

    static v3_result V3_API handlerQuery(void* object, const v3_tuid iid, void** out) {
        Vst3Host& self = host(object);
        if (out == nullptr) {
            return invalidArgument;
        }
        *out = nullptr;
        if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_component_handler_iid)) {
            return answer(&self.handler_, out);
        }
        if (v3_tuid_match(iid, v3_component_handler2_iid) &&
            self.offered_[static_cast<int>(Vst3Feature::Handler2)]) {
            return answer(&self.handler2_, out);
        }
        if (v3_tuid_match(iid, componentHandler3Iid) && self.offered_[static_cast<int>(Vst3Feature::Menus)]) {
            return answer(&self.handler3_, out);
        }
        return noInterface;
    }
    static v3_result V3_API beginEdit(void* object, v3_param_id id) {
        host(object).record("begin_edit " + std::to_string(id));
        return resultOk;
    }
    static v3_result V3_API performEdit(void* object, v3_param_id id, double value) {
        // Logs the id and the value with up to nine significant digits: id 7 at 0.5 gives
        // "perform_edit 7 0.5". Two values that differ only beyond the ninth digit read alike in
        // the log.
        host(object).record("perform_edit " + std::to_string(id) + " " + kit::formatNumber("%.9g", value));
        return resultOk;
    }
    static v3_result V3_API endEdit(void* object, v3_param_id id) {
        host(object).record("end_edit " + std::to_string(id));
        return resultOk;
    }
    static v3_result V3_API restartComponent(void* object, std::int32_t flags) {
        // The flags are logged as one decimal number, so bits 2 and 4 together read
        // "restart_component 6".
        host(object).record("restart_component " + std::to_string(flags));
        return resultOk;
    }
    static v3_result V3_API setDirty(void* object, v3_bool state) {
        // Any nonzero state is logged as 1.
        host(object).record(std::string("set_dirty ") + (state != 0 ? "1" : "0"));
        return resultOk;
    }
    static v3_result V3_API requestOpenEditor(void* object, const char* name) {
        host(object).record(std::string("request_open_editor ") + (name != nullptr ? name : "(null)"));
        return resultOk;
    }
    // Fills both the start and the finish slot of the group edit in handler2Table, and logs
    // neither.
    static v3_result V3_API groupEdit(void*) { return resultOk; }

    // Logs the request as "menu 12" for parameter 12, or as "menu global" when no parameter is
    // given, and returns a menu that the caller owns.
    static void* V3_API createContextMenu(void* object, void*, const v3_param_id* paramId) {
        Vst3Host& self = host(object);
        self.record("menu " + (paramId != nullptr ? std::to_string(*paramId) : std::string("global")));
        auto* menu = new HostMenu{&menuTable};
        {
            std::lock_guard lock(self.mutex_);
            // A copy, so that a later setMenuItems does not change a menu already handed out; the
            // lock is needed because setMenuItems may run on another thread.
            menu->items = self.menuItems_;
        }
        menu->target = &self.target_;
        menu->held = &self.held_;
        menu->live = &self.menus_;
        // Counts the menu's first reference in the host's total too, as menuRelease takes one from
        // both counts each time.
        ++self.held_;
        ++self.menus_;
        return menu;
    }

    // --- The menus ---

    static HostMenu& menuOf(void* object) noexcept { return *static_cast<HostMenu*>(object); }
    static v3_result V3_API menuQuery(void* object, const v3_tuid iid, void** out) {
        if (out == nullptr) {
            return invalidArgument;
        }
        *out = nullptr;
        if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, contextMenuIid)) {
            // Goes through menuAddRef, not answer: a menu is no Object, and its own count decides
            // when it is deleted.
            menuAddRef(object);
            *out = object;
            return resultOk;
        }
        return noInterface;
    }
    static std::uint32_t V3_API menuAddRef(void* object) {
        ++*menuOf(object).held;
        return ++menuOf(object).references;
    }
    static std::uint32_t V3_API menuRelease(void* object) {
        HostMenu* menu = &menuOf(object);
        // The host's counts are reached through pointers kept in the menu, so they are lowered
        // before the menu is deleted.
        --*menu->held;
        const std::uint32_t left = --menu->references;
        if (left == 0) {
            --*menu->live;
            delete menu;
        }
        return left;
    }
    static std::int32_t V3_API itemCount(void* object) {
        return static_cast<std::int32_t>(menuOf(object).items.size());
    }
    static v3_result V3_API getItem(void* object, std::int32_t index, ContextMenuItem* item, void** target) {
        const HostMenu& menu = menuOf(object);
        // The negative test comes first, since the cast would turn -1 into a huge index. With
        // three items, 0 to 2 are valid.
        if (index < 0 || static_cast<std::size_t>(index) >= menu.items.size() || item == nullptr) {
            return invalidArgument;
        }
        const Vst3MenuItem& source = menu.items[static_cast<std::size_t>(index)];
        *item = ContextMenuItem{};
        toUtf16(source.name, item->name, std::size(item->name));
        item->tag = source.tag;
        item->flags = source.flags;
        if (target != nullptr) {
            *target = source.withTarget ? menu.target : nullptr;
        }
        return resultOk;
    }
    // Adding, removing and showing are not offered: a plug-in can only read the items that the
    // host put in.
    static v3_result V3_API addItem(void*, const ContextMenuItem*, void*) { return notImplemented; }
    static v3_result V3_API removeItem(void*, const ContextMenuItem*, void*) { return notImplemented; }
    static v3_result V3_API popup(void*, std::int32_t, std::int32_t) { return notImplemented; }

    static v3_result V3_API targetQuery(void* object, const v3_tuid iid, void** out) {
        if (out == nullptr) {
            return invalidArgument;
        }
        *out = nullptr;
        if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, contextMenuTargetIid)) {
            return answer(object, out);
        }
        return noInterface;
    }
    static v3_result V3_API execute(void* object, std::int32_t tag) {
        // Choosing an item has no effect but this log line, "execute 5" for tag 5.
        host(object).record("execute " + std::to_string(tag));
        return resultOk;
    }

    // --- The run loop ---

    static v3_result V3_API simpleQuery(void* object, const v3_tuid iid, void** out, const v3_tuid own) {
        // For objects with one interface besides the base one, whose id comes in as own.
        if (out == nullptr) {
            return invalidArgument;
        }
        *out = nullptr;
        if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, own)) {
            return answer(object, out);
        }
        return noInterface;
    }
    static v3_result V3_API loopQuery(void* object, const v3_tuid iid, void** out) {
        return simpleQuery(object, iid, out, v3_run_loop_iid);
    }
    // Event handlers are refused; this run loop keeps timers only.
    static v3_result V3_API registerHandler(void*, v3_event_handler**, int) { return notImplemented; }
    static v3_result V3_API unregisterHandler(void*, v3_event_handler**) { return notImplemented; }
    static v3_result V3_API registerTimer(void* object, v3_timer_handler** handler, std::uint64_t ms) {
        Vst3Host& self = host(object);
        if (handler == nullptr) {
            return invalidArgument;
        }
        // The list holds a reference of its own, which unregisterTimer gives back. A handler
        // registered twice is listed twice and needs unregistering twice.
        v3_cpp_obj_ref(handler);
        {
            std::lock_guard lock(self.mutex_);
            self.timers_.push_back(handler);
        }
        // After the block, because record locks the same mutex. The period goes into the log but
        // is not kept: fireTimers calls every handler, whatever its period.
        self.record("timer.register " + std::to_string(ms));
        return resultOk;
    }
    static v3_result V3_API unregisterTimer(void* object, v3_timer_handler** handler) {
        Vst3Host& self = host(object);
        bool found = false;
        {
            std::lock_guard lock(self.mutex_);
            const auto at = std::find(self.timers_.begin(), self.timers_.end(), handler);
            if (at != self.timers_.end()) {
                self.timers_.erase(at);
                found = true;
            }
        }
        // Logged even when the handler is unknown, so the log shows the attempt and the result
        // tells whether it worked.
        self.record("timer.unregister");
        if (found) {
            // Done outside the lock, since letting go of the last reference runs the plug-in's own
            // code, which may call the host again.
            v3_cpp_obj_unref(handler);
        }
        return found ? resultOk : invalidArgument;
    }

    // --- The frame ---

    static v3_result V3_API frameQuery(void* object, const v3_tuid iid, void** out) {
        Vst3Host& self = host(object);
        // A null out skips this branch and is refused by simpleQuery. Otherwise the frame also
        // leads to the run loop, while that is offered.
        if (out != nullptr && v3_tuid_match(iid, v3_run_loop_iid) &&
            self.offered_[static_cast<int>(Vst3Feature::RunLoop)]) {
            return answer(&self.runLoop_, out);
        }
        return simpleQuery(object, iid, out, v3_plugin_frame_iid);
    }
    static v3_result V3_API resizeView(void* object, v3_plugin_view** view, v3_view_rect* rect) {
        Vst3Host& self = host(object);
        if (view == nullptr || rect == nullptr) {
            return invalidArgument;
        }
        // Logged as a width and height before the host decides, so refused requests show too:
        // edges 10 to 810 and 20 to 620 read "resize_view 800x600".
        self.record("resize_view " + std::to_string(rect->right - rect->left) + "x" +
                    std::to_string(rect->bottom - rect->top));
        // A refusal leaves the window as it is and does not call on_size.
        if (!self.resizeAccepted_) {
            return resultFalse;
        }
        // Empty while no editor window has set one; then only the view hears of the new size.
        if (self.frameResizer_) {
            self.frameResizer_(rect->right - rect->left, rect->bottom - rect->top);
        }
        // As hosts do: the new size reaches the view before resize_view returns.
        v3_cpp_obj(view)->on_size(view, rect);
        return resultOk;
    }

    // The tables are static constants, so the pointers to them stay valid for the whole run. The
    // functions have to stand in the order of the interface's slots, with the query, addRef and
    // release in front.
    static constexpr v3_host_application_cpp applicationTable{{applicationQuery, addRef, release},
                                                              {getName, createHostObject}};
    static constexpr ComponentHandlerTable handlerTable{{handlerQuery, addRef, release},
                                                        {beginEdit, performEdit, endEdit, restartComponent}};
    static constexpr ComponentHandler2Table handler2Table{
        {handlerQuery, addRef, release}, {setDirty, requestOpenEditor, groupEdit, groupEdit}};
    static constexpr ComponentHandler3Table handler3Table{{handlerQuery, addRef, release}, createContextMenu};
    static constexpr ContextMenuTable menuTable{
        {menuQuery, menuAddRef, menuRelease}, itemCount, getItem, addItem, removeItem, popup};
    static constexpr ContextMenuTargetTable targetTable{{targetQuery, addRef, release}, execute};
    static constexpr v3_run_loop_cpp runLoopTable{
        {loopQuery, addRef, release}, {registerHandler, unregisterHandler, registerTimer, unregisterTimer}};
    static constexpr v3_plugin_frame_cpp frameTable{{frameQuery, addRef, release}, {resizeView}};
};

// Every interface object stores this host's address, and the plug-in holds pointers to those
// members, so the host must stay where it was built while it is in use.
Vst3Host::Vst3Host()
    : application_{&Calls::applicationTable, this}, handler_{&Calls::handlerTable, this},
      handler2_{&Calls::handler2Table, this}, handler3_{&Calls::handler3Table, this},
      runLoop_{&Calls::runLoopTable, this}, frame_{&Calls::frameTable, this}, target_{&Calls::targetTable,
                                                                                      this} {}

Vst3Host::~Vst3Host() = default;

void Vst3Host::offer(Vst3Feature feature, bool offered) noexcept {
    // Counts from the next query on; a pointer that the plug-in already got keeps working.
    offered_[static_cast<int>(feature)] = offered;
}

void Vst3Host::setMenuItems(std::vector<Vst3MenuItem> items) {
    std::lock_guard lock(mutex_);
    menuItems_ = std::move(items);
}

void Vst3Host::record(std::string call) {
    // Calls from another thread are logged like the rest and also counted, so that a test can tell
    // that they happened.
    if (std::this_thread::get_id() != mainThread_) {
        ++offThread_;
    }
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<std::string> Vst3Host::calls() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, which later calls from the plug-in do not change.
    return calls_;
}

std::size_t Vst3Host::countOf(const std::string& call) const {
    std::lock_guard lock(mutex_);
    // Compares whole lines: "begin_edit 3" does not count "begin_edit 30".
    return static_cast<std::size_t>(std::count(calls_.begin(), calls_.end(), call));
}

void Vst3Host::clearCalls() {
    std::lock_guard lock(mutex_);
    // Empties the log only; the count of calls from other threads, the references and the timers
    // stay.
    calls_.clear();
}

std::size_t Vst3Host::timerCount() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

std::size_t Vst3Host::fireTimers() {
    std::vector<v3_timer_handler**> due;
    {
        std::lock_guard lock(mutex_);
        // Works on a copy so that the mutex is free while the handlers run: one that registers or
        // unregisters a timer locks it. A timer registered during the round is first called in the
        // next one.
        due = timers_;
    }
    for (v3_timer_handler** handler : due) {
        v3_cpp_obj(handler)->on_timer(handler);
    }
    // The number of handlers called in this round, 0 when none is registered.
    return due.size();
}

} // namespace testhost
