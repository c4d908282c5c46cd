/*
 * Checks the phaser and flanger stage in two ways: single properties against closed-form theory,
 * and the whole block path against a plain model that works one sample at a time. The property
 * tests hold the LFO still or let it run through the transport, snap the stage to its settings so
 * that no glide is under way, then run signals through it and measure gain, delay or LFO phase.
 * The model at the end repeats the glides, the faded mode switch and the memories as straight
 * code. Both get the same noise and the same settings changes at the same block boundaries.
 */
#include "varlok/chain/stages/Phaser.h"

#include "kit/dsp/FastMath.h"
#include "kit/dsp/NoteValue.h"
#include "tests/varlok/chain/FilterTheory.h"
#include "tests/varlok/chain/StageProbe.h"
#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/stages/SoftKnee.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <numbers>
#include <vector>

using namespace qov::varlok;
using namespace varlok_test;

namespace {

constexpr double rate = 48000;
constexpr double pi = std::numbers::pi;
constexpr std::int32_t quarterNote = 7; // "1/4", one beat

/// A running transport that holds the LFO still at `phase`: a synced rate at tempo 0 relocks to the song
/// position and never moves.
kit::Transport frozenAt(double phase) {
    // The stage divides the song position by the beats of its synced rate, so the LFO phase equals
    // `phase` just for a rate of one beat, which is why the tests pair this with `quarterNote`.
    return {.playing = true, .tempo = 0, .songPosition = phase};
}

// `prepare` comes first because the glide coefficients and the delay line's length depend on the
// sample rate. `applySnap` then puts the values straight on their targets; with `apply` the first
// milliseconds would still be gliding and the measurements would mix two settings.
Phaser snapped(const PhaserSettings& settings, const kit::Transport& transport = {}, double rateHz = rate) {
    Phaser phaser;
    phaser.prepare(rateHz);
    phaser.applySnap(settings, transport);
    return phaser;
}

// Mix 1 makes the output the delayed signal alone, so a test can read the delay straight from it.
// The one-beat rate lets `frozenAt` set the LFO phase directly.
PhaserSettings flanger(float delayMs, float depth = 0, float spread = 0) {
    return {.on = true,
            .mode = PhaserSettings::Flanger,
            .rate = quarterNote,
            .depth = depth,
            .delayMs = delayMs,
            .spread = spread,
            .mix = 1};
}

TEST(SoftKnee, IsLinearToHalfTheLimitThenBendsTowardsIt) {
    struct Row {
        float x, limit, expected;
    };
    // The knee starts at half the limit and adds half * tanh((|x| - half) / half). For 5 into 4
    // the half is 2, the excess 3, and the result 2 + 2 tanh(1.5), about 3.81.
    const Row rows[]{
        {0.5f, 2, 0.5f},
        {1, 2, 1},
        {-1, 2, -1},
        {3, 2, static_cast<float>(1 + std::tanh(2.0))},
        {-3, 2, static_cast<float>(-1 - std::tanh(2.0))},
        {1e6f, 2, 2},
        {2, 4, 2},
        {5, 4, static_cast<float>(2 + 2 * std::tanh(1.5))},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(softKnee(row.x, row.limit), row.expected, 1e-6) << row.x << " into " << row.limit;
        // The limit itself is allowed: for 1e6 the tanh rounds to 1 and the result lands on the
        // limit exactly.
        EXPECT_LE(std::abs(softKnee(row.x, row.limit)), row.limit);
    }
}

TEST(Phaser, LfoLocksToTheSongOrRunsFree) {
    // `phaseAtApply` is the fractional part of song position over beats, and `cyclesPerSecond` is
    // tempo / 60 / beats. A dotted quarter has 1.5 beats, so position 2.25 gives 1.5 cycles, hence
    // phase 0.5, and 90 bpm gives one cycle per second.
    struct Row {
        const char* what{};
        std::int32_t rate{};
        double rateHz{};
        kit::Transport transport;
        double phaseAtApply{}, cyclesPerSecond{};
    };
    const Row rows[]{
        {"1/4 at 120 bpm", quarterNote, 0, {.playing = true, .songPosition = 2.3}, 0.3, 2},
        {"1/2 at 120 bpm", 4, 0, {.playing = true, .songPosition = 2.3}, 0.15, 1},
        {"1/4. at 90 bpm", 8, 0, {.playing = true, .tempo = 90, .songPosition = 2.25}, 0.5, 1},
        {"1/8T at 150 bpm", 12, 0, {.playing = true, .tempo = 150, .songPosition = 0.5}, 0.5, 7.5},
        {"before the song starts", quarterNote, 0, {.playing = true, .songPosition = -0.25}, 0.75, 2},
        {"stopped: runs on at the tempo", quarterNote, 0, {.playing = false, .songPosition = 2.3}, 0, 2},
        {"free", 0, 0.5, {.playing = true, .songPosition = 2.3}, 0, 0.5},
    };
    for (const Row& row : rows) {
        PhaserSettings settings{.on = true, .rate = row.rate, .rateHz = row.rateHz};
        Phaser phaser = snapped(settings); // stopped: phase 0
        // A second `apply`, now with the row's transport, tests the relock by itself: a playing
        // transport with a synced rate moves the phase, while a stopped one or a free rate leaves
        // it at 0.
        phaser.apply(settings, row.transport);
        EXPECT_NEAR(phaser.lfoPhase(), row.phaseAtApply, 1e-12) << row.what;
        processMono(phaser, std::vector<float>(12000)); // a quarter of a second
        // The phase wraps at 1, so the fast row goes from 0.5 through 7.5 / 4 = 1.875 more cycles
        // to 2.375 and ends at 0.375.
        const double expected = std::fmod(row.phaseAtApply + row.cyclesPerSecond / 4, 1.0);
        EXPECT_NEAR(phaser.lfoPhase(), expected, 1e-9) << row.what;
    }
}

/// The settled gain of a sine at `hz` (amplitude 0.5) through the stage, over nearly a second that holds a
/// whole number of its cycles.
double gainAt(Phaser& phaser, double hz) {
    // Whole cycles keep the sums of squares free of a partial cycle. At 1000 Hz the window is
    // 48000 samples. Below 1 Hz the count would be 0 and the gain 0 / 0, so callers must probe
    // higher than that.
    const double cycles = std::floor(hz);
    const auto window = static_cast<std::size_t>(std::lround(cycles * rate / hz));
    // A quarter of a second is left out of both sums, so that the start-up transient of the
    // allpasses does not count as gain.
    const std::size_t settle = 12000;
    const std::vector<float> input = sineWave(hz, 0.5, settle + window, rate);
    const std::vector<float> output = processMono(phaser, input);
    double in = 0, out = 0;
    for (std::size_t n = settle; n < input.size(); ++n) {
        in += static_cast<double>(input[n]) * static_cast<double>(input[n]);
        out += static_cast<double>(output[n]) * static_cast<double>(output[n]);
    }
    // The root of the energy ratio ignores phase, which the allpasses turn by different amounts at
    // different frequencies.
    return std::sqrt(out / in);
}

TEST(Phaser, NotchesWhereTheAllpassesTurnByOddHalfTurns) {
    // `cornerHz` is what the LFO makes of the centre: centre * 2^(3 * depth * sin(2 pi phase)),
    // held between 20 Hz and 0.45 of the rate. 12000 Hz three octaves up would be 96000, so that
    // row expects 21600; 40 Hz three octaves down would be 5, so that row expects 20.
    struct Row {
        std::size_t stages;
        float centreHz, depth;
        double lfoPhase, cornerHz;
    };
    const Row rows[]{
        {4, 1000, 0, 0.1, 1000},
        {6, 1000, 0, 0.3, 1000},
        {12, 1000, 0, 0, 1000},
        {5, 300, 0, 0, 300},
        {4, 1000, 1, 0.25, 8000},                         // three octaves up at the top of the LFO
        {8, 1000, 0.5f, 0.75, 1000 / std::pow(2.0, 1.5)}, // one and a half down at the bottom
        {4, 12000, 1, 0.25, 0.45 * rate},                 // held at 0.45 of the rate
        {4, 40, 1, 0.75, 20},                             // and at 20 Hz
    };
    for (const Row& row : rows) {
        Phaser phaser = snapped({.on = true,
                                 .stages = row.stages,
                                 .rate = quarterNote,
                                 .depth = row.depth,
                                 .centreHz = row.centreHz,
                                 .mix = 0.5f},
                                frozenAt(row.lfoPhase));
        // Each allpass (a + z^-1) / (1 + a z^-1) with a = (t - 1) / (t + 1), t = tan(pi fc / rate), turns the
        // phase by phi = -2 atan(tan(pi f / rate) / t); half and half with the dry signal the gain is
        // |cos(N phi / 2)|, zero where N phi is an odd multiple of pi.
        const double t = std::tan(pi * row.cornerHz / rate);
        // At the corner itself the two tangents cancel and each allpass turns by a quarter cycle.
        // Four stages then make a whole turn, gain 1, while six make one and a half, gain 0.
        const auto theoryGain = [&](double hz) {
            const double phi = -2 * std::atan(std::tan(pi * hz / rate) / t);
            return std::abs(std::cos(static_cast<double>(row.stages) * phi / 2));
        };
        std::vector<double> probes{row.cornerHz / 3, row.cornerHz, std::min(row.cornerHz * 2, 20000.0)};
        // The strict bound leaves out the last odd multiple when the stage count is odd. With five
        // stages m = 2 would give a turn of pi / 2, whose tangent is unbounded and whose notch
        // sits at half the sample rate; m = 0 and 1 remain.
        for (std::size_t m = 0; 2 * m + 1 < row.stages; ++m) {
            const double turn = (2 * static_cast<double>(m) + 1) * pi / (2 * static_cast<double>(row.stages));
            // Solves N phi = (2m + 1) pi for the frequency: tan(pi f / rate) = t * tan(turn). For
            // four stages the turns are pi / 8 and 3 pi / 8, one notch on either side of the
            // corner.
            probes.push_back(rate / pi * std::atan(t * std::tan(turn)));
        }
        for (const double hz : probes) {
            // Applies to the row held at 20 Hz, whose lower probe would be 6.7 Hz and whose first
            // notch lies near 8.3 Hz.
            if (hz < 20) {
                continue;
            }
            EXPECT_NEAR(gainAt(phaser, hz), theoryGain(hz), 1e-3)
                << row.stages << " stages at " << row.cornerHz << " Hz, probed at " << hz << " Hz";
        }
    }
}

/// The delay in samples that the stage's left and right channels apply to a slow ramp, which the
/// Catmull-Rom cubic reproduces exactly: a ramp n s delayed by d reads (n - d) s.
std::pair<double, double> rampDelays(Phaser& phaser, std::size_t frames) {
    // The ramp climbs from 0 to just below 1 whatever its length. It must be longer than the delay
    // under test, otherwise the last output would still come from the empty line; 10000 frames
    // cover the longest sweep of 7680 samples.
    const double slope = 1.0 / static_cast<double>(frames);
    std::vector<float> left(frames), right(frames);
    for (std::size_t n = 0; n < frames; ++n) {
        left[n] = right[n] = static_cast<float>(static_cast<double>(n) * slope);
    }
    processInBlocks(phaser, left, right);
    // The last output divided by the slope is the input position being read, and its distance from
    // the last frame is the delay. When dry signal is mixed in, this yields the weighted mean of
    // the two delays instead.
    const double last = static_cast<double>(frames - 1);
    return {last - static_cast<double>(left.back()) / slope,
            last - static_cast<double>(right.back()) / slope};
}

TEST(Phaser, FlangerDelaysByTheDelaySweptByTheLfo) {
    struct Row {
        double rateHz;
        float delayMs, depth, spread;
        double lfoPhase, leftSamples, rightSamples;
    };
    // The delay in samples is delayMs * 2^(2 * depth * sin(2 pi phase)) * rate / 1000. Full depth
    // therefore spans a quarter to four times the setting: 2 ms, or 96 samples, becomes 384 at the
    // top of the LFO and 24 at the bottom.
    constexpr Row rows[]{
        {48000, 2, 0, 0, 0, 96, 96},
        {48000, 0.2f, 0, 0, 0, 9.6, 9.6},
        {48000, 1.01f, 0, 0, 0, 48.48, 48.48},
        {44100, 10, 0, 0, 0, 441, 441},
        {48000, 10, 1, 0, 0.25, 1920, 1920}, // the longest sweep: four times 10 ms
        {192000, 10, 1, 0, 0.25, 7680, 7680},
        {48000, 2, 1, 1, 0.25, 384, 24},       // spread 1: the right LFO at its bottom, a quarter
        {48000, 2, 0.5f, 0.5f, 0.25, 192, 96}, // spread 0.5: the right LFO a quarter cycle on, at 0
        {48000, 0.2f, 1, 0, 0.75, 2.4, 2.4},
        {32000, 0.2f, 1, 0, 0.75, 2, 2}, // 1.6 samples, held at 2
    };
    for (const Row& row : rows) {
        Phaser phaser =
            snapped(flanger(row.delayMs, row.depth, row.spread), frozenAt(row.lfoPhase), row.rateHz);
        const auto [left, right] = rampDelays(phaser, 10000);
        // The float LFO's own error of about 1e-6 at its peaks scales with the delay.
        EXPECT_NEAR(left, row.leftSamples, 2e-3 + 2e-6 * row.leftSamples)
            << row.delayMs << " ms at " << row.rateHz;
        EXPECT_NEAR(right, row.rightSamples, 2e-3 + 2e-6 * row.rightSamples)
            << row.delayMs << " ms at " << row.rateHz;
    }
}

TEST(Phaser, FeedbackStaysBelowTwoAtTheHighestSettings) {
    // Both signs are needed because the remembered output is one sample old when it is fed back,
    // which makes the loop 97 samples long. A constant input comes round in phase with positive
    // feedback, and an input that alternates in sign does so with negative feedback.
    for (const float feedback : {0.95f, -0.95f}) {
        PhaserSettings settings = flanger(2); // 96 samples, read without interpolation
        settings.feedback = feedback;
        Phaser phaser = snapped(settings, frozenAt(0));
        std::vector<float> input(24000);
        for (std::size_t n = 0; n < input.size(); ++n) {
            // The first half holds a constant 10, the second flips between 10 and -10 at half the
            // sample rate, so each sign of feedback meets the input that it reinforces.
            input[n] = n < 12000 ? 10.0f : (n % 2 ? 10.0f : -10.0f);
        }
        const std::vector<float> output = processMono(phaser, input);
        // The line holds x + feedback * memory, the memory softly limited below 2. Without the limit a
        // constant 10 would build up to 200.
        for (std::size_t n = 96; n < input.size(); ++n) {
            // At mix 1 the output is the line as written 96 samples ago, so subtracting that input
            // leaves feedback * memory. The last term allows for float rounding at values around
            // 10.
            ASSERT_LE(std::abs(output[n] - input[n - 96]), 0.95f * 2 + 1e-5f) << feedback << " at " << n;
        }
    }
}

/// Lightly smoothed noise: what flows through the chain, with slopes that a delay swept by a float LFO can
/// follow to 1e-4.
std::vector<float> smoothNoise(std::size_t frames, Noise& noise) {
    std::vector<float> out(frames);
    float state = 0;
    for (float& x : out) {
        // A one-pole average that moves a quarter of the way to the new value per sample. Being an
        // average it never leaves the range of the noise, so doubling it stays within twice that
        // range.
        state += (noise.next() - state) * 0.25f;
        x = 2 * state;
    }
    return out;
}

TEST(Phaser, ChangingTheStageCountOrModeFadesOutSwitchesAndFadesBackIn) {
    const PhaserSettings four{
        .on = true, .stages = 4, .rate = quarterNote, .depth = 0, .centreHz = 1000, .mix = 0.5f};
    PhaserSettings twelve = four;
    twelve.stages = 12;
    PhaserSettings flanged = four; // at the same mix, so that only the on weight moves
    flanged.mode = PhaserSettings::Flanger, flanged.delayMs = 2;

    for (const PhaserSettings& next : {twelve, flanged}) {
        // The two phasers share settings and input history up to the switch, so `kept` shows what
        // `switched` would have put out without it.
        Phaser switched = snapped(four, frozenAt(0));
        Phaser kept = snapped(four, frozenAt(0));
        Noise noise;
        processMono(switched, smoothNoise(4800, noise));
        // Restarts the noise, so that the second phaser is warmed with the same 4800 samples as
        // the first.
        noise = Noise();
        processMono(kept, smoothNoise(4800, noise));

        // `apply` leaves the old core running while the on weight falls. That is why the ratio
        // below compares like with like: the new mode or stage count takes over once the weight
        // has reached 0.
        switched.apply(next, frozenAt(0));
        const std::vector<float> input = smoothNoise(14400, noise);
        const std::vector<float> fading = processMono(switched, input);
        const std::vector<float> steady = processMono(kept, input);
        for (std::size_t n : {0u, 100u, 479u, 959u}) {
            // The check divides by what the stage adds, so it moves on to a sample where that is
            // at least 0.02; near zero the rounding would swamp the ratio.
            while (std::abs(steady[n] - input[n]) < 0.02f) {
                ++n;
            }
            // The weight is stepped before it is used, so sample n has seen n + 1 steps of the 10
            // ms fade. After 480 steps exp(-1), about 0.37, is left, and after 960 about 0.14.
            const double weight = std::pow(std::exp(-1000 / (10 * rate)), static_cast<double>(n + 1));
            EXPECT_NEAR((fading[n] - input[n]) / (steady[n] - input[n]), weight, 1e-3) << n;
        }
        if (next.mode == PhaserSettings::Flanger) {
            // Half of the ramp and half of it 96 samples late: 48 samples late.
            EXPECT_NEAR(rampDelays(switched, 10000).first, 48, 2e-3);
        } else {
            // The lowest notch of twelve stages, where each turns by pi / 12: about 132 Hz for a
            // 1000 Hz corner. Four stages turn by a third of a half cycle there and let about 0.87
            // through, so a near-zero gain proves that twelve are running.
            const double notchHz = rate / pi * std::atan(std::tan(pi * 1000 / rate) * std::tan(pi / 24));
            EXPECT_LT(gainAt(switched, notchHz), 1e-3) << "twelve stages after the switch";
            EXPECT_GT(gainAt(kept, notchHz), 0.1) << "no notch there with four";
        }
    }
}

TEST(Phaser, PassesTheInputUntouchedWithNothingToAdd) {
    // Full depth and strong feedback keep the core busy at mix 0, so the exact comparison shows
    // that none of it reaches the output. The switched-off case has mix 1, which makes the on
    // state the one thing that holds the effect back.
    PhaserSettings phaseMix0{.on = true, .depth = 1, .feedback = 0.9f, .mix = 0};
    PhaserSettings flangeMix0 = flanger(3, 1);
    flangeMix0.feedback = -0.9f, flangeMix0.mix = 0;
    PhaserSettings off{.on = false, .mix = 1};
    Noise noise;
    const std::vector<float> input = smoothNoise(9600, noise);
    for (const PhaserSettings& settings : {phaseMix0, flangeMix0, off}) {
        Phaser phaser = snapped(settings);
        std::vector<float> left = input, right = input;
        processInBlocks(phaser, left, right);
        EXPECT_EQ(left, input) << settings.mode << " " << settings.on;
        EXPECT_EQ(right, input) << settings.mode << " " << settings.on;
    }
}

TEST(Phaser, SpreadSetsTheLfoPhaseBetweenTheChannels) {
    Noise noise;
    const std::vector<float> input = smoothNoise(24000, noise);
    // At 0 both channels use the same LFO phase, so equal inputs must give equal outputs to the
    // last bit. At 1 the right LFO runs half a cycle ahead. At 3 Hz the 24000 frames hold one and
    // a half sweeps.
    for (const float spread : {0.0f, 1.0f}) {
        Phaser phaser =
            snapped({.on = true, .rate = 0, .rateHz = 3, .depth = 0.8f, .feedback = 0.5f, .spread = spread});
        std::vector<float> left = input, right = input;
        processInBlocks(phaser, left, right);
        if (spread == 0) {
            EXPECT_EQ(left, right);
        } else {
            EXPECT_NE(left, right);
        }
    }
}

TEST(Phaser, NonFiniteInputCountsAsSilence) {
    for (const PhaserSettings& settings :
         {PhaserSettings{.on = true, .depth = 0.7f, .feedback = 0.6f}, flanger(1.5f, 0.5f, 0.3f)}) {
        Noise noise;
        std::vector<float> clean = smoothNoise(4800, noise);
        std::vector<float> spoilt = clean;
        // Samples 3 and 4 put a NaN and an infinity next to each other, and the later ones hit a
        // stage whose memories are full. `clean` gets zeros at the same places.
        for (const std::size_t n : {3u, 4u, 900u, 2500u}) {
            spoilt[n] =
                n % 2 ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::infinity();
            clean[n] = 0;
        }
        Phaser faulty = snapped(settings);
        Phaser sound = snapped(settings);
        // Equality over the whole run also covers what follows each fault. A NaN caught in an
        // allpass state or the feedback memory would spread into later output, and NaN compares
        // unequal to everything.
        EXPECT_EQ(processMono(faulty, spoilt), processMono(sound, clean)) << settings.mode;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The block path against the algorithm written plainly, one sample at a time

float plainKnee(float x) {
    // `softKnee` with the limit fixed at 2: the value and the slope both match at |x| = 1, and 3
    // gives 1 + tanh(2), about 1.96.
    return std::abs(x) <= 1
               ? x
               : std::copysign(1 + static_cast<float>(std::tanh(static_cast<double>(std::abs(x)) - 1)), x);
}

// The reference for the block comparison. `apply` sets targets, `process` takes one stereo frame
// and steps every glide before using it, and `core` computes one channel. The channels share the
// glides, the LFO phase and the write index, and keep their own states, buffer and feedback
// memory.
struct PlainPhaser {
    struct Channel {
        float states[12]{};
        std::vector<float> buffer;
        float memory = 0;
    } channels[2];
    // The buffer length is a power of two, so `& mask` wraps an index, including one that went
    // below zero and wrapped round as an unsigned number.
    std::uint64_t mask = 0, writeIndex = 0;
    double rateHz = rate, phase = 0, increment = 0;
    // `cleared` records that the memories are already empty, so a stage that is off wipes them
    // once and not on each frame.
    bool cleared = true, on = false;
    // `apply` writes just the wanted pair. The current pair follows in `process` when the weight
    // is 0, so a change of mode or stage count is never heard as a jump.
    std::int32_t modeNow = 0, modeWanted = 0;
    std::size_t stagesNow = 6, stagesWanted = 6;
    SmoothedValue depth, feedback, centre, delay, spread, mix, weight;

    void prepare(double r) {
        rateHz = r;
        // The longest delay is 10 ms swept up two octaves, 40 ms. At 48 kHz that is 1920 samples;
        // with 3 more for the neighbours that the cubic reads, the length becomes 2048.
        const auto c = static_cast<std::uint64_t>(std::ceil(4 * 10 * r / 1000));
        std::uint64_t length = 1;
        while (length <= c + 3) {
            length *= 2;
        }
        for (Channel& ch : channels) {
            ch.buffer.assign(length, 0);
        }
        mask = length - 1;
        depth.prepare(20, r), feedback.prepare(20, r), centre.prepare(50, r), delay.prepare(50, r);
        spread.prepare(20, r), mix.prepare(20, r), weight.prepare(10, r);
    }
    void apply(const PhaserSettings& s, const kit::Transport& transport) {
        on = s.on;
        modeWanted = s.mode;
        stagesWanted = std::clamp<std::size_t>(s.stages, 4, 12);
        depth.target = std::clamp(s.depth, 0.0f, 1.0f);
        feedback.target = std::clamp(s.feedback, -0.95f, 0.95f);
        centre.target = std::clamp(s.centreHz, 40.0f, 12000.0f);
        delay.target = std::clamp(s.delayMs, 0.2f, 10.0f);
        spread.target = std::clamp(s.spread, 0.0f, 1.0f);
        mix.target = std::clamp(s.mix, 0.0f, 1.0f);
        const double beats = kit::noteValueBeats(s.rate);
        if (beats > 0) {
            if (transport.playing) {
                // Relocks on each `apply` while the song plays. Subtracting the floor keeps the
                // phase in 0..1 before the song starts too: position -0.25 gives 0.75.
                const double position = transport.songPosition / beats;
                phase = position - std::floor(position);
            }
            // Cycles per sample: 120 bpm on one beat is 2 / 48000. A tempo of 0 stops the LFO.
            increment = transport.tempo / 60 / beats / rateHz;
        } else {
            increment = std::max(0.0, s.rateHz) / rateHz;
        }
    }
    void applySnap(const PhaserSettings& s, const kit::Transport& transport) {
        apply(s, transport);
        // Must follow `apply`, which sets the wanted values and the targets that are copied here.
        // The closing `clear` drops whatever the previous settings left in the memories, but keeps
        // the LFO phase.
        modeNow = modeWanted, stagesNow = stagesWanted;
        for (SmoothedValue* g : {&depth, &feedback, &centre, &delay, &spread, &mix}) {
            g->current = g->target;
        }
        weight.current = weight.target = on ? 1.0f : 0.0f;
        clear();
    }
    void clear() {
        for (Channel& ch : channels) {
            std::fill(std::begin(ch.states), std::end(ch.states), 0.0f);
            std::fill(ch.buffer.begin(), ch.buffer.end(), 0.0f);
            ch.memory = 0;
        }
        writeIndex = 0;
        cleared = true;
    }
    float core(float x, float s, Channel& ch) {
        float y = 0;
        if (modeNow == PhaserSettings::Phaser) {
            // The sweep is in octaves, up to three either way. The clamp comes after it, so a high
            // centre with full depth flattens out at 0.45 of the rate, where the tangent below is
            // still finite.
            const float fc = std::clamp(centre.current * std::exp2(3 * depth.current * s), 20.0f,
                                        static_cast<float>(0.45 * rateHz));
            const double t = std::tan(pi * static_cast<double>(fc) / rateHz);
            // The coefficient is -1 for a corner at 0 Hz and 0 at a quarter of the rate. At 1000
            // Hz and 48 kHz t is 0.0655 and the coefficient about -0.877.
            const auto a = static_cast<float>((t - 1) / (t + 1));
            float v = x + feedback.current * ch.memory;
            for (std::size_t k = 0; k < stagesNow; ++k) {
                // One state per allpass: it holds v - a * y from the previous sample, which yields
                // (a + z^-1) / (1 + a z^-1). The state must be updated with this sample's y before
                // v moves on to the next stage.
                y = a * v + ch.states[k];
                ch.states[k] = v - a * y;
                v = y;
            }
        } else {
            // The lower bound of 2 keeps `y0` on a sample that has already been written, and the
            // upper bound keeps `y3`, two samples beyond the whole delay, from wrapping on to
            // newer ones.
            const float d = std::clamp(delay.current * std::exp2(2 * depth.current * s) *
                                           static_cast<float>(rateHz / 1000),
                                       2.0f, static_cast<float>(mask - 2));
            const auto i = static_cast<std::uint64_t>(d);
            const float t = d - static_cast<float>(i);
            const std::uint64_t w = writeIndex;
            // `y1` is the sample at the whole delay, `y0` the newer neighbour, `y2` and `y3` the
            // older ones. All four are read before this frame's input is written at `w`.
            const float y0 = ch.buffer[(w - i + 1) & mask], y1 = ch.buffer[(w - i) & mask];
            const float y2 = ch.buffer[(w - i - 1) & mask], y3 = ch.buffer[(w - i - 2) & mask];
            ch.buffer[w] = x + feedback.current * ch.memory;
            // Catmull-Rom from `y1` at t = 0 to `y2` at t = 1. On a ramp 1, 2, 3, 4 the
            // coefficients are c1 = 1, c2 = c3 = 0, so y = 2 + t, and a whole delay returns `y1`
            // untouched.
            const float c1 = (y2 - y0) / 2, c2 = y0 - 2.5f * y1 + 2 * y2 - y3 / 2;
            const float c3 = 1.5f * (y1 - y2) + (y3 - y0) / 2;
            y = ((c3 * t + c2) * t + c1) * t + y1;
        }
        // The knee limits just what is fed back on the next frame; the output below uses y as it
        // is.
        ch.memory = plainKnee(y);
        return x + (y - x) * weight.current * mix.current;
    }
    void process(float* x) {
        // The switch waits until the weight has landed exactly on 0 with a target of 0, and wipes
        // the memories so that the new core does not start on the old one's samples. The line
        // after it then finds the pairs equal and lets the weight rise again.
        if ((modeWanted != modeNow || stagesWanted != stagesNow) && weight.current == 0 &&
            weight.target == 0) {
            modeNow = modeWanted, stagesNow = stagesWanted;
            clear();
        }
        weight.target = on && modeNow == modeWanted && stagesNow == stagesWanted ? 1.0f : 0.0f;
        // Once faded out, the frame returns before anything moves: neither the glides nor the LFO
        // phase advance while the stage is off.
        if (weight.current == 0 && weight.target == 0) {
            if (!cleared) {
                clear();
            }
            return;
        }
        cleared = false;
        for (SmoothedValue* g : {&depth, &feedback, &centre, &delay, &spread, &mix, &weight}) {
            g->step();
        }
        const double p = phase;
        // The phase read above is the one before the increment, so the first frame after a relock
        // sounds at the locked phase itself.
        phase = p + increment - std::floor(p + increment);
        // The LFO through the same sine as the stage: its error of up to 8e-7, swept into a delay of
        // hundreds of samples, would otherwise stand out above the 1e-4 that the comparison allows.
        x[0] = core(x[0], kit::dsp::sinTurns(static_cast<float>(p)), channels[0]);
        // Full spread is half a cycle. With p below 1 the sum stays below 1.5, so one subtraction
        // is enough to wrap it.
        const double right = p + static_cast<double>(spread.current) / 2;
        x[1] = core(x[1], kit::dsp::sinTurns(static_cast<float>(right < 1 ? right : right - 1)), channels[1]);
        // Moves on after both channels, since they read and write at the same index.
        writeIndex = (writeIndex + 1) & mask;
    }
};

TEST(Phaser, BlocksMatchThePlainAlgorithm) {
    struct Event {
        std::size_t frame{};
        PhaserSettings settings;
        kit::Transport transport;
    };
    const PhaserSettings start{.on = true,
                               .stages = 6,
                               .rate = 0,
                               .rateHz = 0.7,
                               .depth = 0.6f,
                               .feedback = 0.5f,
                               .centreHz = 800,
                               .spread = 0.3f};
    PhaserSettings swept = start;
    swept.centreHz = 3000, swept.depth = 0.9f, swept.feedback = -0.7f, swept.spread = 0.8f;
    PhaserSettings nine = swept;
    nine.stages = 9;
    PhaserSettings flanging = nine;
    flanging.mode = PhaserSettings::Flanger, flanging.delayMs = 3, flanging.rate = 10, flanging.mix = 0.8f;
    PhaserSettings deep = flanging;
    deep.delayMs = 0.5f, deep.depth = 1, deep.feedback = 0.9f;
    PhaserSettings off = deep;
    off.on = false;
    const kit::Transport song{.playing = true, .tempo = 140, .songPosition = 5.3};
    // The list covers a glide of all swept values, a new stage count, a new mode with a synced
    // rate, a deep flanger, switching off, and switching on again 4000 frames later, after the
    // memories have been wiped. The frames must be in rising order.
    const Event events[]{{3000, swept, {}},   {8000, nine, {}},   {14000, flanging, song},
                         {20000, deep, song}, {26000, off, song}, {30000, deep, song}};

    Phaser phaser = snapped(start);
    PlainPhaser plain;
    plain.prepare(rate);
    plain.applySnap(start, {});
    Noise noise;
    const std::vector<float> inputL = smoothNoise(34000, noise), inputR = smoothNoise(34000, noise);
    std::size_t next = 0;
    double worst = 0;
    for (std::size_t begin = 0; begin < inputL.size();) {
        // An event takes effect at the first block boundary at or after its frame, for the stage
        // and the model alike, since `apply` cannot act in the middle of a block.
        for (; next < std::size(events) && events[next].frame <= begin; ++next) {
            phaser.apply(events[next].settings, events[next].transport);
            plain.apply(events[next].settings, events[next].transport);
        }
        // Random lengths move the block boundaries across the glides and fades, so a result that
        // depended on the block size would show up as a difference from the model.
        const std::size_t count = std::min(noise.below(32), inputL.size() - begin);
        float left[32], right[32];
        std::copy_n(inputL.begin() + static_cast<std::ptrdiff_t>(begin), count, left);
        std::copy_n(inputR.begin() + static_cast<std::ptrdiff_t>(begin), count, right);
        phaser.process(left, right, count);
        for (std::size_t i = 0; i < count; ++i) {
            float expected[2]{inputL[begin + i], inputR[begin + i]};
            plain.process(expected);
            worst = std::max({worst, std::abs(static_cast<double>(left[i] - expected[0])),
                              std::abs(static_cast<double>(right[i] - expected[1]))});
        }
        begin += count;
    }
    EXPECT_LT(worst, 1e-4);
}

} // namespace
