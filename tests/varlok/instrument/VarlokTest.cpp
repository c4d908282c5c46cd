// The instrument's own road: the note walk of a sub-block, the drawn waves in the state text and the output
// scope.

#include "varlok/instrument/Varlok.h"

#include "kit/dsp/ModMatrix.h"
#include "tests/varlok/InPlace.h"
#include "tests/varlok/SilentHost.h"
#include "tests/varlok/chain/CurveTestFiles.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/instrument/InstrumentParamIds.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

namespace qov {
namespace {

using testing::silentHost;

constexpr double rateHz = 48000;

/// The instrument, activated, with the host's output buffers for one piece.
struct Rig {
    std::unique_ptr<Varlok> plugin = std::make_unique<Varlok>(silentHost());
    std::vector<float> left, right;

    Rig() { plugin->activate(rateHz); }

    void play(std::uint32_t frames, const std::vector<kit::NoteEvent>& notes = {},
              kit::Transport transport = {}) {
        left.assign(frames, 0.0f);
        right.assign(frames, 0.0f);
        kit::ProcessContext context = testing::inPlace(left, right, frames);
        context.transport = transport;
        context.notes = notes.data();
        context.noteCount = notes.size();
        plugin->process(context);
    }
    /// The loudest output sample over `frames` of silence after what was played.
    float peakOver(std::uint32_t frames) {
        float peak = 0;
        for (std::uint32_t done = 0; done < frames; done += 512) {
            play(512);
            for (std::size_t i = 0; i < left.size(); ++i) {
                peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
            }
        }
        return peak;
    }
    [[nodiscard]] float source(kit::ModSource which) const {
        return plugin->modulation()->sources()[static_cast<std::size_t>(which)];
    }
};

TEST(Varlok, KeysSetTheNoteSourceFromMiddleCClampedToPlusMinusOne) {
    struct Case {
        std::int16_t key;
        float note;
    };
    for (const Case c : {Case{0, -1.0f}, Case{60, 0.0f}, Case{90, 0.5f}, Case{127, 1.0f}}) {
        Rig rig;
        rig.play(32, {{.time = 5, .on = true, .key = c.key, .velocity = 0.25f}});
        EXPECT_FLOAT_EQ(rig.source(kit::ModSource::Note), c.note) << "key " << c.key;
        EXPECT_FLOAT_EQ(rig.source(kit::ModSource::Vel), 0.25f) << "key " << c.key;
    }
}

TEST(Varlok, ASubBlockPassesItsFirstSixtyFourEventsToTheKick) {
    // Note-offs fill the event list before a note-on: the 64th event still reaches the kick, the 65th does
    // not, though the modulation's sources hear it either way.
    for (const std::size_t offs : {std::size_t{63}, std::size_t{64}}) {
        Rig rig;
        std::vector<kit::NoteEvent> notes(offs, kit::NoteEvent{.time = 3, .on = false, .key = 40});
        notes.push_back({.time = 4, .on = true, .key = 90, .velocity = 1});
        rig.play(32, notes);
        EXPECT_FLOAT_EQ(rig.source(kit::ModSource::Note), 0.5f) << offs;
        const float peak = rig.peakOver(4800);
        if (offs == 63) {
            EXPECT_GT(peak, 0.01f) << "the 64th event starts a kick";
        } else {
            EXPECT_EQ(peak, 0.0f) << "the 65th event is not passed on";
        }
    }
}

TEST(Varlok, WhileARouteRunsTheKickTakesItsSettingsAtEverySubBlock) {
    // The chain's Mix at 0 hands the bare kick through, delayed by the latency. A route from velocity pulls
    // the main level from 0 dB to its -48 dB floor. A note at frame 40 of a 70-frame piece (sub-blocks 32,
    // 32, 6) sounds at 0 dB to the end of its sub-block: the kick reads the modulation of the sub-block
    // before. From frame 64 on, within the same piece, it plays at -48 dB.
    Rig plain;
    Rig routed;
    for (Rig* rig : {&plain, &routed}) {
        rig->plugin->params().setValue(varlok::Mix, 0);
        rig->plugin->reset();
    }
    kit::Modulation& modulation = *routed.plugin->modulation();
    const kit::ParamId level = varlok::paramId(varlok::KickParam::MainLevel);
    ASSERT_TRUE(modulation.matrix().addRoute(
        {.source = static_cast<std::uint8_t>(kit::ModSource::Vel),
         .param = level,
         .amount = -1,
         .index = static_cast<std::uint32_t>(modulation.targets().indexOf(level))}));
    modulation.publishMatrix();

    const auto played = [](Rig& rig) {
        rig.play(70, {{.time = 40, .on = true, .key = 36, .velocity = 1}});
        std::vector<float> out = rig.left;
        for (int piece = 0; piece < 4; ++piece) {
            rig.play(512);
            out.insert(out.end(), rig.left.begin(), rig.left.end());
        }
        return out;
    };
    const std::vector<float> full = played(plain);
    const std::vector<float> quiet = played(routed);
    const std::uint32_t switched = 64 + plain.plugin->latency();
    const float floorGain = std::pow(10.0f, -48.0f / 20);
    float before = 0;
    float after = 0;
    for (std::uint32_t i = 0; i < full.size(); ++i) {
        if (i < switched) {
            ASSERT_NEAR(quiet[i], full[i], 1e-7f) << i;
            before = std::max(before, std::abs(full[i]));
        } else {
            ASSERT_NEAR(quiet[i], full[i] * floorGain, 1e-6f * (1 + std::abs(full[i]))) << i;
            after = std::max(after, std::abs(full[i]));
        }
    }
    EXPECT_GT(before, 1e-3f) << "the kick began before the switch";
    EXPECT_GT(after, 0.1f);
}

TEST(Varlok, DrawnWavesComeFromTheirStateEntriesTheLastGoodOneWinning) {
    Rig rig;
    kit::Shape drawn;
    drawn.movePoint(0, 0, 0.2f);
    drawn.addPoint(0.5f, 0.9f);
    ASSERT_NE(drawn.toText(), kit::Shape().toText());

    // The waves come last, main first, and always.
    std::vector<kit::StateText> saved;
    rig.plugin->saveTexts(saved);
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(saved[saved.size() - 2].key, "wave.main");
    EXPECT_EQ(saved.back().key, "wave.offbeat");

    rig.plugin->wave(varlok::Half::Offbeat) = drawn;
    rig.plugin->loadTexts({{"wave.main", drawn.toText()}, {"wave.main", "not a shape"}});
    EXPECT_EQ(rig.plugin->wave(varlok::Half::Main).toText(), drawn.toText())
        << "a text that does not parse is skipped";
    EXPECT_EQ(rig.plugin->wave(varlok::Half::Offbeat).toText(), kit::Shape().toText())
        << "a missing entry is the default";
}

TEST(Varlok, AnUndoThatBringsBackTheSameSampleLetsTheKickRingOn) {
    std::vector<float> tone(9600);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 100 * static_cast<double>(i) / rateHz));
    }
    const kit::FileData file{.name = "tone.wav", .bytes = varlok::testing::floatWav(tone)};
    const std::string state =
        "kit-state 1\nmain_source=1\noffbeat_level=-60\ntext.sample.main=" + kit::fileToText(file) + "\n";
    Rig steady, undone;
    for (Rig* rig : {&steady, &undone}) {
        ASSERT_TRUE(rig->plugin->loadState(state));
        rig->play(1024, {{.on = true, .key = 36, .velocity = 1}});
    }
    // Mid-kick, an edit of texts only (a macro's name) and its undo, which brings every text back.
    undone.plugin->beginEdit();
    undone.plugin->modulation()->setMacroName(0, "Punch");
    undone.plugin->endEdit();
    undone.plugin->undo();
    ASSERT_EQ(undone.plugin->modulation()->macroName(0), "");

    steady.play(2048);
    undone.play(2048);
    ASSERT_GT(*std::ranges::max_element(steady.left), 0.1f) << "the sample sounds";
    EXPECT_EQ(undone.left, steady.left) << "the undo leaves the sounding sample alone";
}

