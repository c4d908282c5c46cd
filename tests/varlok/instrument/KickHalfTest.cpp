/*
 * Checks one KickHalf by comparing its output with a reference worked out apart from it: a
 * formula, the sample's own frames, a bare SynthVoice or a second half that rings undisturbed. The
 * helpers build settings without click and noise where two renders have to match. A half is
 * prepared, given its settings and, for sample sources, a buffer, and only then struck with
 * noteOn, whose last argument is the length in samples or 0 for no end. The tests go from endings
 * through sample playback and the length setting to legato.
 */
#include "varlok/instrument/KickHalf.h"

#include "tests/varlok/instrument/KickProbe.h"
#include "varlok/instrument/SynthVoice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace qov::varlok;
using kick_test::renderPart;

namespace {

constexpr double rate = 48000;
// 0.005 * 48000, the length of the closing fade.
constexpr std::uint32_t fiveMs = 240;
constexpr std::uint32_t fadeIn = 14; // 0.3 ms at 48 kHz

/// The Gabber body alone: no click and no noise, whose generators would run on between notes.
HalfSettings bodyOnly(bool legato = false) {
    HalfSettings h;
    h.voice = voiceDefaults(1);
    h.voice.clickOn = false;
    h.voice.legato = legato;
    return h;
}

// A half with its sample root at 60, so that noteOn(60) reads one frame per output sample. Layer
// and Synth reuse it with the same body voice.
HalfSettings sampleHalf(KickSource source = KickSource::Sample) {
    HalfSettings h = bodyOnly();
    h.source = static_cast<std::int32_t>(source);
    h.sampleRoot = 60;
    return h;
}

KickHalf halfWith(const HalfSettings& settings) {
    KickHalf half;
    half.prepare(rate);
    half.applySettings(settings);
    return half;
}

// Fills the left channel alone, which makes a mono sample; a stereo test adds the right one
// itself. The shape is a plain function pointer, so lambdas passed here cannot capture.
kit::SampleData buffer(std::size_t frames, double (*shape)(double), double rateHz = rate) {
    kit::SampleData data{.rate = rateHz};
    for (std::size_t i = 0; i < frames; ++i) {
        data.left.push_back(static_cast<float>(shape(static_cast<double>(i))));
    }
    return data;
}

// Two slow waves of unrelated speed that stay within 0.8. Neighbouring frames differ by far more
// than the tolerances used here, so a read that is one frame off shows.
double wobble(double i) {
    return 0.6 * std::sin(i * 0.01) + 0.2 * std::cos(i * 0.13);
}

} // namespace

TEST(KickHalf, UntilNextEndsTheHalfWithAFiveMsFade) {
    // 3000 leaves room for the whole fade, which begins at 2760. 100 and 1 are shorter than the
    // fade.
    for (const std::uint32_t length : {3000u, 100u, 1u}) {
        KickHalf free = halfWith(bodyOnly());
        KickHalf cut = halfWith(bodyOnly());
        free.noteOn(36, 1, 0);
        cut.noteOn(36, 1, length);
        const std::vector<float> ringing = renderPart(free, length + 500, 5);
        const std::vector<float> ended = renderPart(cut, length + 500, 6);
        for (std::uint32_t i = 0; i < length; ++i) {
            // The fade counts back from the end, so a short length starts part of the way down:
            // for 100 the first gain is 100 / 240 = 0.42. The last sample still has 1 / 240, and
            // zero comes right after it.
            const float gain = std::min(1.0f, static_cast<float>(length - i) / fiveMs);
            ASSERT_NEAR(ended[i], ringing[i] * gain, 1e-7) << length << " at " << i;
        }
        for (std::uint32_t i = length; i < ended.size(); ++i) {
            ASSERT_EQ(ended[i], 0.0f) << length << " at " << i;
        }
        EXPECT_FALSE(cut.isSounding()) << length;
    }
}

