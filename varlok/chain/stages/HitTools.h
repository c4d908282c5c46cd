#pragma once

#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/stages/ChainInputs.h"
#include "varlok/chain/stages/HitClick.h"
#include "varlok/chain/stages/HitDetector.h"
#include "varlok/chain/stages/HitSettings.h"
#include "varlok/chain/stages/TailGate.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qov::varlok {

/// A read head on the hit tools' look-ahead rings.
struct DropReader {
    bool active = false;
    double delay = 0;      ///< samples back from the newest
    bool dropping = false; ///< reading ahead, faster than real time
    std::uint32_t n = 0;   ///< steps of the drop so far
    float fadeGain = 0;    ///< while fading out
    float fadeStep = 0;
};

/// The effect's hit tools: they find the kicks in the signal and reshape each one.
///
/// The signal runs through a look-ahead delay of 30 ms, so that a hit is known before it comes out. When
/// it does:
/// - the pitch drop reads the hit faster than real time, from up to 48 semitones above back down to its own
///   pitch, by a read head that moves towards the newest sample; when it ends, a 10 ms crossfade takes the
///   output back to the normal delay. A drop that would read past the newest sample is shortened.
/// - a click (HitClick) is laid on top.
/// - the tail gate (TailGate) closes a set time (or a note value of the song) after the hit.
/// Each tool switches through its own 10 ms weight. Hits are found and fired whatever the switches, so a tool
/// switched on in the middle of a sound makes no hit of its own. With all three off and faded out, the hit
/// tools are a plain delay beside the detector: a fired hit only moves the tail gate's timing.
class HitTools {
public:
    static constexpr std::size_t mostQueued = 64;
    static constexpr std::size_t readerCount = 4;

    /// max(4, round(30 ms)): 1440 samples at 48 kHz, 1323 at 44.1 kHz.
    static std::uint32_t lookaheadSamples(double sampleRateHz) noexcept;

    /// [main-thread] Prepared for 48 kHz with the default settings.
    HitTools();

    /// [main-thread] Sizes the rings for the rate, takes the stored settings again and resets.
    void prepare(double sampleRateHz);

    /// [audio-thread] Takes the settings with the stored tempo and resets as after prepare.
    void reset(const HitSettings& settings) noexcept;

    /// [audio-thread] Holds every setting to its range; rebuilds the drop's length when pitch, time or
    /// curve change. A tempo of 0 or less counts as 120.
    void applySettings(const HitSettings& settings, double tempo) noexcept;

    /// [audio-thread] In place: the look-ahead-delayed, reshaped signal. Any count.
    void process(float* left, float* right, std::uint32_t count, const ChainInputs& inputs) noexcept;

    [[nodiscard]] std::uint32_t lookahead() const noexcept { return lookahead_; }
    [[nodiscard]] std::size_t ringLength() const noexcept { return ringLeft_.size(); }
    /// The drop's length in samples, after shortening.
    [[nodiscard]] std::uint32_t dropLengthSamples() const noexcept { return dropLength_; }
    [[nodiscard]] const HitSettings& settings() const noexcept { return settings_; }
    [[nodiscard]] float threshold() const noexcept { return detector_.threshold(); }

private:
    struct Frame {
        float left;
        float right;
    };

    [[nodiscard]] bool resting() const noexcept;
    /// While resting: `count` samples of firing the queued hits and of the tail gate, at once.
    void followHits(std::uint32_t count) noexcept;
    /// Fires every queued hit whose time has come by the sample `now`.
    void fireDue(std::uint64_t now) noexcept;
    void clearState() noexcept;
    void resetReaders() noexcept;
    void rebuildDrop() noexcept;
    void delayOnly(float* left, float* right, std::uint32_t count) noexcept;
    void fire() noexcept;
    [[nodiscard]] Frame readDelayed(double delay) const noexcept;
    void advanceReader(DropReader& reader) const noexcept;
    void startReader(bool dropping) noexcept;
    [[nodiscard]] Frame drop(Frame dry, float weight) noexcept;

    double sampleRateHz_ = 48000;
    std::uint32_t lookahead_ = 1440;
    HitSettings given_; // as handed over, before the limits
    double givenTempo_ = 120;
    bool taken_ = false;
    HitSettings settings_; // held to their ranges
    double tempo_ = 120;
    HitDetector detector_;
    std::array<std::uint64_t, mostQueued> queue_{};
    std::size_t queueHead_ = 0;
    std::size_t queueCount_ = 0;
    std::uint64_t counter_ = 0;
    std::vector<float> ringLeft_;
    std::vector<float> ringRight_;
    std::size_t mask_ = 0;
    std::size_t writeIndex_ = 0;
    std::array<DropReader, readerCount> readers_{};
    std::size_t current_ = 0;
    bool live_ = false;
    std::uint32_t dropLength_ = 0;
    float dropExponent_ = 2;
    float dropTablePitch_ = 0;
    float dropTableTimeMs_ = 0;
    float dropTableCurve_ = 0;
    std::uint32_t crossfadeLength_ = 480;
    SmoothedValue dropWeight_;
    SmoothedValue clickWeight_;
    SmoothedValue tailWeight_;
    HitClick click_;
    TailGate tail_;
    std::uint32_t releaseSamples_ = 0;
};

} // namespace qov::varlok
