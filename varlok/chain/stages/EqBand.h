#pragma once

#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/stages/Biquad.h"
#include "varlok/chain/stages/EqSettings.h"

#include <cstddef>
#include <cstdint>

namespace qov::varlok {

/// One EQ band for both channels: a bell, a shelf or a notch that glides to its settings.
///
/// Frequency and Q glide in log2, so a sweep moves evenly in octaves; the gain glides in dB. While any of
/// them moves, the coefficients follow every 16 samples and once more on arrival. Switching the band on or
/// off fades between the filtered and the plain signal over 20 ms; a new shape fades the band out, takes
/// effect with cleared states while the band is silent, and fades it back in, so nothing clicks.
class EqBand {
public:
    /// Identity until applied; until prepared every change is immediate.
    EqBand() noexcept;

    /// [main-thread] Stores the rate and gives every glide and the on weight the 20 ms coefficient.
    void prepare(double sampleRateHz) noexcept;

    /// [audio-thread] Takes the settings as targets (frequency 20..20000 Hz, gain -24..24 dB, Q 0.1..18);
    /// a value that is not a number leaves that target as it was.
    void apply(const EqBandSettings& settings) noexcept;

    /// [audio-thread] Takes the settings at once: no glide, no fade, cleared states.
    void applySnap(const EqBandSettings& settings) noexcept;

    /// [audio-thread] One stereo sample in place; the samples must be finite.
    void process(float& left, float& right) noexcept;

    /// [audio-thread] A block in place, the same as `process` per sample; a band that is on and settled runs
    /// only its filters, and an idle one nothing at all.
    void process(float* left, float* right, std::size_t count) noexcept;

    /// Off, silent and settled: processing would leave the samples untouched. Known after every apply and
    /// every block (the per-sample `process` can only lead towards it, so it may lag behind there).
    [[nodiscard]] bool idle() const noexcept { return idle_; }

    /// The coefficients that both channels run with now.
    [[nodiscard]] const BiquadCoefficients& coefficients() const noexcept { return section_.coefficients; }

private:
    static constexpr std::uint32_t refreshSamples = 16;

    [[nodiscard]] bool glidesSettled() const noexcept {
        return log2Hz_.settled() && gainDb_.settled() && log2Q_.settled();
    }
    [[nodiscard]] bool settledOff() const noexcept {
        return !on_ && onWeight_.current == 0 && shapeNow_ == shapeWanted_ && glidesSettled();
    }
    [[nodiscard]] bool steady() const noexcept {
        return on_ && onWeight_.current == 1 && shapeNow_ == shapeWanted_ && glidesSettled();
    }
    void take(const EqBandSettings& settings) noexcept;
    void updateCoefficients() noexcept;

    double sampleRateHz_ = 48000;
    std::int32_t shapeNow_ = EqBell;
    std::int32_t shapeWanted_ = EqBell;
    bool on_ = false;
    bool idle_ = true; ///< settledOff() as of the last apply or block, so that an idle EQ costs a load
    float wantedHz_ = 1000;
    float wantedGainDb_ = 0;
    float wantedQ_ = 0.707f;
    SmoothedValue log2Hz_{.coefficient = 1};
    SmoothedValue gainDb_{.coefficient = 1};
    SmoothedValue log2Q_{.coefficient = 1};
    SmoothedValue onWeight_{.coefficient = 1}; ///< how much of the filtered signal is heard, 0..1
    std::uint32_t refreshCountdown_ = 0;       ///< samples until the next coefficient update while gliding
    Biquad section_;                           ///< both channels
};

} // namespace qov::varlok
