/*
 * Checks the hit-driven stages (detector, pitch drop, click and tail gate) by running synthetic
 * signals through them and comparing the output with a formula or with the input shifted by the
 * look-ahead. Most tests build a HitTools with toolsWith() and feed it through run(), which cuts
 * the signal into sub-blocks and hands each its note-ons. A hit at frame h therefore shows in the
 * output at h + 1440 at 48 kHz, and the expected indices are built on that offset. HitDetector and
 * TailGate are also driven directly, where block positions or internal state matter. The
 * processors keep state between calls, so the order and length of the blocks fed to them is part
 * of each test.
 */
#include "varlok/chain/stages/HitTools.h"

#include "varlok/chain/stages/TailGate.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace qov::varlok {
namespace {

// 48 samples to the millisecond, the factor behind the sample counts below: 200 ms is 9600, 10 ms
// is 480, 0.5 ms is 24.
constexpr double rateHz = 48000;
// 30 ms x 48. The first test checks the same number against lookaheadSamples(), so a changed
// look-ahead shows up there first.
constexpr std::size_t lookahead48k = 1440;

// Settings go in before prepare() here, so the tools must work out their lengths in samples from
// settings they got before they knew the rate.
HitTools toolsWith(const HitSettings& settings, double sampleRateHz = rateHz, double tempo = 120) {
    HitTools tools;
    tools.applySettings(settings, tempo);
    tools.prepare(sampleRateHz);
    return tools;
}

/// Runs the hit tools over both channels in sub-blocks of `block`, with note-ons at the frames `notes`.
void run(HitTools& tools, std::vector<float>& left, std::vector<float>& right,
         const std::vector<std::size_t>& notes = {}, std::size_t block = 32) {
    // Processes in place. The last sub-block is shorter when the block does not divide the length,
    // so 6000 frames in blocks of 29 end with one of 26.
    for (std::size_t start = 0; start < left.size(); start += block) {
        const std::size_t count = std::min(block, left.size() - start);
        std::vector<kit::NoteEvent> events;
        for (const std::size_t frame : notes) {
            // The half-open range gives each note to exactly one sub-block, with its time counted
            // from the start of that block: frame 1000 arrives in the block that starts at 992,
            // with time 8.
            if (frame >= start && frame < start + count) {
                events.push_back({.time = static_cast<std::uint32_t>(frame - start), .on = true, .key = 36});
            }
        }
        // The inputs only point into `events`, which therefore has to live until process()
        // returns.
        const ChainInputs inputs{.notes = events.data(),
                                 .noteCount = static_cast<std::uint32_t>(events.size())};
        tools.process(left.data() + start, right.data() + start, static_cast<std::uint32_t>(count), inputs);
    }
}

// Hits from notes fall on chosen frames whatever the audio holds, so a test can use silence, noise
// or a constant as its signal.
HitSettings fromNotes() {
    HitSettings settings;
    settings.source = HitSettings::Notes;
    return settings;
}

// The fixed seed makes a failure repeatable. Neighbouring samples differ, so a delay that is off
// by one cannot pass an exact comparison.
std::vector<float> noise(std::size_t frames, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> samples(frames);
    for (float& s : samples) {
        s = uniform(random);
    }
    return samples;
}

TEST(HitTools, LookAheadThirtyMillisecondsAndSwitchedOffOnlyDelay) {
    struct Row {
        double rateHz;
        std::uint32_t lookahead;
        std::size_t ringLength;
    };
    // 30 ms at 44.1 kHz is 1323 samples. At 100 Hz it would be only 3, and 4 are expected, so very
    // low rates meet a lower limit. The ring lengths are powers of two above the look-ahead.
    constexpr Row rows[]{{48000, 1440, 2048}, {44100, 1323, 2048}, {96000, 2880, 4096}, {100, 4, 16}};
    for (const Row& row : rows) {
        EXPECT_EQ(HitTools::lookaheadSamples(row.rateHz), row.lookahead) << row.rateHz;
        HitTools tools = toolsWith({}, row.rateHz);
        EXPECT_EQ(tools.ringLength(), row.ringLength) << row.rateHz;
        const std::vector<float> input = noise(6000, 1);
        std::vector<float> left = input, right = input;
        // Blocks of 29 do not divide the ring length, so the ring's end falls inside a block
        // rather than between two.
        run(tools, left, right, {}, 29);
        for (std::size_t n = 0; n < input.size(); ++n) {
            // Equality is exact: with everything switched off the samples must be copied, not
            // multiplied or interpolated, and silence comes out until the look-ahead has filled.
            ASSERT_EQ(left[n], n >= row.lookahead ? input[n - row.lookahead] : 0.0f)
                << row.rateHz << ", " << n;
        }
    }
}

TEST(HitDetector, TheThresholdRunsFromMinusSixToMinusSixtyDecibels) {
    struct Row {
        float sensitivity, thresholdDb;
    };
    // The scale is linear in decibels, -6 - 54 x sensitivity, so 0.5 gives -33. The last two rows
    // lie outside 0..1 and must be clamped to its ends.
    constexpr Row rows[]{{0, -6}, {0.5f, -33}, {1, -60}, {2, -60}, {-1, -6}};
    for (const Row& row : rows) {
        const float threshold = std::pow(10.0f, row.thresholdDb / 20);
        // A new detector for each step starts from silence with no hold running, so the result
        // depends on the level alone.
        for (const float overDb : {0.5f, -0.5f}) {
            HitDetector detector;
            detector.prepare(rateHz);
            detector.applySettings(HitSettings::Input, row.sensitivity);
            EXPECT_NEAR(detector.threshold(), threshold, threshold * 1e-5f) << row.sensitivity;
            // A step out of silence, just above or just below the threshold.
            std::vector<float> step(32, threshold * std::pow(10.0f, overDb / 20));
            const auto hits = detector.detect(step.data(), step.data(), 32, {});
            EXPECT_EQ(hits.size(), overDb > 0 ? 1u : 0u) << row.sensitivity << ", " << overDb << " dB";
        }
    }
}

/// The hits that the detector finds in `left` (right silent), sub-block by sub-block, as frames.
std::vector<std::size_t> hitsIn(HitDetector& detector, const std::vector<float>& left) {
    // Reads whole sub-blocks of 32 only and would drop a remainder; the signals passed in, 48000
    // and 9600 samples, divide evenly.
    std::vector<std::size_t> frames;
    const std::vector<float> silence(32, 0.0f);
    for (std::size_t start = 0; start + 32 <= left.size(); start += 32) {
        for (const std::uint32_t p : detector.detect(left.data() + start, silence.data(), 32, {})) {
            // Positions come back relative to the sub-block: the click at 3248 is reported as 16
            // in the block that starts at 3232.
            frames.push_back(start + p);
        }
    }
    return frames;
}

TEST(HitDetector, ASteadyToneCountsOnceAndNothingCountsWithinSixtyMilliseconds) {
    HitDetector detector;
    detector.prepare(rateHz);
    // The threshold is -33 dB, about 0.022, far below the tone's peak of 0.5. The 100 Hz wave
    // still passes through zero every 240 samples, and the follower must not take each new
    // half-wave for a hit.
    detector.applySettings(HitSettings::Input, 0.5f);
    std::vector<float> tone(48000);
    for (std::size_t n = 0; n < tone.size(); ++n) {
        tone[n] =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 100 * static_cast<double>(n) / rateHz));
    }
    EXPECT_EQ(hitsIn(detector, tone).size(), 1u);

    // Clicks 20 ms apart count once, 61 ms apart twice (the hold is 2880 samples). (A click that comes
    // shortly before the hold ends still counts when it ends, while the peak follower remembers it.)
    for (const std::size_t gap : {960u, 2928u}) {
        // Preparing again must clear the follower and the hold left by the previous signal but
        // keep the settings, or the click at 320 would not count.
        detector.prepare(rateHz);
        std::vector<float> clicks(9600, 0.0f);
        clicks[320] = clicks[320 + gap] = 1;
        EXPECT_EQ(hitsIn(detector, clicks),
                  (gap < 2880 ? std::vector<std::size_t>{320} : std::vector<std::size_t>{320, 320 + gap}));
    }
}

