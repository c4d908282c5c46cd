// The show command with the fixture: its editor open in a host window while the take plays.

#include "tests/fixture/FixtureView.h"
#include "tests/host/CliRun.h"
#include "tests/host/ModulePath.h"
#include "tests/host/win32/WindowDrive.h"
#include "tools/host/Files.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h:
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace testhost {
namespace {

std::string pixel(kit::ui::Point point) {
    return std::to_string(static_cast<int>(point.x)) + "," + std::to_string(static_cast<int>(point.y));
}

TEST(Show, PlaysTheTakeWhileTheEditorIsOpenAndClicksInIt) {
    const std::string fixture = moduleBesideTests("zentu-fixture.clap");
    TempFolder folder;
    const std::string menu = folder.file("show-menu.png");
    const std::string state = folder.file("after.state");
    // The plug-in reads the switches from the environment that it shares with this program. (How many
    // frames two seconds hold depends on the machine's load: the 75th frame has a test of its own.)
    _putenv_s("KIT_SHOT_MENU", menu.c_str());
    const std::vector<std::string> args{"show",          fixture,
                                        "--kicks",       "36",
                                        "--seconds",     "2",
                                        "--size",        "800x500",
                                        "--click",       pixel(centre(fixture::layout::powerKey)) + "@0.3",
                                        "--right-click", pixel(centre(fixture::layout::gainKnob)) + "@0.6",
                                        "--state-out",   state};
    const Outcome shown = run(args);
    _putenv_s("KIT_SHOT_MENU", "");
    ASSERT_EQ(shown.code, 0) << shown.err;
    // The whole take played, in real time: the window stayed open until its end.
    EXPECT_EQ(shown.out, "showed the editor at 800x500 while playing 96000 frames (2 s) at 48000 Hz\n");
    // The right click's menu was pictured at the size asked for.
    EXPECT_EQ(pngSize(pathFromUtf8(menu)), (std::pair<std::uint32_t, std::uint32_t>{800, 500}));

    // The click switched the power key off, and the state saved after the show says so.
    EXPECT_EQ(paramAfterLoading(fixture, "com.zentu.fixture", state, fixture::Power), 0.0);
}

TEST(Show, ClosesAsSoonAsTheFileItWaitsForAppears) {
    const std::string fixture = moduleBesideTests("zentu-fixture.clap");
    TempFolder folder;
    const std::string frame75 = folder.file("early-75.png");
    _putenv_s("KIT_SHOT", frame75.c_str());
    const auto begin = std::chrono::steady_clock::now();
    const Outcome shown = run({"show", fixture, "--seconds", "30", "--until-file", frame75});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    _putenv_s("KIT_SHOT", "");
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(pngSize(pathFromUtf8(frame75)), (std::pair<std::uint32_t, std::uint32_t>{640, 400}));
    EXPECT_LT(seconds, 20);
    EXPECT_EQ(shown.out.rfind("showed the editor at 640x400 while playing ", 0), 0u) << shown.out;
    EXPECT_EQ(shown.out.find("(30 s)"), std::string::npos) << shown.out;
}

} // namespace
} // namespace testhost
