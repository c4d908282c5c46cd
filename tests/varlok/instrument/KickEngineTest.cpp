/*
 * Plays short note lists through a KickEngine and checks when its two halves start, at which
 * pitch, and when they end. A note starts the main half, and the offbeat follows after a split
 * that is a fraction of the beat, so rate and tempo decide the expected sample counts.
 * engineWith() sets these up before any note comes, and renderEngine plays the notes with blocks
 * cut by a seed. Many checks compare samples exactly, which holds only if the cuts leave no mark
 * on the sound. The last test exchanges a sample while it is playing.
 */
#include "varlok/instrument/KickEngine.h"

#include "tests/varlok/instrument/KickProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace qov::varlok;
using kick_test::noteAt;
using kick_test::renderEngine;

namespace {

/// A main half that plays nothing (a sample source without a sample) and the 909 offbeat, ringing out.
KickSettings offbeatAlone(std::int32_t split) {
    KickSettings s;
    s.split = split;
    s.main.source = static_cast<std::int32_t>(KickSource::Sample);
    s.offbeat.voice = voiceDefaults(0);
    // The offbeat plays this many semitones above the note, so key 36 sounds it at 39. The
    // reference half below is struck at that key directly.
    s.offbeatOffset = 3;
    return s;
}

// At the default rate and tempo a beat is 48000 * 60 / 140 = 20571.4 samples, the figure behind
// most counts in this file.
KickEngine engineWith(const KickSettings& settings, double rateHz = 48000, double bpm = 140) {
    KickEngine engine;
    engine.prepare(rateHz);
    engine.setTempo(bpm);
    engine.applySettings(settings);
    return engine;
}

bool sounding(const KickEngine& engine, Half half) {
    return engine.half(half).isSounding();
}

} // namespace

TEST(KickEngine, TheOffbeatStartsItsSplitAfterTheNoteHoweverTheBlocksAreCut) {
    // At 140 bpm and 48 kHz a beat is 20571.4 samples.
    struct Row {
        std::int32_t split;
        std::uint32_t frames;
    };
    // A half, a quarter and a third of the beat, rounded to the nearest sample: 10285.7, 5142.9
    // and 6857.1.
    constexpr Row rows[]{{0, 10286}, {1, 5143}, {4, 6857}};
    constexpr std::uint32_t noteFrame = 45; // inside a sub-block
    for (const Row& row : rows) {
        const KickSettings settings = offbeatAlone(row.split);
        KickHalf alone;
        alone.prepare(48000);
        alone.applySettings(settings.offbeat);
        // The reference is a single half, struck with the offbeat's key and the note's velocity.
        // The last argument, 0, lets it ring without a set end.
        alone.noteOn(36 + 3, 0.8f, 0);
        const std::vector<float> expected = kick_test::renderPart(alone, 8000);

        for (const std::uint32_t seed : {0u, 1u, 2u, 3u, 4u}) {
            KickEngine engine = engineWith(settings);
            EXPECT_EQ(engine.splitSamples(), row.frames);
            const std::vector<float> out =
                renderEngine(engine, {noteAt(noteFrame, 36, 0.8f)}, noteFrame + row.frames + 8000, seed);
            // For split 0 this is 45 + 10286 = 10331. Everything before it has to be exactly zero,
            // and from there on the output has to equal the lone half sample by sample.
            const std::uint32_t start = noteFrame + row.frames;
            for (std::uint32_t i = 0; i < start; ++i) {
                ASSERT_EQ(out[i], 0.0f) << row.split << " cut " << seed << " at " << i;
            }
            for (std::uint32_t k = 0; k < expected.size(); ++k) {
                ASSERT_EQ(out[start + k], expected[k]) << row.split << " cut " << seed << " at " << k;
            }
        }
    }
}

