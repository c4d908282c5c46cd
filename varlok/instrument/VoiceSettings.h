#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qov::varlok {

/// A drawn wave as the audio thread reads it: one cycle in 2048 points.
inline constexpr std::size_t wavePoints = 2048;
using WaveTable = std::array<float, wavePoints>;

/// The voice models (`main_model`, `offbeat_model`): the voice's character where the knobs do not reach.
enum class KickModel : std::int32_t { Model909 = 0, Gabber = 1, Hardstyle = 2 };

/// An attack-hold-decay envelope. The curve bends the decay: -1 holds then falls, 1 falls fast then slow.
struct EnvelopeTimes {
    float attackMs = 0.5f;
    float holdMs = 0;
    float decayMs = 300;
    float decayCurve = 0.5f; ///< -1..1

    bool operator==(const EnvelopeTimes&) const = default;
};

/// One pitched oscillator layer: a sine (or a drawn wave) whose pitch falls from above the note onto it.
struct OscLayerSettings {
    bool on = true;
    float levelDb = 0;
    float tune = 0;         ///< semitones added to the note
    float drive = 0;        ///< 0..1
    float pitchAmount = 24; ///< semitones the pitch starts above the note, 0..48
    float pitchTimeMs = 40; ///< how long the fall takes, 1..2000
    float pitchCurve = 0.5f;
    EnvelopeTimes envelope;
    const WaveTable* wave = nullptr; ///< null plays a sine

    bool operator==(const OscLayerSettings&) const = default;
};

/// Everything the synth voice plays with. The defaults are the base from which every model starts.
struct VoiceSettings {
    OscLayerSettings body;
    OscLayerSettings tail{.on = false};
    bool clickOn = true;
    float clickLevelDb = -12;
    float clickToneHz = 3000;
    float clickLengthMs = 2; ///< 0.5..10
    float clickNoise = 0.3f; ///< the noise's share of the click, 0..1
    bool noiseOn = false;
    float noiseLevelDb = -24;
    float noiseFreqHz = 5000; ///< 100..16000
    float noiseWidth = 0.5f;  ///< 0 narrow (Q 4) .. 1 wide (Q 0.5)
    EnvelopeTimes noiseEnvelope{.decayMs = 60};
    float levelDb = 0;
    float velocityAmount = 0.5f; ///< 0 plays every velocity alike
    bool legato = false;
    float glideMs = 80; ///< 0..2000

    bool operator==(const VoiceSettings&) const = default;
};

/// The voice of a model (a `KickModel` number); any other number gives the base voice. No wave is set.
[[nodiscard]] VoiceSettings voiceDefaults(std::int32_t model) noexcept;

} // namespace qov::varlok
