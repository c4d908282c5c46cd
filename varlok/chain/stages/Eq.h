#pragma once

#include "varlok/chain/stages/EqBand.h"
#include "varlok/chain/stages/EqCut.h"
#include "varlok/chain/stages/EqSettings.h"

#include <array>
#include <cstddef>

namespace qov::varlok {

/// The stereo equaliser: a low cut, a high cut and four bands, run in that order. It adds no latency.
/// An EQ whose sections are all off and settled costs nothing and leaves the samples bit for bit.
class Eq {
public:
    /// [main-thread] Every section takes the rate and its 20 ms glide coefficients; nothing else changes.
    void prepare(double sampleRateHz) noexcept;

    /// [audio-thread] Every section takes the settings as targets to glide and fade to.
    void apply(const EqSettings& settings) noexcept;

    /// [audio-thread] Every section takes the settings at once, with cleared states.
    void applySnap(const EqSettings& settings) noexcept;

    /// [audio-thread] Filters both channels in place; samples that are not finite count as 0.
    void process(float* left, float* right, std::size_t count) noexcept;

    /// Everything off and settled.
    [[nodiscard]] bool idle() const noexcept {
        return lowCut_.idle() && highCut_.idle() && bands_[0].idle() && bands_[1].idle() &&
               bands_[2].idle() && bands_[3].idle();
    }

private:
    EqSettings taken_; ///< the settings of the last apply, to skip repeats cheaply
    bool anyTaken_ = false;
    EqCut lowCut_{EqLowCutKind};
    EqCut highCut_{EqHighCutKind};
    std::array<EqBand, 4> bands_{};
};

} // namespace qov::varlok