TEST(HitDetector, NoteOnsHitOnceEachWithinTheBlock) {
    HitDetector detector;
    detector.prepare(rateHz);
    detector.applySettings(HitSettings::Notes, 0.5f);
    const kit::NoteEvent events[]{{.time = 5, .on = true},
                                  {.time = 5, .on = true},
                                  {.time = 9, .on = false},
                                  {.time = 20, .on = true},
                                  {.time = 32, .on = true}};
    const ChainInputs inputs{.notes = events, .noteCount = 5};
    // With notes as the source the audio is not needed, so null channels are allowed. The two
    // note-ons at 5 merge, the note-off is ignored, and time 32 lies past the block's last frame,
    // 31.
    const auto hits = detector.detect(nullptr, nullptr, 32, inputs);
    EXPECT_EQ(std::vector<std::uint32_t>(hits.begin(), hits.end()), (std::vector<std::uint32_t>{5, 20}));
}

TEST(HitDetector, ASidechainThatGoesAwayClearsTheFollower) {
    HitDetector detector;
    detector.prepare(rateHz);
    detector.applySettings(HitSettings::Sidechain, 0.5f);
    const std::vector<float> steady(32, 0.5f), loudInput(32, 1.0f);
    // Only the left pointer is set: a mono sidechain has to be enough for a hit.
    const ChainInputs mono{.sidechainLeft = steady.data()};
    // The main input is at full level throughout, so a detector that fell back to it without a
    // sidechain would report a hit here.
    EXPECT_EQ(detector.detect(loudInput.data(), loudInput.data(), 32, {}).size(), 0u) << "no sidechain";
    EXPECT_EQ(detector.detect(loudInput.data(), loudInput.data(), 32, mono).size(), 1u);
    EXPECT_EQ(detector.detect(loudInput.data(), loudInput.data(), 32, mono).size(), 0u) << "steady";
    EXPECT_EQ(detector.detect(loudInput.data(), loudInput.data(), 32, {}).size(), 0u);
    // Only 96 samples after the first hit, far inside the hold of 2880. The hit can count only
    // because the block without a sidechain reset both the follower and the hold.
    EXPECT_EQ(detector.detect(loudInput.data(), loudInput.data(), 32, mono).size(), 1u) << "hold cleared too";
}

