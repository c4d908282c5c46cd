// The fixture's editor, and the effect's, through their VST3 entry points: the edit controller's view in a
// host window, driven by window messages, with the module's own timer doing the ticks.

#include "kit/NumberText.h"
#include "tests/fixture/FixtureView.h"
#include "tests/host/ModulePath.h"
#include "tests/host/win32/WindowDrive.h"
#include "tools/host/Vst3EditorWindow.h"
#include "tools/host/Vst3Host.h"
#include "tools/host/Vst3Instance.h"
#include "tools/host/Vst3Module.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h:
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testhost {
namespace {

namespace layout = fixture::layout;
using kit::ui::Point;
using kit::ui::Rect;
using namespace kit::vst3;

constexpr v3_param_id gainId = fixture::Gain;
constexpr double gainMinDb = -60;
constexpr double gainRangeDb = 72; // -60 to 12 dB

LPARAM at(Point p) {
    return MAKELPARAM(static_cast<int>(p.x), static_cast<int>(p.y));
}

std::string normalisedGain(double db) {
    return kit::formatNumber("%.9g", (db - gainMinDb) / gainRangeDb);
}

/// A size as "WIDTHxHEIGHT".
std::string sizeText(const v3_view_rect& rect) {
    return std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

std::string clientOf(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return sizeText({0, 0, client.right, client.bottom});
}

class Vst3Editor : public ::testing::Test {
protected:
    /// The bundle whose editor is tried.
    virtual const char* bundle() const { return "zentu-fixture.vst3"; }

    void SetUp() override {
        auto loaded = Vst3Module::load(moduleBesideTests(bundle()));
        ASSERT_TRUE(loaded) << loaded.error();
        module = std::move(*loaded);
        auto made = Vst3Instance::create(*module, host, module->classes()[0]);
        ASSERT_TRUE(made) << made.error();
        instance = std::move(*made);
        window = std::make_unique<Vst3EditorWindow>(*instance, host);
    }
    void TearDown() override {
        window.reset();
        instance.reset();
        EXPECT_EQ(host.heldReferences(), 0) << "every reference to the host's objects is given back";
        EXPECT_EQ(host.liveMenus(), 0u);
        EXPECT_EQ(host.callsOffMainThread(), 0u) << "VST3 allows the host's calls on the UI thread only";
        module.reset();
    }

    void open() {
        ASSERT_TRUE(window->open());
        ASSERT_NE(editor(), nullptr);
        window->tick(3);
        host.clearCalls();
    }
    HWND editor() const { return static_cast<HWND>(window->editor()); }
    HWND parent() const { return static_cast<HWND>(window->parent()); }
    const v3_plugin_view& view() const { return window->calls(); }

    void send(UINT message, WPARAM wParam, LPARAM lParam) { SendMessageW(editor(), message, wParam, lParam); }
    void press(Point p) { send(WM_LBUTTONDOWN, MK_LBUTTON, at(p)); }
    void drag(Point p) { send(WM_MOUSEMOVE, MK_LBUTTON, at(p)); }
    void release(Point p) { send(WM_LBUTTONUP, 0, at(p)); }
    void click(Point p) {
        press(p);
        release(p);
    }
    void rightClick(Point p) {
        send(WM_RBUTTONDOWN, MK_RBUTTON, at(p));
        send(WM_RBUTTONUP, 0, at(p));
    }

    /// Whether the editor asked for a frame at one of the next ticks of the module's timer, seen after each
    /// tick and before the window drew it. (A window's paint comes before a timer's: none waited when the
    /// tick came.)
    bool redrawAskedWithin(int ticks) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ticks > 0 && std::chrono::steady_clock::now() < limit) {
            MSG message{};
            if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
                continue;
            }
            DispatchMessageW(&message);
            if (message.message == WM_TIMER) {
                --ticks;
                const bool asked = GetUpdateRect(editor(), nullptr, FALSE) != FALSE;
                Vst3EditorWindow::pump();
                if (asked) {
                    return true;
                }
            }
        }
        return false;
    }

    /// The edits that the handler heard, in order.
    std::vector<std::string> edits() const {
        std::vector<std::string> found;
        for (const std::string& call : host.calls()) {
            if (call.find("_edit ") != std::string::npos) {
                found.push_back(call);
            }
        }
        return found;
    }

    Vst3Host host;
    std::unique_ptr<Vst3Module> module;
    std::unique_ptr<Vst3Instance> instance;
    std::unique_ptr<Vst3EditorWindow> window;
};

