/*
 * Checks the effect's two random edits, randomize and mutate, on an in-process instance. The tests
 * run an edit under fixed seeds, which makes a failure repeatable, and mostly read the parameter
 * store back. Two id sets say what each edit may touch, and a snapshot taken beforehand shows that
 * the rest stayed put. Other tests compare single draws, long-run shares and step sizes with their
 * rules, and the last one measures rendered audio.
 */
#include "EffectRig.h"
#include "varlok/effect/EffectParams.h"
#include "varlok/effect/EffectPresets.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace qov::varlok {
namespace {

using testing::makeEffect;

/// The 66 parameters that Dice writes.
const std::set<kit::ParamId>& diceWrites() {
    // A set drops duplicates, so the count of 66 asserted further down also shows that no id
    // stands here twice.
    static const std::set<kit::ParamId> ids{
        DropOn,         DropPitch,       DropTime,       DropCurve,       ClickOn,         ClickTone,
        ClickLevel,     BoostOn,         BoostShape,     BoostHz,         BoostGain,       BoostQ,
        CleanSubOn,     CleanSubHz,      InputGain,      Disto1On,        Disto1Drive,     Disto1CurveA,
        Disto1CurveB,   Disto1Morph,     Disto1Bias,     Disto1AutoGain,  Disto1Trim,      Disto1Stereo,
        Disto2On,       Disto2Drive,     Disto2CurveA,   Disto2CurveB,    Disto2Morph,     Disto2Bias,
        Disto2AutoGain, Disto2Trim,      Disto2Stereo,   DistoBands,      SplitLow,        SplitHigh,
        DistoBand1On,   DistoBand1Drive, DistoBand2On,   DistoBand2Drive, DistoBand3On,    DistoBand3Drive,
        FeedbackOn,     FeedbackNote,    FeedbackAmount, FeedbackDrive,   FeedbackDamping, FeedbackMix,
        RingOn,         RingRatio,       RingMix,        CombOn,          CombNote,        CombResonance,
        CombMix,        PhaserOn,        PhaserMode,     PhaserDepth,     PhaserFeedback,  PhaserMix,
        GateOn,         GateKey,         GateThreshold,  GateRelease,     OutputGain,      LimiterOn};
    return ids;
}

/// The 22 that Mutate may write (curve B only when it steps).
const std::set<kit::ParamId>& mutateWrites() {
    // LimiterOn is the one switch here and curve A is absent, so a Mutate that touched another
    // switch or curve A would be caught as a stray write.
    static const std::set<kit::ParamId> ids{
        Disto1Drive, Disto1Morph,    Disto1Bias,      Disto1CurveB,    Disto2Drive,     Disto2Morph,
        Disto2Bias,  Disto2CurveB,   DistoBand1Drive, DistoBand2Drive, DistoBand3Drive, BoostGain,
        BoostHz,     FeedbackAmount, FeedbackDamping, RingMix,         CombMix,         PhaserDepth,
        DropPitch,   ClickLevel,     OutputGain,      LimiterOn};
    return ids;
}

// A snapshot in the order of the parameter table. expectOnlyWritten indexes it by id, which works
// only while each definition's id equals its position in that table.
std::vector<double> valuesOf(const VarlokFx& fx) {
    std::vector<double> values;
    for (const kit::ParamDef& definition : effectParams()) {
        values.push_back(fx.params().value(definition.id));
    }
    return values;
}

/// Every parameter outside `written` kept its value.
void expectOnlyWritten(const std::vector<double>& before, const VarlokFx& fx,
                       const std::set<kit::ParamId>& written, std::uint32_t seed) {
    for (const kit::ParamDef& definition : effectParams()) {
        if (!written.contains(definition.id)) {
            EXPECT_EQ(fx.params().value(definition.id), before[definition.id])
                << definition.key << " seed " << seed;
        }
    }
}

/// Away from every default, with Disto 1, the limiter and auto gain off, so that Dice has to set them.
void unsettle(VarlokFx& fx) {
    // Goes 37 % of the way through each range. Output gain, -24 to 24 dB, gets -24 + 0.37 * 48 =
    // -6.24 dB, outside the -3 to 0 dB that Dice draws, so a roll that left it alone would fail
    // the range check.
    for (const kit::ParamDef& definition : effectParams()) {
        fx.params().setValue(definition.id,
                             definition.minimum + 0.37 * (definition.maximum - definition.minimum));
    }
}

TEST(EffectDice, KeepsTheSafeSettingsAndDrawsInRange) {
    const auto fx = makeEffect();
    const kit::ParamStore& store = fx->params();
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        // Repeated for each seed: otherwise the fixed values left by the previous roll would
        // satisfy the checks without being written again.
        unsettle(*fx);
        fx->randomize(seed);
        EXPECT_EQ(store.value(Disto1On), 1) << seed;
        EXPECT_EQ(store.value(LimiterOn), 1) << seed;
        EXPECT_EQ(store.value(InputGain), 0) << seed;
        EXPECT_EQ(store.value(BoostShape), 0) << seed;
        EXPECT_EQ(store.value(GateKey), 0) << seed;
        // Both distortion stages lay out their parameters alike, so an offset added to the id of a
        // stage's switch reaches the same control in either.
        for (const kit::ParamId first : {Disto1On, Disto2On}) {
            EXPECT_EQ(store.value(first + DistoOffsetAutoGain), 1) << seed;
            EXPECT_EQ(store.value(first + DistoOffsetTrim), 0) << seed;
            EXPECT_EQ(store.value(first + DistoOffsetStereo), StereoLinked) << seed;
            for (const kit::ParamId curve : {first + DistoOffsetCurveA, first + DistoOffsetCurveB}) {
                EXPECT_GE(store.value(curve), 0) << seed;
                EXPECT_LE(store.value(curve), 40) << seed;
            }
        }
        EXPECT_GE(store.value(Disto1Drive), 6) << seed;
        EXPECT_LE(store.value(Disto1Drive), 36) << seed;
        EXPECT_GE(store.value(Disto2Drive), 0) << seed;
        EXPECT_LE(store.value(Disto2Drive), 18) << seed;
        EXPECT_GE(store.value(OutputGain), -3) << seed;
        EXPECT_LE(store.value(OutputGain), 0) << seed;
        EXPECT_GE(store.value(FeedbackNote), 28) << seed;
        EXPECT_LE(store.value(CombNote), 40) << seed;
    }
}

