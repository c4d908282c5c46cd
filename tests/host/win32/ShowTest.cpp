// The show command with the fixture: its editor open in a host window while the take plays.

#include "tests/fixture/FixtureView.h"
#include "tests/host/ModulePath.h"
#include "tools/host/Commands.h"
#include "tools/host/Files.h"
#include "tools/host/Host.h"
#include "tools/host/Instance.h"
#include "tools/host/Module.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h:
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testhost {
namespace {

/// The width and height that a PNG file's header gives; zeros without a file.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& file) {
    std::ifstream in(pathFromUtf8(file), std::ios::binary);
    unsigned char header[24]{};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const auto word = [&](int at) {
        return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
               std::uint32_t{header[at + 2]} << 8 | header[at + 3];
    };
    return {word(16), word(20)};
}

std::string pixel(kit::ui::Point point) {
    return std::to_string(static_cast<int>(point.x)) + "," + std::to_string(static_cast<int>(point.y));
}

kit::ui::Point centre(kit::ui::Rect r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

TEST(Show, PlaysTheTakeWhileTheEditorIsOpenAndClicksInIt) {
    const std::string fixture = moduleBesideTests("zentu-fixture.clap");
    TempFolder folder;
    const std::string menu = folder.file("show-menu.png");
    const std::string state = folder.file("after.state");
    // The plug-in reads the switches from the environment that it shares with this program. (How many
    // frames two seconds hold depends on the machine's load: the 75th frame has a test of its own.)
    _putenv_s("KIT_SHOT_MENU", menu.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> args{"show",          fixture,
                                        "--kicks",       "36",
                                        "--seconds",     "2",
                                        "--size",        "800x500",
                                        "--click",       pixel(centre(fixture::layout::powerKey)) + "@0.3",
                                        "--right-click", pixel(centre(fixture::layout::gainKnob)) + "@0.6",
                                        "--state-out",   state};
    const int code = runCli(args, out, err);
    _putenv_s("KIT_SHOT_MENU", "");
    ASSERT_EQ(code, 0) << err.str();
    // The whole take played, in real time: the window stayed open until its end.
    EXPECT_EQ(out.str(), "showed the editor at 800x500 while playing 96000 frames (2 s) at 48000 Hz\n");
    // The right click's menu was pictured at the size asked for.
    EXPECT_EQ(pngSize(menu), (std::pair<std::uint32_t, std::uint32_t>{800, 500}));

    // The click switched the power key off, and the state saved after the show says so.
    auto saved = readBytes(pathFromUtf8(state));
    ASSERT_TRUE(saved) << saved.error();
    auto module = Module::load(fixture);
    ASSERT_TRUE(module) << module.error();
    Host host;
    auto instance = Instance::create(**module, host, "com.zentu.fixture");
    ASSERT_TRUE(instance) << instance.error();
    ASSERT_TRUE((*instance)->loadState(*saved));
    EXPECT_EQ((*instance)->paramValue(fixture::Power), 0.0);
}

TEST(Show, ClosesAsSoonAsTheFileItWaitsForAppears) {
    const std::string fixture = moduleBesideTests("zentu-fixture.clap");
    TempFolder folder;
    const std::string frame75 = folder.file("early-75.png");
    _putenv_s("KIT_SHOT", frame75.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const auto begin = std::chrono::steady_clock::now();
    const int code = runCli(
        std::vector<std::string>{"show", fixture, "--seconds", "30", "--until-file", frame75}, out, err);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    _putenv_s("KIT_SHOT", "");
    ASSERT_EQ(code, 0) << err.str();
    EXPECT_EQ(pngSize(frame75), (std::pair<std::uint32_t, std::uint32_t>{640, 400}));
    EXPECT_LT(seconds, 20);
    EXPECT_EQ(out.str().rfind("showed the editor at 640x400 while playing ", 0), 0u) << out.str();
    EXPECT_EQ(out.str().find("(30 s)"), std::string::npos) << out.str();
}

} // namespace
} // namespace testhost
