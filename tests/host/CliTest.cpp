/*
 * Runs the host's command line in-process, through run or parseCli, and checks what a user would
 * get: exit code, both output streams, parsed options and written files. The first test feeds bad
 * argument lists and compares the error line exactly, the second looks at parsing alone, and the
 * third renders a take and reads its WAV and state files back. The runs that need a plug-in load
 * the fixture module that moduleBesideTests finds, and files go to a TempFolder made by the test,
 * so the tests share no state and may run in any order.
 */
#include "tests/host/CliRun.h"
#include "tests/host/ModulePath.h"
#include "tools/host/CliArgs.h"
#include "tools/host/Files.h"
#include "tools/host/WavFile.h"

#include <gtest/gtest.h>

namespace testhost {
namespace {

// The exit code tells the two kinds of refusal apart. The rows with 2 are wrong by their arguments
// alone, such as a missing module or a malformed number; the rows with 1 are well formed and fail
// later, once a module, a file, a parameter or a window is needed. A new row has to pick its code
// by the same split.
TEST(Cli, RefusesBadArgumentsInOneLine) {
    const std::string fixture = moduleBesideTests("zentu-fixture.clap");
    TempFolder folder;
    const std::string wav = folder.file("out.wav");
    struct Row {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // Many rows sit just past a limit: block 0 is below 1, key 128 above 127, width 16385 above
    // the accepted range. Each row carries a single fault where it can, since only one message is
    // expected and a second fault would make the row depend on the order of the checks.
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
        {{"show"}, 2, "show wants a module file"},
        {{"show", fixture, "--out", wav}, 2, "unknown option \"--out\" for show (try --help)"},
        {{"show", fixture, "--frames", "9"}, 2, "unknown option \"--frames\" for show (try --help)"},
        {{"show", fixture, "--vst3"}, 2, "unknown option \"--vst3\" for show (try --help)"},
        {{"render", fixture, "--out", wav, "--size", "800x500"},
         2,
         "unknown option \"--size\" for render (try --help)"},
        {{"render", fixture, "--out", wav, "--until-file", wav},
         2,
         "unknown option \"--until-file\" for render (try --help)"},
        {{"state", fixture, "--out", wav, "--click", "1,1"},
         2,
         "unknown option \"--click\" for state (try --help)"},
        {{"show", fixture, "--size", "800"}, 2, "--size wants WIDTHxHEIGHT in pixels, not \"800\""},
        {{"show", fixture, "--size", "0x500"}, 2, "--size wants WIDTHxHEIGHT in pixels, not \"0x500\""},
        {{"show", fixture, "--size", "800x500x2"},
         2,
         "--size wants WIDTHxHEIGHT in pixels, not \"800x500x2\""},
        {{"show", fixture, "--size=16385x500"}, 2, "--size wants WIDTHxHEIGHT in pixels, not \"16385x500\""},
        {{"show", fixture, "--click", "10;20"}, 2, "--click: \"10;20\" is not X,Y or X,Y@SECONDS"},
        {{"show", fixture, "--click", "10,20,30"}, 2, "--click: \"10,20,30\" is not X,Y or X,Y@SECONDS"},
        {{"show", fixture, "--click", "-1,20"}, 2, "--click: \"-1,20\" is not X,Y or X,Y@SECONDS"},
        {{"show", fixture, "--right-click", "10,20@-1"},
         2,
         "--right-click: \"10,20@-1\" is not X,Y or X,Y@SECONDS"},
        {{"show", fixture, "--right-click", "10,20@"},
         2,
         "--right-click: \"10,20@\" is not X,Y or X,Y@SECONDS"},
        {{"show", fixture, "--set", "Volume=3"}, 1, "the plug-in has no parameter \"Volume\""},
#ifndef _WIN32
        {{"show", fixture, "--seconds", "0"}, 1, "this host opens editor windows on Windows only"},
#endif
    };
    for (const Row& row : rows) {
        // The message is streamed into the code check because the rows have no names; it tells
        // which one failed.
        const Outcome outcome = run(row.args);
        EXPECT_EQ(outcome.code, row.code) << row.message;
        // Compared whole, with the prefix and one newline, so a second line or a usage text after
        // the message would fail the row.
        EXPECT_EQ(outcome.err, "varlok-host: " + row.message + "\n");
        // Errors belong on the error stream; standard output has to stay empty so that a caller
        // who reads it gets no half result.
        EXPECT_EQ(outcome.out, "");
    }
    // Help wins over the missing module and --out, which would otherwise end with code 2 as in the
    // rows above.
    const Outcome help = run({"render", "--help"});
    EXPECT_EQ(help.code, 0);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // output begins with the usage line.
    EXPECT_EQ(help.out.rfind("usage: varlok-host info <module>\n", 0), 0u);
}

// Only parseCli runs here, so neither m.clap, a.state nor shot.png has to exist, and the test
// works on platforms where show can't open a window.
TEST(Cli, ShowTakesTheTakesOptionsAndTheEditorsSizeAndClicks) {
    const std::vector<std::string> args{
        "show",     "m.clap",  "--kicks", "36",         "--seconds=3",  "--size",
        "1600x950", "--click", "544,24",  "--state-in", "a.state",      "--right-click=10,20@2.5",
        "--click",  "0,0@0",   "--set",   "Gain=-6",    "--until-file", "shot.png"};
    auto options = parseCli(args);
    // Stops the test on a refusal, since the lines below dereference the options.
    ASSERT_TRUE(options) << options.error();
    EXPECT_EQ(options->command, CliCommand::Show);
    EXPECT_EQ(options->module, "m.clap");
    EXPECT_EQ(options->kicksKey, 36);
    EXPECT_EQ(options->seconds, 3.0);
    EXPECT_EQ(options->stateIn, "a.state");
    EXPECT_EQ(options->untilFile, "shot.png");
    ASSERT_EQ(options->settings.size(), 1u);
    ASSERT_TRUE(options->editorSize);
    EXPECT_EQ(options->editorSize->width, 1600u);
    EXPECT_EQ(options->editorSize->height, 950u);
    struct Click {
        std::int32_t x, y;
        double atSeconds;
        bool right;
    };
    // Left and right clicks end up in one list, in the order of the command line and not sorted by
    // time: 1, 2.5, then 0 seconds. A click without @SECONDS gets 1 second, as 544,24 does, while
    // an explicit @0 stays 0.
    const Click expected[]{{544, 24, 1, false}, {10, 20, 2.5, true}, {0, 0, 0, false}};
    // Has to be an assertion that stops the test, because the loop indexes clicks by the length of
    // expected.
    ASSERT_EQ(options->clicks.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(options->clicks[i].x, expected[i].x) << i;
        EXPECT_EQ(options->clicks[i].y, expected[i].y) << i;
        EXPECT_EQ(options->clicks[i].atSeconds, expected[i].atSeconds) << i;
        EXPECT_EQ(options->clicks[i].right, expected[i].right) << i;
    }
    // Nothing more is asked of show than a module.
    auto bare = parseCli(std::vector<std::string>{"show", "m.clap"});
    // The optional parts must stay empty rather than take a default, so that later code can tell
    // "not given" from a given value.
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_FALSE(bare->editorSize);
    EXPECT_FALSE(bare->untilFile);
    EXPECT_TRUE(bare->clicks.empty());
    EXPECT_NE(cliUsage().find("       varlok-host show <module> [options]\n"), std::string::npos);
}

// Follows one take from the arguments to the files: the WAV proves the timing and level of the
// notes, the state file proves that --set reached the plug-in and was saved.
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
    // 2 seconds at 44100 Hz make 88200 frames.
    EXPECT_EQ(rendered.out, "wrote " + wav + ": 88200 frames at 44100 Hz\n");