// Proves that nothing outside the set changes. It does not demand that all 66 values move, since a
// draw may land on the value already there.
TEST(EffectDice, WritesOnlyItsSixtySixParameters) {
    ASSERT_EQ(diceWrites().size(), 66u);
    const auto fx = makeEffect();
    for (std::uint32_t seed : {1u, 77u, 4000000000u}) {
        unsettle(*fx);
        // A route is not a parameter, so the snapshot cannot see it; the route count below shows
        // that the roll left it in place.
        fx->modulation()->matrix().addRoute({.source = 0, .param = Disto1Drive, .amount = 0.5f});
        const std::vector<double> before = valuesOf(*fx);
        fx->randomize(seed);
        expectOnlyWritten(before, *fx, diceWrites(), seed);
        EXPECT_EQ(fx->modulation()->matrix().routeCount, 1u);
        // Back to no routes, so that the next seed can again expect exactly one.
        fx->modulation()->matrix().clear();
    }
}

TEST(EffectDice, FollowsTheDrawsOfItsSeed) {
    // The first four writes, drawn here from the generator as the rule defines it.
    for (std::uint32_t seed : {0u, 5489u, 123456789u}) {
        std::mt19937 engine(seed);
        // One draw takes two 32-bit outputs: the first supplies the low 21 bits, the second the
        // high 32. The largest result is (2^53 - 1) / 2^53, just below 1. Two statements fix which
        // output is which; inside one expression the order of the calls would be unspecified.
        const auto r = [&] {
            const double a = static_cast<double>(engine());
            const double b = static_cast<double>(engine());
            return (b * std::pow(2.0, 21) + std::floor(a / std::pow(2.0, 11))) / std::pow(2.0, 53);
        };
        // Each line advances the generator, so their order is part of the check. The time is
        // spread evenly by ratio between 15 and 60: a draw of 0.5 gives 15 * 2 = 30, not the
        // midpoint 37.5.
        const double dropOn = r() < 0.3 ? 1 : 0;
        const double dropPitch = 4 + 10 * r();
        const double dropTime = 15 * std::pow(4.0, r());
        const double dropCurve = 20 + 60 * r();

        const auto fx = makeEffect();
        fx->randomize(seed);
        EXPECT_EQ(fx->params().value(DropOn), dropOn) << seed;
        EXPECT_NEAR(fx->params().value(DropPitch), dropPitch, 1e-9) << seed;
        EXPECT_NEAR(fx->params().value(DropTime), dropTime, 1e-9) << seed;
        EXPECT_NEAR(fx->params().value(DropCurve), dropCurve, 1e-9) << seed;

        const auto again = makeEffect();
        again->randomize(seed);
        EXPECT_EQ(valuesOf(*again), valuesOf(*fx)) << seed;
    }
}

