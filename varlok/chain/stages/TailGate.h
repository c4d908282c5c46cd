#pragma once

#include <cstdint>

namespace qov::varlok {

/// The hit tools' tail gate: open until a hit arms it, it closes a set time after the latest hit, with a
/// raised-cosine release, and opens again over half a millisecond at the next hit.
class TailGate {
public:
    /// [audio-thread] Open and disarmed.
    void open() noexcept;

    /// [audio-thread] A hit: close `countdown` samples from now. A gate that is closed or closing opens
    /// again: below 1 over `openSamples`, and a closing ramp that has not yet left 1 is simply dropped (so
    /// that a hit just after the close began does not fade out).
    void arm(std::uint64_t countdown, std::uint32_t openSamples) noexcept;

    /// [audio-thread] One sample: counts down, starts the release over `releaseSamples` (0 closes at once)
    /// and moves the ramp. Returns the gain, 1 when open.
    float next(std::uint32_t releaseSamples) noexcept;

    /// [audio-thread] As many samples as `count` calls of next, where no sample needs the gain: the
    /// countdown and a ramp move on at once, and only the sample that starts the release is taken alone.
    void skip(std::uint64_t count, std::uint32_t releaseSamples) noexcept;

    [[nodiscard]] float gain() const noexcept { return gain_; }
    [[nodiscard]] bool armed() const noexcept { return armed_; }

private:
    void rampTo(float target, std::uint32_t samples) noexcept;
    /// A running ramp `steps` samples on; the gain follows its position alone.
    void moveRamp(std::uint64_t steps) noexcept;

    float gain_ = 1;
    float rampFrom_ = 1;
    float rampTo_ = 1;
    std::uint32_t rampPosition_ = 0;
    std::uint32_t rampLength_ = 0; // 0 while no ramp runs
    bool armed_ = false;
    std::uint64_t countdown_ = 0;
};

} // namespace qov::varlok