TEST(HitTools, ALongOrSteepDropIsShortenedToWhatTheLookAheadHolds) {
    struct Row {
        float pitch, timeMs, curve;
        std::uint32_t length;
    };
    // With curve 0 and 24 semitones the reader gains about 1.164 samples per step on average, so
    // the full 1440 steps would need some 1676 samples of look-ahead; 1210 steps need about 1410.
    // At curve 0.5 the average is about 0.74, which fits uncut. A drop of 1 ms, 48 samples, is
    // raised to 96.
    constexpr Row rows[]{{24, 30, 0, 1210}, {24, 30, 0.5f, 1440}, {0, 30, 0, 1440}, {24, 1, 0, 96}};
    for (const Row& row : rows) {
        HitSettings settings;
        settings.dropPitch = row.pitch;
        settings.dropTimeMs = row.timeMs;
        settings.dropCurve = row.curve;
        EXPECT_EQ(toolsWith(settings).dropLengthSamples(), row.length) << row.pitch << ", " << row.curve;
    }
}

TEST(HitTools, TheDropReadsTheHitAheadThenCrossfadesBackToTheDelay) {
    // A ramp of one step per sample shows where the reader is: Catmull-Rom reproduces it exactly.
    for (const float curve : {0.5f, 0.0f, -1.0f}) {
        // The pitch stays at its default, which the model below takes to be 24 semitones; changing
        // that default means changing the model too.
        HitSettings settings = fromNotes();
        settings.dropOn = true;
        settings.dropCurve = curve;
        HitTools tools = toolsWith(settings);
        const std::size_t frames = 8192, hit = 1000;
        std::vector<float> left(frames), right(frames);
        for (std::size_t n = 0; n < frames; ++n) {
            left[n] = right[n] = static_cast<float>(n) / 1024;
        }
        run(tools, left, right, {hit});

        const double length = tools.dropLengthSamples();
        // The curve bends the pitch's fall: 0.5 gives an exponent of 2, 0 a straight line and -1
        // an exponent of 0.25, which holds the pitch high for longer and so uses up the look-ahead
        // sooner.
        const double exponent = std::exp2(2.0 * static_cast<double>(curve));
        double ahead = 0; // how far the reader is ahead of the normal delay
        for (std::size_t k = 0; k < static_cast<std::size_t>(length); ++k) {
            const std::size_t t = hit + lookahead48k + k;
            // The ramp rises by 1/1024 per sample, so multiplying by 1024 turns an output value
            // back into the input frame it was read from.
            const double position = static_cast<double>(left[t]) * 1024;
            ASSERT_NEAR(position, static_cast<double>(hit + k) + ahead, 0.02)
                << "curve " << curve << ", step " << k;
            const double x = 1 - static_cast<double>(k) / length;
            // The reader moves 2^(semitones / 12) samples per output sample, while the plain delay
            // moves 1. At k = 0 that is 4, a lead of 3 after one step. The lead is added after the
            // check because a step's speed affects only the next position.
            ahead += std::exp2(std::pow(x, exponent) * 24 / 12) - 1;
        }
        // Never past the newest sample: the reader stays at least 2 samples back.
        EXPECT_LE(ahead, lookahead48k - 2.0) << "curve " << curve;
        // Then 10 ms (480 samples) of crossfade, and the plain delay again, exactly.
        const std::size_t back = hit + lookahead48k + static_cast<std::size_t>(length) + 481;
        for (std::size_t t = back; t < frames; ++t) {
            ASSERT_EQ(left[t], static_cast<float>(t - lookahead48k) / 1024) << "curve " << curve << ", " << t;
        }
    }
}

