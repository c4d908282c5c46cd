#pragma once

#include "kit/Process.h"
#include "kit/dsp/ScopeBuffer.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/curves/CurveSlots.h"
#include "varlok/chain/stages/Bass.h"
#include "varlok/chain/stages/ChainInputs.h"
#include "varlok/chain/stages/Comb.h"
#include "varlok/chain/stages/Distortion.h"
#include "varlok/chain/stages/Eq.h"
#include "varlok/chain/stages/Feedback.h"
#include "varlok/chain/stages/Gate.h"
#include "varlok/chain/stages/HitTools.h"
#include "varlok/chain/stages/Limiter.h"
#include "varlok/chain/stages/Phaser.h"
#include "varlok/chain/stages/Ring.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <vector>

namespace kit {
class Modulation;
} // namespace kit

namespace qov::varlok {

/// The distortion chain both plug-ins run: input gain, hit tools (effect only), Bass, Pre EQ, the two
/// distortion stages, Feedback, Ring, Comb, Phaser or Flanger, the clean sub added back, Gate, EQ, output
/// gain, limiter and the dry/wet Mix with Delta. It also fills the level peaks, scopes and rings that the
/// editor reads.
///
/// Threads: construction and prepare on the main thread while not processing; reset, applyParams and process
/// on the audio thread. The analysis members are read by the editor without locks.
class Chain {
public:
    enum Mode : std::int32_t { InstrumentMode = 0, EffectMode = 1 };
    static constexpr std::uint32_t maxFrames = 32;

    /// [main-thread] Every setting reads through `modulation`, which the owner keeps alive.
    Chain(kit::Modulation& modulation, std::int32_t mode);

    /// [main-thread] Sizes every buffer that depends on the rate.
    void prepare(double sampleRateHz);
    /// [audio-thread] Takes every setting at once: no glide follows a reset.
    void reset(bool offline) noexcept;
    /// [audio-thread] Reads every chain parameter (modulated) into the stages: before the first sub-block of
    /// every piece of a host block, and at reset (snap).
    void applyParams(const kit::Transport& transport, bool offline, bool snap) noexcept;
    /// [audio-thread] Before each further sub-block of a piece while the modulation is active: within a piece
    /// only what the routes and links move can change, so only those values are read again, and only the
    /// stages they reach derive again. The same as applyParams in effect, at a fraction of the cost.
    void applyModulation(const kit::Transport& transport, bool offline) noexcept;
    /// [audio-thread] One sub-block; frames above 32 count as 32. Input and output may be the same buffers.
    void process(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                 std::uint32_t frames, const ChainInputs& inputs) noexcept;
    /// [audio-thread] Retunes Feedback, Ring and Comb; a negative key is ignored.
    void noteOn(std::int32_t key) noexcept;

    /// The plug-in's latency: the hit tools' look-ahead (effect only), the limiter's and the fixed 55
    /// samples.
    static std::uint32_t latencySamples(double sampleRateHz, std::int32_t mode) noexcept;

    // Parameter readers: the modulated value where the modulation maps the id, else the stored one.
    [[nodiscard]] double paramValue(kit::ParamId id) const noexcept;
    [[nodiscard]] bool paramOn(kit::ParamId id) const noexcept { return paramValue(id) > 0.5; }
    [[nodiscard]] std::int32_t paramInt(kit::ParamId id) const noexcept;
    [[nodiscard]] float paramFraction(kit::ParamId id) const noexcept {
        return static_cast<float>(paramValue(id) / 100);
    }
    [[nodiscard]] NoteTuning noteTuning(kit::ParamId note, kit::ParamId cents, kit::ParamId follow,
                                        kit::ParamId transpose) const noexcept;
    [[nodiscard]] EqSettings eqSettings(kit::ParamId firstId) const noexcept;

