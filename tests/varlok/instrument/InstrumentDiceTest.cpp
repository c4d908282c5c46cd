/*
 * Checks the roll and the nudge of the instrument's parameters against a second calculation of the
 * same random numbers. A bare plugin holds the parameter table, the code under test writes into it
 * from a seed, and the tests compare the stored values with formulas over draws(). Since each
 * value is tied to the position of its draw, one draw added, dropped or moved shifts the values
 * after it and fails the test. The remaining tests run many seeds for the ranges, mark the
 * parameters a roll must not touch, compare equal seeds and push nudges against the ends of a
 * range.
 */
#include "varlok/instrument/InstrumentDice.h"

#include "kit/ClapExtra.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/instrument/InstrumentParams.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

using namespace qov::varlok;

namespace {

// CLAP reads this list up to the null pointer, so the null must stay last.
const char* features[]{"instrument", nullptr};
// Plugins get the address of this descriptor, so it lives at namespace scope and outlasts every
// Instrument the tests make.
const clap_plugin_descriptor testDescriptor{.clap_version = KIT_CLAP_VERSION_INIT,
                                            .id = "com.zentu.dice-test",
                                            .name = "Dice Test",
                                            .vendor = "Zentu",
                                            .url = "",
                                            .manual_url = "",
                                            .support_url = "",
                                            .version = "0.9.0",
                                            .description = "",
                                            .features = features};

/// Just enough of a product to hold the instrument's parameters.
class Instrument final : public kit::Plugin {
public:
    // Only the parameter store is of use here, so audio, activation and view are empty overrides
    // that merely make the class concrete.
    Instrument() : Plugin(nullptr, &testDescriptor, instrumentParams()) {}
    void activate(double) override {}
    void process(kit::ProcessContext&) override {}
    kit::ViewSize defaultViewSize() const override { return {100, 100}; }
    void buildView(kit::ui::View&) override {}

