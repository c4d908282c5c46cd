/*
 * Checks the bass module in two ways: by its effect on known signals, and against a slow model
 * that runs beside it. The first tests measure the gain of a settled tone through the boost, the
 * mono split and the clean sub, and compare it with filter formulas. Others feed a constant or
 * noise to check fades, forgotten state and input that is not finite. The last test drives the
 * module and the per-sample model with the same noise, settings and delays in blocks of varying
 * length. Throughout, a block goes through process first and addCleanSub after, because the second
 * call returns lows that the first one took out.
 */
#include "varlok/chain/stages/Bass.h"

#include "tests/varlok/chain/FilterTheory.h"
#include "tests/varlok/chain/SampleBits.h"
#include "varlok/chain/FilterSection.h"
#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/stages/EqBand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace qov::varlok;
using namespace varlok_test;

namespace {

constexpr int rate = 48000;

// Fractions of a frame are dropped. At 48000 Hz, 5 ms gives 240 frames and 20 ms gives 960.
std::size_t framesIn(double ms) {
    return static_cast<std::size_t>(ms * rate / 1000);
}

/// Delays both channels by a fixed number of samples, as the distortion delays the highs.
class Delay {
public:
    // One slot more than the delay, so the slot after the newest sample holds the one from
    // `samples` steps ago. A delay of 0 leaves a single slot, and the sample just written is read
    // straight back.
    explicit Delay(std::size_t samples) : left_(samples + 1), right_(samples + 1) {}
    void process(float* left, float* right, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            left_[write_] = left[i];
            right_[write_] = right[i];
            // Moves on before reading: the next slot is the oldest one. With 40 slots it was
            // written 39 samples ago.
            write_ = (write_ + 1) % left_.size();
            left[i] = left_[write_];
            right[i] = right_[write_];
        }
    }

private:
    std::vector<float> left_, right_;
    std::size_t write_ = 0;
};

/// The bass module one sample at a time, written from the algorithm as stated, for the block path to be
/// held to. The boost is the EQ's band, whose own per-sample operation the EQ's tests hold to its reference.
struct ReferenceCrossover {
    // The first index is the channel. In the second, 0 and 1 are the low side in series, 2 and 3
    // the high side in series.
    std::array<std::array<FilterSection, 4>, 2> sections{};
    SmoothedValue hz, weight;
    float wantedHz = 100;
    bool on = false;
    // Counts down the gliding samples to the next filter design, as designing on every sample is
    // not part of the algorithm.
    std::uint32_t countdown = 0;

    void prepare() {
        hz.prepare(50, rate);
        weight.prepare(20, rate);
    }
    // Sets goals only; nothing moves until step or snap. The frequency glides as its base-2
    // logarithm, so equal steps are equal musical intervals: 100 to 200 Hz takes the same distance
    // as 200 to 400 Hz.
    void take(bool switchedOn, float f) {
        on = switchedOn;
        wantedHz = f;
        hz.target = std::log2(f);
    }
    void clear() {
        for (auto& channel : sections) {
            for (FilterSection& s : channel) {
                s.clear();
            }
        }
    }
    // Needs take first, since it jumps to the targets set there. Both jumps come before design,
    // which asks whether the frequency has settled.
    void snap() {
        hz.jump(hz.target);
        weight.jump(on ? 1.0f : 0.0f);
        clear();
        design();
    }
    void design() {
        // Once settled, the wanted frequency is used as given. Going through log2 and exp2 in
        // float would return a slightly different number and so slightly different coefficients.
        const double f =
            hz.settled() ? static_cast<double>(wantedHz) : std::exp2(static_cast<double>(hz.current));
        designLr4(sections[0], std::min(f, 0.45 * rate), rate);
        designLr4(sections[1], std::min(f, 0.45 * rate), rate);
        // Makes a gliding frequency redesign on each 16th step: fifteen steps bring the count from
        // 16 to 1, and the next finds it below 2.
        countdown = 16;
    }
    // Moves the weight and the frequency on by one sample and tells whether the split is to be
    // mixed in. Call it once per sample, before split, so that the coefficients and the weight
    // belong to that sample.
    bool step() {
        weight.target = on ? 1.0f : 0.0f;
        weight.step();
        // Fully faded out, there is nothing to hear, so the frequency arrives at once and the
        // filters are emptied. Switching on later therefore starts from silence at the right
        // frequency, with neither a glide nor an old tail.
        if (weight.current == 0 && weight.target == 0) {
            if (!hz.settled()) {
                hz.jump(hz.target);
                design();
            }
            clear();
            return false;
        }
        if (!hz.settled()) {
            hz.step();
            const bool due = countdown < 2;
            countdown = countdown > 0 ? countdown - 1 : 0;
            // The step on which the glide ends always designs, even between two due ones;
            // otherwise the filters would stay at a frequency just short of the wanted one.
            if (due || hz.settled()) {
                design();
            }
        }
        return true;
    }
    // Feeds the same input to the low and high pair of each channel. All eight sections must run
    // for every sample, or their states would fall out of step with the signal.
    void split(float x, float y, float& lowL, float& lowR, float& highL, float& highR) {
        lowL = sections[0][1].process(sections[0][0].process(x));
        lowR = sections[1][1].process(sections[1][0].process(y));
        highL = sections[0][3].process(sections[0][2].process(x));
        highR = sections[1][3].process(sections[1][2].process(y));
    }
};

