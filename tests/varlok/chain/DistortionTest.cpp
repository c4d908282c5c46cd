/*
 * Runs synthetic stereo signals through Distortion and compares the result with a per-sample
 * reference, with the delayed input, or with a second Distortion set up differently. A typical
 * test calls prepare, may publish a curve pair, calls applySnap to start from settled settings,
 * and then hands the object to render, which cuts the input into irregular blocks. The callback
 * given to render runs before each block, and there the tests edit settings and call
 * applySmoothed, so changes take effect only at block starts. Exact comparisons are used where the
 * signal must pass untouched, and small tolerances where filters or glides take part. The last
 * tests check the curve lookup and the half-band design directly.
 */
#include "varlok/chain/stages/Distortion.h"

#include "tests/Aliasing.h"
#include "tests/varlok/chain/DistortionReference.h"
#include "varlok/chain/curves/CurvePair.h"
#include "varlok/chain/curves/CurveTable.h"
#include "varlok/chain/stages/CurveShaper.h"
#include "varlok/chain/stages/HalfBandFir.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace qov::varlok {
namespace {

// The frame counts in the tests rest on this rate: 4800 frames are 100 ms and 960 are 20 ms.
// Changing it shifts the time limits and the bins of the spectral tests.
constexpr double rateHz = 48000;
// Dry input is compared after a shift by this many samples, so output sample 39 belongs to input
// sample 0. It is one number for every factor, since a latency that moved with the factor would
// misalign the sound when the oversampling changes.
constexpr std::uint32_t latency = 39;
constexpr std::array<std::uint64_t, 5> factors{1, 2, 4, 8, 16};

// These are indices handed to libraryCurve, so they must follow the order of the curve library;
// reordering it would make the tests run with other curves.
constexpr std::uint64_t softKnee = 0;
constexpr std::uint64_t warmRound = 1;
constexpr std::uint64_t arc = 2;
constexpr std::uint64_t sineFold = 15;
constexpr std::uint64_t brick = 9;

// Both channels must have the same length: render takes the frame count from left alone and
// advances both pointers by it.
struct Stereo {
    std::vector<float> left, right;
};

CurvePair pairOf(std::uint64_t a, std::uint64_t b) {
    return makeCurvePair(libraryCurve(a).y, libraryCurve(b).y);
}

/// The straight line y = x: a stage with it, no auto gain and 0 dB leaves the signal as it is.
CurvePair identityPair() {
    CurveValues y{};
    // Point 0 gives -1, point 2048 gives 0 and point 4096 gives 1. These values are exact in
    // float, so the table itself adds no rounding error.
    for (std::size_t i = 0; i < curvePoints; ++i) {
        y[i] = static_cast<float>(i) * 2.0f / 4096.0f - 1.0f;
    }
    return makeCurvePair(y, y);
}

// A template, so that the same call serves Distortion and the reference. The slot is filled before
// publish() announces it; the pair is then picked up by a later apply call, not here.
template <class D> void publish(D& distortion, std::size_t stage, const CurvePair& pair) {
    distortion.intake(stage).writeSlot() = pair;
    distortion.intake(stage).publish();
}

/// Stage 1 on: drive 12 dB, auto gain, Linked; stage 2 off; one band.
DistortionSettings stageOne(std::uint64_t factor = 1) {
    // Fields not set here keep the defaults of DistortionSettings, so a changed default reaches
    // the tests that build on this function.
    DistortionSettings s;
    s.stage[0].on = true;
    s.stage[0].driveDb = 12;
    s.factor = factor;
    return s;
}

/// Three sines, different in left and right, so that both mid and side carry sound.
Stereo music(std::size_t frames, float level = 0.4f) {
    // The weights of each channel add up to 1 in absolute value (0.6 + 0.3 + 0.1 and 0.5 + 0.2 +
    // 0.3), so no sample exceeds `level`. The opposite sign of the second sine puts most of it
    // into the side.
    Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rateHz;
        const double a = std::sin(2 * std::numbers::pi * 110 * t);
        const double b = std::sin(2 * std::numbers::pi * 1730 * t + 0.3);
        const double c = std::sin(2 * std::numbers::pi * 5270 * t + 1.1);
        out.left[i] = level * static_cast<float>(0.6 * a + 0.3 * b + 0.1 * c);
        out.right[i] = level * static_cast<float>(0.5 * a - 0.2 * b + 0.3 * c);
    }
    return out;
}

// Equal channels make left - right exactly zero, which the test of the Mid and Side modes needs.
Stereo mono(const std::vector<float>& samples) {
    return {samples, samples};
}

std::vector<float> sine(std::size_t frames, double hz, float amplitude) {
    std::vector<float> out(frames);
    // The phase is computed anew from i in double rather than accumulated, so it does not drift
    // over long signals.
    for (std::size_t i = 0; i < frames; ++i) {
        out[i] = amplitude *
                 static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rateHz));
    }
    return out;
}

/// Block lengths 1..32 in a fixed shuffle, so that no result depends on where blocks end.
std::size_t blockLength(std::size_t index) {
    // Gives 1, 18, 3 and 21 for the indices 0 to 3, so the first blocks start at frames 0, 1, 19
    // and 22. The modulo keeps the result within 1 to 32, never 0, so render is sure to advance.
    return 1 + (index * 17 + index / 3) % 32;
}

