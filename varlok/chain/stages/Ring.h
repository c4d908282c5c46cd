#pragma once

#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/stages/NoteTuning.h"

#include <cstddef>

namespace qov::varlok {

/// What the chain hands the ring modulator.
struct RingSettings {
    bool on = false;
    NoteTuning tuning;
    float ratio = 1; ///< carrier over the tuned note, 0.125..16
    float mix = 1;   ///< 0..1
};

/// A ring modulator: both channels are multiplied by one sine carrier at the tuned note times the ratio,
/// which moves every partial f of the input to f - carrier and f + carrier. The carrier has no lower
/// limit (a low one is a tremolo) and stops at 0.45 of the rate.
class Ring {
public:
    /// [main-thread]
    void prepare(double sampleRateHz) noexcept;

    /// [audio-thread] Takes the settings at once; the carrier restarts at phase 0.
    void applySnap(const RingSettings& settings) noexcept;

    /// [audio-thread] Takes the settings as targets that the stage glides to.
    void apply(const RingSettings& settings) noexcept;

    /// [audio-thread] A played key; with Follow on the carrier glides to it over 10 ms.
    void noteOn(float key) noexcept;

    /// [audio-thread] In place, any count. Off and faded out, it passes the samples and costs nothing.
    void process(float* left, float* right, std::size_t count) noexcept;

    /// The carrier's frequency now.
    [[nodiscard]] double carrierHz() const noexcept { return carrierHz_; }

private:
    void takeTargets(const RingSettings& settings) noexcept;
    void retune() noexcept;
    void advancePhase() noexcept {
        phase_ += phaseIncrement_;
        if (phase_ >= 1) {
            phase_ -= 1;
        }
    }
    /// The carrier over `count` samples at a fixed wet weight.
    void modulate(float* left, float* right, std::size_t count, float wet) noexcept;

    double sampleRateHz_ = 48000;
    double carrierHz_ = 55;
    double phase_ = 0; ///< in turns, 0..1
    double phaseIncrement_ = 55.0 / 48000;
    float ratio_ = 1;
    NoteGlide pitch_; ///< the tuned note with the ratio in it, so both glide as one pitch
    SmoothedValue mix_;
    SmoothedValue onWeight_;
};

} // namespace qov::varlok
