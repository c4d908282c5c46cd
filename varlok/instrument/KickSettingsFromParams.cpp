/*
 * Turns parameter values into the plain settings that the engine and its halves take. kickSettings
 * fills the engine's fields and both halves, halfSettings a single half, and both go through
 * buildHalf. There a half starts from its model's voice, gets its own knobs laid over it, and then
 * the velocity, legato and glide values that the two halves share. The voice's percentages become
 * fractions on the way, while splitFree stays a percentage.
 */
#include "varlok/instrument/KickSettingsFromParams.h"

#include <cmath>
#include <limits>

namespace qov::varlok {

namespace {

/// What both halves take alike, read once.
struct SharedVoiceValues {
    float velocityAmount;
    bool legato;
    float glideMs;
};

SharedVoiceValues sharedValues(const KickParamReader& params) noexcept {
    return {.velocityAmount = params.fraction(KickParam::Velocity),
            .legato = params.on(KickParam::Legato),
            .glideMs = static_cast<float>(params.value(KickParam::Glide))};
}

HalfSettings buildHalf(const KickParamReader& params, Half half, const WaveTable* drawnTable,
                       const SharedVoiceValues& shared) noexcept {
    const auto id = [half](HalfParamOffset offset) { return halfParam(half, offset); };
    const auto current = [&](HalfParamOffset offset) { return static_cast<float>(params.value(id(offset))); };

    // Has to come first, as the lines below overwrite parts of it. What they leave out, such as
    // the noise and tail envelopes, keeps the model's values.
    VoiceSettings voice = voiceDefaults(params.integer(id(HalfOffsetModel)));
    voice.body.pitchAmount = current(HalfOffsetPitch);
    voice.body.pitchTimeMs = current(HalfOffsetPitchTime);
    voice.body.pitchCurve = params.fraction(id(HalfOffsetPitchCurve));
    voice.body.envelope.attackMs = current(HalfOffsetAttack);
    voice.body.envelope.holdMs = current(HalfOffsetHold);
    voice.body.envelope.decayMs = current(HalfOffsetDecay);
    voice.body.envelope.decayCurve = params.fraction(id(HalfOffsetDecayCurve));
    voice.body.drive = params.fraction(id(HalfOffsetDrive));
    voice.clickOn = params.on(id(HalfOffsetClick));
    voice.clickLevelDb = current(HalfOffsetClickLevel);
    voice.noiseOn = params.on(id(HalfOffsetNoise));
    voice.noiseLevelDb = current(HalfOffsetNoiseLevel);
    voice.tail.on = params.on(id(HalfOffsetTail));
    voice.tail.levelDb = current(HalfOffsetTailLevel);
    voice.levelDb = current(HalfOffsetLevel);
    voice.velocityAmount = shared.velocityAmount;
    voice.legato = shared.legato;
    voice.glideMs = shared.glideMs;

    // The key is read here as a pitch and keeps its fraction, while kickSettings truncates the
    // same parameter for matching notes: 36.5 sounds at 36.5 but answers to key 36.
    return {
        .source = params.integer(id(HalfOffsetSource)),
        .voice = voice,
        .sampleRoot = current(HalfOffsetSampleRoot),
        .sampleLevelDb = current(HalfOffsetSampleLevel),
        .drawnTable = drawnTable,
        .key =
            static_cast<float>(params.value(half == Half::Main ? KickParam::MainKey : KickParam::OffbeatKey)),
        .length = current(HalfOffsetLength),
        .untilNext = params.on(id(HalfOffsetUntilNext)),
    };
}

} // namespace

std::int32_t KickParamReader::integer(kit::ParamId id) const noexcept {
    const double truncated = std::trunc(value(id));
    // NaN would fail both comparisons below and reach the cast, which is undefined for it.
    if (std::isnan(truncated)) {
        return 0;
    }
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    // Casting a double outside the int32 range is undefined, so the limits apply first: 1e12 and
    // infinity both give 2147483647. A double holds both limits exactly.
    return static_cast<std::int32_t>(truncated < lowest ? lowest : truncated > highest ? highest : truncated);
}

// Assigns every field of `out`, so its earlier content does not matter. A field added to
// KickSettings must be set here too, or it keeps its value from the previous build.
KickSettings& kickSettings(const KickParamReader& params,
                           const std::array<const WaveTable*, halfCount>& drawnTables,
                           KickSettings& out) noexcept {
    out.kickMode = params.integer(KickParam::KickMode);
    out.mapping = params.integer(KickParam::Mapping);
    out.split = params.integer(KickParam::Split);
    out.splitFree = static_cast<float>(params.value(KickParam::SplitFree));
    out.offbeatOffset = static_cast<float>(params.value(KickParam::OffbeatOffset));
    out.mainKey = params.integer(KickParam::MainKey);
    out.offbeatKey = params.integer(KickParam::OffbeatKey);
    const SharedVoiceValues shared = sharedValues(params);
    out.main = buildHalf(params, Half::Main, drawnTables[0], shared);
    out.offbeat = buildHalf(params, Half::Offbeat, drawnTables[1], shared);
    return out;
}

HalfSettings halfSettings(const KickParamReader& params, Half half, const WaveTable* drawnTable) noexcept {
    return buildHalf(params, half, drawnTable, sharedValues(params));
}

} // namespace qov::varlok