// Chains the boost, the mono split and the clean sub, and keeps the sub's lows in a ring until
// addCleanSub asks for them. The caller sets delay directly and must hold it within the module's
// limit itself.
struct ReferenceBass {
    EqBand boost;
    ReferenceCrossover mono, sub;
    // 16384 slots hold the longest delay used here, 8192, plus a block of 32 with room to spare.
    std::vector<float> ringL = std::vector<float>(16384), ringR = std::vector<float>(16384);
    std::uint32_t write = 0, delay = 0;

    ReferenceBass() {
        boost.prepare(rate);
        mono.prepare();
        sub.prepare();
    }
    // Limits every value before it is used, as the module is expected to do: a boost at 200 Hz
    // becomes 120 Hz, a mono split at 900 Hz becomes 500 Hz. Without snap the new values are only
    // targets to glide to.
    void apply(const BassSettings& s, bool snap) {
        const EqBandSettings band{.on = s.boostOn,
                                  .shape = s.boostShape == 1 ? EqLowShelf : EqBell,
                                  .hz = std::clamp(s.boostHz, 30.0f, 120.0f),
                                  .gainDb = std::clamp(s.boostGainDb, -12.0f, 18.0f),
                                  .q = std::clamp(s.boostQ, 0.3f, 6.0f)};
        mono.take(s.monoOn, std::clamp(s.monoHz, 20.0f, 500.0f));
        sub.take(s.cleanSubOn, std::clamp(s.cleanSubHz, 30.0f, 300.0f));
        // The crossovers snap to the targets that take has just set, so this has to follow the two
        // calls above. Emptying the ring keeps earlier lows from being added back.
        if (snap) {
            boost.applySnap(band);
            mono.snap();
            sub.snap();
            std::fill(ringL.begin(), ringL.end(), 0.0f);
            std::fill(ringR.begin(), ringR.end(), 0.0f);
            write = 0;
        } else {
            boost.apply(band);
        }
    }
    void process(float& x, float& y) {
        boost.process(x, y);
        float lowL = 0, lowR = 0, highL = 0, highR = 0;
        // Mono comes before the clean sub, so the lows stored in the ring are already summed where
        // the two ranges overlap.
        if (mono.step()) {
            mono.split(x, y, lowL, lowR, highL, highR);
            const float m = (lowL + lowR) * 0.5f;
            const float w = mono.weight.current;
            // At full weight the mix is assigned directly, because x + (y - x) * 1 can round to
            // something other than y in float.
            x = w == 1 ? highL + m : x + (highL + m - x) * w;
            y = w == 1 ? highR + m : y + (highR + m - y) * w;
        }
        // The mono split used the same variables. Without this reset its lows would go into the
        // ring whenever the clean sub is off.
        lowL = lowR = 0;
        if (sub.step()) {
            sub.split(x, y, lowL, lowR, highL, highR);
            const float w = sub.weight.current;
            x = w == 1 ? highL : x + (highL - x) * w;
            y = w == 1 ? highR : y + (highR - y) * w;
            // The lows carry the same weight that they lose in the passing signal. At weight 0.25
            // a constant 1 passes as 0.75 and stores 0.25, so the sum stays whole during a fade.
            lowL *= w;
            lowR *= w;
        }
        // Written for every sample, zeros included, so that a position in the ring always stands
        // for a moment in time and old lows get overwritten.
        ringL[write] = lowL;
        ringR[write] = lowR;
        write = (write + 1) % 16384;
    }
    // Expects the same count that process has just been run for: write - count is then the first
    // sample of this block.
    void addCleanSub(float* left, float* right, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            // The subtraction may go below zero and wrap at 2^32, which is harmless because 16384
            // divides 2^32. With write 10, count 32 and delay 39 the first index is -61, which
            // becomes 16323.
            const std::uint32_t index = (write - count + i - delay) % 16384;
            left[i] += ringL[index];
            right[i] += ringR[index];
        }
    }
};

