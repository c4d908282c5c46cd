/*
 * Checks the EQ from three sides: the response computed from settings against analog formulas, the
 * audio it renders against the same formulas and against expected fade and glide curves, and its
 * block processing against a per-sample model written here. Settings enter an Eq through
 * applySnap, which takes effect at once, or apply, which starts fades and glides, and process then
 * filters both channels in place. Since process overwrites its buffers, the tests that compare
 * with the input copy it first. The model, ReferenceEq, runs six ReferenceSection objects in
 * series and receives the same settings and samples as the real EQ.
 */
#include "varlok/chain/stages/Eq.h"

#include "tests/varlok/chain/FilterTheory.h"
#include "tests/varlok/chain/SampleBits.h"
#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/stages/EqBand.h"
#include "varlok/chain/stages/EqCut.h"
#include "varlok/chain/stages/EqDesign.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace qov::varlok;
using namespace varlok_test;

namespace {

// Used by framesIn, the theory lambdas and ReferenceSection alike, so tests at another rate pass
// that rate explicitly and can't use these helpers for timing.
constexpr int rate = 48000;

EqSettings withBand(const EqBandSettings& band, std::size_t index = 0) {
    EqSettings settings;
    settings.bands[index] = band;
    return settings;
}

EqSettings withLowCut(const EqCutSettings& cut) {
    EqSettings settings;
    settings.lowCut = cut;
    return settings;
}

// Gives an EQ that already stands at its settings, with no fade or glide pending. prepare comes
// first so that the rate is known when the settings are taken.
Eq snapped(const EqSettings& settings, int rateHz = rate) {
    Eq eq;
    eq.prepare(rateHz);
    eq.applySnap(settings);
    return eq;
}

/// The left output of `frames` frames of a constant input in both channels, in blocks of 32.
std::vector<float> renderConstant(Eq& eq, std::size_t frames, float value) {
    // The input is refilled for each block because process overwrites it; without that, the second
    // block would filter the output of the first. The last block may be shorter: 1000 frames make
    // 31 blocks of 32 and one of 8.
    std::vector<float> out;
    float left[32], right[32];
    for (std::size_t start = 0; start < frames; start += 32) {
        const std::size_t count = std::min<std::size_t>(32, frames - start);
        std::fill_n(left, count, value);
        std::fill_n(right, count, value);
        eq.process(left, right, count);
        out.insert(out.end(), left, left + count);
    }
    return out;
}

// Truncates to whole frames at the 48 kHz test rate: 5 ms gives 240 frames and 20 ms gives 960.
std::size_t framesIn(double ms) {
    return static_cast<std::size_t>(ms * rate / 1000);
}

/// The EQ's sections one sample at a time, written from the algorithm as stated, for the block path to be
/// held to.
struct ReferenceSection {
    bool isCut = false;
    std::int32_t kind = EqLowCutKind;
    // formNow is what the coefficients are designed from, formWanted what the settings last asked
    // for. They differ only while the section fades out ahead of the switch.
    std::int32_t formNow = 0, formWanted = 0; // shape of a band, slope of a cut
    bool on = false;
    // The clamped settings in linear units, kept beside the log2 glides so that an arrived section
    // is designed from the exact value and not from a rounded trip through log2 and exp2.
    float wantedHz = 1000, wantedQ = 0.707f;
    SmoothedValue hz, gain, q, weight;
    // Samples left until the coefficients are refreshed while something glides; design() sets it
    // back to 16.
    std::uint32_t countdown = 0;
    BiquadCoefficients coefficients[4];
    // Filter memory indexed by channel, stage and delay, so left and right share coefficients but
    // never state.
    double states[2][4][2] = {};
    int stages = 1;

