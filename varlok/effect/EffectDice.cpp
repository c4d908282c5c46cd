// Dice and Mutate: a new sound from ranges and odds that give usable hardtekk, hardcore and gabber
// distortion, and a small wander away from the current one. The order of the draws is fixed, so a seed
// always gives the same result on the same values.

#include "varlok/chain/curves/CurveTable.h"
#include "varlok/chain/stages/Bass.h"
#include "varlok/chain/stages/DistortionSettings.h"
#include "varlok/chain/stages/Phaser.h"
#include "varlok/effect/DiceRandom.h"
#include "varlok/effect/EffectPresets.h"
#include "varlok/effect/VarlokFx.h"

#include <algorithm>
#include <cmath>

namespace qov {
namespace {

constexpr int lastLibraryCurve = static_cast<int>(varlok::libraryCurveCount) - 1;

/// A step between two curve choices stays inside one family of the library; Drawn and File have none.
bool sameCurveFamily(int from, int to) {
    const auto library = varlok::curveLibrary();
    const auto inLibrary = [](int choice) { return choice >= 0 && choice <= lastLibraryCurve; };
    return inLibrary(from) && inLibrary(to) &&
           library[static_cast<std::size_t>(from)].family == library[static_cast<std::size_t>(to)].family;
}

} // namespace

void VarlokFx::randomize(std::uint32_t seed) {
    varlok::DiceRandom random(seed);

    // Hit tools.
    setParam(DropOn, random.chance(0.3));
    setParam(DropPitch, random.range(4, 14));
    setParam(DropTime, random.logRange(15, 60));
    setParam(DropCurve, random.range(20, 80));
    setParam(ClickOn, random.chance(0.3));
    setParam(ClickTone, random.logRange(1500, 7000));
    setParam(ClickLevel, random.range(-30, -14));

    // Bass.
    setParam(BoostOn, random.chance(0.6));
    setParam(BoostShape, varlok::BassBoostPeak);
    setParam(BoostHz, random.range(45, 70));
    setParam(BoostGain, random.range(0, 8));
    setParam(BoostQ, random.range(0.7, 2));
    setParam(CleanSubOn, random.chance(0.4));
    setParam(CleanSubHz, random.logRange(60, 120));
    setParam(InputGain, 0);

    // Both stages: library curves only, and the gain staging left to auto gain.
    for (int stage = 0; stage < 2; ++stage) {
        const kit::ParamId first = varlok::distoStageFirstParam(stage);
        setParam(first + varlok::DistoOffsetOn, stage == 0 ? 1.0 : random.chance(0.5));
        setParam(first + varlok::DistoOffsetDrive, stage == 0 ? random.range(6, 36) : random.range(0, 18));
        setParam(first + varlok::DistoOffsetCurveA, random.integer(0, lastLibraryCurve));
        setParam(first + varlok::DistoOffsetCurveB, random.integer(0, lastLibraryCurve));
        setParam(first + varlok::DistoOffsetMorph, random.uniform() < 0.5 ? 0.0 : random.range(0, 100));
        setParam(first + varlok::DistoOffsetBias, random.uniform() < 0.6 ? 0.0 : random.range(-15, 15));
        setParam(first + varlok::DistoOffsetAutoGain, 1);
        setParam(first + varlok::DistoOffsetTrim, 0);
        setParam(first + varlok::DistoOffsetStereo, varlok::StereoLinked);
    }

    // One band most of the time, two or three now and then.
    double bandChoice = 0;
    if (random.uniform() >= 0.6) {
        bandChoice = random.uniform() < 0.6 ? 1 : 2;
    }
    setParam(DistoBands, bandChoice);
    setParam(SplitLow, random.logRange(100, 300));
    setParam(SplitHigh, random.logRange(1500, 5000));
    for (const auto& [on, drive] :
         {std::pair{DistoBand1On, DistoBand1Drive}, std::pair{DistoBand2On, DistoBand2Drive},
          std::pair{DistoBand3On, DistoBand3Drive}}) {
        setParam(on, random.chance(0.85));
        setParam(drive, random.range(-6, 6));
    }

    // Feedback, Ring, Comb, Phaser: colour, seldom.
    setParam(FeedbackOn, random.chance(0.25));
    setParam(FeedbackNote, random.integer(28, 40));
    setParam(FeedbackAmount, random.range(20, 60));
    setParam(FeedbackDrive, random.range(0, 12));
    setParam(FeedbackDamping, random.logRange(2000, 10000));
    setParam(FeedbackMix, random.range(30, 70));
    setParam(RingOn, random.chance(0.1));
    setParam(RingRatio, random.logRange(0.5, 4));
    setParam(RingMix, random.range(15, 50));
    setParam(CombOn, random.chance(0.15));
    setParam(CombNote, random.integer(28, 40));
    setParam(CombResonance, random.range(50, 90));
    setParam(CombMix, random.range(20, 60));
    setParam(PhaserOn, random.chance(0.15));
    setParam(PhaserMode,
             random.uniform() < 0.5 ? varlok::PhaserSettings::Phaser : varlok::PhaserSettings::Flanger);
    setParam(PhaserDepth, random.range(20, 80));
    setParam(PhaserFeedback, random.range(-60, 60));
    setParam(PhaserMix, random.range(20, 60));

    // Gate, output and the limiter, always on behind a dice roll.
    setParam(GateOn, random.chance(0.3));
    setParam(GateKey, varlok::GateKeyClean);
    setParam(GateThreshold, random.range(-50, -35));
    setParam(GateRelease, random.logRange(40, 300));
    setParam(OutputGain, random.range(-3, 0));
    setParam(LimiterOn, 1);
}

void VarlokFx::nudge(varlok::DiceRandom& random, kit::ParamId id, double spread, double lowBound,
                     double highBound) {
    const double value = params().value(id);
    const double moved = value + (2 * random.uniform() - 1) * spread;
    setParam(id, std::clamp(moved, std::min(lowBound, value), std::max(highBound, value)));
}

void VarlokFx::mutate(std::uint32_t seed) {
    varlok::DiceRandom random(seed);
    // A step by a factor of 2^(±octaves), limited by the parameter's own range.
    const auto scale = [&](kit::ParamId id, double octaves) {
        setParam(id, params().value(id) * std::exp2((2 * random.uniform() - 1) * octaves));
    };

    for (int stage = 0; stage < 2; ++stage) {
        const kit::ParamId first = varlok::distoStageFirstParam(stage);
        nudge(random, first + varlok::DistoOffsetDrive, 3, -12, 36);
        nudge(random, first + varlok::DistoOffsetMorph, 10, 0, 100);
        nudge(random, first + varlok::DistoOffsetBias, 5, -30, 30);
        if (random.uniform() < 0.2) {
            const int step = random.uniform() < 0.5 ? 1 : -1;
            const auto curve = static_cast<int>(params().value(first + varlok::DistoOffsetCurveB));
            if (sameCurveFamily(curve, curve + step)) {
                setParam(first + varlok::DistoOffsetCurveB, curve + step);
            }
        }
    }
    for (const kit::ParamId drive : {DistoBand1Drive, DistoBand2Drive, DistoBand3Drive}) {
        nudge(random, drive, 2, -12, 12);
    }
    nudge(random, BoostGain, 1.5, -6, 12);
    scale(BoostHz, 0.15);
    nudge(random, FeedbackAmount, 5, 0, 70);
    scale(FeedbackDamping, 0.3);
    nudge(random, RingMix, 5, 0, 100);
    nudge(random, CombMix, 5, 0, 100);
    nudge(random, PhaserDepth, 8, 0, 100);
    nudge(random, DropPitch, 1, 0, 24);
    nudge(random, ClickLevel, 2, -48, -6);
    nudge(random, OutputGain, 1, -6, 0);
    setParam(LimiterOn, 1);
}

} // namespace qov
