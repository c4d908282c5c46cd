#pragma once

// The instrument's kick parameters. They follow the chain's 158 in the instrument's table, and the
// modulation's 18 come after them. Ids and keys end up in songs, so they never change once released.

#include "kit/ParamDef.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/instrument/Half.h"

namespace qov::varlok {

/// Ids 158..209, named after their keys (`kick_mode` is KickMode, `offbeat_sample_root` OffbeatSampleRoot).
enum class KickParam : kit::ParamId {
    KickMode = 158,
    Mapping,
    Split,
    SplitFree,
    OffbeatOffset,
    MainKey,
    OffbeatKey,
    Velocity,
    Legato,
    Glide,
    // The main half.
    MainSource,
    MainModel,
    MainPitch,
    MainPitchTime,
    MainPitchCurve,
    MainAttack,
    MainHold,
    MainDecay,
    MainDecayCurve,
    MainDrive,
    MainClick,
    MainClickLevel,
    MainNoise,
    MainNoiseLevel,
    MainTail,
    MainTailLevel,
    MainLength,
    MainUntilNext,
    MainSampleRoot,
    MainSampleLevel,
    MainLevel,
    // The offbeat half.
    OffbeatSource,
    OffbeatModel,
    OffbeatPitch,
    OffbeatPitchTime,
    OffbeatPitchCurve,
    OffbeatAttack,
    OffbeatHold,
    OffbeatDecay,
    OffbeatDecayCurve,
    OffbeatDrive,
    OffbeatClick,
    OffbeatClickLevel,
    OffbeatNoise,
    OffbeatNoiseLevel,
    OffbeatTail,
    OffbeatTailLevel,
    OffbeatLength,
    OffbeatUntilNext,
    OffbeatSampleRoot,
    OffbeatSampleLevel,
    OffbeatLevel,
};

[[nodiscard]] constexpr kit::ParamId paramId(KickParam param) noexcept {
    return static_cast<kit::ParamId>(param);
}

inline constexpr kit::ParamId firstKickParam = paramId(KickParam::KickMode);
inline constexpr kit::ParamId kickParamCount = 52;
/// The instrument's first modulation parameter, right after the kick's.
inline constexpr kit::ParamId firstInstrumentModParam = firstKickParam + kickParamCount;

/// One half's 21 parameters, as offsets from its first id (MainSource or OffbeatSource).
enum HalfParamOffset : kit::ParamId {
    HalfOffsetSource = 0,
    HalfOffsetModel,
    HalfOffsetPitch,
    HalfOffsetPitchTime,
    HalfOffsetPitchCurve,
    HalfOffsetAttack,
    HalfOffsetHold,
    HalfOffsetDecay,
    HalfOffsetDecayCurve,
    HalfOffsetDrive,
    HalfOffsetClick,
    HalfOffsetClickLevel,
    HalfOffsetNoise,
    HalfOffsetNoiseLevel,
    HalfOffsetTail,
    HalfOffsetTailLevel,
    HalfOffsetLength,
    HalfOffsetUntilNext,
    HalfOffsetSampleRoot,
    HalfOffsetSampleLevel,
    HalfOffsetLevel,
};
inline constexpr kit::ParamId halfParamCount = 21;

/// The id of one of a half's parameters.
[[nodiscard]] constexpr kit::ParamId halfParam(Half half, HalfParamOffset offset) noexcept {
    return paramId(KickParam::MainSource) + halfParamCount * static_cast<kit::ParamId>(halfIndex(half)) +
           offset;
}

static_assert(firstKickParam == chainParamCount);
static_assert(paramId(KickParam::MainSource) == 168 && paramId(KickParam::OffbeatSource) == 189);
static_assert(halfParam(Half::Main, HalfOffsetLevel) == paramId(KickParam::MainLevel));
static_assert(halfParam(Half::Offbeat, HalfOffsetLevel) == paramId(KickParam::OffbeatLevel));
static_assert(paramId(KickParam::OffbeatLevel) == 209 && firstInstrumentModParam == 210);

} // namespace qov::varlok