    void prepare() {
        for (SmoothedValue* value : {&hz, &gain, &q, &weight}) {
            value->prepare(20, rate);
        }
    }
    // Moves targets only; what is heard changes in process() or snap(). Frequency and Q glide as
    // log2, so equal ratios take equal time, while gain glides in dB.
    void take(const EqBandSettings& s) {
        on = s.on;
        formWanted = s.shape;
        wantedHz = std::clamp(s.hz, 20.0f, 20000.0f);
        wantedQ = std::clamp(s.q, 0.1f, 18.0f);
        hz.target = std::log2(wantedHz);
        gain.target = std::clamp(s.gainDb, -24.0f, 24.0f);
        q.target = std::log2(wantedQ);
    }
    // A cut never writes the gain and q targets, so after a snap only the frequency can keep
    // settled() from being true.
    void take(const EqCutSettings& s) {
        on = s.on;
        formWanted = s.slope;
        wantedHz = std::clamp(s.hz, 20.0f, 20000.0f);
        hz.target = std::log2(wantedHz);
    }
    bool settled() const { return hz.settled() && gain.settled() && q.settled(); }
    void jumpAll() {
        for (SmoothedValue* glide : {&hz, &gain, &q}) {
            glide->jump(glide->target);
        }
    }
    void clear() { std::memset(states, 0, sizeof states); }
    // The order matters: design() reads formNow and the glides, so both must be at their goals
    // before it runs. The weight goes straight to 0 or 1, which skips the fade, and the cleared
    // state drops what was heard before.
    void snap() {
        formNow = formWanted;
        jumpAll();
        weight.jump(on ? 1.0f : 0.0f);
        clear();
        design();
    }
    // Designs from the exact wanted value once a glide has settled and from the gliding log2 value
    // before that. A cut fills as many stages as its slope needs, a band just one.
    void design() {
        const double f =
            hz.settled() ? static_cast<double>(wantedHz) : std::exp2(static_cast<double>(hz.current));
        if (isCut) {
            stages = cutStageCount(formNow);
            for (int i = 0; i < stages; ++i) {
                coefficients[i] = designCutStage(kind, f, i, stages, rate);
            }
        } else {
            const double qq =
                q.settled() ? static_cast<double>(wantedQ) : std::exp2(static_cast<double>(q.current));
            coefficients[0] = designBand(formNow, f, static_cast<double>(gain.current), qq, rate);
            stages = 1;
        }
        countdown = 16;
    }
    void process(float& left, float& right) {
        // A change of form is treated like switching off: the target stays 0 until formNow catches
        // up. That happens in the silent branch below, and the next sample sees a target of 1
        // again and starts the fade in.
        weight.target = on && formNow == formWanted ? 1.0f : 0.0f;
        weight.step();
        // Fully silent, the section takes new settings in one jump, since nobody can hear it, and
        // redesigns only if something differs. The sample passes unchanged, and the state is
        // cleared so that a later fade in starts without old signal. The target is tested too, so
        // that a section about to fade in isn't held here.
        if (weight.current == 0 && weight.target == 0) {
            if (formNow != formWanted || !settled()) {
                formNow = formWanted;
                jumpAll();
                design();
            }
            clear();
            return;
        }
        if (!settled()) {
            hz.step();
            gain.step();
            q.step();
            // After a design the countdown is 16, so it reads 1 on the 16th gliding sample, and
            // that sample redesigns. Arrival redesigns at once whatever the count, because
            // otherwise the coefficients would stay at the last refresh short of the goal.
            const bool due = countdown < 2;
            countdown = countdown > 0 ? countdown - 1 : 0;
            if (due || settled()) {
                design();
            }
        }
        float* samples[2] = {&left, &right};
        for (int ch = 0; ch < 2; ++ch) {
            const float dry = *samples[ch];
            float x = dry;
            for (int i = 0; i < stages; ++i) {
                const BiquadCoefficients& c = coefficients[i];
                double* z = states[ch][i];
                const double in = static_cast<double>(x);
                const double y = c.b0 * in + z[0];
                // z[0] must be updated before z[1], as it needs the value z[1] had from the
                // previous sample. The state is kept in double, while the signal passed between
                // stages is rounded to float.
                z[0] = c.b1 * in - c.a1 * y + z[1];
                z[1] = c.b2 * in - c.a2 * y;
                x = static_cast<float>(y);
            }
            // The stages always run on the full dry signal and only their result is blended, so
            // the filter memory doesn't depend on the fade. At a weight of exactly 1 the filtered
            // value is taken directly, because dry + (x - dry) may round differently.
            const float w = weight.current;
            *samples[ch] = w == 1 ? x : dry + (x - dry) * w;
        }
    }
};

// The whole chain in order: low cut, high cut, then bands 0 to 3. Each section works on the output
// of the one before, for each sample.
struct ReferenceEq {
    ReferenceSection sections[6];