/// Renders `input` in blocks; before every block `before(frame)` may change settings, as the chain does.
template <class D>
Stereo render(D& distortion, const Stereo& input, const std::function<void(std::size_t)>& before = {}) {
    // The input is copied because process works in place; the caller's signal stays intact for
    // later comparison.
    Stereo out = input;
    std::size_t block = 0;
    for (std::size_t frame = 0; frame < input.left.size(); ++block) {
        // The last block is cut to what is left, so process never reads or writes past the end of
        // the vectors.
        const std::size_t n = std::min(blockLength(block), input.left.size() - frame);
        // The default argument is an empty std::function, which tests false; calling it would
        // throw.
        if (before) {
            before(frame);
        }
        distortion.process(out.left.data() + frame, out.right.data() + frame, n);
        frame += n;
    }
    return out;
}

// Compares a[i] with b[i - delay] for i from `from` to the end of a, and expects silence where i <
// delay. With a delay of 39, a[38] is held against 0 and a[39] against b[0]. b must hold at least
// a.size() - delay samples.
double maxDifference(const std::vector<float>& a, const std::vector<float>& b, std::size_t from = 0,
                     std::size_t delay = 0) {
    double worst = 0;
    for (std::size_t i = from; i < a.size(); ++i) {
        const double expected = i >= delay ? static_cast<double>(b[i - delay]) : 0.0;
        worst = std::max(worst, std::abs(static_cast<double>(a[i]) - expected));
    }
    return worst;
}

// --- Against the plain per-sample computation ------------------------------------------------------------

/// One change of a scenario: at `frame`, edit the settings, maybe publish a pair, and apply.
struct Change {
    // The changes of a scenario must be in ascending order of frame, because they are walked with
    // one index that only moves forward. A change takes effect at the first block that starts at
    // or after its frame.
    std::size_t frame;
    std::function<void(DistortionSettings&)> edit;
    // True jumps to the settings with applySnap; false lets them glide or fade through
    // applySmoothed.
    bool snap = false;
    // The stage whose curve pair is published; a negative value publishes nothing, and then curveA
    // and curveB are ignored.
    int curveStage = -1;
    std::uint64_t curveA = softKnee;
    std::uint64_t curveB = softKnee;
};

// `offline` is passed along with every apply call of the run, so it holds for the whole scenario,
// and `frames` is the length of the rendered input.
struct Scenario {
    const char* name;
    std::size_t frames;
    bool offline;
    std::vector<Change> changes;
};

void stereoMode(DistortionSettings& s, std::int32_t first, std::int32_t second) {
    s.stage[0].stereoMode = first;
    s.stage[1].stereoMode = second;
}

// Declared ahead because scenarios() calls it before its definition.
std::vector<Scenario> fixedScenarios();

/// Both stages' morphs (and for a while stage 1's drive) moved every 64 frames, as an LFO moves them, at
/// 4x: most blocks glide with nothing else changing.
Scenario modulatedMorph() {
    Scenario scenario{"morphs that an LFO moves", 12000, false, {}};
    scenario.changes.push_back({0,
                                [](DistortionSettings& s) {
                                    s = stageOne(4);
                                    // The braces fill the stage's fields by position, so
                                    // reordering the fields of that struct would change the
                                    // scenario without an error wherever the types still fit.
                                    s.stage[1] = {true, 4, 0.1f, 0.2f, true, -1, StereoLinked};
                                },
                                true, 0, warmRound, sineFold});
    // A change can publish for one stage only, so the pair of stage index 1 comes as a change of
    // its own. Blocks start at 0, 1 and 19, so this one is published before frame 19 and arrives
    // while sound is already running.
    scenario.changes.push_back({10, [](DistortionSettings&) {}, false, 1, arc, softKnee});
    // Blocks are at most 32 frames long, so at least two start in each stretch of 64: one takes
    // the new morph, and at least one more follows with nothing changed but the glide going on.
    for (std::size_t frame = 64; frame < scenario.frames; frame += 64) {
        // One cycle lasts 3000 frames, or 16 Hz at 48 kHz, so the scenario holds four cycles. The
        // morph stays within 0 to 1, and the two stages move in opposite directions.
        const double phase = static_cast<double>(frame) / 3000;
        const auto morph = static_cast<float>(0.5 + 0.5 * std::sin(2 * std::numbers::pi * phase));
        const bool moveDrive = frame > 6000 && frame < 9000;
        // The lambda runs long after this loop has ended, so it must capture its values by copy.
        scenario.changes.push_back({frame, [morph, moveDrive](DistortionSettings& s) {
                                        s.stage[0].morph = morph;
                                        s.stage[1].morph = 1 - morph;
                                        // Edits accumulate, so the drive is not reset afterwards:
                                        // the value from the last step in range, frame 8960, stays
                                        // to the end (a morph of about 0.46 gives about 16.6 dB).
                                        if (moveDrive) {
                                            s.stage[0].driveDb = 12 + 10 * morph;
                                        }
                                    }});
    }
    return scenario;
}

std::vector<Scenario> scenarios() {
    std::vector<Scenario> all = fixedScenarios();
    all.push_back(modulatedMorph());
    return all;
}