TEST(KickHalf, PlaysItsSampleAtItsOwnSpeedAtTheRootKey) {
    struct Row {
        bool stereo;
        // The gain is the expected factor. Velocity 0.5 with an amount of 0.5 takes away a
        // quarter, 1 - 0.5 * 0.5 = 0.75, and 6 dB is 10^(6/20) = 1.995.
        float velocity, levelDb, gain;
    };
    // The Gabber voice's velocity amount is 0.5.
    constexpr Row rows[]{
        {false, 1, 0, 1}, {true, 1, 0, 1}, {false, 0.5f, 0, 0.75f}, {false, 1, 6, 1.9952623f}};
    for (const Row& row : rows) {
        kit::SampleData data = buffer(4800, wobble);
        if (row.stereo) {
            data.right = buffer(4800, [](double i) { return std::cos(i * 0.002); }).left;
        }
        HalfSettings settings = sampleHalf();
        settings.sampleLevelDb = row.levelDb;
        KickHalf half = halfWith(settings);
        half.setSample(&data);
        half.noteOn(60, row.velocity, 0);
        const std::vector<float> out = renderPart(half, 5000, 9);
        // Leaves out the last frame, on which the player has already stopped.
        for (std::size_t i = 0; i + 1 < data.left.size(); ++i) {
            // A stereo sample is heard as the mean of its channels.
            const float frame = row.stereo ? (data.left[i] + data.right[i]) / 2 : data.left[i];
            // The start is ramped over 14 samples from zero, so the very first frame is silent
            // whatever the sample holds.
            const float ramp = std::min(1.0f, static_cast<float>(i) / fadeIn);
            ASSERT_NEAR(out[i], frame * ramp * row.gain, 2e-7)
                << row.stereo << " " << row.velocity << " at " << i;
        }
        // It stops on reaching its last frame.
        for (std::size_t i = data.left.size() - 1; i < out.size(); ++i) {
            ASSERT_EQ(out[i], 0.0f) << i;
        }
    }
}

TEST(KickHalf, ReadsBetweenFramesAlongAQuadratic) {
    // Catmull-Rom's tangents are exact for a quadratic, so the cubic between frames is the quadratic itself.
    const kit::SampleData data = buffer(400, [](double i) { return (i - 150) * (i - 150) / 40000; });
    KickHalf half = halfWith(sampleHalf());
    half.setSample(&data);
    half.noteOn(67, 1, 0); // a fifth up
    // Key 67 lies seven semitones above the root 60, so each output sample moves about 1.498
    // frames on.
    const double speed = std::exp2(7.0 / 12);
    const std::vector<float> out = renderPart(half, 280, 3);
    // Starts behind the fade-in, which would scale the curve. It stops a few frames short of the
    // sample's 400, where the cubic no longer has real neighbours on both sides.
    for (std::uint32_t i = fadeIn; static_cast<double>(i) * speed < 396; ++i) {
        const double x = static_cast<double>(i) * speed;
        ASSERT_NEAR(out[i], (x - 150) * (x - 150) / 40000, 2e-6) << i;
    }
}

TEST(KickHalf, LengthCutsASampleShortWithAFadeOverItsSecondHalf) {
    const kit::SampleData data = buffer(48000, [](double) { return 0.5; });
    HalfSettings settings = sampleHalf();
    settings.length = 0.5f;
    KickHalf half = halfWith(settings);
    half.setSample(&data);
    half.noteOn(60, 1, 0);
    // Half of the 48000 frames. The fade takes the second half of that, from 12000 on, and falls
    // in a straight line: at 18000 the gain is 0.5 and the output 0.25.
    EXPECT_EQ(half.player().lengthCut(), 24000u);
    EXPECT_EQ(half.player().fadeOutStart(), 12000u);
    const std::vector<float> out = renderPart(half, 30000);
    for (std::uint32_t i = fadeIn; i < 24000; ++i) {
        const float fade = i < 12000 ? 1.0f : static_cast<float>(24000 - i) / 12000;
        ASSERT_NEAR(out[i], 0.5f * fade, 1e-7) << i;
    }
    for (std::uint32_t i = 24000; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0.0f) << i;
    }

    // A sample played so slowly that its cut would outrun any counter stops at the largest count.
    const kit::SampleData slow = buffer(1000, wobble, 1);
    settings.sampleRoot = 127;
    half.applySettings(settings);
    half.setSample(&slow);
    half.noteOn(0, 1, 0); // over ten octaves down, and a rate of 1 Hz
    EXPECT_EQ(half.player().lengthCut(), std::numeric_limits<std::uint32_t>::max());
    // The fade start is half of the held count, so it still lies before the cut.
    EXPECT_EQ(half.player().fadeOutStart(), std::numeric_limits<std::uint32_t>::max() / 2);
    EXPECT_TRUE(half.player().running());
}