    [[nodiscard]] double value(kit::ParamId id) const { return params().value(id); }
    [[nodiscard]] double value(KickParam id) const { return params().value(paramId(id)); }
    // Reaches the same parameter of either half through its offset, so one check can run over both
    // halves.
    [[nodiscard]] double value(Half half, HalfParamOffset offset) const {
        return params().value(halfParam(half, offset));
    }
    // Lists the values in table order, so two instruments can be compared position by position
    // with one vector comparison.
    [[nodiscard]] std::vector<double> values() const {
        std::vector<double> out;
        for (const kit::ParamDef& d : instrumentParams()) {
            out.push_back(params().value(d.id));
        }
        return out;
    }
};

/// The draws as the generator's published definition gives them: two outputs y1, y2 make
/// (y2 * 2^21 + (y1 >> 11)) / 2^53.
std::vector<double> draws(std::uint32_t seed, std::size_t count) {
    std::mt19937 engine(seed);
    std::vector<double> out;
    for (std::size_t i = 0; i < count; ++i) {
        // The two outputs are taken in separate statements because their order counts; as two
        // calls inside one expression they could be evaluated either way round.
        const std::uint64_t y1 = engine();
        const std::uint64_t y2 = engine();
        // The upper 32 bits come from y2 and the lower 21 from y1, 53 in all, which a double holds
        // exactly. With both outputs at their maximum the sum is 2^53 - 1, so a draw stays below 1
        // and a draw times n, cut to a whole number, is a valid index from 0 to n - 1. The 64-bit
        // type of y2 keeps the shift from losing its top bits.
        out.push_back(static_cast<double>((y2 << 21) + (y1 >> 11)) / 9007199254740992.0);
    }
    return out;
}

// The parameter's id doubles as its index in the table. The parameter must be a choice and the
// value one of its indices.
std::string_view choiceName(kit::ParamId id, double value) {
    return instrumentParams()[id].choices[static_cast<std::size_t>(value)];
}

/// Dice's curves by pick index.
constexpr std::array<std::string_view, 15> diceCurveList{
    "Soft Knee", "Warm Round", "Smooth Wall", "Crunch",    "Fuzz Wall", "Brick", "Rail",       "Gabber Wall",
    "Fold Once", "Fold Twice", "Sine Fold",   "Tube Lean", "Lopsided",  "Teeth", "Bit Crush 8"};

// Not every draw is compared, but the last one is: r[47] only matches if exactly 47 draws were
// taken before it. The seeds include both ends of the 32-bit range.
TEST(InstrumentDice, TheDrawsComeInTheirOrder) {
    for (const std::uint32_t seed : {0u, 1u, 20260101u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        const std::vector<double> r = draws(seed, 48);
        Instrument plugin;
        randomizeInstrument(plugin, seed);
        // Mode 0 comes up in 60 % of rolls, mode 1 in 25 % and mode 2 in the remaining 15 %. A
        // draw of 0.7, for instance, gives mode 1.
        EXPECT_EQ(plugin.value(KickParam::KickMode), r[0] < 0.6 ? 0 : r[0] < 0.85 ? 1 : 2);
        constexpr std::array<std::string_view, 4> splits{"1/8", "1/16", "1/8.", "1/4T"};
        // Compared by name, because the position in this short list is not the parameter's own
        // index: a draw of 0.8 picks entry 3 here, "1/4T", which the parameter keeps at index 5.
        EXPECT_EQ(choiceName(paramId(KickParam::Split), plugin.value(KickParam::Split)),
                  splits[static_cast<std::size_t>(r[1] * 4)]);
        // A draw of 0.5 gives 2.5, cut to index 2, so an offset of 5.
        EXPECT_EQ(plugin.value(KickParam::OffbeatOffset),
                  (std::array{0, 3, 5, 7, 12})[static_cast<std::size_t>(r[2] * 5)]);
        // Main half: draws 3 to 17.
        EXPECT_EQ(plugin.value(KickParam::MainModel), std::floor(r[3] * 3));
        EXPECT_DOUBLE_EQ(plugin.value(KickParam::MainPitch), 18 + 24 * r[4]);
        // An exponential spread from 150 up to 800, so equal steps of the draw multiply the time
        // by equal factors: a draw of 0.5 gives about 346, not the midpoint 475.
        EXPECT_DOUBLE_EQ(plugin.value(KickParam::MainDecay), 150 * std::pow(16.0 / 3, r[9]));
        EXPECT_DOUBLE_EQ(plugin.value(KickParam::MainLength), 0.8 + 0.5 * r[17]);
        // Offbeat half: draws 18 to 33, the last its level.
        EXPECT_EQ(plugin.value(KickParam::OffbeatModel), std::floor(r[18] * 2));
        // Runs from 15 to 60 with 30 in the middle, by the same exponential rule as the decay.
        EXPECT_DOUBLE_EQ(plugin.value(KickParam::OffbeatPitchTime), 15 * std::pow(4.0, r[20]));
        EXPECT_DOUBLE_EQ(plugin.value(KickParam::OffbeatLevel), 6 * r[33] - 6);
        // The chain: 34 to 47.
        EXPECT_DOUBLE_EQ(plugin.value(Disto1Drive), 6 + 24 * r[34]);
        // A draw of 0.5 gives 7.5, cut to index 7, "Gabber Wall". The names are compared since the
        // pick index belongs to Dice's own list and not to the parameter's choices.
        EXPECT_EQ(choiceName(Disto1CurveA, plugin.value(Disto1CurveA)),
                  diceCurveList[static_cast<std::size_t>(r[35] * 15)]);
        EXPECT_EQ(choiceName(Disto1CurveB, plugin.value(Disto1CurveB)),
                  diceCurveList[static_cast<std::size_t>(r[36] * 15)]);
        EXPECT_DOUBLE_EQ(plugin.value(Disto1Bias), 40 * r[38] - 20);
        EXPECT_EQ(plugin.value(Disto2On), r[39] < 0.5 ? 1 : 0);
        // The drive is expected whatever the draw before it decided about the switch. A roll that
        // skipped it for a switched-off stage would also move every later draw forward by one.
        EXPECT_DOUBLE_EQ(plugin.value(Disto2Drive), 12 * r[40]);
        EXPECT_EQ(plugin.value(BoostOn), r[42] < 0.5 ? 1 : 0);
        EXPECT_EQ(plugin.value(FeedbackTranspose), r[46] < 0.5 ? 12 : 0);
        EXPECT_DOUBLE_EQ(plugin.value(FeedbackAmount), 20 + 40 * r[47]);
    }
}

TEST(InstrumentDice, EveryRollStaysInItsRange) {
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE(seed);
        Instrument plugin;
        // Sentinels outside Dice's reach show that a switched-off Disto 2 still gets its drive and curve.
        plugin.params().setValue(Disto2Drive, -12);
        plugin.params().setValue(Disto2CurveA, 42);
        randomizeInstrument(plugin, seed);

        EXPECT_EQ(plugin.value(Half::Offbeat, HalfOffsetTail), 0) << "the offbeat never rolls a tail";
        EXPECT_LT(plugin.value(Half::Offbeat, HalfOffsetModel), 2) << "nor the Hardstyle model";
        // The tail follows the model instead of being a choice of its own: on with main model 2,
        // off with 0 and 1.
        EXPECT_EQ(plugin.value(Half::Main, HalfOffsetTail),
                  plugin.value(Half::Main, HalfOffsetModel) == 2 ? 1 : 0);
        EXPECT_EQ(plugin.value(Half::Main, HalfOffsetLevel), 0);
        for (const Half half : {Half::Main, Half::Offbeat}) {
            const bool main = half == Half::Main;
            // Both ends count as inside. The failure message carries the parameter's key, since
            // the line number alone would not tell which half failed.
            const auto within = [&](HalfParamOffset offset, double low, double high) {
                const double v = plugin.value(half, offset);
                EXPECT_GE(v, low) << instrumentParams()[halfParam(half, offset)].key;
                EXPECT_LE(v, high) << instrumentParams()[halfParam(half, offset)].key;
            };
            within(HalfOffsetPitch, main ? 18 : 12, main ? 42 : 30);
            within(HalfOffsetPitchTime, main ? 20 : 15, main ? 150 : 60);
            within(HalfOffsetPitchCurve, 20, 80);
            within(HalfOffsetAttack, 0.1, 2);
            within(HalfOffsetHold, 0, main ? 200 : 40);
            within(HalfOffsetDecay, main ? 150 : 80, main ? 800 : 300);
            within(HalfOffsetDecayCurve, -40, 60);
            within(HalfOffsetDrive, 0, 60);
            within(HalfOffsetClickLevel, -20, -6);
            within(HalfOffsetNoiseLevel, -30, -14);
            within(HalfOffsetTailLevel, -10, -3);
            within(HalfOffsetLength, 0.8, 1.3);
            // For the main half both limits are 0, so this pins its level; the offbeat may sit up
            // to 6 below.
            within(HalfOffsetLevel, main ? 0 : -6, 0);
            EXPECT_EQ(plugin.value(half, HalfOffsetUntilNext), 1);
        }
        for (const kit::ParamId curve : {Disto1CurveA, Disto1CurveB, Disto2CurveA}) {
            EXPECT_NE(std::ranges::find(diceCurveList, choiceName(curve, plugin.value(curve))),
                      diceCurveList.end())
                << curve;
        }
        EXPECT_GE(plugin.value(Disto2Drive), 0);
        EXPECT_LE(plugin.value(Disto2Drive), 12);
        EXPECT_GE(plugin.value(BoostHz), 45);
        EXPECT_LE(plugin.value(BoostHz), 65);
        EXPECT_EQ(plugin.value(Disto1On), 1);
        EXPECT_EQ(plugin.value(Disto2Morph), 0);
        EXPECT_EQ(plugin.value(FeedbackFollow), 1);
        // None of the four switches can be negative, so a sum of 0 means that each one is off.
        EXPECT_EQ(plugin.value(RingOn) + plugin.value(CombOn) + plugin.value(PhaserOn) + plugin.value(GateOn),
                  0);
        EXPECT_EQ(plugin.value(LimiterOn), 1);
    }
}

TEST(InstrumentDice, LeavesEverythingElseAsItWas) {
    // Holds every parameter a roll may write. A parameter newly added to the roll has to be
    // entered here too, or the comparison at the end fails for it.
    std::set<kit::ParamId> rolled{paramId(KickParam::KickMode), paramId(KickParam::Split),
                                  paramId(KickParam::OffbeatOffset)};
    for (const Half half : {Half::Main, Half::Offbeat}) {
        // Relies on the offsets from the model to the until-next switch being consecutive numbers;
        // the level is entered separately after the loop.
        for (kit::ParamId offset = HalfOffsetModel; offset <= HalfOffsetUntilNext; ++offset) {
            rolled.insert(halfParam(half, static_cast<HalfParamOffset>(offset)));
        }
        rolled.insert(halfParam(half, HalfOffsetLevel));
    }
    for (const kit::ParamId id :
         {Disto1On,       Disto1Drive, Disto1CurveA, Disto1CurveB, Disto1Morph,    Disto1Bias,
          Disto1AutoGain, Disto2On,    Disto2Drive,  Disto2CurveA, Disto2Morph,    Disto2AutoGain,
          BoostOn,        BoostHz,     BoostGain,    FeedbackOn,   FeedbackFollow, FeedbackTranspose,
          FeedbackAmount, RingOn,      CombOn,       PhaserOn,     GateOn,         LimiterOn}) {
        rolled.insert(id);
    }

    Instrument plugin;
    for (const kit::ParamDef& d : instrumentParams()) {
        if (!rolled.contains(d.id)) {
            // The maximum serves as a mark: the store keeps it unchanged because it lies within
            // the range, so an exact comparison after the roll shows whether anything wrote there.
            plugin.params().setValue(d.id, d.maximum);
        }
    }
    randomizeInstrument(plugin, 7);
    for (const kit::ParamDef& d : instrumentParams()) {
        if (!rolled.contains(d.id)) {
            EXPECT_EQ(plugin.value(d.id), d.maximum) << d.key;
        }
    }
}

TEST(InstrumentDice, TheSameSeedGivesTheSameSound) {
    for (const std::uint32_t seed : {0u, 99u}) {
        Instrument first;
        Instrument second;
        randomizeInstrument(first, seed);
        randomizeInstrument(second, seed);
        EXPECT_EQ(first.values(), second.values()) << seed;
        // A nudge starts from the stored values, so the two can only agree here if the rolls
        // before them agreed as well.
        mutateInstrument(first, seed + 1);
        mutateInstrument(second, seed + 1);
        EXPECT_EQ(first.values(), second.values()) << seed;
    }
    Instrument zero;
    Instrument one;
    randomizeInstrument(zero, 0);
    randomizeInstrument(one, 1);
    // Guards against a roll that ignores its seed, which the comparisons of equal seeds above
    // would let through.
    EXPECT_NE(zero.values(), one.values());
}

TEST(InstrumentMutate, NudgesFromTheStoredValueInItsOrder) {
    for (const std::uint32_t seed : {0u, 5u, 123456u}) {
        SCOPED_TRACE(seed);
        const std::vector<double> r = draws(seed, 22);
        Instrument plugin; // every value at its default; Disto 2 off
        mutateInstrument(plugin, seed);
        // 2 * r - 1 turns a draw from 0 to 1 into a nudge from -1 to 1. Around the default of 36 a
        // draw of 0.75 gives half the reach of 3, so 37.5.
        EXPECT_DOUBLE_EQ(plugin.value(KickParam::MainPitch), 36 + (2 * r[0] - 1) * 3);
        // Times are scaled instead of shifted: 90 moves between 90 / 1.25 = 72 and 90 * 1.25 =
        // 112.5, and a draw of 0.5 leaves it as it is.
        EXPECT_DOUBLE_EQ(plugin.value(KickParam::MainPitchTime), 90 * std::pow(1.25, 2 * r[1] - 1));
        EXPECT_DOUBLE_EQ(plugin.value(KickParam::OffbeatDecay), 350 * std::pow(1.2, 2 * r[12] - 1));
        EXPECT_DOUBLE_EQ(plugin.value(KickParam::OffbeatLevel), -3 + (2 * r[15] - 1) * 1.5);
        EXPECT_DOUBLE_EQ(plugin.value(Disto1Drive), 12 + (2 * r[16] - 1) * 3);
        // Uses the last of the 22 draws, so it also fails if a stage that is off were passed over
        // without taking its draws.
        EXPECT_DOUBLE_EQ(plugin.value(Disto2Bias), (2 * r[21] - 1) * 5) << "nudged though Disto 2 is off";
    }
}

TEST(InstrumentMutate, ClampsAtTheEdgesOfTheRange) {
    // Counts the runs that end exactly at 0. With 400 even chances one standard deviation is
    // sqrt(400 / 4) = 10, which makes the margin below 50.
    int zeros = 0;
    constexpr int runs = 400;
    for (std::uint32_t seed = 0; seed < runs; ++seed) {
        Instrument plugin;
        // Both values start on an end of their range, hold at the lower and morph at the upper, so
        // about half the nudges point outwards and have to be clamped.
        plugin.params().setValue(paramId(KickParam::MainHold), 0);
        plugin.params().setValue(Disto1Morph, 100);
        mutateInstrument(plugin, seed);
        const double hold = plugin.value(KickParam::MainHold);
        EXPECT_GE(hold, 0);
        EXPECT_LE(hold, 20);
        zeros += hold == 0;
        EXPECT_GE(plugin.value(Disto1Morph), 90);
        EXPECT_LE(plugin.value(Disto1Morph), 100);
    }
    // Half the nudges go below 0 and stay there: 200 of 400, with a margin of five standard deviations.
    EXPECT_NEAR(zeros, runs / 2.0, 50);
}

} // namespace