TEST(KickEngine, SplitsFollowTheirFractionsOfABeat) {
    struct Row {
        std::int32_t split;
        float free;
        std::uint32_t samples;
    };
    // Splits 0 to 5 are 1/2, 1/4, 3/4, 3/8, 1/3 and 2/3 of a beat and ignore the free value. Split
    // 6 takes the free value as a percentage held to 1..99, so 0 gives 206 samples and 150 gives
    // 20366. A number outside the list, such as 7 or -1, falls back to half a beat.
    constexpr Row rows[]{
        {0, 50, 10286}, {1, 50, 5143}, {2, 50, 15429}, {3, 50, 7714},   {4, 50, 6857},  {5, 50, 13714},
        {6, 50, 10286}, {6, 25, 5143}, {6, 0, 206},    {6, 150, 20366}, {7, 25, 10286}, {-1, 25, 10286},
    };
    KickSettings settings;
    for (const Row& row : rows) {
        settings.split = row.split;
        settings.splitFree = row.free;
        const KickEngine engine = engineWith(settings);
        EXPECT_EQ(engine.splitSamples(), row.samples) << row.split << " " << row.free;
        EXPECT_EQ(engine.beatSamples(), 20571u);
    }
}

TEST(KickEngine, ATempoThatIsNoTempoCountsAs140) {
    // The first number goes in, the second has to come out. Zero, negative, NaN and infinite
    // values are replaced, while 1e-300 is positive and finite and therefore kept.
    constexpr double rows[][2]{{0, 140},
                               {-90, 140},
                               {std::numeric_limits<double>::quiet_NaN(), 140},
                               {std::numeric_limits<double>::infinity(), 140},
                               {174, 174},
                               {1e-300, 1e-300}};
    for (const auto& row : rows) {
        KickEngine engine;
        engine.setTempo(row[0]);
        EXPECT_EQ(engine.tempo(), row[1]);
        EXPECT_GE(engine.beatSamples(), 1u); // an absurdly slow beat holds at the longest count
    }
}

TEST(KickEngine, NoteToVoiceStartsTheHalfOfItsKey) {
    struct Row {
        KickMode mode;
        std::int16_t key;
        bool main, offbeat, pending;
        float pitch; ///< of the half that starts
    };
    // With this mapping key 36 starts the main half and key 38 the offbeat; other keys, such as
    // 37, do nothing. The played key only selects: the pitch comes from the half's own key
    // setting, plus the offset of 5 for the offbeat. One Wave has no offbeat to start, and Twice
    // plays it on the main half, at 36 + 5 = 41.
    constexpr Row rows[]{
        {KickMode::TwoVoices, 37, false, false, false, 0},
        {KickMode::OneWave, 38, false, false, false, 0},
        {KickMode::Twice, 38, true, false, false, 36 + 5},
        {KickMode::TwoVoices, 38, false, true, false, 40 + 5},
        {KickMode::TwoVoices, 36, true, false, false, 36},
        {KickMode::Twice, 36, true, false, false, 36},
    };
    for (const Row& row : rows) {
        KickSettings settings;
        settings.kickMode = static_cast<std::int32_t>(row.mode);
        settings.mapping = static_cast<std::int32_t>(NoteMapping::NoteToVoice);
        settings.offbeatOffset = 5;
        settings.main.key = 36;
        settings.offbeat.key = 40;
        KickEngine engine = engineWith(settings);
        // 64 frames are fewer than the shortest split in the table above, 206 samples. An offbeat
        // that sounds by then was started by its own key and not by a split running out.
        renderEngine(engine, {noteAt(3, row.key)}, 64);
        EXPECT_EQ(sounding(engine, Half::Main), row.main) << row.key;
        EXPECT_EQ(sounding(engine, Half::Offbeat), row.offbeat) << row.key;
        EXPECT_EQ(engine.offbeatPending(), row.pending) << row.key;
        // When neither half starts this names the offbeat, but the condition below then skips the
        // pitch check.
        const Half started = row.main ? Half::Main : Half::Offbeat;
        if (row.main || row.offbeat) {
            EXPECT_EQ(engine.half(started).voice().currentNote(), row.pitch) << row.key;
        }
    }
}

TEST(KickEngine, TwiceReplaysTheMainHalfOnTheOffbeat) {
    KickSettings settings;
    settings.kickMode = static_cast<std::int32_t>(KickMode::Twice);
    settings.offbeatOffset = 7;
    KickEngine engine = engineWith(settings);
    // Ten samples beyond the split the second strike has happened, and the main half has moved
    // from 40 to 40 + 7 = 47.
    renderEngine(engine, {noteAt(0, 40)}, engine.splitSamples() + 10);
    EXPECT_FALSE(sounding(engine, Half::Offbeat));
    EXPECT_EQ(engine.half(Half::Main).voice().currentNote(), 47);
}

