// Whole journeys through both products' editors, in the DLLs and driven by window messages as a user's mouse
// and keys would drive them, with the audio rendered through the host wherever the journey listens.
//
// With KIT_JOURNEY_SHOTS naming a folder, each journey leaves a picture of the editor at its end there.

#include "kit/Geometry.h"
#include "tests/host/ModulePath.h"
#include "tests/host/win32/WindowDrive.h"
#include "tools/host/EditorWindow.h"
#include "tools/host/Files.h"
#include "tools/host/Host.h"
#include "tools/host/Instance.h"
#include "tools/host/Module.h"
#include "tools/host/Render.h"
#include "tools/host/WavFile.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h:
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>
#include <string>
#include <vector>

namespace testhost {
namespace {

using kit::ui::Point;
using kit::ui::Rect;

/// Where things stand in the chain window at its default size, 1280 x 760, in both products.
namespace place {
// The preset bar at (232, 8, 920, 32), its keys laid from the right: Mutate, Dice, Copy, A/B, Redo, Undo,
// Save.
constexpr Rect presetName{268, 8, 428, 32};
constexpr Rect presetNext{704, 8, 28, 32};
constexpr Rect presetSave{740, 8, 52, 32};
constexpr Rect presetUndo{800, 8, 52, 32};
constexpr Rect presetRedo{860, 8, 52, 32};
// The browser over (16, 48, 1248, 696): its search field.
constexpr Rect browserSearch{32, 64, 320, 32};

constexpr Rect largeView{24, 130, 792, 226};
/// The small stage views, top to bottom.
constexpr Rect smallView(int index) {
    return {824, 130 + 78 * static_cast<float>(index), 248, 70};
}
constexpr Rect pageTab(int page) {
    return {24, 406 + 40 * static_cast<float>(page), 120, 32};
}
constexpr Rect lfo1Key{1104, 90, 72, 32};

// The Disto page: Input, Disto 1, Disto 2 and Bands share the page area (168, 380, 912, 364) as
// 1.25 : 4 : 4 : 2.75, 16 apart. Disto 1's content is (282, 406, 272, 330): its curve rows at y 486 and 526,
// its four knobs 62 wide along the bottom.
constexpr Rect drawCurve1a{466, 486, 40, 32};
// Drive is the first, at (282, 645, 62, 91), its small dial 48 across at the top of its column.
constexpr Point disto1DriveDial{313, 669};
constexpr Rect distoBandsRow{890, 406, 182, 32};
// The curve editor over the large view's plot area.
constexpr Rect curvePlot{30, 136, 780, 214};

// The Bass / EQ page: Bass, Pre EQ and EQ as 3 : 4 : 4. The Pre EQ's band tabs Low, 1 .. 4, High share
// its first row as their labels' widths say; whichever way they are laid out, tab 1 starts 52 to 61 units
// in and its LED takes its first 22 units, so 68 units in is on that LED.
constexpr Rect preEqTabs{432, 406, 304, 32};
constexpr Point preEqBand1Led{preEqTabs.x + 68, preEqTabs.y + 16};

// The Mod page: LFO 1, LFO 2, Envelope and Matrix as 2 : 2 : 1.5 : 6; the list fills the Matrix content,
// its first row at the top and that row's remove key at its right end.
constexpr Rect matrixFirstRemove{1048, 406, 24, 24};

// The instrument's Kick page: Kick, Samples and Wave as 4 : 2.5 : 4.5; the sample slots in Samples.
constexpr Rect mainSlot{512, 406, 184, 32};
constexpr Rect offbeatSlot{512, 446, 184, 32};
// Its Main page: one field, the source's four keys (Synth, Sample, Layer, Drawn) across the first row.
constexpr Rect mainSourceRow{176, 406, 896, 32};
} // namespace place

// Page numbers: the effect's Hits, then the chain pages; the instrument's Kick, Main, Offbeat, then those.
constexpr int effectBassEq = 2;
constexpr int effectMod = 4;
constexpr int instrumentKick = 0;
constexpr int instrumentMain = 1;
constexpr int instrumentDisto = 3;

/// The spectrum's axes over a rect: 20 Hz to 20 kHz logarithmic across, +-24 dB from the middle.
double frequencyAt(float x, Rect r) {
    return 20 * std::pow(1000.0, std::clamp((x - r.x) / r.w, 0.0f, 1.0f));
}
float frequencyX(double hz, Rect r) {
    return r.x + r.w * static_cast<float>(std::log(hz / 20) / std::log(1000.0));
}
double gainAt(float y, Rect r) {
    return std::clamp((r.y + r.h / 2 - y) / (r.h / 2), -1.0f, 1.0f) * 24;
}

LPARAM lparam(Point p) {
    return MAKELPARAM(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

/// What the plug-in told the host about one parameter since the last look.
struct Heard {
    int begins = 0;
    int ends = 0;
    std::vector<double> values;
};

/// The instrument's first eighth note, before its offbeat starts: there only the main half sounds. (The
/// synthesised offbeat's noise runs on from take to take, so the rest of a take never repeats exactly.)
constexpr std::size_t mainHalfFrames = 12000;

/// The largest difference between two takes, sample by sample, over their first `frames`.
float largestDifference(const Stereo& a, const Stereo& b, std::size_t frames = SIZE_MAX) {
    float largest = 0;
    for (std::size_t i = 0; i < std::min({a.frames(), b.frames(), frames}); ++i) {
        largest = std::max({largest, std::abs(a.left[i] - b.left[i]), std::abs(a.right[i] - b.right[i])});
    }
    return largest;
}

float peak(const Stereo& take, std::size_t frames = SIZE_MAX) {
    float largest = 0;
    for (std::size_t i = 0; i < std::min(take.frames(), frames); ++i) {
        largest = std::max({largest, std::abs(take.left[i]), std::abs(take.right[i])});
    }
    return largest;
}

/// One plug-in instance with its own host and its editor in a host window.
class Session {
public:
    Session(const Module& module, const char* pluginId) {
        auto made = Instance::create(module, host, pluginId);
        if (!made) {
            ADD_FAILURE() << made.error();
            return;
        }
        instance = std::move(*made);
        window = std::make_unique<EditorWindow>(*instance);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        window.reset();
        instance.reset();
    }

    /// Opens the editor; with pictures asked for, the window writes every frame into a folder of its own.
    void open() {
        if (std::getenv("KIT_JOURNEY_SHOTS") != nullptr) {
            frames_ = std::make_unique<TempFolder>();
            _putenv_s("KIT_SHOT_FRAMES", pathToUtf8(frames_->path()).c_str());
        }
        const bool opened = window->open();
        _putenv_s("KIT_SHOT_FRAMES", "");
        ASSERT_TRUE(opened);
        ASSERT_NE(editor(), nullptr);
        window->tick(3);
    }
    /// Keeps the editor's last frame as NAME.png in the pictures folder, when one is asked for.
    void picture(const std::string& name) {
        const char* folder = std::getenv("KIT_JOURNEY_SHOTS");
        if (folder == nullptr || frames_ == nullptr) {
            return;
        }
        window->tick(3);
        std::filesystem::path last;
        for (const auto& entry : std::filesystem::directory_iterator(frames_->path())) {
            last = std::max(last, entry.path());
        }
        if (!last.empty()) {
            std::filesystem::create_directories(pathFromUtf8(folder));
            std::filesystem::copy_file(last, pathFromUtf8(folder) / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    HWND editor() const { return static_cast<HWND>(window->editor()); }
    void send(UINT message, WPARAM wParam, LPARAM lParam) { SendMessageW(editor(), message, wParam, lParam); }
    void press(Point p) { send(WM_LBUTTONDOWN, MK_LBUTTON, lparam(p)); }
    void drag(Point p) { send(WM_MOUSEMOVE, MK_LBUTTON, lparam(p)); }
    void release(Point p) { send(WM_LBUTTONUP, 0, lparam(p)); }
    /// A click, far enough from the last one not to make a double click of the two.
    void click(Point p) {
        Sleep(400);
        press(p);
        release(p);
    }
    /// Pressed at `from`, moved in steps to `to` and let go there.
    void dragFrom(Point from, Point to, int steps = 4) {
        Sleep(400);
        press(from);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            drag({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        release(to);
    }
    void key(WPARAM virtualKey) {
        const LPARAM scan =
            static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC)) << 16;
        send(WM_KEYDOWN, virtualKey, 1 | scan);
        send(WM_KEYUP, virtualKey, 1 | scan | (LPARAM{3} << 30));
    }
    void ctrl(WPARAM letter) {
        holdKeys({VK_CONTROL});
        key(letter);
        holdKeys({});
    }
    void type(const std::wstring& text) {
        for (const wchar_t c : text) {
            send(WM_CHAR, c, 1);
        }
    }
    /// A page or view change takes effect when the window rebuilds at its next tick.
    void tick(int count = 2) { window->tick(count); }

    clap_id id(const char* name) const {
        const auto info = instance->findParam(name);
        EXPECT_TRUE(info) << name;
        return info ? info->id : CLAP_INVALID_ID;
    }
    double value(const char* name) const { return instance->paramValue(id(name)).value_or(-999); }
    std::vector<double> values() const {
        std::vector<double> all;
        for (const clap_param_info& info : instance->params()) {
            all.push_back(instance->paramValue(info.id).value_or(-999));
        }
        return all;
    }
    /// What the plug-in sent the host about the parameter since the last look.
    Heard heard(const char* name) {
        const EventList out = instance->flushParams(EventList{});
        const clap_id param = id(name);
        Heard seen;
        for (const auto& event : out.all<clap_event_param_gesture>(CLAP_EVENT_PARAM_GESTURE_BEGIN)) {
            seen.begins += event.param_id == param ? 1 : 0;
        }
        for (const auto& event : out.all<clap_event_param_gesture>(CLAP_EVENT_PARAM_GESTURE_END)) {
            seen.ends += event.param_id == param ? 1 : 0;
        }
        for (const auto& event : out.all<clap_event_param_value>(CLAP_EVENT_PARAM_VALUE)) {
            if (event.param_id == param) {
                seen.values.push_back(event.value);
            }
        }
        return seen;
    }
    std::string state() {
        const auto bytes = instance->saveState();
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    /// From the start, after a reset: one second of kicks on every beat as audio into the effect, or one
    /// note's beat from the instrument.
    Stereo hear(bool asAudio) {
        constexpr double rateHz = 48000;
        RenderJob job;
        job.sampleRateHz = rateHz;
        job.frames = asAudio ? 48000 : 24000;
        if (asAudio) {
            Stereo input(static_cast<std::size_t>(job.frames));
            for (std::size_t i = 0; i < input.frames(); ++i) {
                const double t = static_cast<double>(i % 24000) / rateHz;
                const auto kick = static_cast<float>(
                    0.8 * std::exp(-t * 12) *
                    std::sin(2 * std::numbers::pi * (50 * t + 4 * (1 - std::exp(-t * 30)))));
                input.left[i] = kick;
                input.right[i] = kick;
            }
            job.input = std::move(input);
        } else {
            job.events.push_back({0, NoteEvent{.key = 36, .velocity = 1, .on = true}});
            job.events.push_back({12000, NoteEvent{.key = 36, .velocity = 0, .on = false}});
        }
        if (instance->processing()) {
            instance->reset();
        }
        auto take = render(*instance, job);
        EXPECT_TRUE(take) << take.error();
        return take ? std::move(*take) : Stereo{};
    }

    Host host;
    std::unique_ptr<Instance> instance;
    std::unique_ptr<EditorWindow> window;

private:
    std::unique_ptr<TempFolder> frames_;
};

class Journeys : public ::testing::Test {
protected:
    void SetUp() override {
        // The user presets go to a folder of the test's own; both instances of a product share it.
        _putenv_s("KIT_PRESETS", pathToUtf8(presets_.path()).c_str());
        holdKeys({});
    }
    void TearDown() override {
        _putenv_s("KIT_PRESETS", "");
        holdKeys({});
    }

    std::unique_ptr<Session> start(bool instrument) {
        const char* file = instrument ? "zentu-varlok.clap" : "zentu-varlok-fx.clap";
        std::unique_ptr<Module>& module = instrument ? instrument_ : effect_;
        if (module == nullptr) {
            auto loaded = Module::load(moduleBesideTests(file));
            EXPECT_TRUE(loaded) << loaded.error();
            if (!loaded) {
                return nullptr;
            }
            module = std::move(*loaded);
        }
        return std::make_unique<Session>(*module, instrument ? "com.zentu.varlok" : "com.zentu.varlok-fx");
    }

    TempFolder presets_;
    TempFolder files_;
    std::unique_ptr<Module> instrument_;
    std::unique_ptr<Module> effect_;
};

TEST_F(Journeys, APresetThenDriveTurnedAndUndoneBringsThePresetsDriveBack) {
    auto fx = start(false);
    ASSERT_TRUE(fx && fx->instance);
    fx->open();
    const std::vector<double> defaults = fx->values();
    fx->click(centre(place::presetNext)); // no preset yet: the first one
    ASSERT_NE(fx->values(), defaults);
    const double presetDrive = fx->value("Disto 1 Drive");
    fx->heard("Disto 1 Drive");

    // 220 units of movement sweep the knob's 60 dB: 22 up raise it by 6 dB.
    ASSERT_LE(presetDrive, 42);
    fx->dragFrom(place::disto1DriveDial, {place::disto1DriveDial.x, place::disto1DriveDial.y - 22});
    const double turned = fx->value("Disto 1 Drive");
    EXPECT_NEAR(turned, presetDrive + 6, 1e-6);
    const Heard heard = fx->heard("Disto 1 Drive");
    EXPECT_EQ(heard.begins, 1);
    EXPECT_EQ(heard.ends, 1);
    ASSERT_FALSE(heard.values.empty());
    EXPECT_NEAR(heard.values.back(), turned, 1e-6);

    fx->ctrl('Z');
    EXPECT_DOUBLE_EQ(fx->value("Disto 1 Drive"), presetDrive);
    fx->click(centre(place::presetRedo));
    EXPECT_DOUBLE_EQ(fx->value("Disto 1 Drive"), turned);
    fx->click(centre(place::presetUndo));
    EXPECT_DOUBLE_EQ(fx->value("Disto 1 Drive"), presetDrive);
    EXPECT_NE(fx->values(), defaults); // the undo went back to the preset, not before it
    fx->picture("1-preset-drive-undo");
}

TEST_F(Journeys, AWavDroppedOnASampleSlotIsHeardWithTheHalfOnSample) {
    auto kick = start(true);
    ASSERT_TRUE(kick && kick->instance);
    // A bright, loud burst: nothing like the synthesised kick.
    Stereo burst(9600);
    for (std::size_t i = 0; i < burst.frames(); ++i) {
        burst.left[i] = (i / 24) % 2 == 0 ? 0.9f : -0.9f;
        burst.right[i] = burst.left[i];
    }
    const std::filesystem::path wave = files_.path() / L"B\u00fcrst \u00e9.wav";
    ASSERT_TRUE(writeWav(wave, burst, 48000));

    kick->open(); // on the Kick page
    kick->click(centre(place::pageTab(instrumentMain)));
    kick->tick();
    const Rect source = place::mainSourceRow;
    kick->click({source.x + (source.w - 24) / 4 * 1.5f + 8, centre(source).y}); // the second key: Sample
    ASSERT_EQ(kick->value("Main Source"), 1);
    const Stereo without = kick->hear(false);

    kick->click(centre(place::pageTab(instrumentKick)));
    kick->tick();
    EXPECT_EQ(kick->host.countOf("state.mark_dirty"), 0u) << "the host sees parameter edits for itself";
    const Point slot = centre(place::mainSlot);
    kick->send(WM_DROPFILES,
               reinterpret_cast<WPARAM>(
                   dropHandle({wave.wstring()}, {static_cast<LONG>(slot.x), static_cast<LONG>(slot.y)})),
               0);
    kick->tick();
    EXPECT_NE(kick->state().find("B\xc3\xbcrst \xc3\xa9.wav"), std::string::npos);
    EXPECT_EQ(kick->host.countOf("state.mark_dirty"), 1u) << "a sample is no parameter: the host is told";
    const Stereo with = kick->hear(false);
    EXPECT_LT(peak(without, mainHalfFrames), 0.01f); // a half on Sample without a sample is silent
    EXPECT_GT(peak(with, mainHalfFrames), 0.1f);

    // The drop was one step: undone, the slot is empty again and the half silent as before.
    kick->ctrl('Z');
    kick->tick();
    EXPECT_EQ(kick->state().find("rst \xc3\xa9.wav"), std::string::npos);
    EXPECT_EQ(kick->host.countOf("state.mark_dirty"), 2u);
    EXPECT_LT(largestDifference(without, kick->hear(false), mainHalfFrames), 1e-6f);
    kick->ctrl('Y');
    kick->tick();
    EXPECT_LT(largestDifference(with, kick->hear(false), mainHalfFrames), 1e-6f);

    // The same file dragged in through OLE onto the Offbeat slot.
    auto* target = static_cast<IDropTarget*>(GetPropW(kick->editor(), L"OleDropTargetInterface"));
    ASSERT_NE(target, nullptr);
    const std::filesystem::path other = files_.path() / "Offbeat Burst.wav";
    std::filesystem::copy_file(wave, other);
    DraggedFiles dragged({other.wstring()});
    POINT screen{static_cast<LONG>(centre(place::offbeatSlot).x),
                 static_cast<LONG>(centre(place::offbeatSlot).y)};
    ClientToScreen(kick->editor(), &screen);
    DWORD effect = DROPEFFECT_COPY;
    target->DragEnter(&dragged, 0, {screen.x, screen.y}, &effect);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    kick->tick();
    effect = DROPEFFECT_COPY;
    target->Drop(&dragged, 0, {screen.x, screen.y}, &effect);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    kick->tick();
    EXPECT_NE(kick->state().find("Offbeat Burst.wav"), std::string::npos);
    kick->picture("2-samples-dropped");
}

TEST_F(Journeys, ACurveDrawnByHandIsHeard) {
    auto fx = start(false);
    ASSERT_TRUE(fx && fx->instance);
    fx->open(); // on the Disto page, Transfer large
    fx->click(centre(place::drawCurve1a));
    fx->tick();
    EXPECT_EQ(fx->value("Disto 1 Curve A"), 41); // Drawn
    const Stereo straight = fx->hear(true);

    // The drawn curve starts as one segment from (0, 0) to (1, 1). Moving an end alone would only scale
    // and shift it, which auto gain and the DC blocker take out again: a press near the bottom, a quarter
    // of the way in, adds a point there instead and drags it a little, which bends the curve.
    const Rect plot = place::curvePlot;
    EXPECT_EQ(fx->host.countOf("state.mark_dirty"), 0u);
    fx->dragFrom({plot.x + plot.w / 4, plot.y + plot.h - 12}, {plot.x + plot.w / 4, plot.y + plot.h - 8});
    fx->tick();
    EXPECT_EQ(fx->host.countOf("state.mark_dirty"), 1u) << "a drawn curve is no parameter";
    const Stereo bent = fx->hear(true);
    EXPECT_GT(largestDifference(straight, bent), 0.01f);
    fx->picture("3-curve-drawn");

    // The drag was one step: undone, the curve is as it was.
    fx->ctrl('Z');
    fx->tick();
    EXPECT_LT(largestDifference(straight, fx->hear(true)), 1e-6f);
    EXPECT_EQ(fx->value("Disto 1 Curve A"), 41);
}

TEST_F(Journeys, ACurveFilesLoadErrorGoesWhenAProjectBringsAnotherFileIntoTheSlot) {
    auto fx = start(false);
    ASSERT_TRUE(fx && fx->instance);
    fx->open();                    // on the Disto page
    const Point chooser{370, 502}; // Disto 1's curve A
    const auto drop = [&](const std::wstring& name, const std::string& text) {
        const std::filesystem::path file = files_.path() / name;
        std::ofstream(file, std::ios::binary) << text;
        fx->send(WM_DROPFILES,
                 reinterpret_cast<WPARAM>(dropHandle(
                     {file.wstring()}, {static_cast<LONG>(chooser.x), static_cast<LONG>(chooser.y)})),
                 0);
        fx->tick();
    };
    const auto curve = [](const char* name) {
        return std::string("zentucurve 1\nname ") + name + "\npoint -1 -1\npoint 0 0.8\npoint 1 1\n";
    };
    drop(L"Second.zentucurve", curve("Second"));
    ASSERT_EQ(fx->value("Disto 1 Curve A"), 42);
    const auto project = fx->instance->saveState();
    ASSERT_TRUE(project);
    drop(L"First.zentucurve", curve("First"));
    drop(L"Broken.zentucurve", "zentucurve 1\npoint nowhere\n");
    EXPECT_NE(fx->state().find("First"), std::string::npos) << "the broken file changed nothing";
    fx->picture("9a-curve-load-error");
    ASSERT_TRUE(fx->instance->loadState(*project));
    fx->tick();
    ASSERT_EQ(fx->value("Disto 1 Curve A"), 42);
    fx->picture("9b-project-brought-another-file"); // the chooser names "Second", the error is gone
}

TEST_F(Journeys, AnLfoDraggedOntoAKnobModulatesItAndTheMatrixListsAndRemovesIt) {
    auto fx = start(false);
    ASSERT_TRUE(fx && fx->instance);
    fx->open();
    const Stereo plain = fx->hear(true);
    EXPECT_EQ(fx->state().find("s,lfo1,"), std::string::npos);

    fx->dragFrom(centre(place::lfo1Key), place::disto1DriveDial, 8);
    fx->tick();
    EXPECT_NE(fx->state().find("s,lfo1,disto1_drive,"), std::string::npos);
    const Stereo modulated = fx->hear(true);
    EXPECT_GT(largestDifference(plain, modulated), 0.01f);
    fx->picture("4a-lfo-on-drive");

    fx->click(centre(place::pageTab(effectMod)));
    fx->tick();
    fx->picture("4b-mod-matrix");
    fx->click(centre(place::matrixFirstRemove));
    fx->tick();
    EXPECT_EQ(fx->state().find("s,lfo1,"), std::string::npos);
    EXPECT_LT(largestDifference(plain, fx->hear(true)), 1e-6f);
}

TEST_F(Journeys, AnEqPointDraggedOnTheSpectrumMovesItsHzAndGainInOneGesture) {
    auto fx = start(false);
    ASSERT_TRUE(fx && fx->instance);
    fx->open();
    fx->click(centre(place::pageTab(effectBassEq)));
    fx->tick(); // the Spectrum view comes up large with the page
    fx->click(place::preEqBand1Led);
    ASSERT_EQ(fx->value("Pre Band 1"), 1);
    const double hz = fx->value("Pre Band 1 Hz");
    const double gain = fx->value("Pre Band 1 Gain");
    fx->tick();
    fx->heard("Pre Band 1 Hz");

    const Rect stage = place::largeView;
    const Point point{frequencyX(hz, stage), stage.y + stage.h / 2};
    const Point to{400, 200};
    fx->dragFrom(point, to);
    // The host heard it all in the one look below: read both parameters from the same events.
    const EventList out = fx->instance->flushParams(EventList{});
    const auto count = [&](std::uint16_t type, const char* name) {
        int found = 0;
        for (const auto& event : out.all<clap_event_param_gesture>(type)) {
            found += event.param_id == fx->id(name) ? 1 : 0;
        }
        return found;
    };
    for (const char* name : {"Pre Band 1 Hz", "Pre Band 1 Gain"}) {
        EXPECT_EQ(count(CLAP_EVENT_PARAM_GESTURE_BEGIN, name), 1) << name;
        EXPECT_EQ(count(CLAP_EVENT_PARAM_GESTURE_END, name), 1) << name;
    }
    EXPECT_NEAR(fx->value("Pre Band 1 Hz"), frequencyAt(to.x, stage), 1e-3);
    EXPECT_NEAR(fx->value("Pre Band 1 Gain"), gainAt(to.y, stage), 1e-3);
    fx->picture("5-eq-point");

    fx->ctrl('Z'); // one step back takes both
    EXPECT_DOUBLE_EQ(fx->value("Pre Band 1 Hz"), hz);
    EXPECT_DOUBLE_EQ(fx->value("Pre Band 1 Gain"), gain);
    EXPECT_EQ(fx->value("Pre Band 1"), 1);
}

TEST_F(Journeys, APresetSavedIsFoundInTheBrowserAndLoadsInANewInstance) {
    // Two instances with their editors open side by side, as in a song with the effect on two tracks.
    auto fx = start(false);
    auto fresh = start(false);
    ASSERT_TRUE(fx && fx->instance && fresh && fresh->instance);
    fx->open();
    fresh->open();
    fx->dragFrom(place::disto1DriveDial, {place::disto1DriveDial.x, place::disto1DriveDial.y - 30});
    fx->dragFrom(centre(place::lfo1Key), {place::disto1DriveDial.x + 70, place::disto1DriveDial.y}, 8);
    fx->click(centre(place::pageTab(effectBassEq)));
    fx->tick();
    fx->click(place::preEqBand1Led);
    const std::vector<double> saved = fx->values();
    ASSERT_NE(fx->state().find("s,lfo1,disto1_morph,"), std::string::npos);
    fx->click(centre(place::presetSave));
    fx->type(L"Journey Six"); // replaces the name shown
    fx->key(VK_RETURN);
    fx->tick();
    fx->picture("6a-preset-saved");
    EXPECT_TRUE(std::filesystem::exists(presets_.path() / "com.zentu.varlok-fx" / "Journey Six.txt"));

    ASSERT_NE(fresh->values(), saved);
    fresh->click(centre(place::presetName)); // the browser opens
    fresh->tick();
    fresh->click(centre(place::browserSearch));
    fresh->type(L"Journey");
    fresh->key(VK_RETURN);
    fresh->tick();
    // The chips fit one line, so the list starts at y 144 in six columns 202 wide: the "User" heading, then
    // the one preset found.
    fresh->click({130, 144 + 24 + 12});
    fresh->tick();
    EXPECT_EQ(fresh->values(), saved);
    EXPECT_NE(fresh->state().find("s,lfo1,disto1_morph,"), std::string::npos);
    fresh->picture("6b-preset-found");
}

TEST_F(Journeys, AFactoryPresetTweakedAndSavedUnderItsNameLoadsBackAsTheUsersOwn) {
    auto fx = start(false);
    ASSERT_TRUE(fx && fx->instance);
    fx->open();
    fx->click(centre(place::presetNext)); // the first factory preset
    fx->tick();
    const std::string factoryState = fx->state();
    const std::size_t nameAt = factoryState.find("text.kit.preset=");
    ASSERT_NE(nameAt, std::string::npos);
    const std::string name = factoryState.substr(nameAt + 16, factoryState.find('\n', nameAt) - nameAt - 16);
    fx->dragFrom(place::disto1DriveDial, {place::disto1DriveDial.x, place::disto1DriveDial.y - 30});
    const std::vector<double> tweaked = fx->values();
    fx->click(centre(place::presetSave)); // the entry starts with the preset's name
    fx->key(VK_RETURN);
    fx->tick();
    const std::filesystem::path folder = presets_.path() / "com.zentu.varlok-fx";
    ASSERT_TRUE(std::filesystem::exists(folder / pathFromUtf8(name + " (User).txt"))) << name;
    EXPECT_NE(fx->state().find("text.kit.preset=" + name + " (User)\n"), std::string::npos);

    // A Windows device name is never opened: "Not saved" stands in the name field.
    fx->click(centre(place::presetSave));
    fx->type(L"CON");
    fx->key(VK_RETURN);
    fx->tick();
    fx->picture("8a-not-saved");
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

    // A preset made outside the editor, with a name the editor could not have typed, loads from its file.
    std::filesystem::copy_file(folder / pathFromUtf8(name + " (User).txt"),
                               folder / pathFromUtf8("Café Kick.txt"));
    fx->click(centre(place::presetNext)); // another factory preset
    fx->tick();
    ASSERT_NE(fx->values(), tweaked);
    fx->click(centre(place::presetName)); // the browser opens
    fx->tick();
    fx->click(centre(place::browserSearch));
    fx->type(L"Café");
    fx->key(VK_RETURN);
    fx->tick();
    fx->click({130, 144 + 24 + 12}); // under the "User" heading, the one preset found
    fx->tick();
    EXPECT_EQ(fx->values(), tweaked);
    EXPECT_NE(fx->state().find("text.kit.preset=Café Kick\n"), std::string::npos);
    fx->picture("8b-made-outside-loaded");
}

TEST_F(Journeys, AProjectReopensItsEditorOnTheSamePageAndLargeView) {
    std::vector<std::uint8_t> project;
    {
        auto kick = start(true);
        ASSERT_TRUE(kick && kick->instance);
        kick->open(); // the Kick page, In / Out large
        kick->click(centre(place::pageTab(instrumentDisto)));
        kick->tick(); // Transfer large; In / Out, Spectrum and Flow small
        kick->click(centre(place::smallView(1)));
        kick->tick();
        kick->click(centre(place::distoBandsRow)); // the middle of "1", "2", "3": two bands
        ASSERT_EQ(kick->value("Disto Bands"), 1);
        kick->picture("7a-project-saved");
        auto bytes = kick->instance->saveState();
        ASSERT_TRUE(bytes);
        project = std::move(*bytes);
    }
    auto reopened = start(true);
    ASSERT_TRUE(reopened && reopened->instance);
    ASSERT_TRUE(reopened->instance->loadState(project));
    reopened->open();
    // The split line between the two bands drags on the Disto page's Spectrum view, and only there.
    const Rect stage = place::largeView;
    const double split = reopened->value("Split Low");
    const Point to{400, 200};
    reopened->dragFrom({frequencyX(split, stage), stage.y + stage.h / 2}, to);
    EXPECT_NEAR(reopened->value("Split Low"), frequencyAt(to.x, stage), 1e-3);
    reopened->picture("7b-project-reopened");
}

} // namespace
} // namespace testhost