// Starts a module already at its settings, so a measurement does not have to wait for fades or
// glides.
Bass snapped(const BassSettings& settings, std::uint32_t delay = 0) {
    Bass bass;
    bass.prepare(rate);
    bass.applySnap(settings);
    bass.setCleanSubDelay(delay);
    return bass;
}

} // namespace

// A bell shows its full gain at its centre, a shelf half of its decibels at its corner: 12 dB
// reads 6 at 60 Hz. The last two rows ask for values out of range and measure against the limits
// instead.
TEST(Bass, BoostIsABellOrALowShelfWithinItsLimits) {
    struct Row {
        const char* what{};
        BassSettings settings;
        int toneHz{};
        double expectedDb{};
    };
    const BassSettings peak{
        .boostOn = true, .boostShape = BassBoostPeak, .boostHz = 55, .boostGainDb = 6, .boostQ = 1};
    const BassSettings shelf{
        .boostOn = true, .boostShape = BassBoostShelf, .boostHz = 60, .boostGainDb = 12, .boostQ = 0.707f};
    const Row rows[]{
        {"peak at its centre", peak, 55, 6},
        {"peak above", peak, 440, bellDb(440, 55, 6, 1, rate)},
        {"shelf at its corner", shelf, 60, 6},
        {"shelf below", shelf, 20, lowShelfDb(20, 60, 12, 0.707f, rate)},
        {"shelf above", shelf, 1000, lowShelfDb(1000, 60, 12, 0.707f, rate)},
        {"200 Hz and -20 dB held at 120 Hz and -12 dB",
         {.boostOn = true, .boostHz = 200, .boostGainDb = -20, .boostQ = 1},
         120,
         -12},
        {"Q held at 6",
         {.boostOn = true, .boostHz = 80, .boostGainDb = 10, .boostQ = 20},
         90,
         bellDb(90, 80, 10, 6, rate)},
    };
    for (const Row& row : rows) {
        Bass bass = snapped(row.settings);
        const auto process = [&](float* l, float* r, std::size_t n) { bass.process(l, r, n); };
        EXPECT_NEAR(settledGain(process, row.toneHz, rate).leftDb, row.expectedDb, 0.01) << row.what;
    }
}

// The fourth-order low and high sides add up to a flat level, so equal channels come out at 0 dB
// even at the 200 Hz crossover. Opposite channels average to zero in the lows and keep only the
// high side.
TEST(Bass, MonoBelowSumsTheLowsAndKeepsTheHighsWide) {
    struct Row {
        int toneHz;
        float rightSign;
        double expectedDb;
    };
    // Opposite channels lose their lows: what remains is the split's high side. Equal ones pass whole.
    const Row rows[]{
        {40, -1, linkwitzRileyDb(true, 40, 200, rate)},
        {200, -1, linkwitzRileyDb(true, 200, 200, rate)},
        {3000, -1, linkwitzRileyDb(true, 3000, 200, rate)},
        {40, 1, 0},
        {200, 1, 0},
    };
    for (const Row& row : rows) {
        Bass bass = snapped({.monoOn = true, .monoHz = 200});
        std::size_t mirrored = 0, frames = 0;
        const auto process = [&](float* l, float* r, std::size_t n) {
            bass.process(l, r, n);
            for (std::size_t i = 0; i < n; ++i) {
                // An exact comparison on every sample, settling time included: treating the
                // channels even slightly differently would leave the count short of frames.
                mirrored += r[i] == row.rightSign * l[i] ? 1 : 0;
            }
            frames += n;
        };
        const ToneGain gain = settledGain(process, row.toneHz, rate, 0.5, row.rightSign);
        EXPECT_NEAR(gain.leftDb, row.expectedDb, 0.01) << row.toneHz << " Hz, sign " << row.rightSign;
        EXPECT_EQ(mirrored, frames) << row.toneHz << " Hz, sign " << row.rightSign;
    }
}

