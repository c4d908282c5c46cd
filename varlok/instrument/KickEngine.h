#pragma once

#include "kit/Process.h"
#include "kit/Wav.h"
#include "varlok/instrument/Half.h"
#include "varlok/instrument/KickHalf.h"
#include "varlok/instrument/KickSettings.h"

#include <array>
#include <cstdint>
#include <span>

namespace qov::varlok {

/// Turns notes into the instrument's mono kick: decides from the kick mode and the mapping which half a note
/// starts and at which pitch, schedules the offbeat a tempo-synced split after the main kick, and gives each
/// half its until-next length, so that a half can stop where the next one begins.
///
/// An offbeat scheduled c samples after its note starts exactly c samples after it, however the host's
/// blocks and the sub-blocks are cut.
class KickEngine {
public:
    /// [main-thread] 48 kHz, 140 beats per minute, the default settings.
    KickEngine();

    /// [main-thread] Takes the rate, sets the stored settings up again and silences both halves.
    void prepare(double sampleRateHz) noexcept;
    /// [audio-thread] Silences both halves and forgets a pending offbeat.
    void reset() noexcept;
    /// [audio-thread] Takes the settings at once, also for sounding kicks; nothing glides.
    void applySettings(const KickSettings& settings) noexcept;
    /// [audio-thread] The song's tempo; anything but a finite positive value counts as 140.
    void setTempo(double bpm) noexcept;
    /// [audio-thread] The half's sample for its next notes, or null; a buffer of fewer than 2 frames counts
    /// as none. A half that is sounding its old sample falls silent at once, declicked.
    void setSample(Half half, const kit::SampleData* buffer) noexcept;

    /// [audio-thread] Writes `count` mono samples; `events` are in time order with times relative to `out`.
    void render(std::span<const kit::NoteEvent> events, float* out, std::uint32_t count) noexcept;

    /// The split in samples at the tempo and rate: at least 1.
    [[nodiscard]] std::uint32_t splitSamples() const noexcept;
    /// A beat in samples: at least 1.
    [[nodiscard]] std::uint32_t beatSamples() const noexcept;

    [[nodiscard]] double tempo() const noexcept { return tempo_; }
    [[nodiscard]] const KickSettings& settings() const noexcept { return settings_; }
    [[nodiscard]] const KickHalf& half(Half which) const noexcept { return halves_[halfIndex(which)]; }
    [[nodiscard]] bool offbeatPending() const noexcept { return pending_.on; }
    [[nodiscard]] std::uint32_t offbeatCountdown() const noexcept { return pending_.countdown; }

private:
    struct PendingOffbeat {
        bool on = false;
        std::uint32_t countdown = 0; ///< samples until it starts
        float pitch = 0;
        float velocity = 1;
    };

    KickHalf& main() noexcept { return halves_[0]; }
    KickHalf& offbeat() noexcept { return halves_[1]; }
    [[nodiscard]] KickMode mode() const noexcept { return static_cast<KickMode>(settings_.kickMode); }
    void startNote(const kit::NoteEvent& event) noexcept;
    void noteOn(float pitch, float velocity, bool scheduleOffbeat) noexcept;
    void triggerOffbeat(float pitch, float velocity) noexcept;
    /// Both halves over `count` samples, starting a pending offbeat at its sample.
    void renderSpan(float* out, std::uint32_t count) noexcept;

    double sampleRateHz_ = 48000;
    double tempo_ = 140;
    KickSettings settings_;
    std::array<KickHalf, halfCount> halves_;
    PendingOffbeat pending_;
};

} // namespace qov::varlok