    ReferenceEq() {
        sections[0].isCut = sections[1].isCut = true;
        sections[1].kind = EqHighCutKind;
        for (ReferenceSection& s : sections) {
            s.prepare();
        }
    }
    // With snap false only targets move, and the following process calls carry out the fades and
    // glides.
    void apply(const EqSettings& settings, bool snap) {
        sections[0].take(settings.lowCut);
        sections[1].take(settings.highCut);
        for (int b = 0; b < 4; ++b) {
            sections[2 + b].take(settings.bands[static_cast<std::size_t>(b)]);
        }
        if (snap) {
            for (ReferenceSection& s : sections) {
                s.snap();
            }
        }
    }
    void process(float& left, float& right) {
        for (ReferenceSection& s : sections) {
            s.process(left, right);
        }
    }
};

} // namespace

TEST(EqResponse, MatchesTheAnalogPrototypes) {
    struct Row {
        const char* what{};
        EqSettings settings;
        int rateHz{};
        // A plain function pointer, so the lambdas can't capture and must repeat the numbers of
        // their row's settings. Change both together.
        double (*theoryDb)(double hz) = nullptr;
    };
    const Row rows[]{
        {"everything off", EqSettings{}, rate, [](double) { return 0.0; }},
        {"bell", withBand({.on = true, .shape = EqBell, .hz = 1000, .gainDb = 9, .q = 2}), rate,
         [](double f) { return bellDb(f, 1000, 9, 2, rate); }},
        {"wide cut bell", withBand({.on = true, .shape = EqBell, .hz = 150, .gainDb = -18, .q = 0.5f}, 2),
         rate, [](double f) { return bellDb(f, 150, -18, 0.5, rate); }},
        {"low shelf", withBand({.on = true, .shape = EqLowShelf, .hz = 200, .gainDb = 6, .q = 0.707f}), rate,
         [](double f) { return lowShelfDb(f, 200, 6, 0.707f, rate); }},
        {"high shelf", withBand({.on = true, .shape = EqHighShelf, .hz = 5000, .gainDb = -10, .q = 1}, 3),
         rate, [](double f) { return highShelfDb(f, 5000, -10, 1, rate); }},
        {"notch ignores its gain", withBand({.on = true, .shape = EqNotch, .hz = 3000, .gainDb = 12, .q = 4}),
         rate, [](double f) { return notchDb(f, 3000, 4, rate); }},
        {"12 dB low cut", withLowCut({.on = true, .hz = 80, .slope = EqSlope12Db}), rate,
         [](double f) { return butterworthDb(true, 2, f, 80, rate); }},
        {"48 dB low cut", withLowCut({.on = true, .hz = 80, .slope = EqSlope48Db}), rate,
         [](double f) { return butterworthDb(true, 8, f, 80, rate); }},
        {"24 dB high cut",
         [] {
             EqSettings s;
             s.highCut = {.on = true, .hz = 6000, .slope = EqSlope24Db};
             return s;
         }(),
         rate, [](double f) { return butterworthDb(false, 4, f, 6000, rate); }},
        {"bell at 20 kHz is designed at 0.45 of 44.1 kHz",
         withBand({.on = true, .shape = EqBell, .hz = 20000, .gainDb = 12, .q = 1}), 44100,
         [](double f) { return bellDb(f, 0.45 * 44100, 12, 1, 44100); }},
        {"a Q of 0 gives no band", withBand({.on = true, .shape = EqBell, .hz = 1000, .gainDb = 12, .q = 0}),
         rate, [](double) { return 0.0; }},
        {"a slope beyond the list takes the steepest", withLowCut({.on = true, .hz = 80, .slope = 7}), rate,
         [](double f) { return butterworthDb(true, 8, f, 80, rate); }},
        {"sections add in dB",
         [] {
             EqSettings s = withBand({.on = true, .shape = EqBell, .hz = 1000, .gainDb = 6, .q = 1.4f}, 1);
             s.lowCut = {.on = true, .hz = 40, .slope = EqSlope24Db};
             s.bands[3] = {.on = true, .shape = EqHighShelf, .hz = 8000, .gainDb = -3, .q = 0.707f};
             return s;
         }(),
         rate,
         [](double f) {
             return butterworthDb(true, 4, f, 40, rate) + bellDb(f, 1000, 6, 1.4f, rate) +
                    highShelfDb(f, 8000, -3, 0.707f, rate);
         }},
    };
    // All probe frequencies lie below half of both rates used. 19845 Hz is 0.45 * 44100, so the
    // 44.1 kHz row is also checked right at its 12 dB peak.
    for (const Row& row : rows) {
        for (double hz :
             {20.0, 50.0, 100.0, 300.0, 700.0, 1000.0, 1500.0, 2900.0, 7000.0, 12000.0, 19845.0}) {
            EXPECT_NEAR(eqResponseDb(row.settings, hz, row.rateHz), row.theoryDb(hz), 1e-6)
                << row.what << ", " << hz;
        }
    }
    const EqSettings lowCut48 = withLowCut({.on = true, .hz = 100, .slope = EqSlope48Db});
    // A Butterworth filter passes half the power at its corner whatever its order: 10 * log10(0.5)
    // = -3.0103 dB.
    EXPECT_NEAR(eqResponseDb(lowCut48, 100, rate), -3.0103, 1e-4);
}

