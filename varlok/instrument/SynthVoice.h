#pragma once

#include "varlok/instrument/Click.h"
#include "varlok/instrument/Declick.h"
#include "varlok/instrument/NoiseLayer.h"
#include "varlok/instrument/OscLayer.h"
#include "varlok/instrument/VoiceSettings.h"

#include <cstdint>

namespace qov::varlok {

/// The kick synthesizer: a body and a tail layer with falling pitch, a click burst and a noise layer,
/// summed, levelled by the voice level and the note's velocity, with a declick on restarts.
///
/// A legato note on a sounding voice only glides the pitch to the new note (linearly, over the glide time);
/// any other note strikes anew. The voice renders in blocks and costs nothing once every part has ended.
class SynthVoice {
public:
    static constexpr std::uint32_t maxBlock = 32;

    /// [main-thread] Ready at 48 kHz with the base voice.
    SynthVoice() { prepare(48000); }

    /// [main-thread] Takes the rate, sets its own settings up again and clears.
    void prepare(double sampleRateHz) noexcept;
    /// [audio-thread] Takes the settings at once: a sounding voice keeps its counts, phases and notes.
    void setup(const VoiceSettings& settings) noexcept;
    /// [audio-thread] Silent at once: every part off, phases, filters, glide and declick cleared.
    void clear() noexcept;
    /// [audio-thread]
    void noteOn(float note, float velocity) noexcept;

    /// [audio-thread] Writes `count` samples; any count.
    void render(float* out, std::uint32_t count) noexcept;
    /// [audio-thread] One sample.
    float next() noexcept {
        float sample = 0;
        render(&sample, 1);
        return sample;
    }

    /// While a part runs or the declick still fades.
    [[nodiscard]] bool isSounding() const noexcept {
        return body_.active() || tail_.active() || noise_.active() || click_.active() || declick_.offset != 0;
    }
    [[nodiscard]] float lastOutput() const noexcept { return lastOutput_; }
    [[nodiscard]] float currentNote() const noexcept { return currentNote_; }
    [[nodiscard]] bool gliding() const noexcept { return glideLength_ != 0; }
    [[nodiscard]] bool legato() const noexcept { return settings_.legato; }
    [[nodiscard]] float velocityGain() const noexcept { return velocityGain_; }
    [[nodiscard]] const VoiceSettings& settings() const noexcept { return settings_; }
    [[nodiscard]] const Click& click() const noexcept { return click_; }
    [[nodiscard]] const OscLayer& body() const noexcept { return body_; }

private:
    void renderBlock(float* out, std::uint32_t count) noexcept;

    double sampleRateHz_ = 48000;
    VoiceSettings settings_;
    OscLayer body_;
    OscLayer tail_;
    NoiseLayer noise_;
    Click click_;
    float currentNote_ = 60;
    float glideStart_ = 60;
    float glideTarget_ = 60;
    std::uint32_t glideCount_ = 0;
    std::uint32_t glideLength_ = 0; ///< 0: no glide
    float velocityGain_ = 1;
    float levelGain_ = 1;
    Declick declick_;
    float lastOutput_ = 0;
};

} // namespace qov::varlok
