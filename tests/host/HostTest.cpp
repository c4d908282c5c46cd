#include "tools/host/Host.h"

#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <gtest/gtest.h>
#include <thread>

namespace testhost {
namespace {

// The cast is unchecked, so the caller has to pair T with the right id. With T as void it serves
// to ask only whether the extension is offered.
template <class T> const T* hostExtension(const Host& host, const char* id) {
    return static_cast<const T*>(host.clap()->get_extension(host.clap(), id));
}

TEST(Host, RecordsCallsInOrderAndWithholdsWhatIsSwitchedOff) {
    Host host;
    const clap_host* record = host.clap();
    EXPECT_STREQ(record->name, "Varlok test host");
    EXPECT_EQ(record->clap_version.major, 1u);
    EXPECT_EQ(record->clap_version.minor, 2u);
    EXPECT_EQ(record->clap_version.revision, 6u);

    const auto* latency = hostExtension<clap_host_latency>(host, CLAP_EXT_LATENCY);
    const auto* params = hostExtension<clap_host_params>(host, CLAP_EXT_PARAMS);
    const auto* gui = hostExtension<clap_host_gui>(host, CLAP_EXT_GUI);
    const auto* state = hostExtension<clap_host_state>(host, CLAP_EXT_STATE);
    // The tables are called directly below, so a null one has to end the test here.
    ASSERT_TRUE(latency && params && gui && state);
    params->request_flush(record);
    latency->changed(record);
    // The log shows flags as numbers: CLAP_PARAM_RESCAN_VALUES and CLAP_PARAM_CLEAR_ALL are both
    // 1, hence "params.rescan 1" and "params.clear 3 1".
    params->rescan(record, CLAP_PARAM_RESCAN_VALUES);
    params->clear(record, 3, CLAP_PARAM_CLEAR_ALL);
    EXPECT_TRUE(gui->request_resize(record, 1280, 760));
    // A refused resize is still logged and still becomes the last request, which is why 640x400 is
    // expected below.
    host.setResizeAccepted(false);
    EXPECT_FALSE(gui->request_resize(record, 640, 400));
    gui->closed(record, true);
    state->mark_dirty(record);
    record->request_restart(record);
    record->request_callback(record);
    EXPECT_EQ(host.calls(),
              (std::vector<std::string>{"params.request_flush", "latency.changed", "params.rescan 1",
                                        "params.clear 3 1", "gui.request_resize 1280x760",
                                        "gui.request_resize 640x400", "gui.closed 1", "state.mark_dirty",
                                        "request_restart", "request_callback"}));
    EXPECT_EQ(host.lastResizeRequest(), (GuiSize{640, 400}));

    // The rows must keep the order of the HostExtension enumerators, because the loop below
    // compares them with the greater-than sign.
    const std::pair<HostExtension, const char*> extensions[]{
        {HostExtension::Latency, CLAP_EXT_LATENCY},
        {HostExtension::Params, CLAP_EXT_PARAMS},
        {HostExtension::Gui, CLAP_EXT_GUI},
        {HostExtension::TimerSupport, CLAP_EXT_TIMER_SUPPORT},
        {HostExtension::ContextMenu, CLAP_EXT_CONTEXT_MENU},
        {HostExtension::ContextMenuDraft, CLAP_EXT_CONTEXT_MENU_COMPAT},
        {HostExtension::ThreadCheck, CLAP_EXT_THREAD_CHECK},
        {HostExtension::State, CLAP_EXT_STATE},
    };
    for (const auto& [extension, id] : extensions) {
        EXPECT_NE(hostExtension<void>(host, id), nullptr) << id;
        host.offer(extension, false);
        EXPECT_EQ(hostExtension<void>(host, id), nullptr) << id;
        for (const auto& [other, otherId] : extensions) {
            // Extensions are switched off one by one and stay off, so just the later ones remain.
            // After Gui is withdrawn, Latency, Params and Gui give null while TimerSupport and
            // those after it are still there.
            EXPECT_EQ(hostExtension<void>(host, otherId) != nullptr, other > extension)
                << id << " " << otherId;
        }
    }
    EXPECT_EQ(hostExtension<void>(host, "clap.note-name"), nullptr);
    // A request for an unknown id is noted too, although the answer was null.
    EXPECT_EQ(host.requestedExtensions().back(), "clap.note-name");
}

/// A plug-in record that only answers timers and callbacks, counting them.
struct TimerPlugin {
    clap_plugin record{};
    clap_plugin_timer_support timers{};
    std::vector<clap_id> fired;
    int callbacks = 0;

