#pragma once

#include "varlok/instrument/NoiseFilter.h"

#include <cstdint>

namespace qov::varlok {

/// The short burst on top of a kick's start: a sine at the click's tone mixed with band-passed noise,
/// under a sin^2 window that rises from 0 and falls back to 0 over the click's length.
class Click {
public:
    /// [audio-thread] Takes the voice's click settings at once; a running click keeps its count.
    void setup(bool on, float levelDb, float toneHz, float lengthMs, float noiseShare,
               double sampleRateHz) noexcept;

    /// [audio-thread] Starts the click from its beginning when it is on.
    void start() noexcept;
    void stop() noexcept { active_ = false; }
    [[nodiscard]] bool active() const noexcept { return active_; }
    [[nodiscard]] bool on() const noexcept { return on_; }
    [[nodiscard]] std::uint32_t lengthSamples() const noexcept { return length_; }
    [[nodiscard]] double toneHz() const noexcept { return increment_ * sampleRateHz_; }
    [[nodiscard]] const NoiseFilter& filter() const noexcept { return filter_; }

    /// [audio-thread] Adds `count` samples (at most 32) to `acc`.
    void render(float* acc, std::uint32_t count) noexcept;

    void clearFilter() noexcept { filter_.clearState(); }

private:
    NoiseFilter filter_;
    double sampleRateHz_ = 0;
    double phase_ = 0;     ///< the tone's, in turns
    double increment_ = 0; ///< the tone's, in turns per sample
    std::uint32_t count_ = 0;
    std::uint32_t length_ = 2;
    float lengthMs_ = -1;      ///< what the length was worked out from
    float windowStep_ = 0.25f; ///< half a turn over the length
    float gain_ = 0;
    float noiseShare_ = 0;
    bool on_ = false;
    bool active_ = false;
};

} // namespace qov::varlok
