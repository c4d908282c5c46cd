// The fixture's editor in a host window, driven by real window messages as a user's mouse and keys would
// drive it.

#include "tests/fixture/FixtureView.h"
#include "tests/host/ModulePath.h"
#include "tests/host/win32/WindowDrive.h"
#include "tools/host/EditorWindow.h"
#include "tools/host/Host.h"
#include "tools/host/Instance.h"
#include "tools/host/Module.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h:
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>
#include <string>
#include <string_view>
#include <vector>

namespace testhost {
namespace {

namespace layout = fixture::layout;
using kit::ui::Point;
using kit::ui::Rect;

constexpr const char* fixtureId = "com.zentu.fixture";

LPARAM at(Point p) {
    return MAKELPARAM(static_cast<int>(p.x), static_cast<int>(p.y));
}

/// The switches that this test sets are the plug-in's too: both share the C runtime's environment.
void setShot(const char* variable, const std::string& value) {
    _putenv_s(variable, value.c_str());
}

std::filesystem::path shotFolder() {
    std::filesystem::create_directories("ui-shots");
    return std::filesystem::absolute("ui-shots");
}

/// A picture's path in the folder, with no picture there yet.
std::filesystem::path freshShot(const std::string& name) {
    const std::filesystem::path path = shotFolder() / name;
    std::filesystem::remove(path);
    return path;
}

struct Gestures {
    int begins = 0;
    int ends = 0;
};

class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = Module::load(moduleBesideTests("zentu-fixture.clap"));
        ASSERT_TRUE(loaded) << loaded.error();
        module = std::move(*loaded);
        auto made = Instance::create(*module, host, fixtureId);
        ASSERT_TRUE(made) << made.error();
        instance = std::move(*made);
        window = std::make_unique<EditorWindow>(*instance, 800, 500);
        holdKeys({});
    }
    void TearDown() override {
        window.reset();
        instance.reset();
        module.reset();
        holdKeys({});
    }

    void open() {
        ASSERT_TRUE(window->open());
        ASSERT_NE(editor(), nullptr);
        window->tick(3);
    }
    HWND editor() const { return static_cast<HWND>(window->editor()); }
    HWND parent() const { return static_cast<HWND>(window->parent()); }

    void send(UINT message, WPARAM wParam, LPARAM lParam) { SendMessageW(editor(), message, wParam, lParam); }
    void press(Point p) { send(WM_LBUTTONDOWN, MK_LBUTTON, at(p)); }
    void drag(Point p) { send(WM_MOUSEMOVE, MK_LBUTTON, at(p)); }
    void move(Point p) { send(WM_MOUSEMOVE, 0, at(p)); }
    void release(Point p) { send(WM_LBUTTONUP, 0, at(p)); }
    void click(Point p) {
        press(p);
        release(p);
    }
    void rightClick(Point p) {
        send(WM_RBUTTONDOWN, MK_RBUTTON, at(p));
        send(WM_RBUTTONUP, 0, at(p));
    }
    /// The wheel's position is in screen coordinates.
    void wheel(Point p, int notches, UINT message = WM_MOUSEWHEEL) {
        POINT screen{static_cast<LONG>(p.x), static_cast<LONG>(p.y)};
        ClientToScreen(editor(), &screen);
        send(message, MAKEWPARAM(0, notches * WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    }
    void key(WPARAM virtualKey) {
        const LPARAM scan =
            static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC)) << 16;
        send(WM_KEYDOWN, virtualKey, 1 | scan);
        send(WM_KEYUP, virtualKey, 1 | scan | (LPARAM{3} << 30));
    }
    void type(const std::wstring& text) {
        for (const wchar_t c : text) {
            send(WM_CHAR, c, 1);
        }
    }