// Each entry lists name, frame count, offline flag and changes. The first change replaces the
// whole settings and snaps; later ones name only what differs, since the edits build on each
// other.
std::vector<Scenario> fixedScenarios() {
    // In "curve crossfades" the second pair follows 100 frames, about 2 ms, after the first, so it
    // is published while the 20 ms crossfade to the first is still under way. The pair at 9000
    // meets a crossfade long finished.
    return {
        {"gliding settings at 1x",
         24000,
         false,
         {{0, [](DistortionSettings& s) { s = stageOne(); }, true, 0, softKnee, arc},
          {4000, [](DistortionSettings& s) { s.stage[0].morph = 0.6f, s.stage[0].driveDb = 20; }},
          {8000, [](DistortionSettings& s) { s.stage[1] = {true, 6, 0.2f, 0, true, 0, StereoLinked}; }},
          {12000, [](DistortionSettings& s) { s.stage[0].trimDb = -6, s.stage[0].autoGain = false; }},
          {16000, [](DistortionSettings& s) { s.stage[0].on = false; }}}},
        {"stereo modes at 4x",
         24000,
         false,
         {{0,
           [](DistortionSettings& s) {
               // The three later changes differ in reach: at 6000 both stages change mode, at
               // 12000 only the first does, since the second is Linked already, and at 18000 only
               // the second.
               s = stageOne(4);
               s.stage[1] = {true, 3, -0.1f, 0.5f, true, 2, StereoSide};
               s.stage[0].stereoMode = StereoMid;
           },
           true, 1, warmRound, sineFold},
          {6000, [](DistortionSettings& s) { stereoMode(s, StereoMidSide, StereoLinked); }},
          {12000, [](DistortionSettings& s) { stereoMode(s, StereoLinked, StereoLinked); }},
          {18000, [](DistortionSettings& s) { stereoMode(s, StereoLinked, StereoMid); }}}},
        {"three bands at 16x",
         12000,
         false,
         {{0,
           [](DistortionSettings& s) {
               s = stageOne(16);
               s.stage[1] = {true, 0, 0, 0, true, 0, StereoLinked};
               s.bands = 3;
               // At 3000 both crossovers move while sound is running, so the filters must follow
               // without a restart of the scenario. From 9000 on, bands 0 and 1 are both off and
               // only the top band can still shape.
               s.splitLowHz = 300;
               s.splitHighHz = 3000;
               s.band[2].driveDb = -6;
           },
           true, 0, arc, arc},
          {3000,
           [](DistortionSettings& s) { s.splitLowHz = 150, s.splitHighHz = 2500, s.band[1].driveDb = 6; }},
          {6000, [](DistortionSettings& s) { s.band[1].on = false; }},
          {9000, [](DistortionSettings& s) { s.band[0].on = false; }}}},
        {"oversampling and bands change",
         30000,
         false,
         {{0, [](DistortionSettings& s) { s = stageOne(2); }, true},
          {3000, [](DistortionSettings& s) { s.factor = 8; }},
          {15000, [](DistortionSettings& s) { s.bands = 2, s.band[1].driveDb = 4; }}}},
        {"curve crossfades",
         20000,
         false,
         {{0, [](DistortionSettings& s) { s = stageOne(2), s.stage[0].morph = 0.3f; }, true},
          {2000, [](DistortionSettings&) {}, false, 0, arc, warmRound},
          {2100, [](DistortionSettings& s) { s.stage[0].morph = 0.8f; }, false, 0, sineFold, softKnee},
          {9000, [](DistortionSettings& s) { s.stage[0].bias = 0.3f; }, false, 0, softKnee, arc}}},
        {"switched on while rendering",
         16000,
         true,
         {{0, [](DistortionSettings& s) { s = stageOne(1), s.stage[0].on = false, s.renderFactor = 4; },
           true},
          {1000, [](DistortionSettings& s) { s.stage[0].on = true; }},
          {9000, [](DistortionSettings& s) { s.stage[1] = {true, 6, 0, 0, true, 0, StereoMidSide}; }}}},
    };
}

// The bound of 1e-4 is absolute, against an input that peaks below 0.4. It leaves room for
// rounding in a different order of operations, but not for a glide or fade that starts a block
// early or late.
TEST(Distortion, MatchesThePerSampleComputation) {
    for (const Scenario& scenario : scenarios()) {
        Distortion fast;
        auto plain = std::make_unique<varlok_test::ReferenceDistortion>();
        fast.prepare(rateHz);
        plain->prepare(rateHz);
        // Both receive the same changes before the same blocks; between changes the settings are applied
        // again before every block, as the chain does.
        const auto drive = [&scenario](auto& distortion) {
            // The settings and the index live inside the returned closure, so each call of drive
            // starts again from defaults and the first change; `mutable` lets them advance from
            // block to block. The distortion and the scenario are held by reference and must
            // outlive the render.
            return [&distortion, &scenario, current = DistortionSettings{},
                    index = std::size_t{0}](std::size_t frame) mutable {
                bool snapped = false;
                // A loop, not a single test, because several changes may fall due within one
                // block; they are then carried out in order before the next.
                while (index < scenario.changes.size() && scenario.changes[index].frame <= frame) {
                    const Change& change = scenario.changes[index++];
                    change.edit(current);
                    if (change.curveStage >= 0) {
                        // Publishing comes before applySnap, so that a snap already starts with
                        // the new pair instead of crossfading to it later.
                        publish(distortion, static_cast<std::size_t>(change.curveStage),
                                pairOf(change.curveA, change.curveB));
                    }
                    if (change.snap) {
                        distortion.applySnap(current, scenario.offline);
                        snapped = true;
                    }
                }
                // A block whose changes snapped must not be applied a second time; every other
                // block gets the smoothed call even if nothing changed.
                if (!snapped) {
                    distortion.applySmoothed(current, scenario.offline);
                }
            };
        };
        const Stereo input = music(scenario.frames);
        const Stereo expected = render(*plain, input, drive(*plain));
        const Stereo actual = render(fast, input, drive(fast));
        EXPECT_LT(maxDifference(actual.left, expected.left), 1e-4) << scenario.name;
        EXPECT_LT(maxDifference(actual.right, expected.right), 1e-4) << scenario.name;
        EXPECT_EQ(fast.latency(), latency) << scenario.name;
    }
}