TEST(HitTools, ADropOfNoPitchLeavesTheHitAsItWas) {
    HitSettings settings = fromNotes();
    settings.dropOn = true;
    settings.dropPitch = 0;
    HitTools tools = toolsWith(settings);
    const std::vector<float> input = noise(8000, 2);
    std::vector<float> left = input, right = input;
    // The notes at 2000 and 2100 are close enough for two drops to overlap. At no pitch both read
    // the same sample as the plain delay, so the sum is right only if their weights add up to 1.
    run(tools, left, right, {100, 2000, 2100});
    for (std::size_t n = lookahead48k; n < input.size(); ++n) {
        ASSERT_NEAR(left[n], input[n - lookahead48k], 1e-6f) << n; // overlapping hits crossfade
    }
}

TEST(HitTools, SwitchingTheDropOffMidwayFadesToTheDelayedSignal) {
    HitSettings settings = fromNotes();
    settings.dropOn = true;
    settings.dropTimeMs = 500;
    settings.dropPitch = 2; // shallow enough to last the whole 500 ms
    HitTools tools = toolsWith(settings);
    const std::vector<float> input = noise(24000, 3);
    std::vector<float> left = input, right = input;
    std::vector<float> firstHalf(left.begin(), left.begin() + 3200), firstRight = firstHalf;
    // 3200 frames are exactly 100 sub-blocks, and the same tools go on with the rest, so rest[n]
    // must equal the input at 3200 + n - 1440.
    run(tools, firstHalf, firstRight, {0}); // the drop runs from frame 1440 on
    settings.dropOn = false;
    // Applied without a new prepare(): the ring and the running drop must survive, or the delayed
    // signal would break off at the switch.
    tools.applySettings(settings, 120);
    std::vector<float> rest(left.begin() + 3200, left.end()), restRight = rest;
    run(tools, rest, restRight);
    // The weight falls with 10 ms; after 150 ms the readers are back at the plain delay.
    for (std::size_t n = 7200; n < rest.size(); ++n) {
        ASSERT_EQ(rest[n], input[3200 + n - lookahead48k]) << n;
    }
    // Guards the test itself: had the drop already ended by frame 3200, the loop above would pass
    // without any fade having taken place.
    EXPECT_NE(rest[0], input[3200 - lookahead48k]) << "still dropping when switched off";
}

