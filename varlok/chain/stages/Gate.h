#pragma once

#include "varlok/chain/SmoothedValue.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace qov::varlok {

/// What the chain hands the gate.
struct GateSettings {
    float thresholdDb = -40;
    float hysteresisDb = 6; ///< the gate closes this far below the threshold
    float attackMs = 0.5f;
    float holdMs = 25;
    float releaseMs = 60;
    float rangeDb = -80; ///< the closed gain; minus infinity closes to silence

    bool operator==(const GateSettings&) const = default;
};

/// The lowest `gate_range`. A gate set there closes to silence, not to -80 dB.
inline constexpr float gateRangeFloorDb = -80;

/// The range that the gate takes for a `gate_range` value: minus infinity at or below the floor.
[[nodiscard]] constexpr float gateRangeDb(float parameterDb) noexcept {
    return parameterDb > gateRangeFloorDb ? parameterDb : -std::numeric_limits<float>::infinity();
}

/// A noise gate that silences the tail between hits.
///
/// Its detector rises at once with the key and falls over 10 ms. The gate opens as soon as the detector
/// crosses the threshold, stays open while it is above threshold minus hysteresis, holds for the hold time
/// after that, then glides to the closed gain with the release time (and back to 1 with the attack time).
/// The chain keys it by the gate's own input or by the clean signal as it entered the chain.
///
/// Switching it on or off moves a 10 ms weight between the gated and the untouched signal. While it is off
/// and faded out it leaves the samples alone but goes on following its key (detector, open state, hold and
/// gain), so that it comes back as if it had run all along: switched on during a loud sound, it is open.
class Gate {
public:
    /// [main-thread] Ready to run at 48 kHz with the default settings, off.
    Gate() { prepare(48000); }

    /// [main-thread] Takes the rate and the stored settings, and resets.
    void prepare(double sampleRateHz) noexcept;

    /// [audio-thread] Stores the settings and derives thresholds, coefficients, hold and closed gain.
    void applySettings(const GateSettings& settings) noexcept;

    /// [audio-thread] Switches the gate on or off; its weight glides there over 10 ms.
    void setOn(bool on) noexcept;

    /// [audio-thread] Fresh state: closed at the closed gain, detector and hold at 0, the weight at its
    /// target.
    void reset() noexcept;

    /// [audio-thread] One sample: `key` is the level that the detector hears (a magnitude).
    void step(float key, float& left, float& right) noexcept;

    /// [audio-thread] In place, `keys[i]` keying sample i; any count.
    void process(const float* keys, float* left, float* right, std::size_t count) noexcept;

    /// [audio-thread] In place, keyed by max(|left|, |right|) of each sample itself; any count.
    void processKeyedBySelf(float* left, float* right, std::size_t count) noexcept;

    [[nodiscard]] const GateSettings& settings() const noexcept { return settings_; }
    [[nodiscard]] float gain() const noexcept { return followed_.gain; }
    [[nodiscard]] float closedGain() const noexcept { return closedGain_; }
    [[nodiscard]] bool isOpen() const noexcept { return followed_.open; }
    [[nodiscard]] std::int32_t holdSamples() const noexcept { return holdLength_; }

private:
    /// What the gate follows of its key: the detector's level, open or closed, the hold countdown and the
    /// gain's glide.
    struct Followed {
        float level = 0;
        float gain = 0;
        bool open = false;
        std::int32_t holdCounter = 0;
    };

    /// Off and faded out: the samples pass untouched, and the weight does not move.
    [[nodiscard]] bool resting() const noexcept { return !on_ && weight_.settled() && weight_.current == 0; }
    /// Thresholds, coefficients, hold and closed gain from the settings and the rate.
    void derive() noexcept;
    /// Detector, state and gain glide for one key. While resting a block runs on a copy, which the
    /// compiler keeps in registers.
    void follow(Followed& state, float key) const noexcept;
    /// follow, then the weight's step; returns the gain to apply, with the weight.
    float advance(float key) noexcept;
    /// While resting: the keys followed, the samples not touched.
    void followOnly(const float* keys, std::size_t count) noexcept;

    GateSettings settings_;
    double sampleRateHz_ = 48000;
    float openThreshold_ = 0.01f;
    float closeThreshold_ = 0.005f;
    float attackCoefficient_ = 1;
    float releaseCoefficient_ = 1;
    float detectorCoefficient_ = 1;
    float closedGain_ = 0;
    std::int32_t holdLength_ = 0;
    Followed followed_;
    bool on_ = false;
    SmoothedValue weight_;
};

} // namespace qov::varlok