// --- Latency ---------------------------------------------------------------------------------------------

TEST(Distortion, WithBothStagesOffIsTheInputLateBy39SamplesAtEveryFactor) {
    // The comparison demands a difference of exactly 0, so the dry path has to be a pure delay:
    // even a filter or gain that is neutral up to rounding would fail.
    const Stereo input = music(3000);
    for (std::uint64_t factor : factors) {
        Distortion distortion;
        distortion.prepare(rateHz);
        DistortionSettings settings = stageOne(factor);
        settings.stage[0].on = false;
        distortion.applySnap(settings, false);
        // Half way the factor changes, which a silent distortion takes at once.
        const Stereo out = render(distortion, input, [&](std::size_t frame) {
            // 16 / factor turns 1 into 16 and 2 into 8, and the reverse; for 4 it gives 4 again,
            // so that row runs without a change.
            settings.factor = frame < 1500 ? factor : 16 / factor;
            distortion.applySmoothed(settings, false);
        });
        EXPECT_EQ(maxDifference(out.left, input.left, 0, latency), 0) << factor;
        EXPECT_EQ(maxDifference(out.right, input.right, 0, latency), 0) << factor;
    }
}

TEST(Distortion, AStraightCurvePassesTheSignalLateBy39SamplesAtEveryFactor) {
    // A sample early or late would be off by 0.4 * 2 pi * 3000 / 48000 = 0.16; the DC blocker's phase at
    // 3 kHz and the half-bands' ripple stay far below 0.01.
    const Stereo input = mono(sine(4000, 3000, 0.4f));
    for (std::uint64_t factor : factors) {
        Distortion distortion;
        distortion.prepare(rateHz);
        DistortionSettings settings = stageOne(factor);
        // Drive and auto gain would both scale the signal; with them out of the way and a straight
        // curve, only the filters and the delay are left to measure.
        settings.stage[0].driveDb = 0;
        settings.stage[0].autoGain = false;
        publish(distortion, 0, identityPair());
        distortion.applySnap(settings, false);
        const Stereo out = render(distortion, input);
        // The first 1000 samples, about 21 ms, are left out so that the start of the filters does
        // not count.
        EXPECT_LT(maxDifference(out.left, input.left, 1000, latency), 0.01) << factor;
        EXPECT_EQ(distortion.latency(), latency);
    }
}

// --- Aliasing --------------------------------------------------------------------------------------------

TEST(Distortion, AliasesLessTheMoreItOversamples) {
    // A sine of amplitude 0.5 at 213 periods in 4096 samples (2496 Hz): its harmonics fall on the bins 213 h,
    // and since 213 and 4096 share no factor, nothing that folds back at the Nyquist frequency lands on one.
    constexpr std::size_t window = 4096;
    // Example: harmonic 13 belongs at bin 2769, beyond the Nyquist bin 2048, and folds back to
    // 4096 - 2769 = 1327. That lies between harmonics 6 (1278) and 7 (1491), so it counts as
    // aliasing.
    constexpr std::size_t periods = 213;
    constexpr double toneHz = periods * rateHz / window;
    // Comes to 1706, the last bin below 20 kHz.
    constexpr auto lastBin = static_cast<std::size_t>(20000 * window / rateHz);
    struct Row {
        std::uint64_t factor;
        double worstDb;
    };
    // Each factor has its own upper bound in dB, so a failure names the factor that got worse.
    constexpr Row rows[]{{1, -18}, {2, -29.5}, {4, -51}, {8, -93}, {16, -100}};
    for (const Row& row : rows) {
        Distortion distortion;
        distortion.prepare(rateHz);
        distortion.applySnap(stageOne(row.factor), false); // Soft Knee, 12 dB drive, auto gain
        // Half a second is rendered before the window starts, so that the window holds a settled,
        // periodic signal; otherwise start-up transients would spread over the bins and count as
        // aliasing.
        const Stereo out = render(distortion, mono(sine(24000 + window, toneHz, 0.5f)));
        const double foreignDb =
            kit::testing::foreignPowerDb(std::span(out.left).subspan(24000, window), periods, lastBin);
        EXPECT_LT(foreignDb, row.worstDb) << row.factor << "x";
        // Puts the measured value into the test report, where the distance to the bound can be
        // read even when the test passes.
        RecordProperty("aliasing_db_" + std::to_string(row.factor) + "x", std::to_string(foreignDb));
    }
}

// --- Fades -----------------------------------------------------------------------------------------------

/// The first frame from `from` on where the output leaves the delayed dry input.
std::size_t firstWetFrame(const Stereo& out, const Stereo& input, std::size_t from) {
    // The comparison is exact, which works because the dry path is an exact delay: the first
    // sample with any wet sound in it differs. Returns the length if no sample does.
    for (std::size_t i = from; i < out.left.size(); ++i) {
        if (out.left[i] != (i >= latency ? input.left[i - latency] : 0)) {
            return i;
        }
    }
    return out.left.size();
}