    double value(clap_id id) const { return instance->paramValue(id).value_or(-999); }
    /// What the plug-in sent the host since the last look: the gestures it opened and closed.
    Gestures gestures() {
        const EventList out = instance->flushParams(EventList{});
        Gestures seen;
        seen.begins =
            static_cast<int>(out.all<clap_event_param_gesture>(CLAP_EVENT_PARAM_GESTURE_BEGIN).size());
        seen.ends = static_cast<int>(out.all<clap_event_param_gesture>(CLAP_EVENT_PARAM_GESTURE_END).size());
        return seen;
    }
    /// Whether a frame was asked for at the next timer tick (before the window draws it).
    bool nextTickRedraws() {
        host.fireTimers();
        const bool asked = GetUpdateRect(editor(), nullptr, FALSE) != FALSE;
        EditorWindow::pump();
        return asked;
    }
    /// Frames in a row: each tick has a pointer move at this point to draw for.
    void frames(int count, Point hoverAt) {
        for (int i = 0; i < count; ++i) {
            move(hoverAt);
            window->tick(1);
        }
    }
    std::string savedState() {
        const auto bytes = instance->saveState();
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    Host host;
    std::unique_ptr<Module> module;
    std::unique_ptr<Instance> instance;
    std::unique_ptr<EditorWindow> window;
};

TEST_F(Editor, OffersTheWin32GuiAndOneTimerHoweverOftenItIsCreated) {
    const clap_plugin_gui* gui = window->gui();
    ASSERT_NE(gui, nullptr);
    const clap_plugin* plugin = instance->plugin();
    EXPECT_TRUE(gui->is_api_supported(plugin, CLAP_WINDOW_API_WIN32, false));
    EXPECT_FALSE(gui->is_api_supported(plugin, CLAP_WINDOW_API_WIN32, true));
    EXPECT_FALSE(gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, false));
    const char* api = nullptr;
    bool floating = true;
    EXPECT_TRUE(gui->get_preferred_api(plugin, &api, &floating));
    EXPECT_STREQ(api, CLAP_WINDOW_API_WIN32);
    EXPECT_FALSE(floating);
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    EXPECT_FALSE(gui->get_size(plugin, &w, &h)); // no window yet
    EXPECT_FALSE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->create(plugin, CLAP_WINDOW_API_WIN32, true));
    EXPECT_TRUE(host.timers().empty());

    ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_WIN32, false));
    ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_WIN32, false)); // the first window goes, the timer stays
    EXPECT_EQ(host.countOf("timer.register 16"), 1u);
    EXPECT_EQ(host.timers().size(), 1u);
    EXPECT_TRUE(gui->get_size(plugin, &w, &h));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 400u);
    EXPECT_FALSE(gui->set_scale(plugin, 2));
    EXPECT_TRUE(gui->can_resize(plugin));
    clap_gui_resize_hints hints{};
    EXPECT_TRUE(gui->get_resize_hints(plugin, &hints));
    EXPECT_TRUE(hints.can_resize_horizontally && hints.can_resize_vertically);
    EXPECT_FALSE(hints.preserve_aspect_ratio);
    w = 100;
    h = 900;
    EXPECT_TRUE(gui->adjust_size(plugin, &w, &h)); // at least the minimum
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 900u);
    EXPECT_FALSE(gui->set_size(plugin, 639, 500));
    EXPECT_TRUE(gui->set_size(plugin, 720, 450));
    EXPECT_TRUE(gui->get_size(plugin, &w, &h));
    EXPECT_EQ(w, 720u);
    EXPECT_FALSE(gui->set_transient(plugin, nullptr));
    gui->destroy(plugin);
    EXPECT_TRUE(host.timers().empty());
    EXPECT_EQ(host.countOf("timer.unregister 1"), 1u);
    EXPECT_FALSE(gui->get_size(plugin, &w, &h));

    // A new editor opens at the size the last one had.
    open();
    EXPECT_TRUE(gui->get_size(plugin, &w, &h));
    EXPECT_EQ(w, 720u);
    RECT client{};
    GetClientRect(editor(), &client);
    EXPECT_EQ(client.right, 720);
    EXPECT_EQ(client.bottom, 450);
}