TEST(KickHalf, WithoutABufferTheSampleIsSilent) {
    KickHalf sample = halfWith(sampleHalf(KickSource::Sample));
    KickHalf layer = halfWith(sampleHalf(KickSource::Layer));
    KickHalf synth = halfWith(sampleHalf(KickSource::Synth));
    for (KickHalf* half : {&sample, &layer, &synth}) {
        half->noteOn(36, 1, 0);
    }
    const std::vector<float> synthOut = renderPart(synth, 6000);
    // Layer adds the sample to the synth voice. With no buffer nothing is added, and it has to
    // equal Synth exactly, while Sample alone falls silent.
    EXPECT_EQ(renderPart(layer, 6000, 4), synthOut);
    for (const float x : renderPart(sample, 6000, 2)) {
        ASSERT_EQ(x, 0.0f);
    }
}

TEST(KickHalf, LengthStretchesEveryHoldAndDecayAndOnlyDrawnPlaysTheTable) {
    // The half's voice is the voice of its settings with the holds and decays of body, tail and noise times
    // the length (held to 0.1..4), attacks untouched, and the body reading the drawn table for Drawn alone.
    WaveTable table{};
    // A lopsided step, 1 for the first 700 entries and -0.4 for the rest.
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<float>(i < 700 ? 1 : -0.4);
    }
    HalfSettings settings;
    settings.voice = voiceDefaults(2); // its tail sounds
    settings.voice.noiseOn = true;
    settings.voice.noiseEnvelope.holdMs = 4;
    // Set for every row, so the rows other than Drawn also show that a table at hand is left
    // unused. The settings hold its address, so the table has to outlive them.
    settings.drawnTable = &table;
    struct Row {
        KickSource source;
        float length, stretch;
        bool drawn;
    };
    // 0.01 and 9 lie outside the range and have to play like 0.1 and 4. The Layer row gets no
    // buffer, so only its voice is heard and can be compared.
    constexpr Row rows[]{{KickSource::Synth, 1, 1, false},        {KickSource::Drawn, 1, 1, true},
                         {KickSource::Layer, 2.5f, 2.5f, false},  {KickSource::Drawn, 0.5f, 0.5f, true},
                         {KickSource::Synth, 0.01f, 0.1f, false}, {KickSource::Synth, 9, 4, false}};
    for (const Row& row : rows) {
        settings.source = static_cast<std::int32_t>(row.source);
        settings.length = row.length;
        KickHalf half = halfWith(settings);
        half.noteOn(38, 0.9f, 0);

        // A copy is stretched by hand and given to a bare voice, while the half gets the settings
        // as they are and has to do the same work itself.
        VoiceSettings expected = settings.voice;
        for (EnvelopeTimes* times :
             {&expected.body.envelope, &expected.tail.envelope, &expected.noiseEnvelope}) {
            times->holdMs *= row.stretch;
            times->decayMs *= row.stretch;
        }
        expected.body.wave = row.drawn ? &table : nullptr;
        SynthVoice voice;
        voice.prepare(rate);
        voice.setup(expected);
        voice.noteOn(38, 0.9f);

        // 3.5 seconds are 168000 samples, long enough for even the fourfold stretch to ring out,
        // as the check behind the loop requires.
        const std::uint32_t frames = static_cast<std::uint32_t>(rate * 3.5);
        const std::vector<float> want = renderPart(voice, frames);
        const std::vector<float> got = renderPart(half, frames, 3);
        for (std::uint32_t i = 0; i < frames; ++i) {
            ASSERT_EQ(got[i], want[i]) << static_cast<int>(row.source) << " x" << row.length << " at " << i;
        }
        EXPECT_FALSE(half.isSounding()) << row.length;
    }
}