TEST(Distortion, SwitchingOnWarmsUpForTheLatencyThenFadesIn) {
    const Stereo input = music(20000);
    Distortion distortion;
    distortion.prepare(rateHz);
    DistortionSettings settings = stageOne(4);
    Distortion always;
    always.prepare(rateHz);
    always.applySnap(settings, false);
    // Must come after `always` has been snapped, because both objects are set up from this one
    // struct.
    settings.stage[0].on = false;
    distortion.applySnap(settings, false);
    constexpr std::size_t switchFrame = 1000;
    // Switched on before the block that starts at frame 1000 (block lengths are fixed, so find it).
    std::size_t switchedAt = 0;
    const Stereo out = render(distortion, input, [&](std::size_t frame) {
        // 0 stands for "not switched yet", which is unambiguous because the switch cannot happen
        // before frame 1000.
        if (frame >= switchFrame && switchedAt == 0) {
            switchedAt = frame;
            settings.stage[0].on = true;
        }
        distortion.applySmoothed(settings, false);
    });
    const Stereo steady = render(always, input);
    // 39 samples of the dry input while the filters fill, then the distorted sound comes in.
    EXPECT_EQ(firstWetFrame(out, input, 0), switchedAt + latency);
    const std::size_t wet = switchedAt + latency;
    EXPECT_LT(std::abs(out.left[wet] - input.left[wet - latency]), 0.01); // barely begun
    // Within about 20 ms (arrival after about 184 ms) it is the distortion that was on all along.
    EXPECT_GT(maxDifference(out.left, steady.left, wet + 960, 0), 0.01);
    // Starts about 228 ms after the switch. Both tails are cut at the same frame, so they stay
    // aligned without a delay.
    EXPECT_LT(maxDifference(std::vector<float>(out.left.begin() + 12000, out.left.end()),
                            std::vector<float>(steady.left.begin() + 12000, steady.left.end())),
              1e-4);
}

TEST(Distortion, ChangingTheOversamplingFadesToTheDryInputAndBack) {
    const Stereo input = music(40000);
    Distortion distortion;
    distortion.prepare(rateHz);
    DistortionSettings settings = stageOne(2);
    distortion.applySnap(settings, false);
    Distortion at16;
    at16.prepare(rateHz);
    at16.applySnap(stageOne(16), false);
    std::vector<std::uint32_t> latencies;
    const Stereo out = render(distortion, input, [&](std::size_t frame) {
        settings.factor = frame >= 2000 ? 16 : 2;
        distortion.applySmoothed(settings, false);
        // Recorded before every block, so a latency that changed only for a moment during the fade
        // would be caught too.
        latencies.push_back(distortion.latency());
    });
    // Somewhere after the change the output is the delayed dry input for the 39 samples of warm-up.
    std::size_t dryRun = 0;
    std::size_t longest = 0;
    for (std::size_t i = 2000; i < 20000; ++i) {
        // Counts consecutive samples that equal the delayed input exactly; one that differs resets
        // the run, so chance matches within the distorted sound do not add up to 39. Starting at
        // 2000 also keeps i - latency from wrapping below zero.
        dryRun = out.left[i] == input.left[i - latency] ? dryRun + 1 : 0;
        longest = std::max(longest, dryRun);
    }
    EXPECT_GE(longest, latency);
    EXPECT_EQ(distortion.currentFactor(), 16u);
    const Stereo steady = render(at16, input);
    EXPECT_LT(maxDifference(std::vector<float>(out.left.begin() + 30000, out.left.end()),
                            std::vector<float>(steady.left.begin() + 30000, steady.left.end())),
              1e-4);
    EXPECT_TRUE(
        std::all_of(latencies.begin(), latencies.end(), [](std::uint32_t l) { return l == latency; }));
}

TEST(Distortion, RendersOfflineAtTheLargerFactor) {
    struct Row {
        std::uint64_t live, render;
        bool offline;
        std::uint64_t expected;
    };
    // Offline the larger of the two factors applies, so 8 live with 2 for rendering stays at 8.
    // Not offline the render factor is ignored: 1 live with 4 for rendering stays at 1.
    constexpr Row rows[]{{1, 4, true, 4}, {8, 2, true, 8}, {1, 4, false, 1}, {2, 1, true, 2}};
    for (const Row& row : rows) {
        Distortion distortion;
        distortion.prepare(rateHz);
        DistortionSettings settings = stageOne(row.live);
        settings.renderFactor = row.render;
        distortion.applySnap(settings, row.offline);
        EXPECT_EQ(distortion.currentFactor(), row.expected) << row.live << " " << row.render;
    }
}

TEST(Distortion, TurningOfflineSwitchesTheFactorAtOnceWithoutAGap) {
    // Live "Off", render 4x: a bounce must not start with a fade to the dry sound and back.
    const Stereo input = music(12000);
    DistortionSettings settings = stageOne(1);
    settings.renderFactor = 4;
    Distortion distortion;
    distortion.prepare(rateHz);
    distortion.applySnap(settings, false);
    Distortion rendering; // offline from the start
    rendering.prepare(rateHz);
    rendering.applySnap(settings, true);
    std::size_t flippedAt = 0;
    const Stereo out = render(distortion, input, [&](std::size_t frame) {
        const bool offline = frame >= 4000;
        if (offline && flippedAt == 0) {
            flippedAt = frame;
        }
        distortion.applySmoothed(settings, offline);
        if (offline) {
            // Checked right after the apply call and before any sample is processed, so a change
            // that waited for a fade would fail at the first offline block.
            EXPECT_EQ(distortion.currentFactor(), 4u);
        }
    });
    const Stereo reference = render(rendering, input);
    // From the flip on it is the distortion that rendered at 4x all along, apart from the DC blockers, which
    // remember the old filter delay for their 32 ms; a fade would leave the dry input, 0.3 away.
    const auto after = [&](const std::vector<float>& v, std::size_t from) {
        return std::vector<float>(v.begin() + static_cast<std::ptrdiff_t>(from), v.end());
    };
    EXPECT_LT(maxDifference(after(out.left, flippedAt), after(reference.left, flippedAt)), 0.02);
    // 4800 frames are 100 ms, about three time constants of 32 ms: a difference of 0.02 at the
    // flip has then shrunk to about 0.0009, just under the bound.
    EXPECT_LT(maxDifference(after(out.left, flippedAt + 4800), after(reference.left, flippedAt + 4800)),
              1e-3);
}