TEST(KickEngine, ANewNoteCancelsThePendingOffbeat) {
    KickEngine engine = engineWith(offbeatAlone(0));
    const std::uint32_t split = engine.splitSamples();
    // The second note moves the offbeat from 10286 to 10386. Had the first one stayed pending, it
    // would sound 100 samples too early, within the loop below.
    const std::vector<float> out = renderEngine(engine, {noteAt(0, 36), noteAt(100, 36)}, split + 400, 11);
    for (std::uint32_t i = 0; i < split + 100; ++i) {
        ASSERT_EQ(out[i], 0.0f) << i; // the first note's offbeat never sounds
    }
    // Looks two samples behind the start, since a sound may begin at zero.
    EXPECT_NE(out[split + 102], 0.0f);
}

TEST(KickEngine, NoteOffsAndNegativeKeysChangeNothing) {
    const KickSettings settings;
    KickEngine plain = engineWith(settings);
    KickEngine noisy = engineWith(settings);
    kit::NoteEvent off = noteAt(700, 36);
    off.on = false;
    // 30000 frames reach past the beat, so both halves are covered. The two renders also use
    // different cuts.
    const std::vector<float> expected = renderEngine(plain, {noteAt(10, 36)}, 30000);
    EXPECT_EQ(renderEngine(noisy, {noteAt(10, 36), noteAt(300, -1), off}, 30000, 5), expected);
}

TEST(KickEngine, OfTwoNotesAtOnceTheSecondPlays) {
    // The second restarts the main half at once, and its offbeat replaces the first one's.
    KickSettings settings;
    // The offset tells the two offbeats apart: 43 + 2 = 45 belongs to the second note, 36 + 2 = 38
    // would be the first one's.
    settings.offbeatOffset = 2;
    KickEngine one = engineWith(settings);
    KickEngine two = engineWith(settings);
    const std::uint32_t frames = one.splitSamples() + 6000;
    const std::vector<float> expected = renderEngine(one, {noteAt(70, 43)}, frames);
    EXPECT_EQ(renderEngine(two, {noteAt(70, 36), noteAt(70, 43)}, frames, 8), expected);
    EXPECT_EQ(two.half(Half::Offbeat).voice().currentNote(), 45);
}

TEST(KickEngine, UntilNextEndsEachHalfWhereTheNextBegins) {
    // Main from the note to the split, the offbeat from there to one beat after the note.
    KickSettings settings;
    settings.main.untilNext = true;
    settings.offbeat.untilNext = true;
    // Used only to learn the two lengths. The rows below each play on an engine of their own,
    // since a render runs on from where the last one stopped.
    KickEngine probe = engineWith(settings);
    const std::uint32_t split = probe.splitSamples();
    const std::uint32_t beat = probe.beatSamples();
    struct Row {
        std::uint32_t frames;
        bool main, offbeat;
    };
    // After exactly split frames neither half sounds: the main half has played its last sample,
    // and the offbeat starts with the next frame. In the same way the offbeat is over after
    // exactly beat frames.
    const Row rows[]{{split - 1, true, false},
                     {split, false, false},
                     {split + 1, false, true},
                     {beat - 1, false, true},
                     {beat, false, false}};
    for (const Row& row : rows) {
        KickEngine engine = engineWith(settings);
        renderEngine(engine, {noteAt(0, 36)}, row.frames, row.frames);
        EXPECT_EQ(sounding(engine, Half::Main), row.main) << row.frames;
        EXPECT_EQ(sounding(engine, Half::Offbeat), row.offbeat) << row.frames;
    }
}

TEST(KickEngine, ANewNoteFadesASoundingOffbeatOutInFiveMs) {
    KickSettings settings;
    settings.offbeat.untilNext = true;
    KickEngine engine = engineWith(settings);
    const std::uint32_t split = engine.splitSamples();
    renderEngine(engine, {noteAt(0, 36)}, split + 2000);
    ASSERT_TRUE(sounding(engine, Half::Offbeat));
    std::vector<float> out(32);
    const kit::NoteEvent note = noteAt(0, 36);
    engine.render({&note, 1}, out.data(), 1);
    // Five milliseconds are 240 samples at 48 kHz, and the one rendered sample has used up the
    // first. The new note thus replaces the end that untilNext had set.
    EXPECT_EQ(engine.half(Half::Offbeat).releaseCountdown(), 240u - 1);
}