    // Stores its own address in the record, so an object must stay where it was made: a copy's
    // record would still lead to the original.
    TimerPlugin() {
        record.plugin_data = this;
        // CLAP wants plain function pointers, so these lambdas capture nothing and find their
        // object through plugin_data.
        record.get_extension = [](const clap_plugin* plugin, const char* id) -> const void* {
            // Comparing as a string_view compares the characters; two plain pointers would compare
            // addresses, which may differ for equal ids.
            return std::string_view(id) == CLAP_EXT_TIMER_SUPPORT ? &self(plugin).timers : nullptr;
        };
        record.on_main_thread = [](const clap_plugin* plugin) { ++self(plugin).callbacks; };
        timers.on_timer = [](const clap_plugin* plugin, clap_id id) { self(plugin).fired.push_back(id); };
    }
    static TimerPlugin& self(const clap_plugin* plugin) {
        return *static_cast<TimerPlugin*>(plugin->plugin_data);
    }
};

TEST(Host, FiresRegisteredTimersAndRequestedCallbacks) {
    Host host;
    TimerPlugin plugin;
    // Timers and callbacks go to the attached plug-in, so this has to come before fireTimers and
    // runCallback.
    host.attach(&plugin.record);
    const auto* timers = hostExtension<clap_host_timer_support>(host, CLAP_EXT_TIMER_SUPPORT);
    clap_id first = CLAP_INVALID_ID;
    clap_id second = CLAP_INVALID_ID;
    ASSERT_TRUE(timers->register_timer(host.clap(), 16, &first));
    ASSERT_TRUE(timers->register_timer(host.clap(), 30, &second));
    EXPECT_NE(first, second);
    // One call fires each registered timer once, whatever its period: 16 and 30 ms both count
    // here, and the test needn't wait.
    EXPECT_EQ(host.fireTimers(), 2u);
    EXPECT_TRUE(timers->unregister_timer(host.clap(), first));
    // The second removal fails because the id is gone, yet it is logged like the first.
    EXPECT_FALSE(timers->unregister_timer(host.clap(), first));
    EXPECT_EQ(host.fireTimers(), 1u);
    EXPECT_EQ(plugin.fired, (std::vector<clap_id>{first, second, second}));
    EXPECT_EQ(host.calls(), (std::vector<std::string>{"timer.register 16", "timer.register 30",
                                                      "timer.unregister " + std::to_string(first),
                                                      "timer.unregister " + std::to_string(first)}));

    // Nothing was requested yet. After the request below a callback runs once and uses the request
    // up, so the next call gives false again.
    EXPECT_FALSE(host.runCallback());
    host.clap()->request_callback(host.clap());
    EXPECT_TRUE(host.runCallback());
    EXPECT_FALSE(host.runCallback());
    EXPECT_EQ(plugin.callbacks, 1);
    host.attach(nullptr);
    // The second timer is still registered, but without a plug-in nothing fires.
    EXPECT_EQ(host.fireTimers(), 0u);
}

// The host offers three items and the builder refuses separators, so two arrive, in their order,
// with label, state and action id intact.
TEST(Host, AddsItsMenuItemsThatTheBuilderSupports) {
    Host host;
    host.setMenuItems({{.kind = CLAP_CONTEXT_MENU_ITEM_ENTRY, .label = "Automate", .actionId = 4},
                       {.kind = CLAP_CONTEXT_MENU_ITEM_SEPARATOR},
                       {.kind = CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY,
                        .label = "Lock",
                        .enabled = false,
                        .checked = true,
                        .actionId = 5}});
    struct Added {
        std::uint32_t kind;
        std::string label;
        bool enabled = false;
        bool checked = false;
        clap_id action = 0;
    };
    std::vector<Added> added;
    clap_context_menu_builder builder{
        .ctx = &added,
        .add_item =
            [](const clap_context_menu_builder* self, clap_context_menu_item_kind_t kind, const void* data) {
                // Each kind has its own data struct, so the data may be cast only after the kind
                // is known; another kind is recorded by its number alone.
                Added item{kind, ""};
                if (kind == CLAP_CONTEXT_MENU_ITEM_ENTRY) {
                    const auto* entry = static_cast<const clap_context_menu_entry*>(data);
                    item = {kind, entry->label, entry->is_enabled, false, entry->action_id};
                } else if (kind == CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY) {
                    const auto* check = static_cast<const clap_context_menu_check_entry*>(data);
                    item = {kind, check->label, check->is_enabled, check->is_checked, check->action_id};
                }
                // The builder's ctx leads back to the test's vector, since a lambda without
                // captures can't reach it.
                static_cast<std::vector<Added>*>(self->ctx)->push_back(item);
                return true;
            },
        .supports =
            [](const clap_context_menu_builder*, clap_context_menu_item_kind_t kind) {
                // Says no to separators, so populate has to ask before it adds an item.
                return kind != CLAP_CONTEXT_MENU_ITEM_SEPARATOR;
            },
    };

    // Both ids give the same table.
    const auto* menu = hostExtension<clap_host_context_menu>(host, CLAP_EXT_CONTEXT_MENU);
    ASSERT_EQ(menu, hostExtension<clap_host_context_menu>(host, CLAP_EXT_CONTEXT_MENU_COMPAT));
    const clap_context_menu_target target{.kind = CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, .id = 12};
    EXPECT_TRUE(menu->populate(host.clap(), &target, &builder));
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].label, "Automate");
    EXPECT_TRUE(added[0].enabled);
    EXPECT_EQ(added[0].action, 4u);
    EXPECT_EQ(added[1].kind, CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY);
    EXPECT_FALSE(added[1].enabled);
    EXPECT_TRUE(added[1].checked);

