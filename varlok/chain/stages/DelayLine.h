#pragma once

#include "kit/dsp/Float4.h"

#include <cstddef>
#include <vector>

namespace qov::varlok {

/// Both channels of a tuned loop: a power-of-two ring read through a first-order allpass, so that the delay
/// can be any length from 1.5 samples up and still be exact in phase at one chosen frequency.
///
/// The allpass carries the fraction between 0.5 and 1.5 samples, where its phase delay is flattest; its
/// coefficient is the closed form that makes the phase delay exactly the fraction at the tuning frequency
/// (other frequencies see a slightly different delay, which a tuned loop does not mind).
///
/// The channels share the tuning, so they are kept interleaved and move as lanes 0 (left) and 1 (right) of
/// one Float4; lanes 2 and 3 carry the next frame along and mean nothing.
class DelayLine {
public:
    using Float4 = kit::dsp::Float4;

    /// [main-thread] Leaves a line of four frames, so an unprepared stage is still safe to run.
    DelayLine() { allocate(0); }

    /// [main-thread] Room for delays up to n samples: the length is the smallest power of two above n + 1,
    /// at least 4. Clears the line.
    void allocate(std::size_t n);

    /// [audio-thread] Silence: buffer, write index and allpass memory to 0.
    void clear() noexcept;

    /// [audio-thread] A delay of `periodSamples` (held to 1.5 .. length - 2), exact in phase at
    /// `radiansPerSample`.
    void setDelay(double periodSamples, double radiansPerSample) noexcept;

    /// [audio-thread] The frame one delay back. Read before writing the frame of the same step.
    Float4 read() noexcept {
        const Float4 raw = Float4::load(&buffer_[2 * ((writeIndex_ - wholeDelay_) & mask_)]);
        const Float4 out = (raw - previousOut_) * Float4(coefficient_) + previousRaw_;
        previousRaw_ = raw;
        previousOut_ = out;
        return out;
    }

    /// [audio-thread] Lanes 0 and 1 become the newest frame. Lanes 2 and 3 land on the oldest frame, which
    /// no delay reaches and which the next write replaces.
    void write(Float4 frame) noexcept {
        frame.store(&buffer_[2 * writeIndex_]);
        writeIndex_ = (writeIndex_ + 1) & mask_;
    }

    [[nodiscard]] std::size_t length() const noexcept { return mask_ + 1; }
    [[nodiscard]] std::size_t wholeDelay() const noexcept { return wholeDelay_; }

private:
    std::vector<float> buffer_; ///< frames of left and right, then one frame that the last one spills into
    std::size_t mask_ = 0;
    std::size_t writeIndex_ = 0;
    std::size_t wholeDelay_ = 1;
    float coefficient_ = 0;
    Float4 previousRaw_;
    Float4 previousOut_;
};

} // namespace qov::varlok