// Shares are taken over all rolls, so PhaserMode has to come out even although the phaser itself
// is off in 85 % of them. The three DistoBands rows cover its outcomes and add up to 1.
TEST(EffectDice, SwitchesAndBandCountsComeWithTheirOdds) {
    constexpr std::uint32_t rolls = 4000;
    struct Odds {
        kit::ParamId id;
        double value;
        double probability;
    };
    const Odds odds[]{{DistoBands, 0, 0.6},  {DistoBands, 1, 0.24}, {DistoBands, 2, 0.16},
                      {DropOn, 1, 0.3},      {ClickOn, 1, 0.3},     {BoostOn, 1, 0.6},
                      {CleanSubOn, 1, 0.4},  {Disto2On, 1, 0.5},    {DistoBand2On, 1, 0.85},
                      {FeedbackOn, 1, 0.25}, {RingOn, 1, 0.1},      {CombOn, 1, 0.15},
                      {PhaserOn, 1, 0.15},   {PhaserMode, 1, 0.5},  {GateOn, 1, 0.3}};
    std::vector<std::uint32_t> hits(std::size(odds));
    const auto fx = makeEffect();
    for (std::uint32_t seed = 0; seed < rolls; ++seed) {
        // The product wraps modulo 2^32 and the factor is odd, so the seeds are scattered but stay
        // distinct.
        fx->randomize(seed * 2654435761u);
        for (std::size_t i = 0; i < std::size(odds); ++i) {
            hits[i] += fx->params().value(odds[i].id) == odds[i].value ? 1u : 0u;
        }
    }
    for (std::size_t i = 0; i < std::size(odds); ++i) {
        const double p = odds[i].probability;
        // The standard deviation of a share over independent rolls. For p = 0.3 it is sqrt(0.21 /
        // 4000) = 0.0072, so five of them accept 0.264 to 0.336.
        const double sigma = std::sqrt(p * (1 - p) / rolls);
        EXPECT_NEAR(hits[i] / double(rolls), p, 5 * sigma)
            << effectParams()[odds[i].id].key << " = " << odds[i].value;
    }
}