    EXPECT_TRUE(menu->perform(host.clap(), &target, 4));
    // A null target stands for the whole plug-in: it is logged as "global" and kept with kind 0.
    // Action 5 belongs to the disabled item, and the host records it all the same.
    EXPECT_TRUE(menu->perform(host.clap(), nullptr, 5));
    // The host shows no menu of its own, so both calls answer false but still reach the log.
    EXPECT_FALSE(menu->can_popup(host.clap()));
    EXPECT_FALSE(menu->popup(host.clap(), &target, 0, 10, 10));
    EXPECT_EQ(host.calls(),
              (std::vector<std::string>{"context_menu.populate param 12", "context_menu.perform param 12 4",
                                        "context_menu.perform global 5", "context_menu.can_popup",
                                        "context_menu.popup param 12"}));
    ASSERT_EQ(host.performedActions().size(), 2u);
    EXPECT_EQ(host.performedActions()[0].target.id, 12u);
    EXPECT_EQ(host.performedActions()[1].target.kind, 0u);
}

TEST(Host, TellsTheMainThreadFromTheAudioThread) {
    Host host;
    const auto* check = hostExtension<clap_host_thread_check>(host, CLAP_EXT_THREAD_CHECK);
    EXPECT_TRUE(check->is_main_thread(host.clap()));
    EXPECT_FALSE(check->is_audio_thread(host.clap()));
    // From here the calling thread counts as the audio thread and no longer as the main one, until
    // leaveProcess.
    host.enterProcess();
    EXPECT_FALSE(check->is_main_thread(host.clap()));
    EXPECT_TRUE(check->is_audio_thread(host.clap()));
    // Both start as true, so the checks below pass only if the thread really wrote false.
    bool otherMain = true;
    bool otherAudio = true;
    // A thread that is neither the main one nor inside process gets no for both questions. The
    // join comes before the results are read, so the two threads never touch them at once.
    std::thread([&] {
        otherMain = check->is_main_thread(host.clap());
        otherAudio = check->is_audio_thread(host.clap());
    }).join();
    EXPECT_FALSE(otherMain);
    EXPECT_FALSE(otherAudio);
    host.leaveProcess();
    EXPECT_TRUE(check->is_main_thread(host.clap()));
}

} // namespace
} // namespace testhost
