#pragma once

#include <cmath>
#include <cstdint>

namespace qov::varlok {

/// Hides the jump of a restart: the offset of the old signal's last output is added to the new signal
/// and fades out with a 1 ms time constant, until it is too small to matter.
struct Declick {
    static constexpr float silent = 0.000001f;

    float coefficient = 0.97938f; ///< exp(-1000 / rate)
    float offset = 0;

    void prepare(double sampleRateHz) noexcept {
        coefficient = static_cast<float>(std::exp(-1000 / sampleRateHz));
    }

    /// [audio-thread] Adds the fading offset to `count` samples.
    void apply(float* samples, std::uint32_t count) noexcept {
        for (std::uint32_t i = 0; i < count && offset != 0; ++i) {
            samples[i] += offset;
            offset *= coefficient;
            if (std::abs(offset) < silent) {
                offset = 0;
            }
        }
    }
};

} // namespace qov::varlok
