/*
 * Checks the stages tuned to a note, feedback, ring modulator and comb, along with the delay line
 * that two of them loop through. Closed-form theory covers tuning, resonance, damping and
 * sidebands; shared tables then cover fading, limits and faulty input for all three. Finally each
 * stage is run in random sub-blocks against a plain model with the same settings and key changes.
 * The models share the note, pitch and delay line helpers, and they step their glides before use,
 * so stage and model must agree sample by sample to within 1e-4.
 */
#include "tests/varlok/chain/FilterTheory.h"
#include "tests/varlok/chain/StageProbe.h"
#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/stages/Comb.h"
#include "varlok/chain/stages/DelayLine.h"
#include "varlok/chain/stages/Feedback.h"
#include "varlok/chain/stages/Ring.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

using namespace qov::varlok;
using namespace varlok_test;

namespace {

constexpr double rate = 48000;
constexpr double pi = std::numbers::pi;

// Twelve notes to the octave with note 69 at 440 Hz: note 45 gives 110 Hz and note 33 gives 55 Hz.
// Fractions are allowed, so 44.5 is 50 cents below note 45.
double pitchHz(double note) {
    return 440 * std::pow(2.0, (note - 69) / 12);
}

NoteTuning fixedNote(float note) {
    return {.note = note};
}

/// (1 - c)^n for the glide coefficient of `ms`: how much of a step is still to go after n samples.
double remaining(double ms, double samples) {
    // The per-sample factor is exp(-1000 / (ms * rate)). For a 10 ms glide, 480 samples leave
    // exp(-1), about 0.37, and 960 leave about 0.14.
    return std::pow(std::exp(-1000 / (ms * rate)), samples);
}

// The caller names the stage and the settings type is deduced. `prepare` must come first because
// glides and line lengths follow from the sample rate; `applySnap` then starts the stage on its
// targets.
template <class Stage, class Settings> Stage snapped(const Settings& settings, double rateHz = rate) {
    Stage stage;
    stage.prepare(rateHz);
    stage.applySnap(settings);
    return stage;
}

// ---------------------------------------------------------------------------------------------------------
// The tuned delay line

TEST(DelayLine, DelaysASineByThePeriodExactlyAtItsFrequency) {
    // `wholeDelay` is floor(d - 0.5) of the held delay, which leaves a fraction from 0.5 up to 1.5
    // for the allpass. So 2.3 splits into 1 and 1.3, while 2.6 splits into 2 and 0.6.
    struct Row {
        double periodSamples, hz;
        std::size_t wholeDelay;
        double heldDelay; // the delay after the line's limits
    };
    // The line holds one period at 20 Hz (2402 samples at 48 kHz), so it is 4096 long.
    constexpr Row rows[]{
        {48000.0 / 440, 440, 108, 48000.0 / 440}, // an A4 loop: 108 whole samples and an allpass of 1.09
        {1.5, 1000, 1, 1.5},
        {2.3, 5000, 1, 2.3},
        {2.6, 100, 2, 2.6},
        {1000.25, 30, 999, 1000.25},
        {0.7, 1000, 1, 1.5},      // held at the shortest delay
        {5000, 20, 4093, 4094.0}, // held at length - 2
    };
    for (const Row& row : rows) {
        DelayLine line;
        line.allocate(2402);
        ASSERT_EQ(line.length(), 4096u);
        // The allpass gives the exact delay at a single frequency, so the line must be tuned to
        // the one that the test sends through it.
        const double w = 2 * pi * row.hz / rate;
        line.setDelay(row.periodSamples, w);
        EXPECT_EQ(line.wholeDelay(), row.wholeDelay) << row.periodSamples;

        double worst = 0;
        for (std::size_t n = 0; n < 12000; ++n) {
            const double t = static_cast<double>(n);
            float out[4]; // left and right, with the right channel fed the inverted sine
            // Reading before writing defines the delay: the sample written in this pass is first
            // seen at a delay of one in the next.
            line.read().store(out);
            const auto x = static_cast<float>(std::sin(w * t));
            line.write(kit::dsp::Float4(x, -x, 0, 0));
            // Half the run is left for the line to fill, the longest delay being 4094 samples, and
            // for the allpass to settle.
            if (n >= 6000) {
                const double expected = std::sin(w * (t - row.heldDelay));
                worst = std::max({worst, std::abs(static_cast<double>(out[0]) - expected),
                                  std::abs(static_cast<double>(out[1]) + expected)});
            }
        }
        EXPECT_LT(worst, 2e-5) << row.periodSamples << " samples at " << row.hz << " Hz";
    }
}

// ---------------------------------------------------------------------------------------------------------
// Tuning

TEST(TunedStages, TuneToTheNoteOrToTheKeyWithinTheirLimits) {
    struct Row {
        const char* what{};
        NoteTuning tuning;
        float ratio{};
        std::optional<float> key;
        // The two columns differ because the loops are held between 20 Hz and a quarter of the
        // rate, while the carrier follows the ratio and stops at 0.45 of the rate. Key 127
        // transposed by 48 is far above both, giving 12000 and 21600 Hz.
        double loopHz{}, carrierHz{}; // Feedback and Comb; Ring
    };
    const double a4 = 440, c3 = pitchHz(48);
    const Row rows[]{
        {"fixed A4", fixedNote(69), 1, {}, a4, a4},
        {"Follow, Transpose -12, key 60", {.note = 33, .follow = true, .transpose = -12}, 1, 60, c3, c3},
        {"Follow off ignores the key", fixedNote(33), 1, 60, 55, 55},
        {"Follow before any note rings at A1", {.note = 69, .follow = true}, 1, {}, 55, 55},
        {"+100 cents", {.note = 69, .cents = 100}, 1, {}, pitchHz(70), pitchHz(70)},
        {"-50 cents on the key", {.cents = -50, .follow = true}, 1, 45, pitchHz(44.5), pitchHz(44.5)},
        {"note 0 holds the loops at 20 Hz", fixedNote(0), 1, {}, 20, pitchHz(0)},
        {"note 127 holds the loops at a quarter of the rate", fixedNote(127), 1, {}, 12000, pitchHz(127)},
        {"ratio 2 is an octave up", fixedNote(69), 2, {}, a4, 880},
        {"ratio 0.125 is three octaves down", fixedNote(69), 0.125f, {}, a4, 55},
        {"ratio 20 is held at 16", fixedNote(45), 20, {}, 110, 1760},
        {"the carrier stops at 0.45 of the rate", {.follow = true, .transpose = 48}, 2, 127, 12000, 21600},
    };
    for (const Row& row : rows) {
        Feedback feedback = snapped<Feedback>(FeedbackSettings{.on = true, .tuning = row.tuning});
        Ring ring = snapped<Ring>(RingSettings{.on = true, .tuning = row.tuning, .ratio = row.ratio});
        Comb comb = snapped<Comb>(CombSettings{.on = true, .tuning = row.tuning});
        // `noteOn` starts a glide and does not snap, so the pitch reaches the key some time after
        // this call. An empty key leaves the stages on their tuning before any note.
        if (row.key) {
            feedback.noteOn(*row.key);
            ring.noteOn(*row.key);
            comb.noteOn(*row.key);
        }
        // Twenty times the 10 ms glide time. Silence is enough, since the pitch moves with the
        // frames processed and not with the signal.
        const std::vector<float> silence(9600); // 200 ms: the note glide has arrived
        processMono(feedback, silence);
        processMono(ring, silence);
        processMono(comb, silence);
        // The tolerance is relative: 1e-4 of the pitch is about 0.17 cents on any note.
        EXPECT_NEAR(feedback.tunedHz(), row.loopHz, 1e-4 * row.loopHz) << row.what;
        EXPECT_NEAR(comb.tunedHz(), row.loopHz, 1e-4 * row.loopHz) << row.what;
        EXPECT_NEAR(ring.carrierHz(), row.carrierHz, 1e-4 * row.carrierHz) << row.what;
    }
}

TEST(TunedStages, ANoteOnGlidesOverTenMilliseconds) {
    const NoteTuning follow{.follow = true};
    Feedback feedback = snapped<Feedback>(FeedbackSettings{.on = true, .tuning = follow});
    Ring ring = snapped<Ring>(RingSettings{.on = true, .tuning = follow});
    Comb comb = snapped<Comb>(CombSettings{.on = true, .tuning = follow});
    feedback.noteOn(48);
    ring.noteOn(48);
    comb.noteOn(48);
    // Until the first note-on Follow tunes to A1 (33); then the note moves 1 - e^-1 of the way in 10 ms.
    for (const double ms : {0.0, 2.0, 10.0, 30.0}) {
        const auto samples = static_cast<std::size_t>(ms * rate / 1000);
        // Copies of the stages just after the note-on, so each time is measured from the same
        // start and not on top of the previous run.
        Feedback f = feedback;
        Ring r = ring;
        Comb c = comb;
        if (samples > 0) {
            const std::vector<float> silence(samples);
            processMono(f, silence);
            processMono(r, silence);
            processMono(c, silence);
        }
        // The glide is exponential in notes, not in Hz. After 10 ms, 15 * 0.37 = 5.5 notes of the
        // way are left, so the note is about 42.5 and the pitch about 95 Hz.
        const double expectedHz = pitchHz(48 - 15 * remaining(10, static_cast<double>(samples)));
        EXPECT_NEAR(f.tunedHz(), expectedHz, 2e-4 * expectedHz) << ms << " ms";
        EXPECT_NEAR(r.carrierHz(), expectedHz, 2e-4 * expectedHz) << ms << " ms";
        EXPECT_NEAR(c.tunedHz(), expectedHz, 2e-4 * expectedHz) << ms << " ms";
    }
}

// ---------------------------------------------------------------------------------------------------------
// What each stage does to the sound

TEST(Ring, MovesTheInputToTheSumAndDifferenceOfTheCarrier) {
    // The carrier is the note's 440 Hz times the ratio. With ratio 1 and mix 1 an input of 1000 Hz
    // becomes 560 and 1440 Hz at half its amplitude each; with mix 0.5 half of the input stays and
    // each sideband has a quarter.
    struct Row {
        float ratio, mix;
        double carrierHz;
    };
    constexpr Row rows[]{{1, 1, 440}, {1, 0.5f, 440}, {2, 1, 880}, {0.25f, 0.8f, 110}};
    constexpr double inputHz = 1000;
    for (const Row& row : rows) {
        Ring ring = snapped<Ring>(
            RingSettings{.on = true, .tuning = fixedNote(69), .ratio = row.ratio, .mix = row.mix});
        // One second of whole-Hz tones, so `toneAt` sees whole cycles and the components do not
        // leak into one another.
        const std::vector<float> out = processMono(ring, sineWave(inputHz, 1, 48000, rate));
        // x (1 - mix + mix sin(carrier)): sin a sin b = (cos(a - b) - cos(a + b)) / 2.
        const auto at = [&](double hz) { return std::abs(toneAt(out, 0, hz, rate)); };
        EXPECT_NEAR(at(inputHz), 1 - row.mix, 1e-4) << row.ratio << " " << row.mix;
        EXPECT_NEAR(at(inputHz - row.carrierHz), row.mix / 2, 1e-4) << row.ratio << " " << row.mix;
        EXPECT_NEAR(at(inputHz + row.carrierHz), row.mix / 2, 1e-4) << row.ratio << " " << row.mix;
        EXPECT_NEAR(at(row.carrierHz), 0, 1e-4) << "no carrier leaks through";
    }
}

TEST(Comb, ResonatesOnTheNoteOrOnItsOddHalvesWhenNegative) {
    constexpr float resonance = 0.9f;
    constexpr double g = resonance;
    // About 109.09 samples. The theory uses the fractional period, so a line rounded to whole
    // samples would miss the expected gains on the flanks.
    const double loopSamples = rate / 440; // A4
    // y = g p y(n - D) + (1 - g) x: peaks of 1 where p e^(-jwD) = 1, dips of (1 - g) / (1 + g) between.
    const auto theoryDb = [&](bool negative, double hz) {
        const std::complex<double> loop = std::polar(1.0, -2 * pi * hz / rate * loopSamples);
        // A negative loop inverts each pass, which moves the peaks to where a pass is half a turn
        // off: 220 and 660 Hz in place of 440 and 880. Peaks are at 0 dB, and the dips at 0.1 /
        // 1.9 are about -25.6 dB.
        const double polarity = negative ? -1 : 1;
        return 20 * std::log10(std::abs((1.0 - g) / (1.0 - polarity * g * loop)));
    };
    struct Row {
        bool negative;
        int hz;
    };
    // The table takes peaks and dips for both signs, plus 445 and 225 Hz. Those lie 5 Hz off a
    // peak, on a steep flank where a small error in tuning changes the gain much more than it does
    // at the peak.
    constexpr Row rows[]{{false, 440}, {false, 880}, {false, 660}, {false, 445}, {false, 220},
                         {true, 220},  {true, 660},  {true, 440},  {true, 225}};
    for (const Row& row : rows) {
        Comb comb = snapped<Comb>(CombSettings{
            .on = true, .tuning = fixedNote(69), .resonance = resonance, .negative = row.negative});
        const double gainDb =
            settledGain([&](float* l, float* r, std::size_t n) { comb.process(l, r, n); }, row.hz, 48000)
                .leftDb;
        EXPECT_NEAR(gainDb, theoryDb(row.negative, row.hz), 0.05)
            << row.hz << " Hz, negative " << row.negative;
    }
}

TEST(Feedback, RingsInTuneOnItsNoteHoweverDarkTheDamping) {
    struct Row {
        float note, amount, dampingHz;
    };
    // The second row is the hard one: damping at 200 Hz delays a 110 Hz tone by many samples,
    // which the line has to make up for. The notes are all A's, whose whole-Hz pitches suit the
    // one-second window of `toneAt`.
    constexpr Row rows[]{
        {45, 0.9f, 8000}, {45, 0.9f, 200}, {81, 0.8f, 1000}, {33, 0.9f, 20000}, {93, 0.7f, 300}};
    for (const Row& row : rows) {
        const double hz = pitchHz(row.note);
        Feedback feedback = snapped<Feedback>(FeedbackSettings{
            .on = true, .tuning = fixedNote(row.note), .amount = row.amount, .dampingHz = row.dampingHz});
        // An amplitude of 1e-3 keeps the loop's tanh in its linear part, as the theory assumes,
        // even where the ringing builds up to several times the input.
        const std::vector<float> input = sineWave(hz, 1e-3, 144000, rate);
        std::vector<float> wet = processMono(feedback, input);
        // The stage adds its ringing to the input, so subtracting the input leaves the ringing
        // alone.
        for (std::size_t n = 0; n < wet.size(); ++n) {
            wet[n] -= input[n];
        }
        // Ringing h = a L(e^jw) e^(-jw D) (h + x), L the one-pole damping low-pass and D the line's delay. In
        // tune, L's phase and the line's make one whole turn at the note, so h / x = a |L| / (1 - a |L|):
        // in phase with the input and as loud as the loop gain allows.
        const double m = std::exp(-2 * pi * std::min<double>(row.dampingHz, 0.45 * rate) / rate);
        // Gain of the one-pole low-pass at the note. For note 45 with damping at 200 Hz it is
        // about 0.876, so an amount of 0.9 gives a loop gain of 0.79 and ringing 3.7 times as loud
        // as the input.
        const double lowPass = std::abs((1 - m) / (1.0 - m * std::polar(1.0, -2 * pi * hz / rate)));
        const double a = row.amount;
        const double expected = 1e-3 * a * lowPass / (1.0 - a * lowPass);
        const std::complex<double> measured = toneAt(wet, 96000, hz, rate); // settled after 2 s
        EXPECT_NEAR(std::abs(measured) / std::abs(expected), 1, 0.01) << row.note << " " << row.dampingHz;
        // The phase is the more direct test of tuning: a loop that is slightly too long or too
        // short turns the ringing away from the input before its level drops much.
        EXPECT_NEAR(std::arg(measured), 0, 0.01) << row.note << " " << row.dampingHz;
    }
}

TEST(Feedback, ToneSplitsTheRingingAtOneKilohertz) {
    constexpr float tones[]{1, -1, 0.5f, -0.5f};
    // Coefficient of the one-pole low-pass at 1 kHz that divides the ringing into low and high
    // parts; the high part is what remains after subtracting the low one.
    const double split = std::exp(-2 * pi * 1000 / rate);
    for (const float note : {45.0f, 105.0f}) { // 110 Hz and 3520 Hz
        const double hz = pitchHz(note);
        const std::vector<float> input = sineWave(hz, 1e-3, 96000, rate);
        // Returns the complex ringing at the note, because the low and high parts differ in phase
        // and have to be added as vectors.
        const auto ringing = [&](float tone) {
            Feedback feedback =
                snapped<Feedback>(FeedbackSettings{.on = true, .tuning = fixedNote(note), .tone = tone});
            std::vector<float> out = processMono(feedback, input);
            for (std::size_t n = 0; n < out.size(); ++n) {
                out[n] -= input[n];
            }
            return toneAt(out, 48000, hz, rate);
        };
        // Tone 0 leaves the ringing whole. Dividing by it cancels the loop's own gain, which works
        // because the tone split comes after the loop and does not change what is fed back.
        const std::complex<double> whole = ringing(0);
        const std::complex<double> low = (1 - split) / (1.0 - split * std::polar(1.0, -2 * pi * hz / rate));
        for (const float tone : tones) {
            // A positive tone turns the low part down and a negative one the high part, while the
            // other stays at full level. At 1 only the high part is left, at -1 only the low part.
            const double highGain = tone >= 0 ? 1 : 1 + tone;
            const double lowGain = tone >= 0 ? 1 - tone : 1;
            const std::complex<double> expected = highGain * (1.0 - low) + lowGain * low;
            EXPECT_NEAR(std::abs(ringing(tone) / whole), std::abs(expected), 2e-3)
                << hz << " Hz, tone " << tone;
        }
    }
}

TEST(TunedStages, LoopsStayBoundedAtTheirHighestSettings) {
    Noise noise;
    std::vector<float> loud(48000);
    for (float& x : loud) {
        x = 200 * noise.next(); // +-100
    }
    // An amount of 1 is the highest the loop accepts, so the tanh alone keeps the ringing from
    // building up under an input of this size.
    Feedback feedback = snapped<Feedback>(FeedbackSettings{.on = true, .tuning = fixedNote(45), .amount = 1});
    const std::vector<float> ringing = processMono(feedback, loud);
    // tanh(k d) / k * amount stays below 1 at drive 0, and with tone 0 that is all that is added.
    for (std::size_t n = 0; n < loud.size(); ++n) {
        // The difference is the added ringing. The small excess over 1 is rounding, because the
        // sum was stored at a magnitude near 100.
        ASSERT_LE(std::abs(ringing[n] - loud[n]), 1.00001f) << n; // and the rounding of x + 1
    }
    Comb comb = snapped<Comb>(CombSettings{.on = true, .tuning = fixedNote(45), .resonance = 0.99f});
    const std::vector<float> combed = processMono(comb, loud);
    // The line holds less than 4, and the allpass that it is read through passes at most 1 + 2 |a| < 2 times
    // its input's peak, so |y| < 0.99 * 8 + 0.01 * 100. Without the limit it would ring up to about 100.
    for (std::size_t n = 0; n < loud.size(); ++n) {
        ASSERT_LE(std::abs(combed[n]), 8.93f) << n;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Switching, limits and faults, for all three stages

/// One tuned stage behind plain functions, so that one table covers all three.
struct AnyStage {
    // `name` labels failures, `set` changes the on state and leaves the other settings as given,
    // and `process` runs a whole stereo signal in place.
    std::string name;
    std::function<void(bool on)> set;
    std::function<void(std::vector<float>&, std::vector<float>&)> process;
};

// The two functions hold the same stage through a shared pointer, so switching acts on the stage
// that is being processed. Copying an `AnyStage` therefore shares its stage and does not make a
// second one.
AnyStage anyFeedback(FeedbackSettings settings) {
    auto stage = std::make_shared<Feedback>(snapped<Feedback>(settings));
    return {"Feedback",
            [stage, settings](bool on) mutable {
                // Changes the lambda's own copy of the settings, which is why it is mutable, and
                // uses `apply` so that the switch fades instead of jumping.
                settings.on = on;
                stage->apply(settings);
            },
            [stage](std::vector<float>& l, std::vector<float>& r) { processInBlocks(*stage, l, r); }};
}

// Holds its stage like `anyFeedback`; two calls give two independent ring modulators.
AnyStage anyRing(RingSettings settings) {
    auto stage = std::make_shared<Ring>(snapped<Ring>(settings));
    return {"Ring",
            [stage, settings](bool on) mutable {
                settings.on = on;
                stage->apply(settings);
            },
            [stage](std::vector<float>& l, std::vector<float>& r) { processInBlocks(*stage, l, r); }};
}

// Same ownership as the others: the comb and its lines live as long as one of the two functions
// does.
AnyStage anyComb(CombSettings settings) {
    auto stage = std::make_shared<Comb>(snapped<Comb>(settings));
    return {"Comb",
            [stage, settings](bool on) mutable {
                settings.on = on;
                stage->apply(settings);
            },
            [stage](std::vector<float>& l, std::vector<float>& r) { processInBlocks(*stage, l, r); }};
}

/// A pair of fresh stages of each kind, switched on, with a mix that lets every part of them show.
std::vector<std::pair<AnyStage, AnyStage>> stagePairs() {
    const FeedbackSettings feedback{
        .on = true, .tuning = fixedNote(45), .amount = 0.8f, .tone = 0.2f, .mix = 0.7f};
    const RingSettings ring{.on = true, .tuning = fixedNote(57), .ratio = 1.5f, .mix = 0.6f};
    const CombSettings comb{.on = true, .tuning = fixedNote(52), .resonance = 0.85f, .mix = 0.9f};
    // Both halves of a pair come from separate calls with equal settings. They behave alike
    // without sharing state, so a test can disturb one and use the other as its reference.
    std::vector<std::pair<AnyStage, AnyStage>> pairs;
    pairs.emplace_back(anyFeedback(feedback), anyFeedback(feedback));
    pairs.emplace_back(anyRing(ring), anyRing(ring));
    pairs.emplace_back(anyComb(comb), anyComb(comb));
    return pairs;
}

// Takes the generator by reference, so consecutive calls continue the sequence and give different
// blocks.
std::vector<float> noiseBlock(std::size_t frames, Noise& noise) {
    std::vector<float> block(frames);
    for (float& x : block) {
        x = noise.next();
    }
    return block;
}

TEST(TunedStages, TurningOffFadesOverTenMillisecondsThenClearsTheLines) {
    // The references point into the returned vector, which the loop keeps alive until it ends.
    for (auto& [switched, kept] : stagePairs()) {
        Noise noise;
        // The warm-up fills the loops in both stages with the same ringing; a loop that is empty
        // when switched off would have nothing to fade or to clear.
        std::vector<float> warmL = noiseBlock(9600, noise), warmR = warmL;
        std::vector<float> keptL = warmL, keptR = warmR;
        switched.process(warmL, warmR);
        kept.process(keptL, keptR);

        // What the stage adds scales with its on weight, which falls by (1 - c) per sample from 1.
        switched.set(false);
        const std::vector<float> input = noiseBlock(9600, noise);
        std::vector<float> offL = input, offR = input, onL = input, onR = input;
        switched.process(offL, offR);
        kept.process(onL, onR);
        // Sample n has seen n + 1 steps of the fade, so these offsets expect about 0.998, 0.90,
        // 0.37 and 0.14 of the added signal, as long as the search below does not move on.
        for (std::size_t n : {0u, 47u, 479u, 959u}) {
            while (std::abs(onL[n] - input[n]) < 0.02f) { // a sample where the stage adds enough to measure
                ++n;
            }
            const double expected = remaining(10, static_cast<double>(n + 1));
            // Both stages still run the same loop during the fade, because the on weight scales
            // just the output. The ratio of what they add is therefore the weight itself.
            EXPECT_NEAR((offL[n] - input[n]) / (onL[n] - input[n]), expected, 1e-3)
                << switched.name << " " << n;
        }
        // Within 100 ms it is silent, passes the input untouched and has forgotten its ringing.
        for (std::size_t n = 4800; n < input.size(); ++n) {
            // Exact equality needs the weight to land on 0 and not merely come close, since any
            // remainder would still add a trace of the effect.
            ASSERT_EQ(offL[n], input[n]) << switched.name << " " << n;
        }
        // Switching on again into silence makes leftover contents audible: with cleared lines
        // there is nothing to circulate, and the output is exactly zero from the first sample.
        switched.set(true);
        std::vector<float> silenceL(4800), silenceR(4800);
        switched.process(silenceL, silenceR);
        for (std::size_t n = 0; n < silenceL.size(); ++n) {
            ASSERT_EQ(silenceL[n], 0.0f) << switched.name << " rings on after being switched off, at " << n;
        }
    }
}

TEST(TunedStages, PassTheInputUntouchedWithNothingToAdd) {
    // The effect is absent for different reasons here: mix 0, a loop amount of 0 despite 12 dB of
    // drive, and the stage being off at full mix. In each case the added term is an exact zero, so
    // the comparison needs no tolerance.
    const std::vector<AnyStage> stages{
        anyFeedback({.on = true, .tuning = fixedNote(45), .amount = 0.9f, .mix = 0}),
        anyFeedback({.on = true, .tuning = fixedNote(45), .amount = 0, .driveDb = 12, .mix = 1}),
        anyRing({.on = true, .tuning = fixedNote(57), .mix = 0}),
        anyComb({.on = true, .tuning = fixedNote(57), .resonance = 0.9f, .mix = 0}),
        anyComb({.on = false, .tuning = fixedNote(57), .resonance = 0.9f, .mix = 1}),
    };
    Noise noise;
    const std::vector<float> input = noiseBlock(4800, noise);
    for (const AnyStage& stage : stages) {
        std::vector<float> left = input, right = input;
        stage.process(left, right);
        EXPECT_EQ(left, input) << stage.name;
        EXPECT_EQ(right, input) << stage.name;
    }
}

TEST(TunedStages, SettingsBeyondTheirRangeAreHeldAtItsEnds) {
    // `given` holds settings outside the range and `limit` the same ones at its end. Equal output
    // to the last bit shows that the value is clamped before use, not merely limited in its
    // effect.
    struct Case {
        AnyStage given, limit;
    };
    const Case cases[]{
        {anyComb({.on = true, .tuning = fixedNote(50), .resonance = 1.5f}),
         anyComb({.on = true, .tuning = fixedNote(50), .resonance = 0.99f})},
        {anyRing({.on = true, .tuning = fixedNote(50), .ratio = 20, .mix = 2}),
         anyRing({.on = true, .tuning = fixedNote(50), .ratio = 16, .mix = 1})},
        {anyFeedback({.on = true, .tuning = fixedNote(50), .amount = 3, .driveDb = 40, .tone = -4, .mix = 5}),
         anyFeedback(
             {.on = true, .tuning = fixedNote(50), .amount = 1, .driveDb = 24, .tone = -1, .mix = 1})},
        {anyFeedback({.on = true, .tuning = fixedNote(50), .dampingHz = 50, .mix = 1}),
         anyFeedback({.on = true, .tuning = fixedNote(50), .dampingHz = 200, .mix = 1})},
    };
    Noise noise;
    const std::vector<float> input = noiseBlock(4800, noise);
    for (const Case& c : cases) {
        // All four blocks start from the same noise, because `process` overwrites what it is
        // given.
        std::vector<float> givenL = input, givenR = input, limitL = input, limitR = input;
        c.given.process(givenL, givenR);
        c.limit.process(limitL, limitR);
        EXPECT_EQ(givenL, limitL) << c.given.name;
    }
}

TEST(TunedStages, NonFiniteInputCountsAsSilence) {
    for (auto& [faulty, clean] : stagePairs()) {
        Noise noise;
        std::vector<float> input = noiseBlock(4800, noise);
        std::vector<float> spoilt = input;
        // Even places get an infinity and odd ones a NaN, two of them adjacent. The clean input
        // has zeros there, which is what the stage is expected to hear.
        for (const std::size_t n : {10u, 11u, 700u, 2000u}) {
            spoilt[n] =
                n % 2 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
            input[n] = 0;
        }
        spoilt[3000] = -std::numeric_limits<float>::infinity();
        input[3000] = 0;
        std::vector<float> faultyL = spoilt, faultyR = spoilt, cleanL = input, cleanR = input;
        faulty.process(faultyL, faultyR);
        clean.process(cleanL, cleanR);
        // The comparison runs to the end of the block, so a fault that stayed in a loop would fail
        // it long after the spoilt sample.
        EXPECT_EQ(faultyL, cleanL) << faulty.name;
        EXPECT_EQ(faultyR, cleanR) << faulty.name;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The block paths against the algorithm written plainly, one sample at a time

struct PlainLine {
    // The length is a power of two, so `& mask` wraps both the write index and the read position
    // behind it, even when the subtraction passes below zero.
    std::vector<float> buffer;
    std::uint64_t mask = 0, writeIndex = 0, whole = 0;
    // `previousRaw` and `previousOut` are the allpass's memory of its last input and output. They
    // belong to the signal, so `clear` resets them, while the coefficient belongs to the tuning
    // and stays.
    float coefficient = 0, previousRaw = 0, previousOut = 0;

    void allocate(std::size_t n) {
        std::size_t length = 4;
        // The loop ends with a length of at least n + 2, so the cap of length - 2 in `setDelay`
        // still allows a delay of n. For 2402 the length is 4096.
        while (length <= n + 1) {
            length *= 2;
        }
        buffer.assign(length, 0);
        mask = length - 1;
        clear();
    }
    void clear() {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
        previousRaw = previousOut = 0;
    }
    void setDelay(double period, double w) {
        // The lower bound of 1.5 makes the whole part at least 1, so `read` never asks for the
        // slot that is about to be written.
        const double d = std::clamp(period, 1.5, static_cast<double>(buffer.size() - 2));
        // Keeps the fraction between 0.5 and 1.5, away from 0, where the coefficient would
        // approach 1 and the allpass would settle slowly. A delay of 109.09 becomes 108 and 1.09.
        whole = static_cast<std::uint64_t>(std::floor(d - 0.5));
        const double fraction = d - static_cast<double>(whole);
        const double below = std::sin((1 + fraction) * w / 2);
        // The sine ratio gives the allpass a delay of exactly `fraction` at w. Its limit for low
        // frequencies is the second form, which also serves when the divisor is too small; a
        // fraction of 1.09 gives about -0.043.
        coefficient = static_cast<float>(w > 0 && below > 1e-9 ? std::sin((1 - fraction) * w / 2) / below
                                                               : (1 - fraction) / (1 + fraction));
    }
    // To be called once per frame and before `write`: each call moves the allpass on by one
    // sample, and the whole delay is counted from the slot not yet written.
    float read() {
        const float raw = buffer[(writeIndex - whole) & mask];
        const float out = (raw - previousOut) * coefficient + previousRaw;
        previousRaw = raw;
        previousOut = out;
        return out;
    }
    void write(float value) {
        buffer[writeIndex] = value;
        writeIndex = (writeIndex + 1) & mask;
    }
};

float plainTunedNote(const NoteTuning& t, float key) {
    // Following replaces the fixed note by key plus transpose; cents apply in both cases. Key 60
    // with transpose -12 and 50 cents gives 48.5.
    return (t.follow ? key + t.transpose : t.note) + t.cents / 100;
}

double plainLoopHz(float note, double rateHz) {
    // Loops are held to 20 Hz and up, which bounds the line length, and to a quarter of the rate,
    // so the period never drops below 4 samples.
    return std::clamp(pitchHz(note), 20.0, rateHz / 4);
}

float plainTanh(float x) {
    return static_cast<float>(std::tanh(static_cast<double>(x)));
}

// Plain version of the feedback stage. Each frame reads the line, damps, saturates, and writes the
// result plus the input back; the tone split and the mix act on the way out. `noteOn` and `apply`
// move targets, and `retune` turns the gliding note and damping into a line delay.
struct PlainFeedback {
    double rateHz = rate;
    PlainLine lines[2];
    float dampingMemory[2]{}, splitMemory[2]{};
    float key = keyBeforeAnyNote;
    NoteTuning tuning;
    // Derived from the glides: `m` is the damping coefficient, `k` the linear drive gain. `split`
    // depends on the sample rate alone and is set once in `prepare`.
    float m = 0, k = 1, split = 0;
    bool cleared = true;
    SmoothedValue note, dampingHz, amount, driveDb, tone, mix, on;

    void prepare(double r) {
        rateHz = r;
        for (PlainLine& line : lines) {
            // Room for one period at 20 Hz, the lowest loop pitch: 2400 samples at 48 kHz, plus 2.
            line.allocate(static_cast<std::size_t>(std::ceil(r / 20)) + 2);
        }
        note.prepare(10, r), dampingHz.prepare(20, r), amount.prepare(20, r), driveDb.prepare(20, r);
        tone.prepare(20, r), mix.prepare(20, r), on.prepare(10, r);
        split = static_cast<float>(std::exp(-2 * pi * 1000 / r));
    }
    void apply(const FeedbackSettings& s) {
        tuning = s.tuning;
        note.target = plainTunedNote(tuning, key);
        amount.target = std::clamp(s.amount, 0.0f, 1.0f);
        driveDb.target = std::clamp(s.driveDb, 0.0f, 24.0f);
        // Not clamped here but in `retune`, so the glide itself can run outside the range and the
        // audible damping stays at the end until it comes back in.
        dampingHz.target = s.dampingHz;
        tone.target = std::clamp(s.tone, -1.0f, 1.0f);
        mix.target = std::clamp(s.mix, 0.0f, 1.0f);
        on.target = s.on ? 1.0f : 0.0f;
    }
    void applySnap(const FeedbackSettings& s) {
        apply(s);
        for (SmoothedValue* g : {&note, &dampingHz, &amount, &driveDb, &tone, &mix, &on}) {
            g->current = g->target;
        }
        // The drive gain and the delay are computed from the current values, so both must come
        // after the glides have been put on their targets.
        k = static_cast<float>(std::pow(10.0, static_cast<double>(driveDb.current) / 20));
        retune();
        clear();
    }
    void noteOn(float newKey) {
        key = newKey;
        // The key is stored even when the tuning does not follow it; the target then stays the
        // same and the key counts from the moment a later setting follows.
        note.target = plainTunedNote(tuning, key);
    }
    void retune() {
        const double f = plainLoopHz(note.current, rateHz);
        const double fd = std::clamp(static_cast<double>(dampingHz.current), 200.0, 0.45 * rateHz);
        const double md = std::exp(-2 * pi * fd / rateHz);
        m = static_cast<float>(md);
        const double w = 2 * pi * f / rateHz;
        for (PlainLine& line : lines) {
            // The damping filter delays the note too, so its phase delay is taken off the period.
            // At 110 Hz with damping at 200 Hz the period is 436.4 samples and the filter takes
            // about 34.4, which leaves 402.
            line.setDelay(rateHz / f - std::atan2(md * std::sin(w), 1 - md * std::cos(w)) / w, w);
        }
    }
    void clear() {
        for (int c = 0; c < 2; ++c) {
            lines[c].clear();
            dampingMemory[c] = splitMemory[c] = 0;
        }
        cleared = true;
    }
    void process(float* x) {
        // Off and fully faded: the input passes as it is, and the lines are wiped on the first
        // such frame so that old ringing cannot return.
        if (on.current == 0 && on.target == 0) {
            if (!cleared) {
                clear();
            }
            return;
        }
        cleared = false;
        // Taken before the glides step, so the checks below see whether anything moved. Retuning
        // on unchanged values would give the same result at the cost of several transcendental
        // functions per frame.
        const float noteBefore = note.current, dampingBefore = dampingHz.current,
                    driveBefore = driveDb.current;
        for (SmoothedValue* g : {&note, &dampingHz, &amount, &driveDb, &tone, &mix, &on}) {
            g->step();
        }
        if (note.current != noteBefore || dampingHz.current != dampingBefore) {
            retune();
        }
        if (driveDb.current != driveBefore) {
            k = static_cast<float>(std::pow(10.0, static_cast<double>(driveDb.current) / 20));
        }
        for (int c = 0; c < 2; ++c) {
            const float d = lines[c].read();
            // One-pole low-pass: (1 - m) of the new sample plus m of the memory. It sits inside
            // the loop, so high partials lose level on each pass.
            const float damped = d + (dampingMemory[c] - d) * m;
            dampingMemory[c] = damped;
            // Dividing by k gives quiet signals a gain of `amount` at any drive, while the ceiling
            // falls to amount / k. At 24 dB k is about 15.8, so the ringing stays below 0.064.
            const float h = plainTanh(k * damped) / k * amount.current;
            // The line gets the ringing before tone, mix and the on weight, so none of these
            // alters how the loop rings.
            lines[c].write(h + x[c]);
            const float low = h + (splitMemory[c] - h) * split;
            splitMemory[c] = low;
            const float t = tone.current;
            // Both forms meet at t = 0, where the wet signal is h again. At t = 0.5 the low part
            // is halved, at -0.5 the high part.
            const float wet = t >= 0 ? (h - low) + (1 - t) * low : (1 + t) * (h - low) + low;
            x[c] = x[c] + on.current * mix.current * wet;
        }
    }
};

// Plain version of the ring modulator. It has no line; its state is the carrier phase, which runs
// on the gliding note and starts from 0 whenever the stage has been off.
struct PlainRing {
    double rateHz = rate, hz = 0, phase = 0;
    float key = keyBeforeAnyNote, ratio = 1;
    NoteTuning tuning;
    SmoothedValue note, mix, on;

    void prepare(double r) {
        rateHz = r;
        note.prepare(10, r), mix.prepare(20, r), on.prepare(10, r);
    }
    float target() const {
        // The ratio is turned into notes and added to the target, so a change of ratio glides like
        // a change of key. A ratio of 1.5 adds about 7.02 notes, and 0.125 takes off 36.
        return plainTunedNote(tuning, key) + static_cast<float>(12 * std::log2(static_cast<double>(ratio)));
    }
    void apply(const RingSettings& s) {
        tuning = s.tuning;
        // The lower bound also keeps the ratio above 0, where the logarithm in `target` would be
        // undefined.
        ratio = std::clamp(s.ratio, 0.125f, 16.0f);
        note.target = target();
        mix.target = std::clamp(s.mix, 0.0f, 1.0f);
        on.target = s.on ? 1.0f : 0.0f;
    }
    void applySnap(const RingSettings& s) {
        apply(s);
        for (SmoothedValue* g : {&note, &mix, &on}) {
            g->current = g->target;
        }
        phase = 0;
        // `process` recomputes the frequency just while the note glides, so after a snap it has to
        // be set here.
        hz = std::min(0.45 * rateHz, pitchHz(note.current));
    }
    void noteOn(float newKey) {
        key = newKey;
        note.target = target();
    }
    void process(float* x) {
        if (on.current == 0 && on.target == 0) {
            phase = 0;
            return;
        }
        if (note.current != note.target) {
            note.step();
            hz = std::min(0.45 * rateHz, pitchHz(note.current));
        }
        mix.step(), on.step();
        // Read before the phase advances: the first frame after a reset multiplies by sin(0) = 0.
        const auto carrier = static_cast<float>(std::sin(2 * pi * phase));
        phase += hz / rateHz;
        // The frequency is at most 0.45 of the rate, so a step is shorter than a cycle and one
        // subtraction wraps it.
        if (phase >= 1) {
            phase -= 1;
        }
        const float wet = on.current * mix.current;
        for (int c = 0; c < 2; ++c) {
            // Fades from the input to input times carrier: at wet 1 it is x * carrier, at wet 0
            // exactly x.
            x[c] = x[c] + (x[c] * carrier - x[c]) * wet;
        }
    }
};

// Plain version of the comb. The loop gain is resonance times polarity, and both glide, so
// inverting the comb passes smoothly through a loop gain of 0. The stored output is limited, and
// that keeps the loop bounded.
struct PlainComb {
    double rateHz = rate;
    PlainLine lines[2];
    float key = keyBeforeAnyNote;
    NoteTuning tuning;
    // `negative` is the sign that the line is tuned for at present, kept so that `process` notices
    // when the gliding polarity crosses zero.
    bool cleared = true, negative = false;
    SmoothedValue note, resonance, polarity, mix, on;

    void prepare(double r) {
        rateHz = r;
        for (PlainLine& line : lines) {
            line.allocate(static_cast<std::size_t>(std::ceil(r / 20)) + 2);
        }
        note.prepare(10, r), resonance.prepare(20, r), polarity.prepare(20, r), mix.prepare(20, r);
        on.prepare(10, r);
    }
    void apply(const CombSettings& s) {
        tuning = s.tuning;
        note.target = plainTunedNote(tuning, key);
        // 0.99 keeps the loop gain below 1 for either polarity, so ringing dies away when the
        // input stops.
        resonance.target = std::clamp(s.resonance, 0.0f, 0.99f);
        polarity.target = s.negative ? -1.0f : 1.0f;
        mix.target = std::clamp(s.mix, 0.0f, 1.0f);
        on.target = s.on ? 1.0f : 0.0f;
    }
    void applySnap(const CombSettings& s) {
        apply(s);
        for (SmoothedValue* g : {&note, &resonance, &polarity, &mix, &on}) {
            g->current = g->target;
        }
        retune();
        clear();
    }
    void noteOn(float newKey) {
        key = newKey;
        note.target = plainTunedNote(tuning, key);
    }
    void retune() {
        const double f = plainLoopHz(note.current, rateHz);
        negative = polarity.current < 0;
        // The period is the same for both signs, but an inverted loop first resonates at half the
        // frequency. The allpass is therefore made exact there: at 220 Hz for a note of 440.
        const double w = negative ? pi * f / rateHz : 2 * pi * f / rateHz;
        for (PlainLine& line : lines) {
            line.setDelay(rateHz / f, w);
        }
    }
    void clear() {
        lines[0].clear(), lines[1].clear();
        cleared = true;
    }
    void process(float* x) {
        if (on.current == 0 && on.target == 0) {
            if (!cleared) {
                clear();
            }
            return;
        }
        cleared = false;
        const float noteBefore = note.current;
        for (SmoothedValue* g : {&note, &resonance, &polarity, &mix, &on}) {
            g->step();
        }
        // Retunes for a moving note and also on the one frame where the polarity changes sign,
        // because the frequency at which the allpass is exact changes with it.
        if (note.current != noteBefore || (polarity.current < 0) != negative) {
            retune();
        }
        for (int c = 0; c < 2; ++c) {
            const float d = lines[c].read();
            // The input is scaled by 1 - resonance, which brings the peaks to a gain of 1 at any
            // resonance. At 0 the output is simply the input.
            const float y = resonance.current * polarity.current * d + (1 - resonance.current) * x[c];
            const float size = std::abs(y);
            // Linear up to 2, then bent towards 4: a value of 5 is stored as 2 + 2 tanh(1.5),
            // about 3.81. Just the line gets the limited value; the output uses y itself.
            lines[c].write(size <= 2 ? y : std::copysign(2 + 2 * plainTanh((size - 2) / 2), y));
            x[c] = x[c] + (y - x[c]) * on.current * mix.current;
        }
    }
};

/// Something that happens to a stage between two sub-blocks.
template <class Settings> struct Event {
    // Either part may be empty: an event can bring new settings, a new key or both. A list must be
    // in rising order of `frame`, because the runner walks through it once.
    std::size_t frame{};
    std::optional<Settings> settings;
    std::optional<float> key;
};

/// Runs the stage in sub-blocks of random lengths 1..32 and the plain version sample by sample on the same
/// stereo noise, with the same events at the same sub-block boundaries, and compares every sample.
template <class Stage, class Plain, class Settings>
void expectBlocksMatchPlain(const Settings& start, const std::vector<Event<Settings>>& events,
                            std::size_t frames) {
    Stage stage = snapped<Stage>(start);
    Plain plain;
    plain.prepare(rate);
    plain.applySnap(start);
    Noise noise;
    std::size_t next = 0;
    double worst = 0;
    for (std::size_t begin = 0; begin < frames;) {
        // Takes all events that are due, so several can fall on one boundary. Settings go before
        // the key, in the same order for stage and model.
        for (; next < events.size() && events[next].frame <= begin; ++next) {
            if (events[next].settings) {
                stage.apply(*events[next].settings);
                plain.apply(*events[next].settings);
            }
            if (events[next].key) {
                stage.noteOn(*events[next].key);
                plain.noteOn(*events[next].key);
            }
        }
        // Stays within the 32 slots of the arrays, and the last block is cut to what is left of
        // the run.
        const std::size_t count = std::min(noise.below(32), frames - begin);
        float left[32], right[32];
        for (std::size_t i = 0; i < count; ++i) {
            left[i] = noise.next();
            // A different, quieter right channel, so mixed-up or shared channel state would show.
            right[i] = 0.7f * noise.next();
        }
        float expected[32][2];
        for (std::size_t i = 0; i < count; ++i) {
            // The model works on copies, because the stage overwrites `left` and `right` in place
            // further down.
            expected[i][0] = left[i], expected[i][1] = right[i];
            plain.process(expected[i]);
        }
        stage.process(left, right, count);
        for (std::size_t i = 0; i < count; ++i) {
            worst = std::max({worst, std::abs(static_cast<double>(left[i] - expected[i][0])),
                              std::abs(static_cast<double>(right[i] - expected[i][1]))});
        }
        begin += count;
    }
    EXPECT_LT(worst, 1e-4);
}

TEST(Feedback, BlocksMatchThePlainAlgorithm) {
    FeedbackSettings a{.on = true,
                       .tuning = fixedNote(45),
                       .amount = 0.8f,
                       .driveDb = 6,
                       .dampingHz = 3000,
                       .tone = 0.3f,
                       .mix = 0.7f};
    FeedbackSettings follow = a;
    follow.tuning = {.note = 45, .cents = 30, .follow = true, .transpose = -12};
    FeedbackSettings bright = follow;
    bright.amount = 0.97f, bright.driveDb = 18, bright.dampingHz = 14000, bright.tone = -0.6f, bright.mix = 1;
    FeedbackSettings off = bright;
    off.on = false;
    FeedbackSettings again = a;
    again.tuning = fixedNote(28), again.dampingHz = 250;
    // Key 50 arrives while the note is fixed, so it changes nothing until `follow` at 4000 tunes
    // to 50 - 12 + 0.3 = 38.3. Later events glide pitch, damping and drive together, switch off
    // for 8000 frames, and come back at a low note with dark damping.
    expectBlocksMatchPlain<Feedback, PlainFeedback>(a,
                                                    {{2000, {}, 50.0f},
                                                     {4000, follow, {}},
                                                     {6000, {}, 57.0f},
                                                     {9000, bright, {}},
                                                     {9500, {}, 69.0f},
                                                     {16000, off, {}},
                                                     {24000, again, {}}},
                                                    32000);
}

TEST(Ring, BlocksMatchThePlainAlgorithm) {
    RingSettings a{.on = true, .tuning = fixedNote(57), .ratio = 1.5f, .mix = 0.6f};
    RingSettings follow{
        .on = true, .tuning = {.cents = -20, .follow = true, .transpose = 7}, .ratio = 3, .mix = 1};
    RingSettings off = follow;
    off.on = false;
    // Note 5 at a ratio of 0.125 means note -31, about 1.4 Hz. The carrier has no lower limit,
    // unlike the loops, and this setting reaches far below theirs.
    RingSettings low{.on = true, .tuning = fixedNote(5), .ratio = 0.125f, .mix = 0.3f};
    expectBlocksMatchPlain<Ring, PlainRing>(
        a, {{3000, follow, {}}, {5000, {}, 40.0f}, {9000, off, {}}, {15000, low, {}}, {20000, {}, 70.0f}},
        26000);
}

TEST(Comb, BlocksMatchThePlainAlgorithm) {
    CombSettings a{.on = true, .tuning = fixedNote(52), .resonance = 0.85f, .mix = 0.9f};
    CombSettings negative = a;
    // Flipping the sign together with a resonance of 0.99 tests the passage of the polarity
    // through zero, where the line is retuned while it rings.
    negative.negative = true, negative.resonance = 0.99f;
    CombSettings follow = negative;
    follow.tuning = {.follow = true, .transpose = 12};
    CombSettings off = follow;
    off.on = false;
    // At about 8372 Hz the loop is some 5.7 samples long, much shorter than a sub-block, so what
    // is written early in a block is read again within it.
    CombSettings high{
        .on = true, .tuning = fixedNote(120), .resonance = 0.5f, .negative = false, .mix = 0.5f};
    // Key 30 comes 100 frames after `follow`, while the earlier glide is still under way. The
    // return to `a` at 12000 brings back both the fixed note and the positive polarity.
    expectBlocksMatchPlain<Comb, PlainComb>(a,
                                            {{3000, negative, {}},
                                             {8000, follow, {}},
                                             {8100, {}, 30.0f},
                                             {12000, a, {}},
                                             {16000, off, {}},
                                             {22000, high, {}}},
                                            28000);
}

} // namespace