TEST_F(Vst3Editor, OpensInTheHostsWindowAndDrawsOnTheModulesTimer) {
    open();
    EXPECT_EQ(clientOf(parent()), "640x400") << "the host window takes the view's size";
    EXPECT_EQ(clientOf(editor()), "640x400");
    EXPECT_TRUE(IsWindowVisible(editor()));
    // The host's own value reaches the editor, which asks for a frame at a tick of the module's timer.
    EXPECT_FALSE(redrawAskedWithin(3));
    ASSERT_EQ(instance->controllerCalls().ctrl.set_parameter_normalised(instance->controller(), gainId, 0.5),
              resultOk);
    // Other timers of the process tick too, and a loaded machine may take two of the module's ticks.
    EXPECT_TRUE(redrawAskedWithin(10));
    EXPECT_FALSE(redrawAskedWithin(3));
    EXPECT_EQ(instance->normalised(gainId), 0.5);
}

TEST_F(Vst3Editor, AKnobDragReachesTheHostAsOneBeginItsValuesAndOneEnd) {
    open();
    const Point knob = centre(layout::gainKnob);
    const auto dragKnob = [&] {
        press(knob);
        drag({knob.x, knob.y - 10}); // half a decibel a unit: 5 dB
        drag({knob.x, knob.y - 20});
        release({knob.x, knob.y - 20});
    };
    const std::vector<std::string> expected{"begin_edit 0", "perform_edit 0 " + normalisedGain(5),
                                            "perform_edit 0 " + normalisedGain(10), "end_edit 0"};

    // While no block runs, the edits go out of a flush at the next tick.
    dragKnob();
    EXPECT_TRUE(edits().empty()) << "nothing inside the window's message";
    window->tick(2);
    EXPECT_EQ(edits(), expected);

    // While blocks run, the next block carries them, in its output too, and the handler hears them at the
    // tick after it.
    ASSERT_TRUE(instance->setup(48000, 256));
    ASSERT_TRUE(instance->activate());
    ASSERT_TRUE(instance->startProcessing());
    std::vector<float> silence(256);
    std::vector<Vst3Point> outPoints;
    Vst3Block block{.frames = 256,
                    .inputs = {{silence.data(), silence.data()}},
                    .outputs = {{silence.data(), silence.data()}},
                    .points = {{gainId, 0, 0.0}}};
    std::thread([&] { instance->process(block); }).join(); // the host's audio thread: Gain to -60 dB
    host.clearCalls();
    window->tick(1);
    Sleep(400); // not a double click
    dragKnob();
    window->tick(2);
    EXPECT_TRUE(edits().empty()) << "no flush while blocks run";
    block.points.clear();
    block.outPoints = &outPoints;
    std::thread([&] { instance->process(block); }).join();
    ASSERT_EQ(outPoints.size(), 2u);
    EXPECT_EQ(outPoints[1].normalised, (-50 - gainMinDb) / gainRangeDb);
    window->tick(2);
    const std::vector<std::string> fromZero{"begin_edit 0", "perform_edit 0 " + normalisedGain(-55),
                                            "perform_edit 0 " + normalisedGain(-50), "end_edit 0"};
    EXPECT_EQ(edits(), fromZero);
}

