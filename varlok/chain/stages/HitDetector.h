#pragma once

#include "varlok/chain/stages/ChainInputs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qov::varlok {

/// Finds the hits of a sub-block: in the input, in the sidechain, or at the note-ons.
///
/// For sound, a peak follower (instant rise, 10 ms fall) beside its own 40 ms average: a hit is a peak at
/// or above the threshold that is at least twice the average, so a steady tone counts once, and nothing
/// counts again for 60 ms after a hit.
class HitDetector {
public:
    static constexpr std::size_t mostHits = 256;

    /// [main-thread] Decay, average and hold for the rate; follower and hits cleared.
    void prepare(double sampleRateHz) noexcept;

    /// [audio-thread] A change of source clears the follower. The threshold is 10^((-6 - 54 s) / 20).
    void applySettings(std::int32_t source, float sensitivity) noexcept;

    /// [audio-thread] Follower, average and hold to 0.
    void clear() noexcept;

    /// [audio-thread] The positions (0 .. count - 1) of the hits among `count` samples, in the order found.
    /// The input is read only with source Input.
    std::span<const std::uint32_t> detect(const float* left, const float* right, std::uint32_t count,
                                          const ChainInputs& inputs) noexcept;

    [[nodiscard]] float threshold() const noexcept { return threshold_; }

private:
    void follow(const float* left, const float* right, std::uint32_t count) noexcept;
    void record(std::uint32_t position) noexcept;

    std::int32_t source_ = 0;
    float sensitivity_ = 0.5f;
    float peak_ = 0;
    float average_ = 0;
    float peakDecay_ = 1;
    float averageCoefficient_ = 1;
    float threshold_ = 1;
    std::int32_t holdCounter_ = 0;
    std::int32_t holdLength_ = 0;
    std::array<std::uint32_t, mostHits> hits_{};
    std::size_t hitCount_ = 0;
};

} // namespace qov::varlok