    // What the editor reads.
    /// [main-thread] The largest raw input (or final output) sample since the last take, then 0.
    float takeInputPeak(std::size_t channel) noexcept { return inputPeaks_[channel].exchange(0); }
    float takeOutputPeak(std::size_t channel) noexcept { return outputPeaks_[channel].exchange(0); }
    /// The peak words themselves, which the editor's meters take every frame.
    std::atomic<float>& inputPeak(std::size_t channel) noexcept { return inputPeaks_[channel]; }
    std::atomic<float>& outputPeak(std::size_t channel) noexcept { return outputPeaks_[channel]; }
    [[nodiscard]] const kit::ScopeBuffer& inputScope() const noexcept { return inputScope_; }
    [[nodiscard]] const kit::ScopeBuffer& outputScope() const noexcept { return outputScope_; }
    [[nodiscard]] const kit::SampleRing& inputRing() const noexcept { return inputRing_; }
    [[nodiscard]] const kit::SampleRing& outputRing() const noexcept { return outputRing_; }
    [[nodiscard]] const kit::SampleRing& preRing() const noexcept { return preRing_; }
    [[nodiscard]] CurveSlots& curveSlots() noexcept { return curveSlots_; }
    [[nodiscard]] const CurveSlots& curveSlots() const noexcept { return curveSlots_; }
    [[nodiscard]] std::int32_t mode() const noexcept { return mode_; }
    [[nodiscard]] double sampleRate() const noexcept { return sampleRateHz_; }
    [[nodiscard]] const Distortion& distortion() const noexcept { return distortion_; }

private:
    using Block = std::array<float, maxFrames>;

    /// Peaks rise to a block's largest magnitudes; only the editor lowers them.
    static void raisePeaks(std::array<std::atomic<float>, 2>& peaks, float largestLeft,
                           float largestRight) noexcept;
    static void applyGain(SmoothedValue& gain, Block& left, Block& right, std::uint32_t n) noexcept;
    void runGate(Block& left, Block& right, std::uint32_t n) noexcept;
    void readKeys(std::uint32_t from, std::uint32_t n, float* keys) const noexcept;
    void writeKeys(const float* keys, std::uint32_t n) noexcept;
    void mixWithDry(const Block& rawLeft, const Block& rawRight, Block& left, Block& right,
                    std::uint32_t n) noexcept;
    void mixWithDryPerSample(const Block& rawLeft, const Block& rawRight, Block& left, Block& right,
                             std::uint32_t n) noexcept;
    /// wet = K (wet - dry) + L dry with settled weights.
    static void blendDry(float* wet, const float* dry, std::uint32_t n, float wetWeight,
                         float dryWeight) noexcept;
    struct TakenValues;
    void findMappedParams() noexcept;
    /// Derives the settings of the parameter groups in the mask (see ChainSettings.cpp) from the values
    /// taken and hands them to their stages; the distortion, the phaser and the hit tools take theirs at
    /// every call, as they also take curves, the song position and the tempo.
    void applyGroups(std::uint32_t groups, const kit::Transport& transport, bool offline, bool snap) noexcept;

    std::array<std::atomic<float>, 2> inputPeaks_{};
    std::array<std::atomic<float>, 2> outputPeaks_{};
    kit::ScopeBuffer inputScope_;
    kit::ScopeBuffer outputScope_;
    kit::SampleRing inputRing_;
    kit::SampleRing outputRing_;
    kit::SampleRing preRing_;
    kit::Modulation& modulation_;
    std::int32_t mode_;
    // The parameters as last read, whether the modulation maps each, and the settings derived from them
    // that some stages take at every call.
    std::array<double, chainParamCount> values_{};
    std::bitset<chainParamCount> mapped_;
    std::uint64_t matrixRevision_ = 0;
    HitSettings hits_;
    DistortionSettings distortionSettings_;
    std::array<std::uint64_t, 4> curveChoices_{};
    PhaserSettings phaserSettings_;
    float dryTarget_ = 1;
    double sampleRateHz_ = 48000;
    CurveSlots curveSlots_;
    HitTools hitTools_;
    Bass bass_;
    Eq preEq_;
    Distortion distortion_;
    Feedback feedback_;
    Ring ring_;
    Comb comb_;
    Phaser phaser_;
    Gate gate_;
    Eq eq_;
    Limiter limiter_;
    SmoothedValue mix_;
    SmoothedValue dryWeight_;
    std::vector<float> dryLeft_ = std::vector<float>(1);
    std::vector<float> dryRight_ = std::vector<float>(1);
    std::uint32_t dryDelay_ = 0;
    std::uint32_t dryWrite_ = 0;
    SmoothedValue inputGain_;
    SmoothedValue outputGain_;
    bool gateKeyedBySelf_ = false;
    kit::Transport transport_;
    std::array<float, 128> keyHistory_{};
    std::uint32_t keyWrite_ = 0;
    std::uint32_t keyDelay_ = 0;
};

} // namespace qov::varlok