TEST(Eq, SettledSinesFollowTheTheory) {
    EqSettings combined = withBand({.on = true, .shape = EqLowShelf, .hz = 200, .gainDb = -4, .q = 0.707f});
    combined.bands[1] = {.on = true, .shape = EqBell, .hz = 1000, .gainDb = 6, .q = 1.4f};
    combined.bands[2] = {.on = true, .shape = EqHighShelf, .hz = 5000, .gainDb = 3, .q = 0.707f};
    combined.bands[3] = {.on = true, .shape = EqNotch, .hz = 3000, .gainDb = 0, .q = 4};
    combined.lowCut = {.on = true, .hz = 40, .slope = EqSlope24Db};
    combined.highCut = {.on = true, .hz = 15000, .slope = EqSlope12Db};
    // Sections in series multiply their gains, so their decibels add up.
    const auto combinedDb = [](double f) {
        return lowShelfDb(f, 200, -4, 0.707f, rate) + bellDb(f, 1000, 6, 1.4f, rate) +
               highShelfDb(f, 5000, 3, 0.707f, rate) + notchDb(f, 3000, 4, rate) +
               butterworthDb(true, 4, f, 40, rate) + butterworthDb(false, 2, f, 15000, rate);
    };
    // Each tone gets a new EQ, so no filter memory from one tone reaches the measurement of the
    // next.
    for (int toneHz : {30, 100, 200, 700, 1000, 2000, 5000, 10000, 18000}) {
        Eq eq = snapped(combined);
        const auto process = [&](float* l, float* r, std::size_t n) { eq.process(l, r, n); };
        EXPECT_NEAR(settledGain(process, toneHz, rate).leftDb, combinedDb(toneHz), 0.01) << toneHz << " Hz";
    }

    // Near the top of a 44.1 kHz rate the band sits at 0.45 of the rate.
    for (int toneHz : {10000, 19845}) {
        Eq eq = snapped(withBand({.on = true, .shape = EqBell, .hz = 20000, .gainDb = 12, .q = 1}), 44100);
        const auto process = [&](float* l, float* r, std::size_t n) { eq.process(l, r, n); };
        // Reads the right channel, where the loop above reads the left, so both channels are held
        // to the theory.
        EXPECT_NEAR(settledGain(process, toneHz, 44100).rightDb, bellDb(toneHz, 19845, 12, 1, 44100), 0.01)
            << toneHz << " Hz at 44.1 kHz";
    }
}

