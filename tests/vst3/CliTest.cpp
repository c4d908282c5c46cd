// varlok-host through a module's VST3 entry points beside its CLAP entry: the same take gives the same
// samples, and a state saved through one loads through the other.

#include "tests/host/CliRun.h"
#include "tests/host/ModulePath.h"
#include "tools/host/Files.h"
#include "tools/host/WavFile.h"

#include <gtest/gtest.h>

namespace testhost {
namespace {

// A failed read is recorded as a test failure and yields an empty vector, so the caller's
// comparison still runs without touching a missing value. Two failed reads would compare equal,
// but the test has failed by then.
std::vector<std::uint8_t> bytesOf(const std::string& file) {
    auto bytes = readBytes(pathFromUtf8(file));
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

class Vst3Cli : public ::testing::Test {
protected:
    const std::string clap = moduleBesideTests("zentu-fixture.clap");
    const std::string bundle = moduleBesideTests("zentu-fixture.vst3");
    // GoogleTest builds a new fixture object for each test, so the files one test writes here are
    // reached only through its own folder object.
    TempFolder folder;
};

TEST_F(Vst3Cli, RendersTheSameSamplesAndSharesTheStateWithTheClapEntry) {
    // An input and a sidechain, kicks, a setting and automation, with values that stand at exact fractions
    // of their ranges (Gain spans 72 dB), so that VST3's normalised values carry them unchanged.
    constexpr std::uint32_t rateHz = 44100;
    // One second of audio, 44100 frames. No length is passed to the render, and the takes come out
    // as long as this input.
    Stereo input(rateHz);
    Stereo side(rateHz);
    for (std::size_t i = 0; i < input.frames(); ++i) {
        // A ramp that repeats after 200 frames and runs from 0 to 199/400 = 0.4975. The right
        // channel is its negative, so swapped or merged channels would not go unnoticed.
        input.left[i] = static_cast<float>(i % 200) / 400.0f;
        input.right[i] = -input.left[i];
        // A square wave of 50 frames up and 50 down on the left, a constant on the right, so the
        // sidechain cannot be mistaken for the input. Frame 1 holds 0.5; at a Sidechain setting of
        // 50 it adds 0.25 to the output.
        side.left[i] = (i / 50) % 2 == 0 ? 0.5f : -0.5f;
        side.right[i] = 0.25f;
    }
    ASSERT_TRUE(writeWav(pathFromUtf8(folder.file("in.wav")), input, rateHz));
    ASSERT_TRUE(writeWav(pathFromUtf8(folder.file("side.wav")), side, rateHz));
    // Both takes go through this one argument list. They differ only in the module, the names of
    // the output files and the --vst3 flag, so a difference in the samples comes from the entry
    // used.
    const auto take = [&](const std::string& module, const std::string& name, bool vst3) {
        std::vector<std::string> args{"render",
                                      module,
                                      "--out",
                                      folder.file(name + ".wav"),
                                      "--in",
                                      folder.file("in.wav"),
                                      "--sidechain",
                                      folder.file("side.wav"),
                                      "--kicks",
                                      "36",
                                      "--block",
                                      "300",
                                      "--set",
                                      "Gain=-24",
                                      "--set",
                                      "Sidechain=50",
                                      "--automate",
                                      "Gain@1=-6",
                                      "--automate",
                                      "3@1.5=0",
                                      "--offline",
                                      "--state-out",
                                      folder.file(name + ".state")};
        if (vst3) {
            args.push_back("--vst3");
        }
        return run(args);
    };
    const Outcome fromClap = take(clap, "clap", false);
    ASSERT_EQ(fromClap.code, 0) << fromClap.err;
    const Outcome fromVst3 = take(bundle, "vst3", true);
    ASSERT_EQ(fromVst3.code, 0) << fromVst3.err;
    // The whole line is compared, so the path, the frame count and the rate must all be right and
    // nothing else may be printed.
    EXPECT_EQ(fromVst3.out, "wrote " + folder.file("vst3.wav") + ": 44100 frames at 44100 Hz\n");

    auto clapTake = readWavFile(pathFromUtf8(folder.file("clap.wav")));
    auto vst3Take = readWavFile(pathFromUtf8(folder.file("vst3.wav")));
    // Both results are dereferenced below, so the test has to stop here if either file could not
    // be read.
    ASSERT_TRUE(clapTake && vst3Take);
    ASSERT_EQ(vst3Take->audio.frames(), clapTake->audio.frames());
    // Whole vectors are compared with no tolerance: one sample that differs in its last bit fails
    // the test.
    EXPECT_EQ(vst3Take->audio.left, clapTake->audio.left);
    EXPECT_EQ(vst3Take->audio.right, clapTake->audio.right);
    // Not silence: at -24 dB with half the sidechain, and after the second beat with Power off.
    EXPECT_FLOAT_EQ(vst3Take->audio.left[1], 1.0f / 400 * 0.0630957f + 0.25f);
    // The ramp comes back exactly, with neither the gain nor the sidechain applied: frame 33100
    // stands at 100 in its cycle of 200, so both sides are 0.25.
    EXPECT_EQ(vst3Take->audio.left[33100], input.left[33100]);

    // The two states are one, and each entry takes the other's.
    EXPECT_EQ(bytesOf(folder.file("vst3.state")), bytesOf(folder.file("clap.state")));
    // Each row loads the state that the other entry saved. The module is held by reference, which
    // is sound because both strings are fixture members and outlive the array.
    const struct {
        const std::string& module;
        const char* stateIn;
        const char* stateOut;
        bool vst3;
    } crossings[]{{bundle, "clap.state", "clap-via-vst3.state", true},
                  {clap, "vst3.state", "vst3-via-clap.state", false}};
    for (const auto& crossing : crossings) {
        // With zero frames there is no audio and no automation to move a parameter, so the state
        // written out has to be the one just loaded.
        std::vector<std::string> args{"render",      crossing.module,
                                      "--out",       folder.file("none.wav"),
                                      "--frames",    "0",
                                      "--state-in",  folder.file(crossing.stateIn),
                                      "--state-out", folder.file(crossing.stateOut)};
        if (crossing.vst3) {
            args.push_back("--vst3");
        }
        const Outcome crossed = run(args);
        ASSERT_EQ(crossed.code, 0) << crossed.err;
        // Comparing bytes, not values, also catches a state that loads correctly but is written
        // back in another form.
        EXPECT_EQ(bytesOf(folder.file(crossing.stateOut)), bytesOf(folder.file(crossing.stateIn)))
            << crossing.stateIn;
    }
    // The default states agree too, with the class named by its id.
    ASSERT_EQ(run({"state", clap, "--out", folder.file("fresh-clap.state")}).code, 0);
    const Outcome fresh = run({"state", bundle, "--vst3", "--id", "788add82-3d4d-51a3-8393-970e067f804e",
                               "--out", folder.file("fresh-vst3.state")});
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    EXPECT_EQ(bytesOf(folder.file("fresh-vst3.state")), bytesOf(folder.file("fresh-clap.state")));
    // The fresh state must differ from the one saved after the take. Otherwise the equalities
    // above would hold even if no setting ever reached a state.
    EXPECT_NE(bytesOf(folder.file("fresh-vst3.state")), bytesOf(folder.file("vst3.state")));
}

TEST_F(Vst3Cli, InfoShowsWhatAVst3HostSees) {
    const Outcome info = run({"info", bundle, "--vst3"});
    ASSERT_EQ(info.code, 0) << info.err;
    // Each entry is a fragment that ends at a line break. The bus lines start at the comma after
    // the part that names the bus, which is left open here. The hidden Latency parameter is
    // expected in the listing too.
    const std::string expected[]{
        "module " + bundle + ": 1 class by Zentu\n",
        std::string(
            "class 788add82-3d4d-51a3-8393-970e067f804e: \"Fixture\" (Audio Module Class, Fx) by Zentu, ") +
            "version 0.9.0, VST 3.7.13\n",
        "  audio inputs: 2\n",
        ", 2 channels, main\n",
        ", 2 channels, aux\n",
        "  audio outputs: 1\n",
        "  event inputs: 1\n",
        ", 16 channels, main\n",
        "  event outputs: 0\n",
        "  latency at 48000 Hz: 0 frames\n",
        "  parameters: 5\n",
        "    id 2 \"Mode\", 2 steps, default 0 (\"Clean\"), automatable, list\n",
        "    id 4 \"Latency\", 0 steps, default 0 (\"0.00\"), read-only, hidden\n",
    };
    // Each fragment is searched for from the start of the output, so their order is not checked. A
    // miss prints the fragment and the whole output.
    for (const std::string& line : expected) {
        EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
    }
}

TEST_F(Vst3Cli, RefusesWhatItCannotLoadInOneLine) {
    const std::string noEntry = moduleBesideTests("no-entry.clap");
    const std::string wav = folder.file("out.wav");
    // The message is kept without the program's prefix and the closing line break, which the loop
    // adds.
    struct Row {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // Code 2 stands for a command line that is not understood, code 1 for a request that fails
    // later, at the module, the class or a parameter. --vst3 is a bare flag, so giving it a value
    // makes it an unknown option, and info refuses --id although state and render take it.
    const Row rows[]{
        {{"info", bundle, "--vst3=yes"}, 2, "unknown option \"--vst3=yes\" for info (try --help)"},
        {{"info", bundle, "--vst3", "--id", "Fixture"}, 2, "unknown option \"--id\" for info (try --help)"},
        {{"render", folder.file("none.vst3"), "--vst3", "--out", wav},
         1,
         "cannot find the module " + folder.file("none.vst3")},
        {{"state", noEntry, "--vst3", "--out", wav}, 1, noEntry + " has no GetPluginFactory"},
        {{"render", bundle, "--vst3", "--out", wav, "--id", "com.zentu.fixture"},
         1,
         "no plug-in class named com.zentu.fixture"},
        {{"render", bundle, "--vst3", "--out", wav, "--set", "Volume=3"},
         1,
         "the plug-in has no parameter \"Volume\""},
        {{"render", bundle, "--vst3", "--out", wav, "--set", "Mode=Loud"},
         1,
         "the parameter \"Mode\" does not take \"Loud\""},
    };
    for (const Row& row : rows) {
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.code, row.code) << row.message;
        // An exact match, so a second line of diagnostics would fail as well.
        EXPECT_EQ(outcome.err, "varlok-host: " + row.message + "\n");
        EXPECT_EQ(outcome.out, "");
    }
}

} // namespace
} // namespace testhost
