#pragma once

#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/stages/Biquad.h"
#include "varlok/chain/stages/EqDesign.h"
#include "varlok/chain/stages/EqSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qov::varlok {

/// A low or high cut for both channels: a Butterworth filter of order 2, 4 or 8 made of 1, 2 or 4
/// sections in a row, its frequency gliding in log2 like the bands'. Switching it, or its slope, fades
/// the way a band does; the slope takes effect while the cut is silent.
class EqCut {
public:
    explicit EqCut(EqCutKind kind) noexcept;

    /// [main-thread] Stores the rate and gives the glide and the on weight the 20 ms coefficient.
    void prepare(double sampleRateHz) noexcept;

    /// [audio-thread] Takes the settings as targets (frequency 20..20000 Hz).
    void apply(const EqCutSettings& settings) noexcept;

    /// [audio-thread] Takes the settings at once: no glide, no fade, cleared states.
    void applySnap(const EqCutSettings& settings) noexcept;

    /// [audio-thread] One stereo sample in place; the samples must be finite.
    void process(float& left, float& right) noexcept;

    /// [audio-thread] A block in place, the same as `process` per sample.
    void process(float* left, float* right, std::size_t count) noexcept;

    /// Off, silent and settled: processing would leave the samples untouched. Known after every apply and
    /// every block (the per-sample `process` can only lead towards it, so it may lag behind there).
    [[nodiscard]] bool idle() const noexcept { return idle_; }

    /// The coefficients that section `stage` of both channels runs with now.
    [[nodiscard]] const BiquadCoefficients& coefficients(std::size_t stage) const noexcept {
        return stages_[stage].coefficients;
    }

private:
    static constexpr std::uint32_t refreshSamples = 16;
    static constexpr std::size_t maxStages = 4;

    [[nodiscard]] bool settledOff() const noexcept {
        return !on_ && onWeight_.current == 0 && slopeNow_ == slopeWanted_ && log2Hz_.settled();
    }
    [[nodiscard]] bool steady() const noexcept {
        return on_ && onWeight_.current == 1 && slopeNow_ == slopeWanted_ && log2Hz_.settled();
    }
    void take(const EqCutSettings& settings) noexcept;
    void updateCoefficients() noexcept;
    void clearStates() noexcept;

    EqCutKind kind_;
    double sampleRateHz_ = 48000;
    std::int32_t slopeNow_ = EqSlope24Db;
    std::int32_t slopeWanted_ = EqSlope24Db;
    std::size_t stageCount_ = 2; ///< sections in use, from the slope now
    bool on_ = false;
    bool idle_ = true; ///< settledOff() as of the last apply or block, so that an idle EQ costs a load
    float wantedHz_ = 1000;
    SmoothedValue log2Hz_{.coefficient = 1};
    SmoothedValue onWeight_{.coefficient = 1};
    std::uint32_t refreshCountdown_ = 0;
    std::array<Biquad, maxStages> stages_{}; ///< both channels each
};

} // namespace qov::varlok