// --- Bands and stereo ------------------------------------------------------------------------------------

using Complex = std::complex<double>;

/// The magnitude at one bin of a window of whole periods.
double binMagnitude(const std::vector<float>& samples, std::size_t from, std::size_t window,
                    std::size_t bin) {
    Complex sum = 0;
    for (std::size_t i = 0; i < window; ++i) {
        // Reducing bin * i in integers first keeps the angle within one turn and exact: bin 225 at
        // i = 4799 gives 1079775 % 4800 = 4575, or 0.953125 turns. The sum is not divided by the
        // window length, so only ratios of two results mean anything.
        const double turns = static_cast<double>(bin * i % window) / static_cast<double>(window);
        sum += static_cast<double>(samples[from + i]) * std::polar(1.0, -2 * std::numbers::pi * turns);
    }
    return std::abs(sum);
}

TEST(Distortion, ABandThatIsOffPassesClean) {
    // 750 Hz sits in the middle band (150 .. 2500 Hz); its third harmonic 2250 Hz shows the distortion.
    // 4800 samples hold 75 periods, so the harmonic is bin 225.
    constexpr std::size_t window = 4800;
    for (bool middleOn : {true, false}) {
        Distortion distortion;
        distortion.prepare(rateHz);
        DistortionSettings settings = stageOne(2);
        settings.bands = 3;
        settings.band[1].on = middleOn;
        distortion.applySnap(settings, false);
        const Stereo out = render(distortion, mono(sine(12000 + window, 750, 0.5f)));
        // Measures the third harmonic relative to the fundamental, so the level of the band
        // cancels out. The first 12000 frames, 250 ms, are skipped to let the filters settle.
        const double thirdDb = 20 * std::log10(binMagnitude(out.left, 12000, window, 225) /
                                               binMagnitude(out.left, 12000, window, 75));
        if (middleOn) {
            EXPECT_GT(thirdDb, -30);
        } else {
            EXPECT_LT(thirdDb, -70);
        }
    }
}

TEST(Distortion, SplitLowAboveSplitHighRaisesTheHighCrossover) {
    const Stereo input = music(3000);
    std::vector<Stereo> outs;
    for (float highHz : {1000.0f, 3000.0f}) {
        Distortion distortion;
        distortion.prepare(rateHz);
        DistortionSettings settings = stageOne(2);
        settings.bands = 3;
        // The low split stays at 3000 Hz while the high one asks for 1000 or 3000. Both runs must
        // end with the same crossovers, and the outputs are compared bit for bit.
        settings.splitLowHz = 3000;
        settings.splitHighHz = highHz;
        distortion.applySnap(settings, false);
        outs.push_back(render(distortion, input));
    }
    EXPECT_EQ(outs[0].left, outs[1].left);
}

TEST(Distortion, MidAndSideModesOnAMonoInput) {
    const Stereo input = mono(sine(4000, 440, 0.5f));
    const auto run = [&](std::int32_t mode) {
        Distortion distortion;
        distortion.prepare(rateHz);
        DistortionSettings settings = stageOne(4);
        settings.stage[0].stereoMode = mode;
        distortion.applySnap(settings, false);
        return render(distortion, input);
    };
    // Mid distorts a mono signal fully: as Linked does; Side leaves it as it was, 39 samples late.
    const Stereo linked = run(StereoLinked);
    const Stereo mid = run(StereoMid);
    const Stereo side = run(StereoSide);
    // Makes the next check meaningful: if Linked hardly changed the sound, Mid could match it
    // without distorting anything.
    EXPECT_GT(maxDifference(linked.left, input.left, 0, latency), 0.1);
    EXPECT_LT(maxDifference(mid.left, linked.left), 1e-5);
    EXPECT_EQ(mid.left, mid.right);
    // The side of a mono input is zero, so there is nothing to shape, and the untouched mid must
    // come out exactly.
    EXPECT_EQ(maxDifference(side.left, input.left, 0, latency), 0);
    EXPECT_EQ(maxDifference(side.right, input.right, 0, latency), 0);
}