TEST(Eq, FlatBellIsTransparentAndNotchIgnoresGain) {
    Eq flat = snapped(withBand({.on = true, .shape = EqBell, .hz = 300, .gainDb = 0, .q = 3}));
    Noise noise;
    float left[32], right[32], input[32];
    float worst = 0;
    for (int block = 0; block < 200; ++block) {
        for (float& x : input) {
            x = noise.next();
        }
        std::copy_n(input, 32, left);
        std::copy_n(input, 32, right);
        flat.process(left, right, 32);
        for (int i = 0; i < 32; ++i) {
            worst = std::max(worst, std::abs(left[i] - input[i]));
        }
    }
    // A bell of 0 dB has the same numerator and denominator, so just rounding separates output
    // from input; hence a small bound and no test for equality.
    EXPECT_LT(worst, 1e-6f);

    // The tone sits on the notch centre, where a gain that leaked into the design would lift the
    // output above the -80 dB bound.
    for (float gainDb : {-24.0f, 0.0f, 24.0f}) {
        Eq eq = snapped(withBand({.on = true, .shape = EqNotch, .hz = 1000, .gainDb = gainDb, .q = 2}));
        const auto process = [&](float* l, float* r, std::size_t n) { eq.process(l, r, n); };
        EXPECT_LT(settledGain(process, 1000, rate).leftDb, -80) << gainDb << " dB";
    }
}

TEST(Eq, SwitchingABandFadesOverTwentyMsAndForgetsOnceSilent) {
    // A constant input through a +12 dB low shelf: the filtered signal is 10^(12/20) times the plain one, so
    // the output tells the on weight.
    EqBandSettings shelf{.on = false, .shape = EqLowShelf, .hz = 1000, .gainDb = 12, .q = 0.707f};
    // About 3.98, so the output is 1 + 2.98 * weight and the weight can be read back as (output -
    // 1) / (wet - 1).
    const double wet = std::pow(10.0, 12.0 / 20);
    Eq eq = snapped(withBand(shelf));
    shelf.on = true;
    eq.apply(withBand(shelf));
    const std::vector<float> in = renderConstant(eq, framesIn(100), 1);
    shelf.on = false;
    eq.apply(withBand(shelf));
    const std::vector<float> out = renderConstant(eq, framesIn(400), 1);
    for (double ms : {5.0, 20.0, 60.0}) {
        // Index n has seen n + 1 steps of the weight, hence the - 1. At 20 ms, index 959 has had
        // 960 steps and a weight near 1 - 1/e = 0.632. The fade out begins after 100 ms of fading
        // in, at about 1 - e^-5 = 0.993 and not at 1, and the tolerance of 0.01 has to cover that
        // difference.
        const std::size_t n = framesIn(ms) - 1;
        EXPECT_NEAR((static_cast<double>(in[n]) - 1) / (wet - 1), 1 - std::exp(-ms / 20), 0.01)
            << "on, " << ms << " ms";
        EXPECT_NEAR((static_cast<double>(out[n]) - 1) / (wet - 1), std::exp(-ms / 20), 0.01)
            << "off, " << ms << " ms";
    }
    // Equality with 1 needs a weight of exactly 0. A mere exponential would still be at e^-15,
    // about 3e-7, after 300 ms, and times 2.98 that is several float steps away from 1.
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(framesIn(300)), out.end(),
                            [](float y) { return y == 1; }));

    // Silent, the band has forgotten its past: switched on again it starts like a new one.
    Eq fresh = snapped(withBand(shelf));
    shelf.on = true;
    eq.apply(withBand(shelf));
    fresh.apply(withBand(shelf));
    // Compares every sample exactly, so any filter memory or leftover weight in the reused EQ
    // would show.
    EXPECT_EQ(renderConstant(eq, framesIn(30), 1), renderConstant(fresh, framesIn(30), 1));
}

