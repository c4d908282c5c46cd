#pragma once

#include "kit/Wav.h"

#include <cstdint>

namespace qov::varlok {

/// Plays a half's sample: from its start at a speed set by the note against the sample's root key, with a
/// 0.3 ms fade-in, and, for a length below 1, cut short with a fade over the second half of what remains.
/// Reads between frames with a Catmull-Rom cubic; a stereo sample plays as the mean of its channels.
class SamplePlayer {
public:
    /// [main-thread] The fade-in for the host rate.
    void prepare(double sampleRateHz) noexcept;

    /// [audio-thread] The buffer for the next notes, or null. The caller stops a running sample first.
    void setBuffer(const kit::SampleData* buffer) noexcept { buffer_ = buffer; }
    [[nodiscard]] const kit::SampleData* buffer() const noexcept { return buffer_; }
    void setGain(float gain) noexcept { gain_ = gain; }

    /// [audio-thread] Starts the buffer from its beginning; without a playable buffer the sample stays off.
    void start(float pitch, float rootKey, float velocity, float velocityAmount, float length) noexcept;
    void stop() noexcept { running_ = false; }
    [[nodiscard]] bool running() const noexcept { return running_; }

    /// [audio-thread] Adds `count` samples to `acc`.
    void render(float* acc, std::uint32_t count) noexcept;

    /// The Catmull-Rom value at a position in buffer frames (its points clamped to the buffer).
    [[nodiscard]] float sampleAt(double position) const noexcept;

    [[nodiscard]] double speed() const noexcept { return speed_; }
    [[nodiscard]] std::uint32_t lengthCut() const noexcept { return lengthCut_; }
    [[nodiscard]] std::uint32_t fadeOutStart() const noexcept { return fadeOutStart_; }

private:
    [[nodiscard]] float frame(std::int64_t index) const noexcept;

    double sampleRateHz_ = 48000;
    const kit::SampleData* buffer_ = nullptr;
    bool running_ = false;
    double position_ = 0; ///< in buffer frames
    double speed_ = 1;
    std::uint32_t done_ = 0; ///< samples played, held at its largest value
    std::uint32_t fadeInLength_ = 14;
    std::uint32_t lengthCut_ = 0; ///< 0: none
    std::uint32_t fadeOutStart_ = 0;
    float gain_ = 1;
    float velocityGain_ = 1;
};

} // namespace qov::varlok