TEST(HitTools, TheClickIsASineUnderASineSquaredEnvelope) {
    struct Row {
        float levelDb, lengthMs, hz;
        std::size_t samples;
    };
    constexpr Row rows[]{{0, 2, 3000, 96}, {-12, 1, 12000, 48}, {-6, 5, 200, 240}};
    for (const Row& row : rows) {
        HitSettings settings = fromNotes();
        settings.clickOn = true;
        settings.clickLevelDb = row.levelDb;
        settings.clickLengthMs = row.lengthMs;
        settings.clickHz = row.hz;
        HitTools tools = toolsWith(settings);
        std::vector<float> left(4000, 0.0f), right(4000, 0.0f);
        // Frame 77 lies 13 samples into its sub-block, so the click has to start in mid-block.
        const std::size_t hit = 77;
        run(tools, left, right, {hit});
        const double gain = std::pow(10.0, static_cast<double>(row.levelDb) / 20);
        // Ten samples more than the click's length show that it stops dead and leaves no tail.
        for (std::size_t k = 0; k < row.samples + 10; ++k) {
            // The half-sample offset makes the envelope symmetric, with the same value at the
            // first and last sample. Over 96 samples the squared sine starts at about 0.0003, so
            // the cosine can begin at its peak without a jump.
            const double envelope = std::sin(std::numbers::pi * (static_cast<double>(k) + 0.5) /
                                             static_cast<double>(row.samples));
            const double expected = k < row.samples
                                        ? gain * envelope * envelope *
                                              std::cos(2 * std::numbers::pi * static_cast<double>(row.hz) *
                                                       static_cast<double>(k) / rateHz)
                                        : 0.0;
            ASSERT_NEAR(left[hit + lookahead48k + k], expected, 5e-6) << row.hz << " Hz, " << k;
        }
    }
}

TEST(HitTools, TheNoiseClickHasItsStatedLevel) {
    // Band-passed white noise, normalised to an RMS of 0.35 whatever the tone.
    for (const float hz : {1000.0f, 3000.0f}) {
        HitSettings settings = fromNotes();
        settings.clickOn = true;
        settings.clickNoise = 1;
        settings.clickLevelDb = 0;
        settings.clickLengthMs = 5;
        settings.clickHz = hz;
        HitTools tools = toolsWith(settings);
        std::vector<std::size_t> notes;
        notes.reserve(400);
        for (std::size_t n = 0; n < 400; ++n) {
            // Hits 10 ms apart leave each 240-sample click clear of the next. They are far closer
            // than the 60 ms hold of the audio detector, which must not apply to notes, or most
            // clicks would be missing and the level too low.
            notes.push_back(n * 480);
        }
        std::vector<float> left(400 * 480 + 2000, 0.0f), right = left;
        run(tools, left, right, notes);
        double power = 0, envelopePower = 0;
        for (std::size_t n = 0; n < 400; ++n) {
            for (std::size_t k = 0; k < 240; ++k) {
                const double envelope = std::sin(std::numbers::pi * (static_cast<double>(k) + 0.5) / 240);
                const double y = left[n * 480 + lookahead48k + k];
                power += y * y;
                // The click is noise times the squared sine, so its power follows the fourth power
                // of the sine. Dividing by that sum leaves the RMS of the noise alone.
                envelopePower += std::pow(envelope, 4);
            }
        }
        // The noise is random and the sample finite, 400 clicks of 240 samples, hence a tolerance
        // of 12 percent.
        EXPECT_NEAR(std::sqrt(power / envelopePower), 0.35, 0.35 * 0.12) << hz << " Hz";
    }
}

TEST(HitTools, TheTailGateClosesItsLengthAfterEachHit) {
    struct Row {
        float lengthMs;
        double beats, tempo;
        std::size_t samples;
    };
    // Free 200 ms; "1/4" at 120 bpm is half a second; a tempo of 0 counts as 120.
    constexpr Row rows[]{{200, 0, 120, 9600}, {200, 1, 120, 24000}, {200, 0.5, 0, 12000}, {5, 0, 140, 240}};
    // A beat count other than 0 overrides the length in milliseconds: the second row closes after
    // 24000 samples, not 9600.
    for (const Row& row : rows) {
        HitSettings settings = fromNotes();
        settings.tailOn = true;
        // Without a release the gate shuts between one sample and the next, so the closing point
        // can be checked to the sample.
        settings.tailReleaseMs = 0;
        settings.tailLengthMs = row.lengthMs;
        settings.tailBeats = row.beats;
        HitTools tools = toolsWith(settings, rateHz, row.tempo);
        // The second hit comes 1000 samples after the gate has shut, so it has to open from fully
        // closed.
        const std::size_t hit = 50, again = hit + row.samples + 1000;
        std::vector<float> left(again + lookahead48k + 100, 0.5f), right = left;
        run(tools, left, right, {hit, again});
        const std::size_t cut = hit + lookahead48k + row.samples;
        EXPECT_EQ(left[cut - 1], 0.5f) << row.samples;
        EXPECT_EQ(left[cut], 0.0f) << row.samples;
        // The gate must stay shut up to the very sample before the delayed hit, and not open when
        // the note arrives at the input.
        EXPECT_EQ(left[again + lookahead48k - 1], 0.0f);
        // The next hit opens it over 0.5 ms with a raised cosine.
        EXPECT_NEAR(left[again + lookahead48k + 11], 0.25f, 1e-6f);
        // The opening takes 24 samples. Index 11 is the twelfth, half way, where 0.5 x 0.5 gives
        // 0.25; index 23 is the last and must reach a gain of exactly 1.
        EXPECT_EQ(left[again + lookahead48k + 23], 0.5f);
    }
}