TEST(Eq, ShapeAndSlopeChangesFadeOutSwitchWhileSilentAndFadeBackIn) {
    struct Row {
        const char* what{};
        EqSettings from, to;
        int toneHz{};
        double settledDb{}; // of the new shape or slope
    };
    const Row rows[]{
        {"bell to low shelf", withBand({.on = true, .shape = EqBell, .hz = 1000, .gainDb = 12, .q = 1}),
         withBand({.on = true, .shape = EqLowShelf, .hz = 1000, .gainDb = 12, .q = 1}), 1000,
         lowShelfDb(1000, 1000, 12, 1, rate)},
        {"24 dB to 48 dB low cut", withLowCut({.on = true, .hz = 1000, .slope = EqSlope24Db}),
         withLowCut({.on = true, .hz = 1000, .slope = EqSlope48Db}), 500,
         butterworthDb(true, 8, 500, 1000, rate)},
    };
    // Fading from 1 to below 0.0001 with the 20 ms coefficient takes 20 ms * ln(10000).
    const double fadeOutMs = 20 * std::log(1e4);
    for (const Row& row : rows) {
        Eq eq = snapped(row.from);
        const std::size_t changeAt = framesIn(100);
        std::size_t frame = 0;
        std::size_t firstUntouched = 0;
        const auto process = [&](float* l, float* r, std::size_t n) {
            // The change is applied only if a block starts exactly at frame 4800, so the block
            // lengths fed in by settledGain must add up to that frame.
            if (frame == changeAt) {
                eq.apply(row.to);
            }
            const std::vector<float> dry(l, l + n);
            eq.process(l, r, n);
            for (std::size_t i = 0; i < n; ++i) {
                // The first output after the change that equals its input marks the end of the
                // fade out. Zero stands for not found yet, which works because the change comes at
                // a frame above 0.
                if (frame + i >= changeAt && firstUntouched == 0 && l[i] == dry[i]) {
                    firstUntouched = frame + i;
                }
            }
            frame += n;
        };
        // This call must come before firstUntouched is read, since the process lambda records it
        // while the tone is rendered.
        const double gainDb = settledGain(process, row.toneHz, rate, 0.8).leftDb;
        const double silentAfterMs = static_cast<double>(firstUntouched - changeAt) * 1000 / rate;
        EXPECT_NEAR(silentAfterMs, fadeOutMs, 1) << row.what;
        EXPECT_NEAR(gainDb, row.settledDb, 0.01) << row.what;
    }
}

TEST(Eq, FrequenciesGlideEvenlyInOctavesAndArrive) {
    // Samples after which the 16-sample refresh has just run, and the octaves still to go then.
    const float coefficient = SmoothedValue::coefficientFor(20, rate);
    // The distance left shrinks by the same factor with each sample, measured in octaves. From 100
    // to 1000 Hz after 960 samples, about 0.368 of the way remains, which gives 1000 * 0.1^0.368,
    // or roughly 429 Hz.
    const auto expectedHz = [&](double fromHz, double toHz, int samples) {
        const double remaining = std::pow(1.0 - static_cast<double>(coefficient), samples);
        return toHz * std::pow(fromHz / toHz, remaining);
    };

    // A bell's centre from its coefficients: cos w0 = -a1 / (b0 + b2).
    const auto bellHz = [](const BiquadCoefficients& c) {
        return std::acos(-c.a1 / (c.b0 + c.b2)) * rate / (2 * std::numbers::pi);
    };
    EqBandSettings bell{.on = true, .shape = EqBell, .hz = 100, .gainDb = 12, .q = 1};
    EqBand band;
    band.prepare(rate);
    band.applySnap(bell);
    bell.hz = 1000;
    band.apply(bell);
    // Silence is enough as input, because only the coefficients are examined and they move with
    // the sample count.
    float l = 0, r = 0;
    int done = 0;
    // The counts are multiples of 16, so a refresh has just happened: 480 is the 30th. Between
    // refreshes the coefficients lag behind the glide and would miss the expected frequency. done
    // carries on through the loop, so the counts are totals since the change.
    for (int samples : {480, 960, 1920}) {
        for (; done < samples; ++done) {
            band.process(l, r);
        }
        EXPECT_NEAR(std::log2(bellHz(band.coefficients())), std::log2(expectedHz(100, 1000, samples)), 1e-4)
            << "bell after " << samples << " samples";
    }
    // One second is 50 time constants, enough to arrive. The comparison is then exact, which
    // requires a final design from the set values themselves and not from a nearly finished glide.
    for (; done < rate; ++done) {
        band.process(l, r);
    }
    const BiquadCoefficients arrived = designBand(EqBell, 1000, 12, 1, rate);
    EXPECT_EQ(band.coefficients().b0, arrived.b0);
    EXPECT_EQ(band.coefficients().a1, arrived.a1);
    EXPECT_EQ(band.coefficients().a2, arrived.a2);

    // A low cut's section: b1 = -(1 + cos w0) / a0 and a1 = -2 cos w0 / a0.
    const auto cutHz = [](const BiquadCoefficients& c) {
        // The factor a0 cancels, leaving ratio = 2c / (1 + c) with c = cos w0, and so c = ratio /
        // (2 - ratio). For c = 0.5 the ratio is 2/3, and (2/3) / (4/3) is 0.5 again.
        const double ratio = c.a1 / c.b1;
        return std::acos(ratio / (2 - ratio)) * rate / (2 * std::numbers::pi);
    };
    EqCut cut(EqLowCutKind);
    cut.prepare(rate);
    cut.applySnap({.on = true, .hz = 1000, .slope = EqSlope12Db});
    cut.apply({.on = true, .hz = 100, .slope = EqSlope12Db});
    done = 0;
    for (int samples : {960, 1920}) {
        for (; done < samples; ++done) {
            cut.process(l, r);
        }
        EXPECT_NEAR(std::log2(cutHz(cut.coefficients(0))), std::log2(expectedHz(1000, 100, samples)), 1e-4)
            << "cut after " << samples << " samples";
    }
    for (; done < rate; ++done) {
        cut.process(l, r);
    }
    EXPECT_EQ(cut.coefficients(0).a1, designCutStage(EqLowCutKind, 100, 0, 1, rate).a1);
}