TEST(Bass, CleanSubRejoinsTheDelayedHighsWithTheSpectrumKept) {
    struct Row {
        std::uint32_t askedDelay;
        std::size_t distortionDelay;
    };
    const Row rows[]{{0, 0}, {39, 39}, {9000, 8192}};
    for (const Row& row : rows) {
        for (int toneHz : {30, 80, 200, 1000}) {
            // Without addCleanSub only the highs remain, which proves that the lows were really
            // taken out. The full chain below uses a new module.
            Bass split = snapped({.cleanSubOn = true, .cleanSubHz = 80}, row.askedDelay);
            const auto highsOnly = [&](float* l, float* r, std::size_t n) { split.process(l, r, n); };
            EXPECT_NEAR(settledGain(highsOnly, toneHz, rate).leftDb, linkwitzRileyDb(true, toneHz, 80, rate),
                        0.01)
                << toneHz << " Hz";

            Bass bass = snapped({.cleanSubOn = true, .cleanSubHz = 80}, row.askedDelay);
            Delay distortion(row.distortionDelay);
            const auto chain = [&](float* l, float* r, std::size_t n) {
                bass.process(l, r, n);
                distortion.process(l, r, n);
                bass.addCleanSub(l, r, n);
            };
            EXPECT_NEAR(settledGain(chain, toneHz, rate).leftDb, 0, 0.01)
                << toneHz << " Hz, delay asked " << row.askedDelay;
        }
    }
}

TEST(Bass, SwitchingCleanSubOffFadesAndThenAddsNothing) {
    // A constant input: its lows are all of it, so what the add-back returns is the on weight.
    constexpr std::uint32_t delay = 39;
    struct Trace {
        std::vector<float> passed, added;
    };
    // Collects the passed signal and the added lows apart, the left channel only, as both get the
    // same input. The add-back goes into zeroed buffers, so they hold nothing else. The lengths
    // used here are whole numbers of 32-frame blocks.
    const auto render = [](Bass& bass, std::size_t frames) {
        Trace trace;
        for (std::size_t start = 0; start < frames; start += 32) {
            float left[32], right[32], addL[32] = {}, addR[32] = {};
            std::fill_n(left, 32, 1.0f);
            std::fill_n(right, 32, 1.0f);
            bass.process(left, right, 32);
            bass.addCleanSub(addL, addR, 32);
            trace.passed.insert(trace.passed.end(), left, left + 32);
            trace.added.insert(trace.added.end(), addL, addL + 32);
        }
        return trace;
    };
    Bass bass = snapped({.cleanSubOn = true, .cleanSubHz = 80}, delay);
    // Long enough for the low side to reach the constant and the high side to reach zero before
    // the fade begins.
    render(bass, framesIn(300));
    bass.apply({.cleanSubOn = false, .cleanSubHz = 80});
    const Trace off = render(bass, framesIn(600));
    for (double ms : {5.0, 20.0, 60.0}) {
        // Index 239 is the 240th sample after the switch, when the weight has moved for 5 ms:
        // about 0.78 is still taken out and 0.22 passes. The matching lows come back 39 samples
        // later.
        const std::size_t n = framesIn(ms) - 1;
        EXPECT_NEAR(static_cast<double>(off.added[n + delay]), std::exp(-ms / 20), 0.01) << ms << " ms";
        EXPECT_NEAR(static_cast<double>(off.passed[n]), 1 - std::exp(-ms / 20), 0.01) << ms << " ms";
    }
    const auto tail = static_cast<std::ptrdiff_t>(framesIn(400));
    // Exact values, not near ones: an exponential fade alone would only creep towards zero, so the
    // weight has to land on it.
    EXPECT_TRUE(std::all_of(off.passed.begin() + tail, off.passed.end(), [](float x) { return x == 1; }));
    EXPECT_TRUE(std::all_of(off.added.begin() + tail, off.added.end(), [](float x) { return x == 0; }));

    // Silent, the split has forgotten its past: switched on again it starts like a new one.
    Bass fresh = snapped({.cleanSubOn = false, .cleanSubHz = 80}, delay);
    bass.apply({.cleanSubOn = true, .cleanSubHz = 80});
    fresh.apply({.cleanSubOn = true, .cleanSubHz = 80});
    const Trace again = render(bass, framesIn(50));
    const Trace first = render(fresh, framesIn(50));
    // Compared without tolerance, so the smallest remainder in the filters or the ring of the used
    // module would show.
    EXPECT_EQ(again.passed, first.passed);
    EXPECT_EQ(again.added, first.added);
}

