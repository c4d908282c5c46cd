#pragma once

#include "kit/dsp/Float4.h"
#include "varlok/instrument/VoiceSettings.h"

#include <cstdint>

namespace qov::varlok {

/// An envelope's segments in samples, and the power that bends its decay (0.25 to 4).
struct EnvelopeLengths {
    std::uint32_t attack = 1; ///< at least 1
    std::uint32_t hold = 0;
    std::uint32_t decay = 1; ///< at least 1
    float exponent = 1;
};

/// Attack 0.1..100 ms (at least one sample), hold 0..2000 ms, decay 1..5000 ms (at least one sample),
/// exponent 2^(2 curve) with the curve held to -1..1.
[[nodiscard]] EnvelopeLengths envelopeSamples(const EnvelopeTimes& times, double sampleRateHz) noexcept;

/// A running attack-hold-decay envelope: a linear rise c / attack, a hold at 1, then
/// (1 - d / decay)^exponent, and inactive (0) from the step after its decay.
///
/// Four steps are worked out at a time, one per lane, each from its own count, so a block gives the same
/// values however it is cut. Counts stay exact in float up to 2^24 samples, far beyond the longest envelope.
class Envelope {
public:
    /// [audio-thread] New lengths; a running envelope keeps its count and takes them at once.
    void setLengths(const EnvelopeLengths& lengths) noexcept;
    /// [audio-thread] The lengths of these times at this rate, worked out only when either changed.
    void setTimes(const EnvelopeTimes& times, double sampleRateHz) noexcept;
    [[nodiscard]] const EnvelopeLengths& lengths() const noexcept { return lengths_; }

    void restart() noexcept {
        count_ = 0;
        active_ = true;
    }
    void stop() noexcept { active_ = false; }
    [[nodiscard]] bool active() const noexcept { return active_; }
    [[nodiscard]] std::uint32_t count() const noexcept { return count_; }

    /// The steps that an active envelope still takes, the one that ends it (and gives 0) included.
    [[nodiscard]] std::uint32_t stepsLeft() const noexcept {
        return count_ < endCount_ ? endCount_ - count_ + 1 : 1;
    }

    /// [audio-thread] The values of the next four steps of an active envelope; advances by `steps` (1..4),
    /// turning inactive when the step that ends it is among them. Lanes past the end give 0.
    kit::dsp::Float4 next4(std::uint32_t steps) noexcept;

    /// [audio-thread] One step: 0 when inactive.
    float next() noexcept { return active_ ? next4(1).first() : 0.0f; }

private:
    EnvelopeTimes times_{.attackMs = -1}; ///< what setTimes last worked from
    double sampleRateHz_ = 0;
    EnvelopeLengths lengths_;
    std::uint32_t endCount_ = 2; ///< attack + hold + decay, held below UINT32_MAX
    float holdStart_ = 1;        ///< attack
    float decayStart_ = 1;       ///< attack + hold
    float end_ = 2;              ///< attack + hold + decay: the step that ends it
    float attackSamples_ = 1;
    float inverseDecay_ = 1;
    std::uint32_t count_ = 0;
    bool active_ = false;
};

} // namespace qov::varlok