TEST(EffectMutate, StepsCurveBOnlyWithinItsFamily) {
    struct Case {
        double start;
        std::set<double> allowed;
    };
    // A family border lies between 11 and 12: 11 may step only down, 12 only up. 0 and 40 step
    // only inwards, while 41 and 42 stay where they are.
    const Case cases[]{{11, {10, 11}}, {12, {12, 13}}, {0, {0, 1}}, {40, {39, 40}}, {41, {41}}, {42, {42}}};
    const auto fx = makeEffect();
    for (const Case& c : cases) {
        std::set<double> seen;
        for (std::uint32_t seed = 0; seed < 400; ++seed) {
            // Set back before each press, or steps would add up and carry the curve past its
            // direct neighbour.
            fx->params().setValue(Disto1CurveB, c.start);
            fx->params().setValue(Disto2CurveB, c.start);
            fx->mutate(seed);
            for (const kit::ParamId curve : {Disto1CurveB, Disto2CurveB}) {
                seen.insert(fx->params().value(curve));
                EXPECT_TRUE(c.allowed.contains(fx->params().value(curve))) << c.start << " seed " << seed;
            }
        }
        EXPECT_EQ(seen, c.allowed) << c.start; // the step does happen, one press in ten
    }
}

TEST(EffectMutate, NeverPushesAValueFurtherOutOfItsBounds) {
    struct Case {
        kit::ParamId id;
        double start, lowest, highest;
    };
    // A start beyond a bound may come back but not go on: drive 40 may fall to 37 and not rise.
    // Output gain at -3 has room on both sides. Frequencies step by ratio: damping 1000 reaches
    // 812 to 1231.
    const Case cases[]{
        {Disto1Drive, 48, 45, 48},
        {Disto1Drive, 40, 37, 40},
        {Disto2Drive, -12, -12, -9},
        {ClickLevel, -3, -5, -3},
        {OutputGain, 3, 2, 3},
        {OutputGain, -3, -4, -2},
        {BoostHz, 120, 120 * std::exp2(-0.15), 120},
        {FeedbackAmount, 90, 85, 90},
        {FeedbackDamping, 1000, 1000 * std::exp2(-0.3), 1000 * std::exp2(0.3)},
    };
    const auto fx = makeEffect();
    for (const Case& c : cases) {
        // They start crossed over, so the first value inside the reach replaces both and high -
        // low measures the real spread.
        double low = c.highest, high = c.lowest;
        for (std::uint32_t seed = 0; seed < 300; ++seed) {
            fx->params().setValue(c.id, c.start);
            fx->mutate(seed);
            const double value = fx->params().value(c.id);
            low = std::min(low, value);
            high = std::max(high, value);
        }
        const std::string key(effectParams()[c.id].key);
        EXPECT_GE(low, c.lowest - 1e-9) << key << " from " << c.start;
        EXPECT_LE(high, c.highest + 1e-9) << key << " from " << c.start;
        // It does wander over most of that reach.
        EXPECT_GT(high - low, 0.8 * (c.highest - c.lowest)) << key << " from " << c.start;
    }
}

TEST(EffectMutate, LeavesSwitchesCurveAAndTheRestAlone) {
    const auto fx = makeEffect();
    for (std::uint32_t seed : {3u, 99u, 31337u}) {
        unsettle(*fx);
        // Switched off explicitly, so that the 1 expected below can only come from Mutate.
        fx->params().setValue(LimiterOn, 0);
        const std::vector<double> before = valuesOf(*fx);
        fx->mutate(seed);
        expectOnlyWritten(before, *fx, mutateWrites(), seed);
        EXPECT_EQ(fx->params().value(LimiterOn), 1) << seed;
    }
}

TEST(EffectDice, RollsRenderAnAudibleKickBelowTheCeiling) {
    for (std::uint32_t seed = 0; seed < 24; ++seed) {
        const auto fx = makeEffect();
        fx->randomize(seed * 40503u + 17u);
        // One second at 150 BPM holds kicks at 0, 0.4 and 0.8 s. An RMS of -40 dB is an amplitude
        // of 0.01, so a roll that all but silences the kick fails.
        const testing::RenderStats stats = testing::renderKicks(*fx, 1.0);
        EXPECT_TRUE(stats.finite) << seed;
        EXPECT_GT(stats.rmsDb, -40) << seed;
        EXPECT_LE(stats.peak, testing::highestPeak) << seed;
    }
}

} // namespace
} // namespace qov::varlok
