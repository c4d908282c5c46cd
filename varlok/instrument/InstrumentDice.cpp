/*
 * Rolls a new kick and distortion from a seed, or shifts the current one a little. Both entry
 * points build their own Draws from the seed and take numbers from it in a fixed order, writing
 * each result through setParam. The order of the calls is therefore part of the result: adding,
 * removing or swapping a draw changes what later parameters get for the same seed. Names of curves
 * and splits are turned into choice positions through the instrument's parameter table.
 */
#include "varlok/instrument/InstrumentDice.h"

#include "varlok/chain/ChainParams.h"
#include "varlok/chain/ChoiceNames.h"
#include "varlok/instrument/Half.h"
#include "varlok/instrument/InstrumentParamIds.h"
#include "varlok/instrument/InstrumentParams.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string_view>

namespace qov::varlok {
namespace {

/// The 32-bit Mersenne Twister with its published seeding. Each draw takes two outputs, the first for the
/// low 21 bits and the second for the high 32, into a double in [0, 1) with 53 random bits: the same on
/// every platform, unlike the standard distributions.
class Draws {
public:
    explicit Draws(std::uint32_t seed) : engine_(seed) {}

    double r() {
        // Two statements fix which output is the low part; inside one expression the order of the
        // two calls would be unspecified.
        const auto low = static_cast<std::uint32_t>(engine_());
        const auto high = static_cast<std::uint32_t>(engine_());
        return (static_cast<double>(high) * 0x1p21 + static_cast<double>(low >> 11)) * 0x1p-53;
    }
    bool chance(double probability) { return r() < probability; }
    /// An index 0 .. n - 1.
    std::size_t pick(std::size_t n) {
        // With n = 5, a draw of 0.5 gives floor(2.5) = 2. The min keeps a product rounded up to n
        // inside the range. n must be at least 1, since n - 1 wraps around at 0.
        const auto index = static_cast<std::size_t>(std::floor(r() * static_cast<double>(n)));
        return std::min(index, n - 1);
    }

private:
    std::mt19937 engine_;
};

/// The curves Dice picks from: the ones that stay musical on a kick at any drive.
constexpr std::array<std::string_view, 15> diceCurves{
    "Soft Knee", "Warm Round", "Smooth Wall", "Crunch",    "Fuzz Wall", "Brick", "Rail",       "Gabber Wall",
    "Fold Once", "Fold Twice", "Sine Fold",   "Tube Lean", "Lopsided",  "Teeth", "Bit Crush 8"};

// Spelled exactly as in the Split parameter's choices, because choiceIndex compares the text.
constexpr std::array<std::string_view, 4> diceSplits{"1/8", "1/16", "1/8.", "1/4T"};
constexpr std::array<double, 5> diceOffsets{0, 3, 5, 7, 12};

/// The position of a name among a parameter's choices; -1 (clamped to the minimum) when absent.
double choiceIndex(kit::ParamId id, std::string_view choiceName) {
    // Looking the position up by name keeps the rolls right when the choices are reordered, but
    // not when one is renamed.
    const auto choices = instrumentParams()[id].choices;
    const auto found = std::ranges::find(choices, choiceName);
    return found == choices.end() ? -1.0 : static_cast<double>(found - choices.begin());
}

double onOff(bool on) {
    return on ? 1.0 : 0.0;
}

/// Where the two halves' rolls differ.
struct HalfDice {
    std::size_t models; // the offbeat never rolls Hardstyle
    // Pitch is rolled evenly as low + span * r, giving 18 to 42 semitones for the main half and 12
    // to 30 for the offbeat.
    double pitchLow, pitchSpan;
    // Times are rolled as base * ratio^r, so equal parts of the draw cover equal ratios. Pitch
    // time spans 20 to 150 ms for the main half and 15 to 60 ms for the offbeat; decay spans 150
    // to 800 ms and 80 to 300 ms.
    double pitchTimeMs, pitchTimeRatio;
    double holdSpanMs;
    double decayMs, decayRatio;
    bool rollsLevel;
};

constexpr std::array<HalfDice, halfCount> halfDice{{
    {3, 18, 24, 20, 7.5, 200, 150, 16.0 / 3.0, false},
    {2, 12, 18, 15, 4, 40, 80, 3.75, true},
}};

void rollHalf(kit::Plugin& plugin, Draws& draws, Half half) {
    const HalfDice& dice = halfDice[halfIndex(half)];
    const auto put = [&](HalfParamOffset offset, double value) {
        plugin.setParam(halfParam(half, offset), value);
    };

    // Kept in a variable because the tail switch further down depends on it.
    const std::size_t model = draws.pick(dice.models);
    put(HalfOffsetModel, static_cast<double>(model));
    put(HalfOffsetPitch, dice.pitchLow + dice.pitchSpan * draws.r());
    put(HalfOffsetPitchTime, dice.pitchTimeMs * std::pow(dice.pitchTimeRatio, draws.r()));
    put(HalfOffsetPitchCurve, 20 + 60 * draws.r());
    // From 0.1 to 2 ms; a draw of 0.5 gives about 0.45 ms.
    put(HalfOffsetAttack, 0.1 * std::pow(20.0, draws.r()));
    put(HalfOffsetHold, dice.holdSpanMs * draws.r());
    put(HalfOffsetDecay, dice.decayMs * std::pow(dice.decayRatio, draws.r()));
    // From -40 to 60, leaning towards the curves that fall fast first.
    put(HalfOffsetDecayCurve, 100 * draws.r() - 40);
    put(HalfOffsetDrive, 60 * draws.r());
    put(HalfOffsetClick, onOff(draws.chance(0.8)));
    put(HalfOffsetClickLevel, 14 * draws.r() - 20);
    put(HalfOffsetNoise, onOff(draws.chance(0.3)));
    put(HalfOffsetNoiseLevel, 16 * draws.r() - 30);
    put(HalfOffsetTail, onOff(model >= 2)); // the Hardstyle model brings its tail
    put(HalfOffsetTailLevel, 7 * draws.r() - 10);
    put(HalfOffsetLength, 0.8 + 0.5 * draws.r());
    put(HalfOffsetUntilNext, 1);
    // The main half takes no draw here and stays at 0 dB, while the offbeat gets -6 to 0 dB. The
    // choice hangs on the half and not on an earlier roll, so the number of draws stays fixed.
    put(HalfOffsetLevel, dice.rollsLevel ? 6 * draws.r() - 6 : 0);
}

void rollCurve(kit::Plugin& plugin, Draws& draws, kit::ParamId id) {
    plugin.setParam(id, choiceIndex(id, diceCurves[draws.pick(diceCurves.size())]));
}

} // namespace

void randomizeInstrument(kit::Plugin& plugin, std::uint32_t seed) {
    Draws draws(seed);
    const double mode = draws.r();
    // Two Voices comes up in 60 % of rolls, Twice in 25 % and One Wave in 15 %.
    plugin.setParam(paramId(KickParam::KickMode), mode < 0.6 ? 0 : mode < 0.85 ? 1 : 2);
    const kit::ParamId split = paramId(KickParam::Split);
    plugin.setParam(split, choiceIndex(split, diceSplits[draws.pick(diceSplits.size())]));
    plugin.setParam(paramId(KickParam::OffbeatOffset), diceOffsets[draws.pick(diceOffsets.size())]);
    rollHalf(plugin, draws, Half::Main);
    rollHalf(plugin, draws, Half::Offbeat);

    // Every draw is taken even where an earlier one switched its module off, so the sequence never shifts.
    plugin.setParam(Disto1On, 1);
    plugin.setParam(Disto1Drive, 6 + 24 * draws.r());
    rollCurve(plugin, draws, Disto1CurveA);
    rollCurve(plugin, draws, Disto1CurveB);
    plugin.setParam(Disto1Morph, 50 * draws.r());
    plugin.setParam(Disto1Bias, 40 * draws.r() - 20);
    plugin.setParam(Disto1AutoGain, 1);

    plugin.setParam(Disto2On, onOff(draws.chance(0.5)));
    plugin.setParam(Disto2Drive, 12 * draws.r());
    rollCurve(plugin, draws, Disto2CurveA);
    plugin.setParam(Disto2Morph, 0);
    plugin.setParam(Disto2AutoGain, 1);

    plugin.setParam(BoostOn, onOff(draws.chance(0.5)));
    plugin.setParam(BoostHz, 45 + 20 * draws.r());
    plugin.setParam(BoostGain, 6 * draws.r());

    plugin.setParam(FeedbackOn, onOff(draws.chance(0.2)));
    plugin.setParam(FeedbackFollow, 1);
    plugin.setParam(FeedbackTranspose, draws.chance(0.5) ? 12 : 0);
    plugin.setParam(FeedbackAmount, 20 + 40 * draws.r());

    plugin.setParam(RingOn, 0);
    plugin.setParam(CombOn, 0);
    plugin.setParam(PhaserOn, 0);
    plugin.setParam(GateOn, 0);
    plugin.setParam(LimiterOn, 1);
}

// The result depends on the stored values as well as the seed, so repeating a seed moves the sound
// further instead of giving the same kick again.
void mutateInstrument(kit::Plugin& plugin, std::uint32_t seed) {
    Draws draws(seed);
    const auto nudge = [&](kit::ParamId id, double step) {
        // 2r - 1 runs from -1 up to 1, so a step of 3 moves the value by at most 3 either way.
        plugin.setParam(id, plugin.params().value(id) + (2 * draws.r() - 1) * step);
    };
    const auto scale = [&](kit::ParamId id, double factor) {
        // The factor lies between 1 / factor and factor: with 1.25, a time of 100 ms lands between
        // 80 and 125 ms. A stored zero would stay zero.
        plugin.setParam(id, plugin.params().value(id) * std::pow(factor, 2 * draws.r() - 1));
    };
    for (const Half half : {Half::Main, Half::Offbeat}) {
        nudge(halfParam(half, HalfOffsetPitch), 3);
        scale(halfParam(half, HalfOffsetPitchTime), 1.25);
        nudge(halfParam(half, HalfOffsetPitchCurve), 10);
        nudge(halfParam(half, HalfOffsetHold), 20);
        scale(halfParam(half, HalfOffsetDecay), 1.2);
        nudge(halfParam(half, HalfOffsetDecayCurve), 10);
        nudge(halfParam(half, HalfOffsetDrive), 8);
        nudge(halfParam(half, HalfOffsetLevel), 1.5);
    }
    for (const int stage : {0, 1}) {
        // Both stages share one layout of offsets, so the same three nudges serve each from its
        // first id.
        const kit::ParamId first = distoStageFirstParam(stage);
        nudge(first + DistoOffsetDrive, 3);
        nudge(first + DistoOffsetMorph, 10);
        nudge(first + DistoOffsetBias, 5);
    }
}

} // namespace qov::varlok
