#include "tests/host/ModulePath.h"
#include "tools/host/Commands.h"
#include "tools/host/Files.h"
#include "tools/host/Host.h"
#include "tools/host/Instance.h"
#include "tools/host/Module.h"
#include "tools/host/WavFile.h"

#include <gtest/gtest.h>
#include <sstream>

namespace testhost {
namespace {

struct Outcome {
    int code = 0;
    std::string out;
    std::string err;
};

Outcome run(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = runCli(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(Cli, RefusesBadArgumentsInOneLine) {
    const std::string fixture = moduleBesideTests("zentu-fixture.clap");
    TempFolder folder;
    const std::string wav = folder.file("out.wav");
    struct Row {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Row rows[]{
        {{}, 2, "no command given (try --help)"},
        {{"play", fixture}, 2, "unknown command \"play\" (try --help)"},
        {{"render"}, 2, "render wants a module file"},
        {{"render", fixture}, 2, "render wants --out FILE"},
        {{"render", fixture, "--out", wav, "--loud"}, 2, "unknown option \"--loud\" for render (try --help)"},
        {{"info", fixture, "--out", wav}, 2, "unknown option \"--out\" for info (try --help)"},
        {{"state", fixture, "--out", wav, "--bpm", "90"},
         2,
         "unknown option \"--bpm\" for state (try --help)"},
        {{"render", fixture, "--out", wav, "--block"}, 2, "--block wants a value"},
        {{"render", fixture, "--out", wav, "--block", "0"},
         2,
         "--block wants a whole number from 1 to 1048576, not \"0\""},
        {{"render", fixture, "--out", wav, "--bpm=fast"}, 2, "--bpm wants a positive number, not \"fast\""},
        {{"render", fixture, "--out", wav, "--notes", "0:36:1"},
         2,
         "--notes: \"0:36:1\" is not beat:key:velocity:lengthBeats"},
        {{"render", fixture, "--out", wav, "--notes", "0:36:64:1"},
         2,
         "--notes: \"0:36:64:1\" has no velocity from 0 to 1"},
        {{"render", fixture, "--out", wav, "--kicks", "128"},
         2,
         "--kicks wants a key from 0 to 127, not \"128\""},
        {{"render", fixture, "--out", wav, "--automate", "Gain=3"},
         2,
         "--automate: \"Gain=3\" is not PARAM@beat=value"},
        {{"render", fixture, "--out", wav, "--seconds", "1", "--frames", "9"},
         2,
         "--seconds and --frames exclude each other"},
        {{"render", folder.file("none.clap"), "--out", wav},
         1,
         "cannot find the module " + folder.file("none.clap")},
        {{"render", fixture, "--out", wav, "--id", "com.zentu.none"},
         1,
         "no plug-in with the id com.zentu.none"},
        {{"render", fixture, "--out", wav, "--set", "Volume=3"},
         1,
         "the plug-in has no parameter \"Volume\""},
        {{"render", fixture, "--out", wav, "--set", "Mode=Loud"},
         1,
         "the parameter \"Mode\" does not take \"Loud\""},
        {{"render", fixture, "--out", wav, "--in", folder.file("none.wav")},
         1,
         "cannot read " + folder.file("none.wav")},
    };
    for (const Row& row : rows) {
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.code, row.code) << row.message;
        EXPECT_EQ(outcome.err, "varlok-host: " + row.message + "\n");
        EXPECT_EQ(outcome.out, "");
    }
    const Outcome help = run({"render", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: varlok-host info <module>\n", 0), 0u);
}

TEST(Cli, RendersKicksAndKeepsTheState) {
    const std::string fixture = moduleBesideTests("zentu-fixture.clap");
    TempFolder folder;
    const std::string wav = folder.file("kicks.wav");
    const std::string state = folder.file("kicks.state");
    // 2 seconds at 120 BPM hold beats 0 to 3; the fixture turns each note into a click of its velocity.
    const Outcome rendered =
        run({"render", fixture, "--out", wav, "--kicks", "36", "--seconds", "2", "--block", "333", "--set",
             "Gain=-20", "--state-out", state, "--rate", "44100"});
    ASSERT_EQ(rendered.code, 0) << rendered.err;
    EXPECT_EQ(rendered.out, "wrote " + wav + ": 88200 frames at 44100 Hz\n");

    auto take = readWavFile(pathFromUtf8(wav));
    ASSERT_TRUE(take) << take.error();
    EXPECT_EQ(take->sampleRateHz, 44100);
    ASSERT_EQ(take->audio.frames(), 88200u);
    std::vector<std::size_t> clicks;
    for (std::size_t i = 0; i < take->audio.frames(); ++i) {
        if (take->audio.left[i] != 0) {
            EXPECT_EQ(take->audio.left[i], 1.0f);
            EXPECT_EQ(take->audio.right[i], -1.0f);
            clicks.push_back(i);
        }
    }
    EXPECT_EQ(clicks, (std::vector<std::size_t>{0, 22050, 44100, 66150}));

    auto saved = readBytes(pathFromUtf8(state));
    ASSERT_TRUE(saved) << saved.error();
    auto module = Module::load(fixture);
    ASSERT_TRUE(module) << module.error();
    Host host;
    auto instance = Instance::create(**module, host, "com.zentu.fixture");
    ASSERT_TRUE(instance) << instance.error();
    ASSERT_TRUE((*instance)->loadState(*saved));
    EXPECT_EQ((*instance)->paramValue(0), -20.0);

    const Outcome info = run({"info", fixture});
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("plug-in com.zentu.fixture: \"Fixture\" by Zentu"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("  latency at 48000 Hz: 0 frames\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("id 2 \"Mode\" 0 .. 2, default 0 (\"Clean\"), stepped, enum, automatable\n"),
              std::string::npos)
        << info.out;
}

} // namespace
} // namespace testhost