TEST(Distortion, ChangingTheStereoModeFadesTheStageOutAndIn) {
    const Stereo input = music(20000);
    Distortion distortion;
    distortion.prepare(rateHz);
    DistortionSettings settings = stageOne(1);
    distortion.applySnap(settings, false);
    const Stereo out = render(distortion, input, [&](std::size_t frame) {
        settings.stage[0].stereoMode = frame >= 2000 ? StereoMid : StereoLinked;
        distortion.applySmoothed(settings, false);
    });
    // Faded out (10 ms, reaching 0 after about 92 ms): one moment of the plain delayed input ...
    std::size_t dryAt = 0;
    for (std::size_t i = 2000; i < out.left.size() && dryAt == 0; ++i) {
        // Both channels must match at the same sample, because a distorted wave crosses the dry
        // one now and then in a single channel. The loop ends at the first hit.
        if (std::abs(out.left[i] - input.left[i - latency]) < 1e-6f &&
            std::abs(out.right[i] - input.right[i - latency]) < 1e-6f) {
            dryAt = i;
        }
    }
    // The limits are frames 4400 and 9200; 92 ms after the change would be about frame 6416.
    EXPECT_GT(dryAt, 2000 + 0.05 * rateHz);
    EXPECT_LT(dryAt, 2000 + 0.15 * rateHz);
    // ... then in again as Mid: the side passes clean, so left - right is the dry one.
    for (std::size_t i = 19000; i < 20000; ++i) {
        // Left - right is twice the side, so shaping the mid alone leaves this difference at its
        // dry value even though both channels are distorted.
        const float dry = input.left[i - latency] - input.right[i - latency];
        ASSERT_NEAR(out.left[i] - out.right[i], dry, 1e-5f) << i;
    }
}

// --- Curves ----------------------------------------------------------------------------------------------

TEST(Distortion, ANewCurveIsCrossfadedInAndBDoesNotCountAtMorphZero) {
    const Stereo input = music(16000);
    const auto run = [&](std::uint64_t b, bool change) {
        Distortion distortion;
        distortion.prepare(rateHz);
        DistortionSettings settings = stageOne(2);
        publish(distortion, 0, pairOf(softKnee, b));
        distortion.applySnap(settings, false);
        return render(distortion, input, [&](std::size_t frame) {
            // The span equals the longest block, so at least one block starts inside it. Several
            // short ones may, and then the same pair is simply published again.
            if (change && frame >= 1000 && frame < 1032) {
                publish(distortion, 0, pairOf(brick, b));
            }
            distortion.applySmoothed(settings, false);
        });
    };
    const Stereo softKneeWithArc = run(arc, false);
    // The morph stays at 0, where only curve A counts, so exchanging B must not alter a single
    // bit.
    EXPECT_EQ(softKneeWithArc.left, run(sineFold, false).left);
    const Stereo changed = run(arc, true);
    Distortion brickFromStart;
    brickFromStart.prepare(rateHz);
    publish(brickFromStart, 0, pairOf(brick, arc));
    brickFromStart.applySnap(stageOne(2), false);
    const Stereo brickOut = render(brickFromStart, input);
    // Before the change it is Soft Knee; 20 ms later it is on its way; after 250 ms it is Brick.
    EXPECT_EQ(std::vector<float>(changed.left.begin(), changed.left.begin() + 1000),
              std::vector<float>(softKneeWithArc.left.begin(), softKneeWithArc.left.begin() + 1000));
    // About 20 ms after the change the output must still differ from Brick; a jump straight to the
    // new curve would fail here.
    EXPECT_GT(maxDifference(std::vector<float>(changed.left.begin() + 2000, changed.left.begin() + 2100),
                            std::vector<float>(brickOut.left.begin() + 2000, brickOut.left.begin() + 2100)),
              1e-3);
    EXPECT_LT(maxDifference(std::vector<float>(changed.left.begin() + 14000, changed.left.end()),
                            std::vector<float>(brickOut.left.begin() + 14000, brickOut.left.end())),
              1e-4);
}

TEST(Distortion, CurvesKeepComingAt192kHz) {
    // At 192 kHz a 20 ms glide's last steps are too small to change a float: the crossfade must still end,
    // or the pair published behind it would wait for ever.
    constexpr double fastRateHz = 192000;
    Distortion distortion;
    distortion.prepare(fastRateHz);
    const DistortionSettings settings = stageOne(1);
    distortion.applySnap(settings, false);
    std::vector<float> left(64, 0.1f);
    std::vector<float> right(64, -0.1f);
    publish(distortion, 0, pairOf(arc, arc));
    distortion.applySmoothed(settings, false); // takes Arc, starts the crossfade
    // Published while the crossfade to Arc is running, so it has to wait in the intake; hasNew()
    // stays true until a later apply call takes it.
    publish(distortion, 0, pairOf(brick, brick));
    bool taken = false;
    // At most 6000 blocks of 32 frames, one second at this rate. The same buffers are processed in
    // place again and again, so the sound feeds back into itself; only the state of the intake is
    // judged.
    for (std::size_t block = 0; block < 192000 / 32 && !taken; ++block) {
        distortion.applySmoothed(settings, false);
        distortion.process(left.data(), right.data(), 32);
        taken = !distortion.intake(0).hasNew();
    }
    EXPECT_TRUE(taken);
}

TEST(Distortion, TheDcBlockerTakesOutTheOffsetOfABias) {
    Distortion distortion;
    distortion.prepare(rateHz);
    DistortionSettings settings = stageOne(1);
    settings.stage[0].bias = 1;
    distortion.applySnap(settings, false);
    const Stereo out = render(distortion, music(48000, 0.2f));
    // 5 Hz: a time constant of about 32 ms; after a second the offset is gone.
    double mean = 0;
    // The 4800 samples span 100 ms, which holds 11, 173 and 527 whole periods of the three tones.
    // They and their distortion products, multiples of 10 Hz, average out, and the mean shows the
    // offset alone.
    for (std::size_t i = 43200; i < 48000; ++i) {
        mean += static_cast<double>(out.left[i]);
    }
    EXPECT_LT(std::abs(mean / 4800), 1e-3);
}

