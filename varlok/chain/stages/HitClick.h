#pragma once

#include <cstdint>

namespace qov::varlok {

/// The click that the hit tools lay on each hit: a sine burst under a sine-squared envelope, blended with
/// white noise through a band-pass at the same frequency (a trapezoidal state-variable filter with k = 0.5,
/// a Q of 2). The noise is scaled so that its level is about 0.35 RMS whatever the frequency.
class HitClick {
public:
    /// [audio-thread] Takes settings already held to their ranges; a running click keeps its length.
    void configure(double sampleRateHz, float hz, float lengthMs, float noise, float levelDb) noexcept;

    /// [audio-thread] Starts a click from its beginning.
    void start() noexcept;
    /// [audio-thread]
    void stop() noexcept { length_ = 0; }
    [[nodiscard]] bool running() const noexcept { return length_ != 0; }
    [[nodiscard]] std::uint32_t lengthSamples() const noexcept { return length_; }

    /// [audio-thread] The next sample of a running click; the click ends after its last.
    float next() noexcept;

private:
    double sampleRateHz_ = 48000;
    float lengthMs_ = 2;
    float noise_ = 0;
    std::uint32_t position_ = 0;
    std::uint32_t length_ = 0;
    double phase_ = 0;     // cycles
    double increment_ = 0; // cycles per sample
    float gain_ = 1;
    float noiseNormaliser_ = 1;
    float s1_ = 0;
    float s2_ = 0;
    float g_ = 0;
    float k_ = 0.5f;
    float a1_ = 1;
    float a2_ = 0;
    float a3_ = 0;
    std::uint32_t noiseState_ = 0x9e3779b9; // never reset: each click gets fresh noise
};

} // namespace qov::varlok