TEST(Varlok, TheOutputScopeWritesMillisecondColumnsStampedWithTheirFirstBeat) {
    struct RateCase {
        double rateHz;
        std::uint32_t columnLength;
    };
    for (const RateCase c : {RateCase{44100, 44}, RateCase{96000, 96}, RateCase{1000, 1}}) {
        const auto plugin = std::make_unique<Varlok>(silentHost()); // too large for a thread's stack
        plugin->activate(c.rateHz);
        EXPECT_EQ(plugin->outputScope().columnLength(), c.columnLength) << c.rateHz;
    }

    Rig rig;
    rig.play(48 * 3 + 20); // the stopped transport stamps -1; the 20 frames stay in the running column
    ASSERT_EQ(rig.plugin->outputScope().columnsWritten(), 3u);
    for (std::uint64_t k = 0; k < 3; ++k) {
        EXPECT_EQ(rig.plugin->outputScope().column(k).beats, -1.0);
    }
    const kit::Transport running{.playing = true, .tempo = 120, .songPosition = 8};
    rig.play(28 + 48, {}, running); // completes the open column after 28 frames, then one more
    ASSERT_EQ(rig.plugin->outputScope().columnsWritten(), 5u);
    // The open column's first frame lay 20 frames before this piece; the next one starts at frame 28.
    const double beatsPerFrame = 120 / (60 * rateHz);
    EXPECT_DOUBLE_EQ(rig.plugin->outputScope().column(3).beats, 8 - 20 * beatsPerFrame);
    EXPECT_DOUBLE_EQ(rig.plugin->outputScope().column(4).beats, 8 + 28 * beatsPerFrame);
}

TEST(Varlok, ANoteThroughABiasedDistortionStartsFromSilence) {
    // At 15 % bias the default curve turns silence into about 0.34. A bounce starts from a reset; the kick's
    // first sample is silent, so nothing may come out before the kick's second sample, one latency later.
    Rig rig;
    rig.plugin->params().setValue(varlok::Disto1Bias, 15);
    rig.plugin->reset();
    rig.play(512, {{.time = 0, .on = true, .key = 36, .velocity = 1}});
    const std::uint32_t latency = rig.plugin->latency();
    for (std::uint32_t i = 0; i <= latency; ++i) {
        ASSERT_LT(std::abs(rig.left[i]), 1e-3f) << i;
    }
    EXPECT_GT(std::abs(*std::ranges::max_element(rig.left, {}, [](float x) { return std::abs(x); })), 0.1f)
        << "the kick plays";
}

} // namespace
} // namespace qov