TEST(Distortion, SilenceStaysSilentAtAnyBiasWhereverTheFiltersStartOver) {
    // A biased curve shapes silence into a constant; a DC blocker that started from 0 would let it through
    // as a step (of up to 0.7 here) that fades over 32 ms.
    struct Row {
        const char* name;
        // `before` edits the settings ahead of applySnap. `after` edits them right behind it, but
        // the distortion learns of that only through the applySmoothed calls from frame 1000 on.
        std::function<void(DistortionSettings&)> before, after; ///< the settings, then at frame 1000
    };
    const Row rows[]{
        {"snapped", [](DistortionSettings&) {}, [](DistortionSettings&) {}},
        {"switched on from silence", [](DistortionSettings& s) { s.stage[0].on = s.stage[1].on = false; },
         [](DistortionSettings& s) { s.stage[0].on = s.stage[1].on = true; }},
        {"oversampling changed", [](DistortionSettings& s) { s.factor = 2; },
         [](DistortionSettings& s) { s.factor = 8; }},
        {"bands changed", [](DistortionSettings&) {}, [](DistortionSettings& s) { s.bands = 3; }},
    };
    for (const Row& row : rows) {
        // Covers a small bias and both extremes, since the constant that silence turns into
        // depends on size and sign.
        for (const float bias : {0.15f, -1.0f, 1.0f}) {
            DistortionSettings settings = stageOne(1);
            settings.stage[0].bias = bias;
            // The second stage is on as well, in mid/side and with a pair of its own, so its
            // filters too must start settled on the constant.
            settings.stage[1] = {true, 6, 0.3f, 0.5f, true, 0, StereoMidSide};
            row.before(settings);
            Distortion distortion;
            distortion.prepare(rateHz);
            publish(distortion, 1, pairOf(warmRound, arc));
            distortion.applySnap(settings, false);
            row.after(settings);
            const Stereo out =
                render(distortion, mono(std::vector<float>(24000, 0.0f)), [&](std::size_t frame) {
                    if (frame >= 1000) {
                        distortion.applySmoothed(settings, false);
                    }
                });
            // The comparison covers the whole run from sample 0, so a click at the start fails as
            // surely as one at the change.
            EXPECT_LT(maxDifference(out.left, std::vector<float>(out.left.size())), 1e-6)
                << row.name << ", bias " << bias;
            EXPECT_LT(maxDifference(out.right, std::vector<float>(out.right.size())), 1e-6)
                << row.name << ", bias " << bias;
        }
    }
}

TEST(Distortion, TheLookupStaysInsideTheTable) {
    CurveBank bank;
    bank.take(pairOf(arc, softKnee));
    // A morph of 0 selects curve A alone, so the expected values can be read straight from its
    // table.
    bank.blend(0);
    const CurveValues& a = bank.pair.a;
    // By the table's spacing, 1 falls on the last point, 4096, and -1 on point 0. An input of 2
    // would be point 6144, far past the end, so it has to be held at the last one.
    const float x[4]{1, 2, -1, std::numeric_limits<float>::quiet_NaN()};
    float y[4]{};
    lookupBlend(bank, x, y);
    EXPECT_NEAR(y[0], a[4096], 1e-6);
    EXPECT_NEAR(y[1], a[4096], 1e-6);
    EXPECT_EQ(y[2], a[0]);
    EXPECT_EQ(y[3], a[0]); // NaN reads as -1, never outside
}

TEST(Distortion, SamplesThatAreNotFiniteCountAsZero) {
    const Stereo clean = music(2000);
    Stereo dirty = clean;
    Stereo zeroed = clean;
    // Two neighbouring samples and two isolated ones, so that bad input is met both in a row and
    // alone. The left channel gets NaN, the right one -infinity at even and +infinity at odd
    // indices.
    for (std::size_t i : {100u, 101u, 777u, 1500u}) {
        dirty.left[i] = std::numeric_limits<float>::quiet_NaN();
        dirty.right[i] =
            i % 2 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        zeroed.left[i] = zeroed.right[i] = 0;
    }
    const auto run = [](const Stereo& input) {
        Distortion distortion;
        distortion.prepare(rateHz);
        distortion.applySnap(stageOne(4), false);
        return render(distortion, input);
    };
    const Stereo a = run(dirty);
    const Stereo b = run(zeroed);
    // Exact equality also shows that nothing lingers: a NaN that got into a filter's memory would
    // spread to later samples, and NaN never compares equal.
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(HalfBandFir, PassesDcAndHasEveryOtherTapZero) {
    for (std::size_t taps : {17u, 65u}) {
        std::vector<double> h(taps);
        designHalfBand(h);
        double sum = 0;
        for (std::size_t k = 0; k < taps; ++k) {
            sum += h[k];
            // Exact symmetry around the centre gives the filter a linear phase, so it delays every
            // frequency by the same time.
            EXPECT_EQ(h[k], h[taps - 1 - k]);
            // The distance from the centre tap has to be signed; with unsigned values the taps
            // left of the centre would wrap to huge numbers. With 17 taps the centre is 8, and
            // taps 0, 2, 4, 6, 10, 12, 14 and 16 must be zero.
            const auto a = static_cast<std::ptrdiff_t>(k) - static_cast<std::ptrdiff_t>(taps / 2);
            if (a != 0 && a % 2 == 0) {
                EXPECT_EQ(h[k], 0);
            }
        }
        // The taps add up to the gain at 0 Hz, so a constant passes unchanged. The centre tap
        // supplies about half of it and the taps at odd distances the rest.
        EXPECT_NEAR(sum, 1, 1e-15);
        EXPECT_NEAR(h[taps / 2], 0.5, 1e-3);
    }
}

} // namespace
} // namespace qov::varlok