TEST(HitTools, AHitJustAfterTheTailGateBeganToCloseKeepsTheNextKickWhole) {
    // With a long release the gain still rounds to 1 one sample into the close; the hit there must stop
    // the close, or the whole next kick fades out.
    HitSettings settings = fromNotes();
    settings.tailOn = true;
    settings.tailLengthMs = 1000;
    settings.tailReleaseMs = 500;
    HitTools tools = toolsWith(settings);
    const std::size_t hit = 10, again = hit + 48000 + 1;
    std::vector<float> left(again + lookahead48k + 40000, 0.5f), right = left;
    run(tools, left, right, {hit, again});
    // 30000 samples after the second hit is past the 24000 of the release but short of the new
    // length of 48000, so the level tells a close that was stopped from one that ran on.
    EXPECT_EQ(left[again + lookahead48k + 30000], 0.5f);
}

TEST(TailGate, SkippingSamplesLeavesItAsSteppingThroughThemDoes) {
    // Armed to close after 300 samples with a 480-sample release, armed again half way through the release
    // (it opens over 24 samples), closed, and opened again at 4000: skipped a chunk at a time, the gate
    // must be where stepping sample by sample puts it after every chunk.
    constexpr std::uint32_t release = 480;
    for (const std::uint64_t chunk : {1u, 7u, 250u, 997u}) {
        TailGate stepped;
        TailGate skipped;
        std::uint64_t done = 0;
        for (const std::uint64_t armAt : {0u, 540u, 4000u, 4100u}) {
            for (; done < armAt;) {
                // A chunk is cut short at the next arming point, so both gates are armed on the
                // same sample even when the chunk does not divide the distance, as with 997.
                const std::uint64_t n = std::min(chunk, armAt - done);
                for (std::uint64_t i = 0; i < n; ++i) {
                    stepped.next(release);
                }
                skipped.skip(n, release);
                done += n;
                ASSERT_EQ(skipped.gain(), stepped.gain()) << "chunk " << chunk << ", sample " << done;
                // The gain alone would not show a gate that is still open but has lost count of
                // when to close, so the armed state is compared as well.
                ASSERT_EQ(skipped.armed(), stepped.armed()) << "chunk " << chunk << ", sample " << done;
            }
            stepped.arm(300, 24);
            skipped.arm(300, 24);
        }
        EXPECT_EQ(stepped.gain(), 1.0f) << "closed, then opened again at 4000";
    }
}

TEST(HitTools, NonFiniteInputCountsAsSilence) {
    HitSettings settings;
    settings.tailOn = true;
    settings.tailReleaseMs = 0;
    HitTools tools = toolsWith(settings);
    const std::size_t hit = 2000, tail = 9600;
    std::vector<float> left(hit + lookahead48k + tail + 100, 0.0f), right = left;
    // The two bad values sit in different channels and frames, so each channel has to clean up its
    // own.
    left[100] = std::numeric_limits<float>::quiet_NaN();
    right[101] = std::numeric_limits<float>::infinity();
    std::fill(left.begin() + hit, left.end(), 0.8f);
    std::fill(right.begin() + hit, right.end(), 0.8f);
    // Frame 2000 is less than one hold, 2880 samples, after the bad samples. Had they counted as a
    // hit, the real one would be held off and the gate would not close at the expected sample.
    run(tools, left, right);
    EXPECT_EQ(left[100 + lookahead48k], 0.0f);
    EXPECT_EQ(right[101 + lookahead48k], 0.0f);
    // The detector still finds the hit after the bad samples: the tail gate closes 200 ms after it.
    EXPECT_EQ(left[hit + lookahead48k + tail - 1], 0.8f);
    EXPECT_EQ(left[hit + lookahead48k + tail], 0.0f);
}

} // namespace
} // namespace qov::varlok
