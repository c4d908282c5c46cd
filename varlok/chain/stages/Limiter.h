#pragma once

#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/stages/TruePeakDetector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qov::varlok {

/// What the chain hands the limiter.
struct LimiterSettings {
    float ceilingDb = -0.3f;
    bool truePeak = true;    ///< detect between the samples (4x) as well as at them
    bool autoRelease = true; ///< 25 ms after transients, 250 ms after long loud passages
    float releaseMs = 50;    ///< used while auto release is off

    bool operator==(const LimiterSettings&) const = default;
};

/// The chain's last stage before the mix: a look-ahead brick-wall limiter.
///
/// Each sample's detector value (the sample peak, or the true peak of TruePeakDetector) asks for the gain
/// that brings it to the ceiling. The gain follows the smallest request of the last look-ahead + 2 samples
/// at once and releases towards 1 with one pole; a moving average as long as the look-ahead then smooths
/// it, so that it reaches the requested value exactly as the peak leaves the look-ahead ring. A final clamp
/// at the ceiling catches what rounding leaves over.
///
/// The signal is delayed by the look-ahead plus the detector's 16 samples, whether the limiter is on or
/// off; switching moves a 10 ms weight between the limited and the delayed signal.
///
/// `process` works on whole sub-blocks: while no sample asks for gain reduction and the gain rests at 1,
/// it only delays and clamps, and the true-peak filters are skipped when the samples are too quiet for any
/// peak between them to reach the ceiling. `step` is the same algorithm one sample at a time.
class Limiter {
public:
    /// The delay that the detector adds to the look-ahead.
    static constexpr std::uint32_t detectorDelaySamples = TruePeakDetector::delaySamples;

    /// max(1, round(1.5 ms)): 72 samples at 48 kHz, 66 at 44.1 kHz.
    static std::uint32_t lookaheadSamples(double sampleRateHz) noexcept;

    /// The delay of the signal through the limiter: look-ahead + 16.
    static std::uint32_t latencySamples(double sampleRateHz) noexcept {
        return lookaheadSamples(sampleRateHz) + detectorDelaySamples;
    }

    /// [main-thread] The default settings, prepared for 48 kHz, on.
    Limiter();

    /// [main-thread] Sizes the rings for the rate; takes the stored settings and resets.
    void prepare(double sampleRateHz);

    /// [audio-thread] The linear ceiling and the release coefficient follow the settings.
    void applySettings(const LimiterSettings& settings) noexcept;

    /// [audio-thread] Switches limiting on or off; the weight glides there over 10 ms.
    void setOn(bool on) noexcept;

    /// [audio-thread] Empty rings and histories, gain at 1, the weight at its target.
    void reset() noexcept;

    /// [audio-thread] One sample of `channel` (0 left, 1 right) into its detector; returns the detector
    /// value of the sample 16 positions back.
    float detect(std::size_t channel, float sample) noexcept;

    /// [audio-thread] The gain for the sample that leaves the look-ahead ring next, given this sample's
    /// detector value.
    float gainFor(float peak) noexcept;

    /// [audio-thread] One stereo sample: detection, gain, look-ahead ring and weight, in place.
    void step(float& left, float& right) noexcept;

    /// [audio-thread] In place, any count; the same as `step` on every sample.
    void process(float* left, float* right, std::size_t count) noexcept;

    [[nodiscard]] std::uint32_t lookahead() const noexcept { return lookahead_; }
    [[nodiscard]] float ceilingLinear() const noexcept { return ceilingLinear_; }
    [[nodiscard]] float lastGain() const noexcept { return lastGain_; }
    [[nodiscard]] const LimiterSettings& settings() const noexcept { return settings_; }

private:
    static constexpr std::size_t block = TruePeakDetector::mostPerBlock;

    /// The linear ceiling and the release coefficient from the settings and the rate.
    void derive() noexcept;
    [[nodiscard]] bool detectsTruePeaks(float weight) const noexcept {
        return settings_.truePeak && (on_ || weight != 0);
    }
    /// The smoothing ring is all ones, the gain is 1 and nothing in the window asks for less.
    [[nodiscard]] bool resting() const noexcept;
    void processBlock(float* left, float* right, std::size_t count) noexcept;
    /// Both channels' detector values, the larger per sample in `peaks` (all 0 when none exceeds the
    /// ceiling: they ask for no reduction either way); returns the largest.
    float detectBlock(const float* left, const float* right, std::size_t count, bool truePeaks,
                      float* peaks) noexcept;
    /// Left and right alike, and both detectors alike: the left one alone hears the block and stands for
    /// both, while the right one rests until the channels part, when it takes the left one's history.
    bool detectsOneChannel(const float* left, const float* right, std::size_t count) noexcept;
    /// Brings the right detector up to date before anything reads it alone.
    void unmirror() noexcept;
    void gainsFor(const float* peaks, std::size_t count, float* gains) noexcept;
    void restingGains(std::size_t count, float* gains) noexcept;
    void delayBlock(float* left, float* right, std::size_t count) noexcept;
    template <bool weightIsOne>
    void applyGains(float* left, float* right, std::size_t count, const float* gains,
                    const float* weights) const noexcept;

    LimiterSettings settings_;
    double sampleRateHz_ = 48000;
    std::uint32_t lookahead_ = 72;
    float ceilingLinear_ = 1;
    double releaseCoefficient_ = 1;
    double fastReleaseCoefficient_ = 1;
    double slowReleaseCoefficient_ = 1;
    double followerCoefficient_ = 1;
    std::array<TruePeakDetector, 2> detectors_;
    bool mirrored_ = true; ///< see detectsOneChannel
    std::vector<float> ringLeft_;
    std::vector<float> ringRight_;
    std::size_t ringPosition_ = 0;
    // Running minimum: a monotonic queue of (gain, sample number) in two rings of at least look-ahead + 3.
    std::vector<float> gains_;
    std::vector<std::uint64_t> numbers_;
    std::uint64_t window_ = 74;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::uint64_t counter_ = 0;
    // Moving average of the gain over the look-ahead, as a running sum corrected once per cycle.
    std::vector<float> smoothing_;
    double smoothingSum_ = 0;
    std::size_t smoothingPosition_ = 0;
    std::size_t onesInSmoothing_ = 0; // how many of the newest entries are 1, up to its length
    double previousGain_ = 1;
    double follower_ = 1;
    float lastGain_ = 1;
    bool on_ = true;
    SmoothedValue weight_;
};

} // namespace qov::varlok
