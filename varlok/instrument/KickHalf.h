#pragma once

#include "kit/Wav.h"
#include "varlok/instrument/Declick.h"
#include "varlok/instrument/HalfSettings.h"
#include "varlok/instrument/SamplePlayer.h"
#include "varlok/instrument/SynthVoice.h"

#include <cstdint>

namespace qov::varlok {

/// One half of the kick, main or offbeat: the synth voice, the sample, or both, cut by a release at its
/// until-next length, with a declick that hides the jump when a note restarts it.
///
/// A release of L samples lets the half sound for L samples, fading to silence over the last 5 ms; then
/// the voice is cleared and the sample stopped. A note that finds the half within those last 5 ms always
/// strikes anew, legato or not: a note on the beat can come a sample before the release of the kick before
/// it ends, and a glide there would vanish with that release.
///
/// On a legato note the voice carries on, so the declick takes only the jump that happens: the sample's
/// restart and any step in the release gain, not the voice's own continuing output.
class KickHalf {
public:
    /// [main-thread] Ready at 48 kHz with the default settings.
    KickHalf() { prepare(48000); }

    /// [main-thread] Takes the rate and sets the stored settings up again; silent.
    void prepare(double sampleRateHz) noexcept;
    /// [audio-thread] Takes the settings at once, also while the half sounds.
    void applySettings(const HalfSettings& settings) noexcept;
    /// [audio-thread] A new kick at `pitch` (a key, fractions allowed). `untilNextLength` samples later it
    /// ends; 0 lets it ring out.
    void noteOn(float pitch, float velocity, std::uint32_t untilNextLength) noexcept;
    /// [audio-thread] Fades the half out within `samples`, unless it already ends that soon.
    void shortenRelease(std::uint32_t samples) noexcept;
    /// [audio-thread] Silent at once, declick included.
    void silence() noexcept;
    /// [audio-thread] A new buffer (or null) for the next notes; a sounding sample stops at once, declicked.
    void setSample(const kit::SampleData* buffer) noexcept;

    /// [audio-thread] Adds `count` samples to `out`; any count.
    void render(float* out, std::uint32_t count) noexcept;
    /// [audio-thread] One sample.
    float next() noexcept {
        float sample = 0;
        render(&sample, 1);
        return sample;
    }

    /// The sample's value at a position in its frames (Catmull-Rom between them).
    [[nodiscard]] float sampleAt(double position) const noexcept { return player_.sampleAt(position); }

    /// While the voice sounds, the sample runs or the declick still fades.
    [[nodiscard]] bool isSounding() const noexcept {
        return voice_.isSounding() || player_.running() || declick_.offset != 0;
    }
    [[nodiscard]] bool untilNext() const noexcept { return settings_.untilNext; }
    [[nodiscard]] const kit::SampleData* sample() const noexcept { return player_.buffer(); }
    [[nodiscard]] const HalfSettings& settings() const noexcept { return settings_; }
    [[nodiscard]] const SynthVoice& voice() const noexcept { return voice_; }
    [[nodiscard]] const SamplePlayer& player() const noexcept { return player_; }
    [[nodiscard]] std::uint32_t releaseCountdown() const noexcept { return releaseCountdown_; }
    [[nodiscard]] std::uint32_t releaseLength() const noexcept { return releaseLength_; }
    [[nodiscard]] float declickOffset() const noexcept { return declick_.offset; }
    [[nodiscard]] float lastOutput() const noexcept { return lastOutput_; }

private:
    /// A stretch that the release does not end inside, except on its last sample.
    void renderRun(float* out, std::uint32_t count) noexcept;
    void endRelease() noexcept;
    void takeSettings(const HalfSettings& settings) noexcept;

    double sampleRateHz_ = 48000;
    HalfSettings settings_;
    SynthVoice voice_;
    SamplePlayer player_;
    bool synthOn_ = true;
    bool sampleOn_ = false;
    std::uint32_t releaseCountdown_ = 0;
    std::uint32_t releaseLength_ = 240;
    Declick declick_;
    float lastOutput_ = 0;
    float lastVoiceOutput_ = 0; ///< the voice's share of the last output
};

} // namespace qov::varlok