    auto take = readWavFile(pathFromUtf8(wav));
    ASSERT_TRUE(take) << take.error();
    EXPECT_EQ(take->sampleRateHz, 44100);
    // Checked before the loop, which reads both channels up to this count.
    ASSERT_EQ(take->audio.frames(), 88200u);
    std::vector<std::size_t> clicks;
    for (std::size_t i = 0; i < take->audio.frames(); ++i) {
        // No input file is given, so the output is silent except for clicks, and each frame that
        // isn't zero is one. The clicks keep full level although Gain is -20 dB: the fixture adds
        // them after the gain, with the right channel negated.
        if (take->audio.left[i] != 0) {
            EXPECT_EQ(take->audio.left[i], 1.0f);
            EXPECT_EQ(take->audio.right[i], -1.0f);
            clicks.push_back(i);
        }
    }
    // A beat at 120 BPM lasts half a second, 22050 frames. Beat 4 would start at 88200, one past
    // the last frame, so there are four clicks. With blocks of 333 frames the second click falls
    // at offset 72 of its block (66 x 333 = 21978), so a host that moved notes to block starts
    // would fail here.
    EXPECT_EQ(clicks, (std::vector<std::size_t>{0, 22050, 44100, 66150}));

    // Parameter 0 is the gain, which starts at 0 in a fresh instance, so -20 can only come from
    // the state file.
    EXPECT_EQ(paramAfterLoading(fixture, "com.zentu.fixture", state, 0), -20.0);

    const Outcome info = run({"info", fixture});
    EXPECT_EQ(info.code, 0) << info.err;
    // Searches for single lines instead of comparing the whole text, so info may print more
    // without breaking the test.
    EXPECT_NE(info.out.find("plug-in com.zentu.fixture: \"Fixture\" by Zentu"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("  latency at 48000 Hz: 0 frames\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("id 2 \"Mode\" 0 .. 2, default 0 (\"Clean\"), stepped, enum, automatable\n"),
              std::string::npos)
        << info.out;
}

} // namespace
} // namespace testhost
