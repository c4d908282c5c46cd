// The layer against a CLAP plug-in that logs what it hears and calls its host on request: edits, timers,
// restarts, the dirty mark, offline rendering, the block's events and transport, context menus and the view.

#include "tests/host/ModulePath.h"
#include "tests/vst3/Ticks.h"
#include "tests/vst3/probe/ProbeControl.h"
#include "tools/host/Vst3Instance.h"

#include <gtest/gtest.h>
#include <sstream>

namespace testhost {
namespace {

using namespace kit::vst3;

// The ids as the VST3 side sees them. The calls on `control` take the CLAP ids, which differ only
// for the third parameter.
constexpr v3_param_id levelId = 0;
constexpr v3_param_id stepsId = 1;
constexpr v3_param_id highId = 2; // 0x80000002 in CLAP

// An empty text gives no lines, and a newline at the very end adds no empty one, so counts of
// lines are counts of log entries.
std::vector<std::string> lines(const char* text) {
    std::vector<std::string> found;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        found.push_back(line);
    }
    return found;
}

/// The lines that start with `prefix`, in order.
std::vector<std::string> linesStarting(const char* text, std::string_view prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines(text)) {
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix without scanning the rest of the line.
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

// Holds the module, a recording host and one instance of the probe. Tests drive it from both
// sides: as the host through `instance`, and as the plug-in through `control`. They then compare
// the plug-in's log with the host's recorded calls. The module is declared first and the instance
// after the host, so the instance is destroyed before either.
class Probe : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = Vst3Module::load(moduleBesideTests("probe.vst3"));
        ASSERT_TRUE(loaded) << loaded.error();
        module = std::move(*loaded);
        // The symbol comes as a pointer to const data. The const has to go first, because
        // reinterpret_cast cannot remove it on the way to a function pointer.
        control =
            reinterpret_cast<const ProbeControl* (*)()>(const_cast<void*>(module->symbol("probe_control")))();
        ASSERT_NE(control, nullptr);
    }

    void TearDown() override {
        // The instance must be gone before the counts are read, since a living one may rightly
        // hold references to the host. For tests that have let go of it already this does nothing.
        instance.reset();
        EXPECT_EQ(host.heldReferences(), 0) << "every reference to the host's objects is given back";
        EXPECT_EQ(host.liveMenus(), 0u);
        EXPECT_EQ(host.callsOffMainThread(), 0u) << "VST3 allows the host's calls on the UI thread only";
    }

    void make() {
        auto made = Vst3Instance::create(*module, host, module->classes()[0]);
        ASSERT_TRUE(made) << made.error();
        instance = std::move(*made);
        // Making the instance may already log and call the host. Both records are emptied, so that
        // a test sees only what it caused, also when it calls this a second time.
        control->clearLog();
        host.clearCalls();
    }