TEST(Bass, SamplesThatAreNotFiniteCountAsZero) {
    const BassSettings all{.boostOn = true, .cleanSubOn = true, .monoOn = true};
    Bass bad = snapped(all, 39);
    Bass good = snapped(all, 39);
    Noise noise;
    for (int block = 0; block < 50; ++block) {
        float badL[32], badR[32], goodL[32], goodR[32];
        for (int i = 0; i < 32; ++i) {
            goodL[i] = goodR[i] = noise.next();
            // Spoils samples 5, 102, 199 and so on. As 97 is no multiple of 32, the place within
            // the block wanders: 5 in block 0, 6 in block 3, 7 in block 6.
            const bool spoilt = (block * 32 + i) % 97 == 5;
            badL[i] = spoilt ? std::numeric_limits<float>::infinity() : goodL[i];
            badR[i] = spoilt ? std::numeric_limits<float>::quiet_NaN() : goodR[i];
            if (spoilt) {
                // The other module gets a plain zero at the same place, which is what the spoilt
                // sample has to amount to.
                goodL[i] = goodR[i] = 0;
            }
        }
        for (Bass* bass : {&bad, &good}) {
            float* left = bass == &bad ? badL : goodL;
            float* right = bass == &bad ? badR : goodR;
            bass->process(left, right, 32);
            bass->addCleanSub(left, right, 32);
        }
        ASSERT_EQ(bitsOf(badL), bitsOf(goodL)) << "block " << block;
        ASSERT_EQ(bitsOf(badR), bitsOf(goodR)) << "block " << block;
    }
}

// Bell to shelf, moving frequencies, switches in both directions and delays past the limit, all
// while noise runs. Each script entry copies s as it stands, so earlier changes carry on into
// later ones.
TEST(Bass, BlocksMatchThePerSampleAlgorithmWhileEverythingMoves) {
    struct Change {
        double atMs;
        BassSettings settings;
        std::uint32_t delay;
    };
    BassSettings s{.boostOn = true, .cleanSubOn = true, .monoOn = true};
    std::vector<Change> script{{0, s, 39}};
    s.boostShape = BassBoostShelf;
    s.monoHz = 300;
    s.cleanSubHz = 150;
    script.push_back({60, s, 39});
    s.monoOn = false;
    s.boostHz = 100;
    s.boostQ = 3;
    script.push_back({150, s, 39});
    s.cleanSubOn = false;
    script.push_back({250, s, 100});
    s.boostOn = false;
    s.cleanSubOn = true; // both crossovers fade in at frequencies that arrived while they were silent
    s.monoOn = true;
    script.push_back({450, s, 20000}); // held at 8192
    s.boostOn = true;
    s.boostGainDb = 18;
    s.boostHz = 30;
    s.monoHz = 900; // held at 500
    s.cleanSubHz = 40;
    script.push_back({600, s, 7});

    Bass bass = snapped(script[0].settings, script[0].delay);
    ReferenceBass reference;
    reference.apply(script[0].settings, true);
    Noise noise;
    std::size_t next = 1;
    float worst = 0;
    for (std::size_t frame = 0; frame < framesIn(800);) {
        // One change per block is enough: the entries lie at least 60 ms, or 2880 frames, apart
        // and a block has at most 32.
        if (next < script.size() && frame >= framesIn(script[next].atMs)) {
            ++next;
        }
        const Change& change = script[next - 1];
        // The settings are given again for every block, changed or not, so repeating them must not
        // restart or disturb a glide.
        bass.apply(change.settings);
        bass.setCleanSubDelay(change.delay);
        reference.apply(change.settings, false);
        // The model has no limit of its own, so 20000 is cut to 8192 here.
        reference.delay = std::min<std::uint32_t>(change.delay, 8192);
        const std::size_t count = noise.below(32);
        float left[32], right[32], refLeft[32], refRight[32];
        for (std::size_t i = 0; i < count; ++i) {
            refLeft[i] = left[i] = noise.next();
            refRight[i] = right[i] = noise.next();
        }
        bass.process(left, right, count);
        bass.addCleanSub(left, right, count);
        for (std::size_t i = 0; i < count; ++i) {
            reference.process(refLeft[i], refRight[i]);
        }
        // Only after the whole block has been processed, since its read position counts back from
        // the end of the block.
        reference.addCleanSub(refLeft, refRight, static_cast<std::uint32_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            worst = std::max({worst, std::abs(left[i] - refLeft[i]), std::abs(right[i] - refRight[i])});
        }
        frame += count;
    }
    // A tolerance rather than equal bits, as block and per-sample arithmetic may round
    // differently. 1e-5 is 100 dB below full scale.
    EXPECT_LT(worst, 1e-5f);
}