TEST(KickHalf, ALegatoNoteCarriesTheVoiceOnUnlessItsReleaseIsEnding) {
    // A note in the last 5 ms of a release strikes anew: gliding there, the kick would end with that release.
    // A legato note that carries the voice on adds nothing to the declick: the voice does not jump.
    constexpr std::uint32_t length = 4000;
    struct Row {
        std::uint32_t secondAt;
        bool strikes;
    };
    // The limit lies at 4000 - 240 = 3760. A note there has 240 samples of release left and
    // strikes; one sample earlier 241 are left, the fade has not begun, and the voice is carried
    // on.
    constexpr Row rows[]{
        {length - 1, true}, {length - fiveMs, true}, {length - fiveMs - 1, false}, {900, false}};
    for (const Row& row : rows) {
        KickHalf half = halfWith(bodyOnly(true));
        half.noteOn(36, 1, length);
        std::vector<float> out = renderPart(half, row.secondAt, 7);
        // This note has no end of its own, so it also lifts the end that the first one had set.
        half.noteOn(36, 1, 0);
        const std::vector<float> after = renderPart(half, 20000, 8);
        out.insert(out.end(), after.begin(), after.end());

        if (row.strikes) {
            KickHalf fresh = halfWith(bodyOnly(true));
            fresh.noteOn(36, 1, 0);
            const std::vector<float> strike = renderPart(fresh, 20000);
            for (std::uint32_t k = 1000; k < strike.size(); ++k) { // the declick has faded by then
                ASSERT_NEAR(after[k], strike[k], 1e-6) << row.secondAt << " at " << k;
            }
        } else {
            // It glides to the same note: the kick rings on as if the note had not come.
            KickHalf ringing = halfWith(bodyOnly(true));
            // Has no end from the start, so it matches the other half only if the second note has
            // really cancelled the release.
            ringing.noteOn(36, 1, 0);
            const std::vector<float> alone = renderPart(ringing, static_cast<std::uint32_t>(out.size()));
            for (std::size_t k = 0; k < out.size(); ++k) {
                ASSERT_NEAR(out[k], alone[k], 1e-5) << row.secondAt << " at " << k;
            }
        }
    }
}

TEST(KickHalf, ALegatoGlideStaysSmooth) {
    KickHalf half = halfWith(bodyOnly(true));
    half.noteOn(36, 1, 0);
    // The second note begins at sample 3000, and the two renders are joined so that the step from
    // 2999 to 3000 can be measured like the others.
    std::vector<float> out = renderPart(half, 3000);
    half.noteOn(48, 1, 0);
    const std::vector<float> after = renderPart(half, 200);
    out.insert(out.end(), after.begin(), after.end());
    float before = 0, across = 0;
    for (std::size_t i = 2800; i < 2990; ++i) {
        before = std::max(before, std::abs(out[i + 1] - out[i]));
    }
    // Starts ten samples before the note and runs on for a hundred after it, which takes in the
    // seam and the beginning of the glide.
    for (std::size_t i = 2990; i < 3100; ++i) {
        across = std::max(across, std::abs(out[i + 1] - out[i]));
    }
    EXPECT_GT(std::abs(out[2999]), 0.1f); // a jump of the whole output would show
    // The rising pitch may steepen the wave a little, hence the factor 1.5 over the largest step
    // before the note.
    EXPECT_LT(across, 1.5f * before);
}