TEST_F(Editor, RedrawsOnlyWhenSomethingChanged) {
    open();
    EXPECT_FALSE(nextTickRedraws());
    EventList automation;
    automation.paramValue(0, fixture::Gain, -12);
    instance->flushParams(automation); // the host's automation
    EXPECT_TRUE(nextTickRedraws());
    EXPECT_FALSE(nextTickRedraws());
    move(centre(layout::powerKey)); // hovering changes what is drawn
    EXPECT_TRUE(nextTickRedraws());
    EXPECT_FALSE(nextTickRedraws());
}

TEST_F(Editor, WritesThe75thFrameAndEveryFrameWhenAskedAndReportsItsFrames) {
    const std::filesystem::path folder = shotFolder() / "editor-frames";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path shot = freshShot("editor-75.png");
    setShot("KIT_SHOT", shot.string());
    setShot("KIT_SHOT_FRAMES", folder.string());
    open();
    window->tick(80);
    setShot("KIT_SHOT_FRAMES", "");
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_TRUE(std::filesystem::exists(folder / "frame-00001.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "frame-00080.png"));
    ::testing::internal::CaptureStdout();
    window->close();
    const std::string report = ::testing::internal::GetCapturedStdout();
    setShot("KIT_SHOT", "");
    EXPECT_EQ(report.rfind("   frames: ", 0), 0u) << report;
    EXPECT_NE(report.find(" in the busiest second, a frame every "), std::string::npos) << report;
    EXPECT_NE(report.find(" ms each\n"), std::string::npos) << report;
}

TEST_F(Editor, ExportsTheLogoOnceAtItsFirstFrame) {
    const std::filesystem::path base = shotFolder() / "fixture-logo";
    for (const char* suffix : {".svg", ".png", "-dark.png"}) {
        std::filesystem::remove(base.string() + suffix);
    }
    setShot("KIT_SHOT_LOGO", base.string());
    open();
    setShot("KIT_SHOT_LOGO", "");
    std::ifstream svg(base.string() + ".svg", std::ios::binary);
    std::string text(static_cast<std::size_t>(std::filesystem::file_size(base.string() + ".svg")), '\0');
    svg.read(text.data(), static_cast<std::streamsize>(text.size()));
    std::size_t paths = 0;
    for (std::size_t at = text.find("<path "); at != std::string::npos; at = text.find("<path ", at + 1)) {
        ++paths;
    }
    EXPECT_EQ(paths, 17u);
    EXPECT_NE(text.find("stroke=\"#ea6744\""), std::string::npos);
    EXPECT_EQ(pngSize(base.string() + ".png"), (std::pair<std::uint32_t, std::uint32_t>{256, 256}));
    EXPECT_EQ(pngSize(base.string() + "-dark.png"), (std::pair<std::uint32_t, std::uint32_t>{256, 256}));
}

TEST_F(Editor, EveryQuickClickOnAKeyCountsAndEachIsOneGesture) {
    open();
    gestures();
    ASSERT_EQ(value(fixture::Power), 1);
    const Point power = centre(layout::powerKey);
    click(power);
    EXPECT_EQ(value(fixture::Power), 0);
    click(power); // a double click for the window; the key has no double-click action, so it is a press
    EXPECT_EQ(value(fixture::Power), 1);
    click(power);
    EXPECT_EQ(value(fixture::Power), 0);
    const Gestures seen = gestures();
    EXPECT_EQ(seen.begins, 3);
    EXPECT_EQ(seen.ends, 3);
    Sleep(400); // far enough apart: two single presses
    click(power);
    EXPECT_EQ(value(fixture::Power), 1);
}

TEST_F(Editor, AKnobsGesturesStayBalancedThroughDoubleClicksAndLostButtonUps) {
    open();
    gestures();
    const Point knob = centre(layout::gainKnob);
    press(knob);
    drag({knob.x, knob.y - 10});
    release({knob.x, knob.y - 10});
    EXPECT_DOUBLE_EQ(value(fixture::Gain), 5);
    press(knob); // the second click: a reset, with a gesture of its own
    release(knob);
    EXPECT_DOUBLE_EQ(value(fixture::Gain), 0);
    Gestures seen = gestures();
    EXPECT_EQ(seen.begins, 2);
    EXPECT_EQ(seen.ends, 2);

    Sleep(400);
    press(knob);
    drag({knob.x, knob.y - 4});
    move({knob.x, knob.y - 30}); // the button came up outside and the window never heard
    drag({knob.x, knob.y - 60}); // no longer turns it
    EXPECT_DOUBLE_EQ(value(fixture::Gain), 2);
    seen = gestures();
    EXPECT_EQ(seen.begins, 1);
    EXPECT_EQ(seen.ends, 1);

    // A knob held while the editor closes ends its gesture too.
    Sleep(400);
    press(knob);
    window->close();
    seen = gestures();
    EXPECT_EQ(seen.begins, 1);
    EXPECT_EQ(seen.ends, 1);
}

TEST_F(Editor, APressThatClosesAMenuOrCommitsAnEntryStartsNoDoubleClick) {
    open();
    const Point knob = centre(layout::gainKnob);
    const Point beside{knob.x - 8, knob.y}; // on the knob, left of the menu that opens at its centre
    // Grabbed at once after that press: a single press, so the drag turns it (10 units up are 5 dB).
    const auto grabAndDrag = [&] {
        press(beside);
        drag({beside.x, beside.y - 10});
        release({beside.x, beside.y - 10});
    };
    wheel(knob, -6);
    ASSERT_DOUBLE_EQ(value(fixture::Gain), -6);
    rightClick(knob);
    window->tick(2);
    click(beside); // closes the menu
    grabAndDrag();
    EXPECT_DOUBLE_EQ(value(fixture::Gain), -1) << "not reset to its default";

    const Point box = centre(layout::gainBox);
    click(box);
    click(box);
    type(L"-9");
    click(beside); // commits the typed value
    ASSERT_DOUBLE_EQ(value(fixture::Gain), -9);
    grabAndDrag();
    EXPECT_DOUBLE_EQ(value(fixture::Gain), -4) << "not reset to its default";
}

TEST_F(Editor, TheWheelStepsInScreenCoordinatesAndASidewaysScrollDoesNothing) {
    open();
    const Point knob = centre(layout::gainKnob);
    wheel(knob, 2);
    EXPECT_DOUBLE_EQ(value(fixture::Gain), 2);
    holdKeys({VK_SHIFT});
    wheel(knob, -1);
    holdKeys({});
    EXPECT_NEAR(value(fixture::Gain), 1.9, 1e-9);
    window->tick(2);
    wheel(knob, 3, WM_MOUSEHWHEEL);
    wheel(knob, 0);
    EXPECT_NEAR(value(fixture::Gain), 1.9, 1e-9);
    EXPECT_FALSE(nextTickRedraws()); // not even a frame
}

TEST_F(Editor, UndoAndRedoComeFromTheKeyboard) {
    open();
    const Point power = centre(layout::powerKey);
    click(power);
    Sleep(400);
    click(power);
    ASSERT_EQ(value(fixture::Power), 1);
    holdKeys({VK_CONTROL});
    key('Z');
    EXPECT_EQ(value(fixture::Power), 0);
    key('Z');
    EXPECT_EQ(value(fixture::Power), 1);
    key('Y');
    EXPECT_EQ(value(fixture::Power), 0);
    holdKeys({VK_CONTROL, VK_SHIFT});
    key('Z');
    EXPECT_EQ(value(fixture::Power), 1);
    holdKeys({});
}

TEST_F(Editor, AValueBoxTakesTypedAndPastedTextWithTheKeyboardFocus) {
    open();
    SetFocus(parent());
    const std::filesystem::path shot = freshShot("editor-edit.png");
    setShot("KIT_SHOT_EDIT", shot.string());
    const Point box = centre(layout::gainBox);
    click(box);
    click(box);                      // the double click opens the entry
    EXPECT_EQ(GetFocus(), editor()); // the keys come to the editor while typing
    type(L"-12,5");
    frames(3, box);
    setShot("KIT_SHOT_EDIT", "");
    EXPECT_TRUE(std::filesystem::exists(shot));
    key(VK_RETURN);
    EXPECT_DOUBLE_EQ(value(fixture::Gain), -12.5);
    EXPECT_EQ(GetFocus(), parent()); // and go back to the host once it is done

    // Ctrl+V pastes the clipboard's text; Ctrl+Z does not undo while typing.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const std::wstring text = L"-3";
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    Sleep(400);
    click(box);
    click(box);
    holdKeys({VK_CONTROL});
    key('V');
    key('Z');
    holdKeys({});
    key(VK_TAB);
    EXPECT_DOUBLE_EQ(value(fixture::Gain), -3);

    // Escape discards.
    Sleep(400);
    click(box);
    click(box);
    type(L"6");
    key(VK_ESCAPE);
    EXPECT_DOUBLE_EQ(value(fixture::Gain), -3);
}

TEST_F(Editor, ARightClickOpensTheParameterMenuWithTheHostsRows) {
    host.setMenuItems({{.kind = CLAP_CONTEXT_MENU_ITEM_TITLE, .label = "Host"},
                       {.kind = CLAP_CONTEXT_MENU_ITEM_ENTRY, .label = "Show automation", .actionId = 4}});
    open();
    const std::filesystem::path shot = freshShot("editor-menu.png");
    setShot("KIT_SHOT_MENU", shot.string());
    wheel(centre(layout::gainKnob), -6);
    ASSERT_DOUBLE_EQ(value(fixture::Gain), -6);
    const Point knob = centre(layout::gainKnob);
    rightClick({600, 300}); // empty space: nothing
    frames(3, knob);
    EXPECT_FALSE(std::filesystem::exists(shot));
    rightClick(knob);
    frames(3, knob);
    setShot("KIT_SHOT_MENU", "");
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(host.countOf("context_menu.populate param 0"), 1u);
    // The last row: title, separator and reset come before it, below the 5-unit padding.
    click({knob.x + 20, knob.y + 5 + 26 + 9 + 24 + 13});
    EXPECT_EQ(host.countOf("context_menu.perform param 0 4"), 1u);
    rightClick(knob);
    key(VK_ESCAPE);
    click({knob.x + 20, knob.y + 5 + 13}); // the menu is gone: this presses the knob
    rightClick(knob);
    window->tick(2);                       // laid out at its first frame
    click({knob.x + 20, knob.y + 5 + 13}); // "Reset to 0.0 dB"
    EXPECT_DOUBLE_EQ(value(fixture::Gain), 0);
    holdKeys({VK_CONTROL});
    key('Z');
    holdKeys({});
    EXPECT_DOUBLE_EQ(value(fixture::Gain), -6); // the reset was one undo step
}

TEST_F(Editor, HelpModeShowsCardsAndLetsItsOwnButtonWork) {
    open();
    const std::filesystem::path shot = freshShot("editor-help.png");
    setShot("KIT_SHOT_HELP", shot.string());
    click(centre(layout::helpKey));
    frames(3, centre(layout::gainKnob));
    setShot("KIT_SHOT_HELP", "");
    EXPECT_TRUE(std::filesystem::exists(shot));
    Sleep(400);
    click(centre(layout::powerKey)); // shows its card, does not switch it
    EXPECT_EQ(value(fixture::Power), 1);
    Sleep(400);
    click({600, 300}); // nowhere with help: leaves
    Sleep(400);
    click(centre(layout::powerKey));
    EXPECT_EQ(value(fixture::Power), 0);
}

// --- The header
// ----------------------------------------------------------------------------------------------

// The fixture's editor is 640 wide: the header's help button lies at x 528 and its zoom button at 568.
constexpr Point headerHelp{528 + 16, 24};
constexpr Point headerZoom{568 + 28, 24};

TEST_F(Editor, HelpModeHoldsTheKeysUntilEscapeLeavesItEvenAfterTheFocusWentAway) {
    open();
    SetFocus(parent());
    click(headerHelp);
    EXPECT_EQ(GetFocus(), editor()); // so that Escape reaches the editor
    // The host takes the keyboard back meanwhile: the next press in the editor takes it again.
    SetFocus(parent());
    click({300, 24}); // the header, but neither button: nothing happens, help mode stays
    EXPECT_EQ(GetFocus(), editor());
    key(VK_ESCAPE);
    EXPECT_EQ(GetFocus(), parent());
    click(centre(layout::powerKey)); // out of help mode: the key switches again
    EXPECT_EQ(value(fixture::Power), 0);
}

TEST_F(Editor, AMenuOpenedByAPressHoldsTheKeysUntilItCloses) {
    open();
    SetFocus(parent());
    const Point key = centre(layout::menuKey);
    click(key);
    EXPECT_EQ(GetFocus(), editor());
    this->key(VK_ESCAPE);
    EXPECT_EQ(GetFocus(), parent());
    Sleep(400);
    click(key);
    window->tick(2);                     // laid out at its first frame
    click({key.x + 20, key.y + 5 + 13}); // its one row
    EXPECT_EQ(value(fixture::Power), 0);
    EXPECT_EQ(GetFocus(), parent());
}

TEST_F(Editor, TheZoomButtonAsksTheHostForTheZoomedSizeAndTheWidgetsFollow) {
    open();
    click(headerZoom);
    ASSERT_TRUE(host.lastResizeRequest());
    EXPECT_EQ(host.lastResizeRequest()->width, 960u);
    EXPECT_EQ(host.lastResizeRequest()->height, 600u);
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    window->gui()->get_size(instance->plugin(), &w, &h);
    EXPECT_EQ(w, 960u);
    EXPECT_EQ(h, 600u);
    window->tick(2);
    RECT client{};
    GetClientRect(editor(), &client);
    EXPECT_EQ(client.right, 960);
    const Point power = centre(layout::powerKey);
    click({power.x * 1.5f, power.y * 1.5f});
    EXPECT_EQ(value(fixture::Power), 0);
    // A wider editor is rebuilt with its header across the new width: the buttons move with the edge.
    ASSERT_TRUE(window->gui()->set_size(instance->plugin(), 1020, 600)); // 680 units
    SetFocus(parent());
    click({(680 - 112 + 16) * 1.5f, 24 * 1.5f});
    EXPECT_EQ(GetFocus(), editor()); // help mode
}

TEST_F(Editor, TheCornerResizesTheEditorWithoutTouchingItsWidgets) {
    open();
    press({636, 396});
    drag({736, 446});
    release({736, 446});
    ASSERT_TRUE(host.lastResizeRequest());
    EXPECT_EQ(host.lastResizeRequest()->width, 740u);
    EXPECT_EQ(host.lastResizeRequest()->height, 450u);
    // The host agreed: the editor took the size.
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    window->gui()->get_size(instance->plugin(), &w, &h);
    EXPECT_EQ(w, 740u);
    EXPECT_EQ(h, 450u);
    window->tick(2);
    RECT client{};
    GetClientRect(editor(), &client);
    EXPECT_EQ(client.right, 740);
    EXPECT_EQ(gestures().begins, 0);
}

TEST_F(Editor, ASizeAskedForInsideAPressComesOnceThePressReturns) {
    open();
    click(centre(layout::widerKey));
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    window->gui()->get_size(instance->plugin(), &w, &h);
    EXPECT_EQ(w, 720u);
    EXPECT_EQ(h, 400u);
    EXPECT_EQ(value(fixture::Mode), 1); // the press went on after asking
    window->tick(2);
    Sleep(400);
    click(centre(layout::powerKey)); // the rebuilt tree works
    EXPECT_EQ(value(fixture::Power), 0);
}

// --- Files dragged from outside ----------------------------------------------------------------------------

TEST_F(Editor, AFileDroppedOnTheSlotIsOneUndoStepAndTwoAreRefused) {
    open();
    const std::filesystem::path shot = freshShot("editor-drop.png");
    setShot("KIT_SHOT_DROP", shot.string());
    const Point slot = centre(layout::fileSlot);
    const POINT point{static_cast<LONG>(slot.x), static_cast<LONG>(slot.y)};
    send(WM_DROPFILES, reinterpret_cast<WPARAM>(dropHandle({L"C:\\a.wav", L"C:\\b.wav"}, point)), 0);
    window->tick(2);
    EXPECT_EQ(value(fixture::SideGain), 0);
    EXPECT_FALSE(std::filesystem::exists(shot)); // refused: no picture
    send(WM_DROPFILES, reinterpret_cast<WPARAM>(dropHandle({L"C:\\Samples\\Kick \u00e9.wav"}, point)), 0);
    window->tick(2);
    setShot("KIT_SHOT_DROP", "");
    EXPECT_EQ(value(fixture::SideGain), 25);
    EXPECT_NE(savedState().find("Kick \xc3\xa9.wav"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(shot));
    holdKeys({VK_CONTROL});
    key('Z');
    holdKeys({});
    EXPECT_EQ(value(fixture::SideGain), 0);
}

TEST_F(Editor, TheOleDropTargetAnswersWhileFilesAreDragged) {
    open();
    auto* target = static_cast<IDropTarget*>(GetPropW(editor(), L"OleDropTargetInterface"));
    ASSERT_NE(target, nullptr);
    DraggedFiles wave({L"C:\\kick.wav"});
    DraggedFiles text({L"C:\\notes.txt"});
    const auto screen = [&](Point p) {
        POINT s{static_cast<LONG>(p.x), static_cast<LONG>(p.y)};
        ClientToScreen(editor(), &s);
        return POINTL{s.x, s.y};
    };
    DWORD effect = DROPEFFECT_COPY;
    const Point slot = centre(layout::fileSlot);
    target->DragEnter(&wave, 0, screen(slot), &effect);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    window->tick(2);
    effect = DROPEFFECT_COPY;
    target->DragOver(0, screen({600, 300}), &effect);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    target->DragLeave();
    effect = DROPEFFECT_COPY;
    target->DragEnter(&text, 0, screen(slot), &effect);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    target->DragLeave();
    effect = DROPEFFECT_NONE;
    target->Drop(&wave, 0, screen(slot), &effect);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(value(fixture::SideGain), 25);
}

// --- The file dialog ---------------------------------------------------------------------------------------

/// What the dialog's timer does, and what it found.
struct DialogScript {
    std::wstring path;                ///< typed into the dialog; empty cancels
    std::function<void()> whileShown; ///< runs with the dialog up
    bool found = false;
};
DialogScript* script = nullptr;

/// The visible dialog of this thread: tests running side by side have dialogs of their own.
HWND ownDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
            wchar_t name[16]{};
            GetClassNameW(window, name, 16);
            if (std::wstring_view(name) == L"#32770" && IsWindowVisible(window)) {
                *reinterpret_cast<HWND*>(result) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void CALLBACK answerDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = ownDialog();
    if (dialog == nullptr || !IsWindowVisible(dialog)) {
        return;
    }
    KillTimer(nullptr, timer);
    script->found = true;
    if (script->whileShown) {
        script->whileShown();
    }
    if (script->path.empty()) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // The visible edit field of the file name.
    for (HWND child = FindWindowExW(dialog, nullptr, L"Edit", nullptr); child != nullptr;
         child = FindWindowExW(dialog, child, L"Edit", nullptr)) {
        if (IsWindowVisible(child)) {
            SetWindowTextW(child, script->path.c_str());
            break;
        }
    }
    for (HWND box = FindWindowExW(dialog, nullptr, L"ComboBoxEx32", nullptr); box != nullptr;
         box = FindWindowExW(dialog, box, L"ComboBoxEx32", nullptr)) {
        if (HWND combo = FindWindowExW(box, nullptr, L"ComboBox", nullptr)) {
            if (HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
                edit != nullptr && IsWindowVisible(edit)) {
                SetWindowTextW(edit, script->path.c_str());
            }
        }
    }
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(Editor, AClickOnTheSlotOpensTheDialogAtTheNextTick) {
    const std::filesystem::path wave = std::filesystem::absolute("ui-shots/dialog-kick.wav");
    std::filesystem::create_directories(wave.parent_path());
    std::ofstream(wave) << "RIFF";
    open();
    click(centre(layout::fileSlot));
    EXPECT_EQ(value(fixture::SideGain), 0); // not inside the click
    DialogScript chosen{.path = wave.wstring()};
    script = &chosen;
    SetTimer(nullptr, 0, 100, &answerDialog);
    window->tick(1);
    script = nullptr;
    ASSERT_TRUE(chosen.found);
    EXPECT_EQ(value(fixture::SideGain), 75);
    EXPECT_NE(savedState().find("dialog-kick.wav"), std::string::npos);

    // Cancelled: nothing changes.
    click(centre(layout::fileSlot));
    DialogScript cancelled;
    script = &cancelled;
    SetTimer(nullptr, 0, 100, &answerDialog);
    window->tick(1);
    script = nullptr;
    EXPECT_TRUE(cancelled.found);
    EXPECT_EQ(value(fixture::SideGain), 75);
}

TEST_F(Editor, TheEditorMayCloseWhileItsDialogIsUp) {
    const std::filesystem::path wave = std::filesystem::absolute("ui-shots/dialog-kick.wav");
    std::filesystem::create_directories(wave.parent_path());
    std::ofstream(wave) << "RIFF";
    open();
    click(centre(layout::fileSlot));
    DialogScript closing{.path = wave.wstring()}; // chosen, but for an editor that is gone
    closing.whileShown = [&] {
        host.fireTimers(); // a tick from inside the dialog's loop does nothing
        window->close();
    };
    script = &closing;
    SetTimer(nullptr, 0, 100, &answerDialog);
    window->tick(1);
    script = nullptr;
    EXPECT_TRUE(closing.found);
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(value(fixture::SideGain), 0);
    EXPECT_TRUE(host.timers().empty());
}

// --- Life cycle --------------------------------------------------------------------------------------------

TEST_F(Editor, DestroyingThePluginWithItsEditorOpenClosesTheEditorFirst) {
    open();
    press(centre(layout::gainKnob)); // a gesture under way
    window->forget();
    instance.reset();
    EXPECT_EQ(host.countOf("timer.unregister 1"), 1u);
    EXPECT_EQ(window->editor(), nullptr);
}

// Run on its own with a driver whose shaders NanoVG cannot compile (see tests/CMakeLists.txt).
TEST(EditorWithoutOpenGl, StaysUpBlackAndTakesInput) {
    if (std::getenv("KIT_TEST_BROKEN_GL") == nullptr) {
        GTEST_SKIP() << "runs as its own test, with a broken OpenGL";
    }
    Host host;
    auto module = Module::load(moduleBesideTests("zentu-fixture.clap"));
    ASSERT_TRUE(module) << module.error();
    auto instance = Instance::create(**module, host, fixtureId);
    ASSERT_TRUE(instance) << instance.error();
    // The logo is exported at the first frame with a drawing context: there is none.
    const std::filesystem::path base = shotFolder() / "logo-without-gl";
    std::filesystem::remove(base.string() + ".svg");
    setShot("KIT_SHOT_LOGO", base.string());
    {
        EditorWindow window(**instance);
        ASSERT_TRUE(window.open());
        window.tick(5);
        const Point key = centre(layout::powerKey);
        SendMessageW(static_cast<HWND>(window.editor()), WM_LBUTTONDOWN, MK_LBUTTON, at(key));
        SendMessageW(static_cast<HWND>(window.editor()), WM_LBUTTONUP, 0, at(key));
        window.tick(5);
        EXPECT_EQ((*instance)->paramValue(fixture::Power), 0.0);
    }
    setShot("KIT_SHOT_LOGO", "");
    EXPECT_FALSE(std::filesystem::exists(base.string() + ".svg"));
}

} // namespace
} // namespace testhost