TEST(Eq, SettingsThatAreNotNumbersLeaveTheTargetsAsTheyWere) {
    const EqBandSettings bell{.on = true, .shape = EqBell, .hz = 700, .gainDb = 9, .q = 2};
    Eq eq = snapped(withBand(bell));
    // Infinity is tried as well as NaN because a plain clamp would turn it into a valid limit,
    // such as 20000 Hz, and move the band. The tone must still come out at the original 9 dB.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        eq.apply(withBand({.on = true, .shape = EqBell, .hz = bad, .gainDb = bad, .q = bad}));
    }
    const auto process = [&](float* l, float* r, std::size_t n) { eq.process(l, r, n); };
    EXPECT_NEAR(settledGain(process, 700, rate).leftDb, 9, 0.01);
}

TEST(Eq, EverythingOffLeavesSamplesBitForBit) {
    Eq eq = snapped(EqSettings{});
    EqSettings moved; // changes that an EQ which is off takes silently
    moved.bands[1].hz = 5000;
    moved.bands[2].shape = EqNotch;
    moved.bands[3].gainDb = 18;
    moved.lowCut.slope = EqSlope48Db;
    moved.highCut.hz = 100;
    eq.apply(moved);
    Noise noise;
    float left[32], right[32];
    for (int block = 0; block < 100; ++block) {
        for (int i = 0; i < 32; ++i) {
            left[i] = noise.next();
            // Values that careless arithmetic alters unnoticed: adding +0.0 turns -0.0 into +0.0,
            // and flushing denormals wipes out the smallest float. The bits are compared because
            // == treats the two zeros as equal.
            right[i] = i == 3 ? std::numeric_limits<float>::denorm_min() : i == 4 ? -0.0f : noise.next();
        }
        float inLeft[32], inRight[32];
        std::copy_n(left, 32, inLeft);
        std::copy_n(right, 32, inRight);
        eq.process(left, right, 32);
        ASSERT_EQ(bitsOf(left), bitsOf(inLeft));
        ASSERT_EQ(bitsOf(right), bitsOf(inRight));
    }
}

TEST(Eq, SamplesThatAreNotFiniteCountAsZero) {
    EqSettings all = withBand({.on = true, .shape = EqBell, .hz = 500, .gainDb = 6, .q = 2});
    all.bands[1].on = all.bands[2].on = all.bands[3].on = true;
    all.lowCut.on = all.highCut.on = true;
    Eq bad = snapped(all);
    Eq good = snapped(all);
    Noise noise;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (int block = 0; block < 50; ++block) {
        float badL[32], badR[32], goodL[32], goodR[32];
        for (int i = 0; i < 32; ++i) {
            goodL[i] = goodR[i] = noise.next();
            // 97 and 32 share no factor, so the spoilt sample moves within the block: frames 5,
            // 102 and 199 are positions 5, 6 and 7 of blocks 0, 3 and 6. The good EQ gets 0 in the
            // same places.
            const bool spoilt = (block * 32 + i) % 97 == 5;
            badL[i] = spoilt ? nan : goodL[i];
            badR[i] = spoilt ? -inf : goodR[i];
            if (spoilt) {
                goodL[i] = goodR[i] = 0;
            }
        }
        bad.process(badL, badR, 32);
        good.process(goodL, goodR, 32);
        // Checked in every block to the end, since one NaN inside the filter memory would spoil
        // all later output, not just its own sample.
        ASSERT_EQ(bitsOf(badL), bitsOf(goodL)) << "block " << block;
        ASSERT_EQ(bitsOf(badR), bitsOf(goodR)) << "block " << block;
    }
}

