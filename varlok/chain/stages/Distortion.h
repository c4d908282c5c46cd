#pragma once

#include "kit/dsp/TripleBuffer.h"
#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/curves/CurvePair.h"
#include "varlok/chain/stages/DistoStage.h"
#include "varlok/chain/stages/DistortionSettings.h"
#include "varlok/chain/stages/HalfBandFir.h"
#include "varlok/chain/stages/LatencyRing.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace qov::varlok {

/// The two distortion stages of the chain, over one to three bands, at the base rate or oversampled.
///
/// Per sample the stereo input becomes mid and side, each is split into bands, and inside each band both
/// stages run in series at the oversampled rate, each on the signal its stereo mode picks; the bands are
/// summed back. Changing the oversampling or the number of bands fades the whole distortion out to its
/// delayed dry input, switches, runs 39 samples to fill the new filters and fades back in; switching a
/// stage on while both were off warms up and fades in the same way. Whatever it does, the output is 39
/// samples late.
///
/// Two exceptions to the fade: a change of the offline flag that changes the factor takes effect at once
/// (a bounce starts at its render quality, not with 184 ms of dry sound), with the new filters filled from
/// the last 64 samples; and applySnap, which starts over.
///
/// The work is done per block: a loop over the samples glides the settings and cuts the block into runs
/// of samples whose structure (modes, which stages and bands are heard, crossfades) stays the same; each run
/// goes through the filters and curves at once. With every setting settled that loop is skipped. Samples
/// that are not finite count as 0.
class Distortion {
public:
    static constexpr std::size_t stageCount = 2;
    static constexpr std::size_t maxBands = 3;
    /// The latency after the first settings: that of 16x, which every factor is padded to.
    static constexpr std::uint32_t latencyFrames = 39;

    /// [main-thread] The only allocations: the stages' curve blocks and the band block.
    Distortion();
    ~Distortion();
    Distortion(const Distortion&) = delete;
    Distortion& operator=(const Distortion&) = delete;

    /// [main-thread] While not processing. The stages' glides take 10 and 20 ms, the bands' and the fade
    /// 20 ms, the crossover frequencies 50 ms.
    void prepare(double sampleRateHz) noexcept;

    /// [audio-thread] Takes the settings at once and starts over: filters cleared, dry rings emptied,
    /// the distortion heard at once when a stage is on.
    void applySnap(const DistortionSettings& settings, bool offline) noexcept;

    /// [audio-thread] Takes the settings as targets. `offline`: rendering, which runs at the larger of the
    /// two factors.
    void applySmoothed(const DistortionSettings& settings, bool offline) noexcept;

    /// [audio-thread] In place, any count.
    void process(float* left, float* right, std::size_t count) noexcept;

    /// [audio-thread] 0 before the first settings, then 39 for ever.
    [[nodiscard]] std::uint32_t latency() const noexcept { return latency_; }

    /// [any-thread] A stage's (0 or 1) curve hand-over: the curve slots write and publish, the stage takes
    /// the pair at its next applySnap or applySmoothed.
    kit::dsp::TripleBuffer<CurvePair>& intake(std::size_t stage) noexcept;

    /// [audio-thread] The factor and band count in use; for tests and meters.
    [[nodiscard]] std::uint64_t currentFactor() const noexcept { return currentFactor_; }
    [[nodiscard]] std::uint64_t currentBands() const noexcept { return currentBands_; }

private:
    struct Block;
    struct Track;
    struct RunShape;
    struct Run;
    struct Moving;

    void applyTargets(const DistortionSettings& settings, bool offline) noexcept;
    void processBlock(float* left, float* right, std::size_t count) noexcept;
    void processSettledBlock(std::size_t count) noexcept;
    void processGlidingBlock(std::size_t count) noexcept;
    void processPerSample(std::size_t count) noexcept;

    [[nodiscard]] bool stagesSettled() const noexcept;
    [[nodiscard]] bool bandsSettled() const noexcept;
    [[nodiscard]] bool silent() const noexcept { return active_.current == 0 && active_.target == 0; }
    [[nodiscard]] bool changePending() const noexcept {
        return requestedFactor_ != currentFactor_ || requestedBands_ != currentBands_;
    }

    void clearDc(std::size_t stage) noexcept;
    void clearDcOfMutedStages() noexcept;
    void stepBands() noexcept;
    void updateBandsLive() noexcept;
    void updateMovingPairs() noexcept;
    void updateCrossovers() noexcept;
    void applyPendingChange() noexcept;
    void setFactor(std::uint64_t factor) noexcept;
    void updateDcBlocker() noexcept;
    void resetFilters() noexcept;
    void switchFactorAtOnce() noexcept;

    void record(std::size_t index, bool discard) noexcept;
    void recordValues(std::size_t from, std::size_t to, const Moving& which) noexcept;
    void flushRun() noexcept;
    [[nodiscard]] RunShape shapeNow(bool discard) const noexcept;
    void fillSteadyTrack() noexcept;

    void runSegment(std::size_t start, std::size_t count, const RunShape& shape, bool steady) noexcept;
    void runBands(float* (*bandInputs)[2], std::size_t start, std::size_t count, const RunShape& shape,
                  bool steady, float* const* outputs) noexcept;
    void shapeBand(std::size_t band, std::size_t start, std::size_t count, const RunShape& shape, bool steady,
                   const PhaseView& part0, const PhaseView& part1) noexcept;
    void useLeftRight(bool leftRight) noexcept;

    std::array<DistoStage, stageCount> stages_;
    std::unique_ptr<Block> block_;
    double sampleRateHz_ = 48000;
    std::uint32_t latency_ = 0;
    std::uint64_t currentFactor_ = 1;
    std::uint64_t currentBands_ = 1;
    std::uint64_t requestedFactor_ = 1;
    std::uint64_t requestedBands_ = 1;
    bool anyStageOn_ = false;
    SmoothedValue active_;
    std::uint32_t warmUp_ = 0;
    SmoothedValue splitLowHz_;
    SmoothedValue splitHighHz_;
    std::uint32_t crossoverCountdown_ = 0;
    LatencyRing dryLeft_;
    LatencyRing dryRight_;
    float dcCoefficient_ = 1;
    bool offline_ = false;
    bool leftRight_ = false; ///< the filters hold left and right instead of mid and side
};

} // namespace qov::varlok