TEST_F(Vst3Editor, ResizesGoThroughBothWays) {
    open();
    // The plug-in's corner: the host's frame resizes its window and tells the view.
    press({636, 396});
    drag({736, 446});
    release({736, 446});
    EXPECT_EQ(host.countOf("resize_view 740x450"), 1u);
    window->tick(2);
    EXPECT_EQ(sizeText(window->windowSize()), "740x450");
    EXPECT_EQ(clientOf(editor()), "740x450");
    v3_view_rect size{};
    ASSERT_EQ(view().get_size(window->view(), &size), resultOk);
    EXPECT_EQ(sizeText(size), "740x450");

    // A size asked for inside a press: the window follows once the press is done.
    click(centre(layout::widerKey));
    window->tick(2);
    EXPECT_EQ(host.countOf("resize_view 820x450"), 1u);
    EXPECT_EQ(sizeText(window->windowSize()), "820x450");
    EXPECT_EQ(clientOf(editor()), "820x450");

    // The host's own resizes, within the editor's smallest size.
    struct Row {
        std::int32_t width, height;
        const char* taken;
    };
    constexpr Row rows[]{{900, 560, "900x560"}, {300, 200, "640x400"}};
    for (const Row& row : rows) {
        ASSERT_TRUE(window->resize(row.width, row.height)) << row.width;
        window->tick(2);
        EXPECT_EQ(sizeText(window->windowSize()), row.taken) << row.width;
        EXPECT_EQ(clientOf(editor()), row.taken) << row.width;
    }

    // A host that refuses: the editor keeps its size.
    host.setResizeAccepted(false);
    Sleep(400);
    press({636, 396});
    drag({700, 420});
    release({700, 420});
    window->tick(2);
    EXPECT_EQ(host.countOf("resize_view 704x424"), 1u);
    EXPECT_EQ(clientOf(editor()), "640x400");
    EXPECT_EQ(sizeText(window->windowSize()), "640x400");
}

TEST_F(Vst3Editor, TheParameterMenuShowsTheHostsRows) {
    host.setMenuItems({{"Show automation", 4, 0}});
    open();
    const Point knob = centre(layout::gainKnob);
    rightClick(knob);
    EXPECT_EQ(host.countOf("menu 0"), 1u);
    EXPECT_EQ(host.liveMenus(), 1u) << "kept while the menu is up";
    window->tick(2); // laid out at its first frame
    // Below the 5-unit padding: the reset, a separator, then the host's row.
    click({knob.x + 20, knob.y + 5 + 26 + 9 + 13});
    EXPECT_EQ(host.countOf("execute 4"), 1u);
    EXPECT_EQ(host.liveMenus(), 0u);

    // The host's menu goes when the view loses the focus.
    Sleep(400);
    rightClick(knob);
    EXPECT_EQ(host.liveMenus(), 1u);
    EXPECT_EQ(view().on_focus(window->view(), 0), resultOk);
    EXPECT_EQ(host.liveMenus(), 0u);
    window->tick(2);
    click({knob.x + 20, knob.y + 5 + 26 + 9 + 13});
    EXPECT_EQ(host.countOf("execute 4"), 1u) << "that menu is done with";
}