TEST(KickEngine, OnTheBeatEveryHardstyleKickStrikes) {
    // One Wave, legato and until next: the main half ends one beat after its note. At 160 bpm and 44.1 kHz a
    // beat is 16537.5 samples, so the host's notes come 16537 and 16538 samples apart while the release
    // lasts 16538: every other note arrives in the release's last sample, and must strike, not glide.
    KickSettings settings;
    settings.kickMode = static_cast<std::int32_t>(KickMode::OneWave);
    settings.main.voice = voiceDefaults(2);
    settings.main.voice.legato = true;
    settings.main.voice.glideMs = 100;
    settings.main.untilNext = true;
    KickEngine engine = engineWith(settings, 44100, 160);
    // The half sample rounds up, so the release is one sample longer than every other gap between
    // notes. The case under test depends on this, hence the ASSERT.
    ASSERT_EQ(engine.beatSamples(), 16538u);
    std::vector<kit::NoteEvent> notes;
    notes.reserve(8);
    for (std::uint32_t k = 0; k < 8; ++k) {
        // Rounding down gives the times 0, 16537, 33075, 49612 and so on, with gaps of 16537 and
        // 16538 in turn.
        notes.push_back(noteAt(static_cast<std::uint32_t>(std::floor(k * 16537.5)), 36));
    }
    const std::vector<float> out = renderEngine(engine, notes, 8 * 16538, 21);
    float first = 0;
    for (std::uint32_t k = 0; k < notes.size(); ++k) {
        float peak = 0;
        for (std::uint32_t i = notes[k].time; i < notes[k].time + 2000; ++i) {
            peak = std::max(peak, std::abs(out[i]));
        }
        first = k == 0 ? peak : first;
        // Each kick needs more than 80% of the first one's peak within its first 2000 samples. For
        // the first kick itself this says only that it is not silent.
        EXPECT_GT(peak, 0.8f * first) << "kick " << k << " at " << notes[k].time;
    }
}

TEST(KickEngine, ANewSampleSilencesTheOldOneWithADeclick) {
    // The three buffers stand before the engine, which is given their addresses. Locals are
    // destroyed in reverse order, so the buffers outlive it.
    kit::SampleData one{.rate = 48000, .left = {0.5f}};
    kit::SampleData first{.rate = 48000, .left = std::vector<float>(48000, 0.5f)};
    kit::SampleData second{.rate = 48000, .left = std::vector<float>(48000, -0.25f)};
    KickSettings settings;
    settings.main.source = static_cast<std::int32_t>(KickSource::Sample);
    // The root equals the note's key, so the sample plays at its own speed.
    settings.main.sampleRoot = 36;
    KickEngine engine = engineWith(settings);

    engine.setSample(Half::Main, &one); // one frame is no sample
    EXPECT_EQ(engine.half(Half::Main).sample(), nullptr);

    engine.setSample(Half::Main, &first);
    std::vector<float> out = renderEngine(engine, {noteAt(0, 36)}, 1000);
    ASSERT_NEAR(out.back(), 0.5f, 1e-6);
    engine.setSample(Half::Main, &first); // the same buffer again changes nothing
    EXPECT_TRUE(engine.half(Half::Main).player().running());

    engine.setSample(Half::Main, &second);
    EXPECT_FALSE(engine.half(Half::Main).player().running());
    out = renderEngine(engine, {}, 1000);
    // The declick falls by a factor e each millisecond, 48 samples. It begins at the full 0.5 that
    // was last heard, so there is no step, and after 200 samples less than 0.01 is left.
    const double coefficient = std::exp(-1000.0 / 48000);
    for (std::uint32_t i = 0; i < 200; ++i) {
        ASSERT_NEAR(out[i], 0.5 * std::pow(coefficient, i), 1e-6)
            << i; // the offset fades from the last output
    }
    out = renderEngine(engine, {noteAt(0, 36)}, 1000);
    EXPECT_NEAR(out.back(), -0.25f, 1e-6); // the next note plays the new sample
}
