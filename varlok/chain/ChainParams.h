#pragma once

// The chain's parameters. Both products put them first in their tables, at these ids; the stages read their
// settings by them, the state text stores them under their keys. Ids and keys never change once released.

#include "kit/ParamDef.h"

#include <array>
#include <cstddef>
#include <span>

namespace qov::varlok {

inline constexpr std::size_t chainParamCount = 158;

enum ChainParam : kit::ParamId {
    InputGain = 0,
    OutputGain,
    Mix,
    Delta,
    // Hit tools (effect only; hidden from the host in the instrument).
    HitSource,
    HitSensitivity,
    DropOn,
    DropPitch,
    DropTime,
    DropCurve,
    ClickOn,
    ClickTone,
    ClickLength,
    ClickNoise,
    ClickLevel,
    TailOn,
    TailLength,
    TailRate,
    TailRelease,
    // Bass.
    BoostOn,
    BoostShape,
    BoostHz,
    BoostGain,
    BoostQ,
    CleanSubOn,
    CleanSubHz,
    MonoOn,
    MonoHz,
    // Pre EQ.
    PreLowCutOn,
    PreLowCutHz,
    PreLowCutSlope,
    PreHighCutOn,
    PreHighCutHz,
    PreHighCutSlope,
    PreBand1On,
    PreBand1Shape,
    PreBand1Hz,
    PreBand1Gain,
    PreBand1Q,
    PreBand2On,
    PreBand2Shape,
    PreBand2Hz,
    PreBand2Gain,
    PreBand2Q,
    PreBand3On,
    PreBand3Shape,
    PreBand3Hz,
    PreBand3Gain,
    PreBand3Q,
    PreBand4On,
    PreBand4Shape,
    PreBand4Hz,
    PreBand4Gain,
    PreBand4Q,
    // Distortion stages.
    Disto1On,
    Disto1Drive,
    Disto1CurveA,
    Disto1CurveB,
    Disto1Morph,
    Disto1Bias,
    Disto1AutoGain,
    Disto1Trim,
    Disto1Stereo,
    Disto2On,
    Disto2Drive,
    Disto2CurveA,
    Disto2CurveB,
    Disto2Morph,
    Disto2Bias,
    Disto2AutoGain,
    Disto2Trim,
    Disto2Stereo,
    // Distortion bands and oversampling.
    DistoBands,
    SplitLow,
    SplitHigh,
    DistoBand1On,
    DistoBand1Drive,
    DistoBand2On,
    DistoBand2Drive,
    DistoBand3On,
    DistoBand3Drive,
    Oversampling,
    RenderOversampling,
    // Feedback.
    FeedbackOn,
    FeedbackNote,
    FeedbackCents,
    FeedbackFollow,
    FeedbackTranspose,
    FeedbackAmount,
    FeedbackDrive,
    FeedbackDamping,
    FeedbackTone,
    FeedbackMix,
    // Ring.
    RingOn,
    RingNote,
    RingCents,
    RingFollow,
    RingTranspose,
    RingRatio,
    RingMix,
    // Comb.
    CombOn,
    CombNote,
    CombCents,
    CombFollow,
    CombTranspose,
    CombResonance,
    CombNegative,
    CombMix,
    // Phaser and Flanger.
    PhaserOn,
    PhaserMode,
    PhaserStages,
    PhaserRate,
    PhaserHz,
    PhaserDepth,
    PhaserFeedback,
    PhaserCentre,
    PhaserDelay,
    PhaserSpread,
    PhaserMix,
    // Gate.
    GateOn,
    GateKey,
    GateThreshold,
    GateHysteresis,
    GateAttack,
    GateHold,
    GateRelease,
    GateRange,
    // EQ after the gate.
    EqLowCutOn,
    EqLowCutHz,
    EqLowCutSlope,
    EqHighCutOn,
    EqHighCutHz,
    EqHighCutSlope,
    EqBand1On,
    EqBand1Shape,
    EqBand1Hz,
    EqBand1Gain,
    EqBand1Q,
    EqBand2On,
    EqBand2Shape,
    EqBand2Hz,
    EqBand2Gain,
    EqBand2Q,
    EqBand3On,
    EqBand3Shape,
    EqBand3Hz,
    EqBand3Gain,
    EqBand3Q,
    EqBand4On,
    EqBand4Shape,
    EqBand4Hz,
    EqBand4Gain,
    EqBand4Q,
    // Limiter.
    LimiterOn,
    Ceiling,
    TruePeak,
    AutoRelease,
    LimiterRelease,
};
static_assert(LimiterRelease + 1 == chainParamCount);

/// The parameters of one EQ, as offsets from its first id (PreLowCutOn or EqLowCutOn). Band b (0..3) starts
/// at EqBandFirst + eqBandStride * b.
enum EqParamOffset : kit::ParamId {
    EqOffsetLowCutOn = 0,
    EqOffsetLowCutHz,
    EqOffsetLowCutSlope,
    EqOffsetHighCutOn,
    EqOffsetHighCutHz,
    EqOffsetHighCutSlope,
    EqOffsetBandOn,
    EqOffsetBandShape,
    EqOffsetBandHz,
    EqOffsetBandGain,
    EqOffsetBandQ,
};
inline constexpr kit::ParamId eqBandStride = 5;
inline constexpr kit::ParamId eqParamCount = EqOffsetBandOn + 4 * eqBandStride; // 26

/// The parameters of one distortion stage, as offsets from its first id (Disto1On or Disto2On).
enum DistoParamOffset : kit::ParamId {
    DistoOffsetOn = 0,
    DistoOffsetDrive,
    DistoOffsetCurveA,
    DistoOffsetCurveB,
    DistoOffsetMorph,
    DistoOffsetBias,
    DistoOffsetAutoGain,
    DistoOffsetTrim,
    DistoOffsetStereo,
};
inline constexpr kit::ParamId distoStageParamCount = 9;
static_assert(PreLowCutOn + eqParamCount == Disto1On && EqLowCutOn + eqParamCount == LimiterOn);
static_assert(Disto1On + distoStageParamCount == Disto2On && Disto2On + distoStageParamCount == DistoBands);

/// The first id of each EQ and of each distortion stage.
[[nodiscard]] constexpr kit::ParamId eqFirstParam(int which) noexcept {
    return which == 0 ? PreLowCutOn : EqLowCutOn;
}
[[nodiscard]] constexpr kit::ParamId distoStageFirstParam(int stage) noexcept {
    return stage == 0 ? Disto1On : Disto2On;
}

/// Both products derive from this, so their code names the chain's parameters without qualification.
struct ChainIds {
    using enum ChainParam;
};

using ChainParamTable = std::array<kit::ParamDef, chainParamCount>;

/// The chain's 158 definitions, index = id. For the instrument (effect false) the hit tools, ids 4 to 18,
/// are hidden from the host, since only the effect runs them; nothing else differs. Built when the module
/// loads; the texts and choice lists they point at are static.
[[nodiscard]] ChainParamTable chainParamDefs(bool effect);

/// The builder behind chainParamDefs: fills every entry of a blank table, then the hidden flags.
[[nodiscard]] ChainParamTable buildChainParamDefs(bool effect);
/// Fills the 26 definitions of one EQ from `firstId` on: which 0 the Pre EQ ("pre_", "Pre "), 1 the EQ after
/// the gate ("eq_", "EQ ").
void addEqParamDefs(ChainParamTable& table, kit::ParamId firstId, int which);
/// Fills the 9 definitions of distortion stage 0 (from Disto1On) or 1 (from Disto2On).
void addDistoStageParamDefs(ChainParamTable& table, int stage);

} // namespace qov::varlok