    std::vector<std::string> hostCalls(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const std::string& call : host.calls()) {
            if (call.rfind(prefix, 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }

    /// A block of silence with the probe's buses.
    Vst3Block block(std::int32_t frames) {
        // The buffers are members because the block only points into them. There are 512 samples
        // in each, so `frames` may not exceed that. Each call fills them with silence again, so a
        // test that wants a signal writes it after the call.
        in.assign(3, std::vector<float>(512, 0.0f));
        out.assign(2, std::vector<float>(512, 0.0f));
        return Vst3Block{.frames = frames,
                         .inputs = {{in[0].data(), in[1].data()}, {in[2].data()}},
                         .outputs = {{out[0].data(), out[1].data()}}};
    }

    std::unique_ptr<Vst3Module> module;
    const ProbeControl* control = nullptr;
    Vst3Host host;
    std::unique_ptr<Vst3Instance> instance;
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
};

TEST_F(Probe, EditsReachTheHostOnTheUiThread) {
    make();
    EXPECT_TRUE(control->onMainThread());
    // While no block runs, the plug-in's edits go out of a flush at the next tick.
    control->beginGesture(0, false);
    control->setValue(0, 0.25, false);
    control->endGesture(0, false);
    control->setValue(1, 2, false);          // a value with no gesture gets one of its own
    control->setValue(0x80000002, 5, false); // (5 - -10) / 20
    EXPECT_TRUE(host.calls().empty()) << "nothing before the tick";
    letTimersRun(host, 2);
    // Three parameters with a begin, a perform and an end each make nine calls.
    EXPECT_EQ(
        hostCalls("begin_edit").size() + hostCalls("perform_edit").size() + hostCalls("end_edit").size(), 9u);
    const std::vector<std::string> expected{"begin_edit 0", "perform_edit 0 0.25", "end_edit 0",
                                            "begin_edit 1", "perform_edit 1 0.5",  "end_edit 1",
                                            "begin_edit 2", "perform_edit 2 0.75", "end_edit 2"};
    // Gathers all three kinds in the order in which they came, since a perform outside its begin
    // and end would not show in counts. The values are normalised: 2 of 4 steps is 0.5, and 5 in a
    // range from -10 to 10 is 0.75.
    std::vector<std::string> edits;
    for (const std::string& call : host.calls()) {
        if (call.find("_edit") != std::string::npos) {
            edits.push_back(call);
        }
    }
    EXPECT_EQ(edits, expected);
    EXPECT_FALSE(linesStarting(control->log(), "flush on main").empty());
    EXPECT_TRUE(linesStarting(control->log(), "flush on other").empty());

    // While blocks run, they take the edits: into the block's output, and to the handler at the next tick.
    ASSERT_TRUE(instance->setup(48000, 512));
    ASSERT_TRUE(instance->activate());
    ASSERT_TRUE(instance->startProcessing());
    // The flushes and edits of the first half have to go from both records, or the checks for none
    // below would find them.
    host.clearCalls();
    control->clearLog();
    control->beginGesture(1, true);
    control->setValue(1, 4, true);
    control->endGesture(1, true);
    control->setValue(0, 0.5, false); // asks for a flush, which the next block serves
    // Lets two ticks pass before any block, so that a flush wrongly made at the tick would show.
    letTimersRun(host, 2);
    EXPECT_TRUE(linesStarting(control->log(), "flush").empty()) << "no flush while blocks run";
    std::vector<Vst3Point> outPoints;
    Vst3Block first = block(128);
    first.outPoints = &outPoints;
    ASSERT_EQ(instance->process(first), resultOk);
    // The level comes first although it was set last: the points follow their place in the block,
    // and the steps value is placed at frame 3. Its 4 is the top of the range and so becomes 1.0.
    ASSERT_EQ(outPoints.size(), 2u);
    EXPECT_EQ(outPoints[0].id, levelId);
    EXPECT_EQ(outPoints[0].normalised, 0.5);
    EXPECT_EQ(outPoints[1].id, stepsId);
    EXPECT_EQ(outPoints[1].offset, 3);
    EXPECT_EQ(outPoints[1].normalised, 1.0);
    EXPECT_TRUE(host.calls().empty()) << "the handler is called on the UI thread only";
    letTimersRun(host, 2);
    // Compares the whole record, so no other call may come either. The level, set without a
    // gesture, again gets a begin and an end around it.
    const std::vector<std::string> fromBlock{"begin_edit 0", "perform_edit 0 0.5", "end_edit 0",
                                             "begin_edit 1", "perform_edit 1 1",   "end_edit 1"};
    EXPECT_EQ(host.calls(), fromBlock);
    // The host's own value, while no block runs, reaches the plug-in through a flush.
    instance->stopProcessing();
    // With processing stopped and the plug-in inactive, no block can carry the host's value.
    instance->deactivate();
    EXPECT_EQ(
        instance->controllerCalls().ctrl.set_parameter_normalised(instance->controller(), levelId, 0.125),
        resultOk);
    // The new value reads back at once, with no tick in between.
    EXPECT_EQ(instance->normalised(levelId), 0.125);
}

TEST_F(Probe, TimersRestartsAndTheDirtyMarkComeAtTheTick) {
    make();
    const std::uint32_t before = control->timerTicks();
    letTimersRun(host, 4);
    // Three of four ticks are enough, which leaves room for a timer that starts between two ticks.
    EXPECT_GE(control->timerTicks(), before + 3) << "the plug-in's 16 ms timer runs at every tick";
    control->markDirty();
    control->requestRestart();
    EXPECT_TRUE(control->requestShow());
    // Showing the editor is asked of the host at once, while the dirty mark and the restart wait
    // for the tick.
    EXPECT_EQ(host.countOf("request_open_editor editor"), 1u);
    EXPECT_EQ(host.countOf("set_dirty 1"), 0u);
    letTimersRun(host, 2);
    EXPECT_EQ(host.countOf("set_dirty 1"), 1u);
    EXPECT_EQ(host.countOf("restart_component 8"), 1u);
    // The old instance goes before the host changes what it offers, so that the next one meets the
    // poorer host from its start.
    instance.reset();

    // A handler without IComponentHandler2 hears of the dirty mark as changed values.
    host.offer(Vst3Feature::Handler2, false);
    make();
    control->markDirty();
    letTimersRun(host, 2);
    EXPECT_EQ(host.countOf("restart_component 4"), 1u);
    // Opening an editor also needs IComponentHandler2, and unlike the dirty mark it has no other
    // way to the host, so the request is refused.
    EXPECT_FALSE(control->requestShow());
}

TEST_F(Probe, RendersOfflineWhenTheHostDoes) {
    make();
    // Offline and realtime take turns so that each setup is a change the plug-in has to hear of.
    // Prefetch counts as realtime, as the last expected line shows.
    const std::int32_t modes[]{V3_OFFLINE, V3_REALTIME, V3_OFFLINE, V3_PREFETCH};
    for (const std::int32_t mode : modes) {
        ASSERT_TRUE(instance->setup(44100, 256, mode));
    }
    EXPECT_EQ(
        linesStarting(control->log(), "render"),
        (std::vector<std::string>{"render offline", "render realtime", "render offline", "render realtime"}));
    ASSERT_TRUE(instance->activate());
    // One activation after four setups: the rate and the block size reach the plug-in only here,
    // with a smallest block of 1 frame.
    EXPECT_EQ(linesStarting(control->log(), "activate"), std::vector<std::string>{"activate 44100 1 256"});
}

TEST_F(Probe, HearsNotesAndEveryAutomationPointInTimeOrder) {
    make();
    ASSERT_TRUE(instance->setup(48000, 512));
    ASSERT_TRUE(instance->activate());
    ASSERT_TRUE(instance->startProcessing());
    control->clearLog();
    Vst3Block notes = block(64);
    // Given out of order on purpose, with frame 5 before frame 2, so the layer has to sort them.
    notes.notes = {{.offset = 5, .on = true, .channel = 3, .pitch = 60, .velocity = 0.5f, .noteId = 9},
                   {.offset = 2, .on = false, .channel = 0, .pitch = 61, .velocity = 0.25f},
                   {.offset = 5, .on = true, .pitch = 62, .bus = 1},      // no such bus
                   {.offset = 6, .on = true, .channel = 16, .pitch = 62}, // no such channel
                   {.offset = 900, .on = true, .pitch = 63}};             // after the block: its last frame
    // The last point names a parameter that does not exist, and it must vanish without failing the
    // block.
    notes.points = {
        {levelId, 5, 0.25}, {levelId, 40, 0.75}, {stepsId, 0, 1.0}, {highId, 5, 0.5}, {77, 1, 0.5}};
    ASSERT_EQ(instance->process(notes), resultOk);
    // Sorted by frame, and at frame 5 the note comes before the parameters. The values are plain
    // and the ids are CLAP's: 0.5 of the range from -10 to 10 is 0, for 2147483650, which is
    // 0x80000002. The note at 900 lands on 63, the last of 64 frames.
    const std::vector<std::string> expected{
        "process param 0 1 = 4",
        "process note_off 2 port 0 ch 0 key 61 vel 0.25 id -1",
        "process note_on 5 port 0 ch 3 key 60 vel 0.5 id 9",
        "process param 5 0 = 0.25",
        "process param 5 2147483650 = 0",
        "process param 40 0 = 0.75",
        "process note_on 63 port 0 ch 0 key 63 vel 1 id -1",
    };
    std::vector<std::string> heard = linesStarting(control->log(), "process ");
    heard.erase(heard.begin()); // the "process 64 in 2 out 1" line
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(out[0][10], 0.0f);

    // The transport, from the process context; none without one.
    control->clearLog();
    Vst3Block timed = block(32);
    timed.context = v3_process_context{};
    // The state flags say which fields count. Each one set here has its partner among the CLAP
    // flags expected below.
    timed.context->state = V3_PROCESS_CTX_PLAYING | V3_PROCESS_CTX_TEMPO_VALID |
                           V3_PROCESS_CTX_PROJECT_TIME_VALID | V3_PROCESS_CTX_BAR_POSITION_VALID |
                           V3_PROCESS_CTX_TIME_SIG_VALID;
    timed.context->sample_rate = 48000;
    timed.context->project_time_in_samples = 96000;
    timed.context->project_time_quarters = 4.5;
    timed.context->bar_position_quarters = 3;
    timed.context->bpm = 128;
    timed.context->time_sig_numerator = 3;
    timed.context->time_sig_denom = 4;
    ASSERT_EQ(instance->process(timed), resultOk);
    // The same block without a context must not repeat the transport of the block before.
    timed.context.reset();
    ASSERT_EQ(instance->process(timed), resultOk);
    const std::uint32_t flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                                CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE |
                                CLAP_TRANSPORT_IS_PLAYING;
    // The seconds come from the samples, 96000 / 48000 = 2, and not from the beats and the tempo.
    EXPECT_EQ(linesStarting(control->log(), "transport"),
              (std::vector<std::string>{"transport flags " + std::to_string(flags) +
                                            " tempo 128 beats 4.5 bar 3 seconds 2 sig 3/4",
                                        "transport none"}));

    // The mono key input: its samples while active, constant silence while not.
    control->clearLog();
    Vst3Block keyed = block(16);
    // Filled after block(), which has just silenced the buffers. The constant flag is expected to
    // stay 0 although every sample is the same.
    std::fill(in[2].begin(), in[2].end(), 0.75f);
    ASSERT_EQ(instance->process(keyed), resultOk);
    instance->stopProcessing();
    instance->deactivate();
    // Switches off the second audio input, the key. Processing is stopped and the plug-in
    // deactivated around it, as buses may not change while it is active.
    ASSERT_EQ(instance->componentCalls().comp.activate_bus(instance->component(), V3_AUDIO, V3_INPUT, 1, 0),
              resultOk);
    ASSERT_TRUE(instance->activate());
    ASSERT_TRUE(instance->startProcessing());
    // The host's buffer still holds 0.75, but the plug-in must see one channel of silence: the
    // samples of an inactive bus are not to be passed on.
    ASSERT_EQ(instance->process(keyed), resultOk);
    EXPECT_EQ(linesStarting(control->log(), "key"),
              (std::vector<std::string>{"key channels 1 constant 0 first 0.75",
                                        "key channels 1 constant 1 first 0"}));
}

TEST_F(Probe, OffersTheHostsContextMenu) {
    // One of each kind of entry, nested in a submenu. The last one has no target to carry it out.
    host.setMenuItems({{"Automate", 11, 0},
                       {"", 0, menuSeparator},
                       {"Sub", 0, menuGroupStart},
                       {"Checked", 12, menuChecked},
                       {"Off", 13, menuDisabled},
                       {"", 0, menuGroupEnd},
                       {"Nowhere", 14, 0, false}});
    make();
    ASSERT_TRUE(control->populateMenu(0x80000002, false));
    EXPECT_EQ(host.countOf("menu 2"), 1u);
    // The number at the end of an entry is its place in the host's list and not its tag: "Checked"
    // is 3 here, with tag 12. Separators and the marks of a submenu take up places too, so
    // "Nowhere" is 6.
    EXPECT_EQ(linesStarting(control->log(), "menu.item"),
              (std::vector<std::string>{"menu.item 0 Automate on 0", "menu.item 2", "menu.item 3 Sub",
                                        "menu.item 1 Checked on checked 3", "menu.item 0 Off off 4",
                                        "menu.item 4", "menu.item 0 Nowhere on 6"}));
    EXPECT_EQ(host.liveMenus(), 1u) << "kept for perform";
    // The plug-in gives back the place 3, and the host's target gets the tag 12. Performing also
    // lets go of the menu, so the next call finds none.
    EXPECT_TRUE(control->performMenu(3));
    EXPECT_EQ(host.countOf("execute 12"), 1u);
    EXPECT_EQ(host.liveMenus(), 0u);
    EXPECT_FALSE(control->performMenu(0)) << "that menu is done with";

    ASSERT_TRUE(control->populateMenu(0, true));
    EXPECT_EQ(host.countOf("menu global"), 1u);
    EXPECT_FALSE(control->performMenu(6)) << "an item without a target does nothing";
    ASSERT_TRUE(control->populateMenu(0, true));
    ASSERT_TRUE(control->populateMenu(0, true)); // the next menu lets go of the last
    EXPECT_EQ(host.liveMenus(), 1u);
    // The last menu is still held here, and letting go of the instance must give it back, as
    // TearDown checks.
    instance.reset();

    host.offer(Vst3Feature::Menus, false);
    make();
    EXPECT_TRUE(control->populateMenu(0, false)) << "no menus: nothing to add";
    EXPECT_TRUE(linesStarting(control->log(), "menu.item").empty());
}

TEST_F(Probe, ViewSizesGoBothWays) {
    make();
    const auto& ctrl = instance->controllerCalls().ctrl;
    // "editor" is the only name of the two that gives a view.
    EXPECT_EQ(ctrl.create_view(instance->controller(), "other"), nullptr);
    v3_plugin_view** view = ctrl.create_view(instance->controller(), "editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ctrl.create_view(instance->controller(), "editor"), nullptr) << "one editor at a time";
    // The object begins with a pointer to its function table. The cast reads that table with the
    // base interface's functions in front and takes the view's part.
    const v3_plugin_view& calls = (*reinterpret_cast<v3_plugin_view_cpp**>(view))->view;

    EXPECT_EQ(calls.is_platform_type_supported(view, "HWND"), resultTrue);
    EXPECT_EQ(calls.is_platform_type_supported(view, "X11EmbedWindowID"), resultFalse);
    EXPECT_TRUE(linesStarting(control->log(), "gui").empty()) << "no gui until one is needed";
    v3_view_rect rect{};
    // Asking for the size is what first needs a gui, so it is made here and not in create_view.
    ASSERT_EQ(calls.get_size(view, &rect), resultOk);
    EXPECT_EQ(linesStarting(control->log(), "gui.create"), std::vector<std::string>{"gui.create win32"});
    EXPECT_EQ(rect.right - rect.left, 400);
    EXPECT_EQ(rect.bottom - rect.top, 300);
    EXPECT_EQ(calls.can_resize(view), resultTrue);
    // 455 by 333 becomes 450 by 330, and only the right and bottom edges move: 10 + 450 = 460 and
    // 20 + 330 = 350.
    v3_view_rect wanted{10, 20, 465, 353};
    ASSERT_EQ(calls.check_size_constraint(view, &wanted), resultOk);
    EXPECT_EQ(wanted.right, 460);
    EXPECT_EQ(wanted.bottom, 350);
    EXPECT_EQ(calls.check_size_constraint(view, nullptr), invalidArgument);
    v3_plugin_view_content_scale** scale = nullptr;
    ASSERT_EQ(v3_cpp_obj_query_interface(view, v3_plugin_view_content_scale_iid, &scale), resultOk);
    EXPECT_EQ(v3_cpp_obj(scale)->set_content_scale_factor(scale, 1.5f), resultOk);
    // The plug-in turns down this factor, and the host has to hear of that.
    EXPECT_EQ(v3_cpp_obj(scale)->set_content_scale_factor(scale, 3.0f), resultFalse);
    // The query added a reference. If it were kept, letting go of the view further down would not
    // destroy the gui.
    v3_cpp_obj_unref(scale);

    ASSERT_EQ(calls.set_frame(view, host.frame()), resultOk);
    control->clearLog();
    v3_view_rect hostSize{0, 0, 505, 404};
    ASSERT_EQ(calls.on_size(view, &hostSize), resultOk);
    EXPECT_FALSE(control->requestResize(800, 600, false)) << "not attached yet";
    int parentWindow = 0;
    EXPECT_EQ(calls.attached(view, nullptr, "HWND"), invalidArgument);
    EXPECT_EQ(calls.attached(view, &parentWindow, "NSView"), resultFalse);
    ASSERT_EQ(calls.attached(view, &parentWindow, "HWND"), resultOk);
    EXPECT_EQ(calls.attached(view, &parentWindow, "HWND"), resultFalse) << "attached already";
    // The gui made for get_size is used again, so there is no second gui.create. The refused calls
    // to attached leave no trace, and the size set before attaching is applied once more when the
    // parent is known.
    EXPECT_EQ(
        lines(control->log()),
        (std::vector<std::string>{"gui.adjust_size 500x400", "gui.set_size 500x400", "gui.set_parent win32",
                                  "gui.adjust_size 500x400", "gui.set_size 500x400", "gui.show"}));

    // The plug-in asks; the host resizes its frame and tells the view, which the plug-in sized itself.
    control->clearLog();
    EXPECT_TRUE(control->requestResize(800, 600, false));
    EXPECT_EQ(host.countOf("resize_view 800x600"), 1u);
    // A size the plug-in asked for must not come back to it as the host's wish, or the two could
    // keep answering each other.
    EXPECT_TRUE(linesStarting(control->log(), "gui.set_size").empty());
    host.setResizeAccepted(false);
    EXPECT_FALSE(control->requestResize(900, 600, false));
    host.setResizeAccepted(true);
    // From another thread the request waits for the UI thread.
    EXPECT_TRUE(control->requestResize(640, 480, true));
    // The answer came before the host was asked, so from another thread true means only that the
    // request is waiting.
    EXPECT_EQ(host.countOf("resize_view 640x480"), 0u);
    letTimersRun(host, 2);
    EXPECT_EQ(host.countOf("resize_view 640x480"), 1u);
    // The host's own resize goes through the plug-in's constraint.
    control->clearLog();
    // 333 by 55 becomes 330 by 100: the width goes down to a step of ten, and the height up to the
    // smallest one allowed.
    v3_view_rect dragged{0, 0, 333, 55};
    ASSERT_EQ(calls.on_size(view, &dragged), resultOk);
    EXPECT_EQ(lines(control->log()),
              (std::vector<std::string>{"gui.adjust_size 330x100", "gui.set_size 330x100"}));

    control->clearLog();
    ASSERT_EQ(calls.removed(view), resultOk);
    EXPECT_EQ(lines(control->log()), (std::vector<std::string>{"gui.hide", "gui.destroy"}));
    EXPECT_EQ(calls.removed(view), resultFalse) << "removed already";
    // Still two lines: the second call to removed did not reach the plug-in.
    EXPECT_EQ(lines(control->log()).size(), 2u);
    // Attached again, it makes its gui anew; let go, the gui goes.
    ASSERT_EQ(calls.attached(view, &parentWindow, "HWND"), resultOk);
    control->clearLog();
    // Let go while attached, without a call to removed, so the gui is destroyed with no gui.hide
    // before it.
    v3_cpp_obj_unref(view);
    EXPECT_EQ(lines(control->log()), std::vector<std::string>{"gui.destroy"});
    v3_plugin_view** again = ctrl.create_view(instance->controller(), "editor");
    ASSERT_NE(again, nullptr) << "a new editor may come";
    // This view is the test's own reference and has to be given back before TearDown lets go of
    // the instance.
    v3_cpp_obj_unref(again);
}

TEST_F(Probe, AViewOutlivesItsPlugIn) {
    make();
    v3_plugin_view** view = instance->controllerCalls().ctrl.create_view(instance->controller(), "editor");
    ASSERT_NE(view, nullptr);
    const v3_plugin_view& calls = (*reinterpret_cast<v3_plugin_view_cpp**>(view))->view;
    EXPECT_EQ(calls.removed(view), resultFalse) << "not attached";
    ASSERT_EQ(calls.set_frame(view, host.frame()), resultOk);
    int parentWindow = 0;
    ASSERT_EQ(calls.attached(view, &parentWindow, "HWND"), resultOk);

    // Terminated and let go by the host with its view attached: the view answers until it is let go.
    instance.reset();
    v3_view_rect rect{0, 0, 500, 400};
    // The module stays loaded in the fixture, so the view's code can still run, but there is no
    // plug-in behind it. Calls that need one answer resultFalse.
    EXPECT_EQ(calls.get_size(view, &rect), resultFalse);
    EXPECT_EQ(calls.on_size(view, &rect), resultFalse);
    EXPECT_EQ(calls.check_size_constraint(view, &rect), resultFalse);
    EXPECT_EQ(calls.can_resize(view), resultFalse);
    EXPECT_EQ(calls.attached(view, &parentWindow, "HWND"), resultFalse);
    EXPECT_EQ(calls.removed(view), resultFalse);
    // These two need no plug-in and still succeed. Clearing the frame lets a host take its frame
    // back even now.
    EXPECT_EQ(calls.on_focus(view, 0), resultOk);
    EXPECT_EQ(calls.set_frame(view, nullptr), resultOk);
    v3_plugin_view_content_scale** scale = nullptr;
    // The scale interface is still handed out, as the view itself lives on. Only setting the
    // factor fails.
    ASSERT_EQ(v3_cpp_obj_query_interface(view, v3_plugin_view_content_scale_iid, &scale), resultOk);
    EXPECT_EQ(v3_cpp_obj(scale)->set_content_scale_factor(scale, 1.0f), resultFalse);
    v3_cpp_obj_unref(scale);
    // Zero means this was the last reference, so neither the plug-in nor the scale interface has
    // left one behind.
    EXPECT_EQ(v3_cpp_obj_unref(view), 0u);
}

} // namespace
} // namespace testhost