TEST_F(Vst3Editor, AnswersCallsOutOfOrderWithAResultCode) {
    v3_plugin_view** made = instance->controllerCalls().ctrl.create_view(instance->controller(), "editor");
    ASSERT_NE(made, nullptr);
    const v3_plugin_view& calls = (*reinterpret_cast<v3_plugin_view_cpp**>(made))->view;
    HWND hostWindow = parent();

    // Before it is attached.
    v3_view_rect size{};
    EXPECT_EQ(calls.get_size(made, &size), resultOk);
    EXPECT_EQ(sizeText(size), "640x400");
    EXPECT_EQ(calls.get_size(made, nullptr), invalidArgument);
    EXPECT_EQ(calls.on_size(made, nullptr), invalidArgument);
    EXPECT_EQ(calls.check_size_constraint(made, nullptr), invalidArgument);
    v3_view_rect inverted{0, 0, -5, 10};
    EXPECT_EQ(calls.on_size(made, &inverted), invalidArgument);
    EXPECT_EQ(calls.removed(made), resultFalse) << "not attached";
    EXPECT_EQ(calls.set_frame(made, nullptr), resultOk);
    EXPECT_EQ(calls.on_wheel(made, 1), resultFalse);
    EXPECT_EQ(calls.on_key_down(made, 'a', 0, 0), resultFalse);
    EXPECT_EQ(calls.is_platform_type_supported(made, nullptr), resultFalse);
    EXPECT_EQ(calls.attached(made, nullptr, V3_VIEW_PLATFORM_TYPE_HWND), invalidArgument);
    EXPECT_EQ(calls.attached(made, hostWindow, nullptr), resultFalse);
    EXPECT_EQ(calls.attached(made, hostWindow, V3_VIEW_PLATFORM_TYPE_X11), resultFalse);
    EXPECT_EQ(GetWindow(hostWindow, GW_CHILD), nullptr);
    v3_plugin_view_content_scale** scale = nullptr;
    ASSERT_EQ(v3_cpp_obj_query_interface(made, v3_plugin_view_content_scale_iid, &scale), resultOk);
    EXPECT_EQ(v3_cpp_obj(scale)->set_content_scale_factor(scale, 0.0f), invalidArgument);
    EXPECT_EQ(v3_cpp_obj(scale)->set_content_scale_factor(scale, 2.0f), resultFalse) << "the zoom is its own";
    v3_cpp_obj_unref(scale);

    // Attached, twice, and removed, twice; then attached again.
    ASSERT_EQ(calls.attached(made, hostWindow, V3_VIEW_PLATFORM_TYPE_HWND), resultOk);
    EXPECT_NE(GetWindow(hostWindow, GW_CHILD), nullptr);
    EXPECT_EQ(calls.attached(made, hostWindow, V3_VIEW_PLATFORM_TYPE_HWND), resultFalse)
        << "attached already";
    EXPECT_EQ(calls.removed(made), resultOk);
    EXPECT_EQ(GetWindow(hostWindow, GW_CHILD), nullptr) << "the editor left the host's window";
    EXPECT_EQ(calls.removed(made), resultFalse);
    ASSERT_EQ(calls.attached(made, hostWindow, V3_VIEW_PLATFORM_TYPE_HWND), resultOk);
    EXPECT_NE(GetWindow(hostWindow, GW_CHILD), nullptr);
    window->tick(2);

    // The plug-in terminated under its attached view: the editor goes, the view answers until let go.
    instance.reset();
    EXPECT_EQ(GetWindow(hostWindow, GW_CHILD), nullptr);
    EXPECT_EQ(calls.get_size(made, &size), resultFalse);
    EXPECT_EQ(calls.can_resize(made), resultFalse);
    EXPECT_EQ(calls.is_platform_type_supported(made, V3_VIEW_PLATFORM_TYPE_HWND), resultFalse);
    EXPECT_EQ(calls.attached(made, hostWindow, V3_VIEW_PLATFORM_TYPE_HWND), resultFalse);
    v3_view_rect wanted{0, 0, 700, 500};
    EXPECT_EQ(calls.on_size(made, &wanted), resultFalse);
    EXPECT_EQ(calls.check_size_constraint(made, &wanted), resultFalse);
    EXPECT_EQ(calls.removed(made), resultFalse);
    window->tick(2);
    EXPECT_EQ(v3_cpp_obj_unref(made), 0u);
}

/// The effect itself through its VST3 entry points.
class Vst3ProductEditor : public Vst3Editor {
protected:
    const char* bundle() const override { return "zentu-varlok-fx.vst3"; }
};

TEST_F(Vst3ProductEditor, AnABSwitchMarksTheProjectDirtyAndAKnobDragLeavesThatToItsEdits) {
    open();                      // on the Disto page
    const Point drive{313, 669}; // Disto 1's Drive dial
    press(drive);
    drag({drive.x, drive.y - 20});
    release({drive.x, drive.y - 20});
    window->tick(2);
    EXPECT_FALSE(edits().empty());
    EXPECT_EQ(host.countOf("set_dirty 1"), 0u) << "the host sees parameter edits for itself";

    Sleep(400);       // not a double click
    click({940, 24}); // the preset bar's A/B key
    window->tick(2);
    EXPECT_EQ(host.countOf("set_dirty 1"), 1u);
    Sleep(400);
    click({994, 24}); // and its Copy key
    window->tick(2);
    EXPECT_EQ(host.countOf("set_dirty 1"), 2u);
}

} // namespace
} // namespace testhost
