#pragma once

#include "varlok/instrument/Envelope.h"
#include "varlok/instrument/NoiseFilter.h"
#include "varlok/instrument/VoiceSettings.h"

#include <cstdint>

namespace qov::varlok {

/// The voice's noise layer: band-passed noise under its own attack-hold-decay envelope, for air and grit.
class NoiseLayer {
public:
    /// [audio-thread] Takes the voice's noise settings at once; a running envelope keeps its count.
    void setup(const VoiceSettings& voice, double sampleRateHz) noexcept;

    /// [audio-thread] A new strike when the noise is on; otherwise the layer falls silent.
    void start(bool on) noexcept;
    void stop() noexcept { envelope_.stop(); }
    void clearFilter() noexcept { filter_.clearState(); }
    [[nodiscard]] bool active() const noexcept { return envelope_.active(); }
    [[nodiscard]] const NoiseFilter& filter() const noexcept { return filter_; }

    /// [audio-thread] Adds `count` samples (at most 32) to `acc`.
    void render(float* acc, std::uint32_t count) noexcept;

private:
    Envelope envelope_;
    NoiseFilter filter_;
    float gain_ = 0;
    float width_ = -1; ///< what the Q was worked out from
    double q_ = 1;
};

} // namespace qov::varlok