TEST(Eq, BlocksMatchThePerSampleAlgorithmWhileEverythingMoves) {
    struct Change {
        double atMs;
        EqSettings settings;
    };
    // Entries must be in rising time order, because the loop below only ever looks at the next
    // one. Each holds complete settings, and s carries earlier edits forward until it is rebuilt.
    std::vector<Change> script;
    EqSettings s = withBand({.on = true, .shape = EqBell, .hz = 100, .gainDb = 6, .q = 1});
    s.lowCut = {.on = true, .hz = 40, .slope = EqSlope12Db};
    script.push_back({0, s});
    s.bands[0].hz = 1000;
    s.bands[1] = {.on = true, .shape = EqLowShelf, .hz = 300, .gainDb = -6, .q = 0.707f};
    s.highCut = {.on = true, .hz = 8000, .slope = EqSlope48Db};
    script.push_back({50, s});
    // Arrives 70 ms after the frequency change, while that glide is still running, so a shape
    // change and a glide overlap.
    s.bands[0].shape = EqNotch;
    s.bands[0].q = 4;
    s.lowCut.slope = EqSlope48Db;
    s.bands[2] = {.on = true, .shape = EqHighShelf, .hz = 4000, .gainDb = 4, .q = 2};
    script.push_back({120, s});
    s.bands[1].on = false;
    s.highCut.hz = 5000;
    s.bands[2].gainDb = -8;
    s.bands[2].hz = 60000; // held at 20 kHz, designed at 0.45 of the rate
    script.push_back({300, s});
    // Starting again from default settings switches off both cuts and the other bands together, so
    // several fade outs run alongside the fade in of band 3.
    s = withBand({.on = true, .shape = EqBell, .hz = 10000, .gainDb = 9, .q = 5}, 3);
    script.push_back({500, s});
    s.bands[3].hz = 60;
    s.bands[3].gainDb = -30; // held at -24 dB
    // Band 0 has been off since 500 ms and a fade out takes about 184 ms, so this change reaches a
    // silent band and has to be taken without a glide.
    s.bands[0].hz = 20;
    script.push_back({700, s});

    Eq eq = snapped(script[0].settings);
    ReferenceEq reference;
    reference.apply(script[0].settings, true);
    Noise noise;
    std::size_t next = 1;
    float worst = 0;
    for (std::size_t frame = 0; frame < framesIn(1000);) {
        // A change takes effect at the first block that starts at or after its time, for both EQs
        // alike. script[next - 1] is the entry in force.
        if (next < script.size() && frame >= framesIn(script[next].atMs)) {
            ++next;
        }
        const EqSettings& settings = script[next - 1].settings;
        // Applied before every block even when nothing changed, so this also checks that repeating
        // the same settings doesn't restart a fade or glide.
        eq.apply(settings);
        reference.apply(settings, false);
        // Varying lengths make the 16-sample refresh and the ends of fades fall anywhere within a
        // block. The count must not exceed the 32 samples the buffers hold.
        const std::size_t count = noise.below(32);
        float left[32], right[32];
        for (std::size_t i = 0; i < count; ++i) {
            left[i] = noise.next();
            right[i] = noise.next();
        }
        float refLeft[32], refRight[32];
        std::copy_n(left, count, refLeft);
        std::copy_n(right, count, refRight);
        eq.process(left, right, count);
        for (std::size_t i = 0; i < count; ++i) {
            reference.process(refLeft[i], refRight[i]);
            // Keeps the largest deviation of either channel over the whole second, to be judged
            // once at the end.
            worst = std::max({worst, std::abs(left[i] - refLeft[i]), std::abs(right[i] - refRight[i])});
        }
        frame += count;
    }
    EXPECT_LT(worst, 1e-5f);
}
