#pragma once

#include "varlok/chain/stages/BassCrossover.h"
#include "varlok/chain/stages/EqBand.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qov::varlok {

/// The sub boost's shape, numbered as its parameter counts them.
enum BassBoostShape : std::int32_t { BassBoostPeak = 0, BassBoostShelf = 1 };

/// The bass module's settings as the chain reads them from the parameters; the defaults are theirs.
struct BassSettings {
    bool boostOn = false;
    std::int32_t boostShape = BassBoostPeak;
    float boostHz = 55;
    float boostGainDb = 6;
    float boostQ = 1;
    bool cleanSubOn = false;
    float cleanSubHz = 80;
    bool monoOn = false;
    float monoHz = 120;

    friend bool operator==(const BassSettings&, const BassSettings&) = default;
};

/// The bass module at the head of the chain, three sections in signal order:
/// - Sub Boost: a bell or low shelf on the lows (an EQ band);
/// - Mono Below: the lows of both channels summed to mono below a crossover, the highs left in stereo;
/// - Clean Sub: the lows below a crossover kept out of the distortion in a ring, and added back after the
///   tuned effects, delayed by the distortion's latency so that they rejoin the highs they were split from.
/// It adds no latency of its own. Sections that are off and settled cost nothing.
class Bass {
public:
    static constexpr std::size_t ringFrames = 16384;
    static constexpr std::uint32_t maxCleanSubDelay = 8192;

    /// [main-thread] Allocates the clean sub's rings, the only allocation.
    Bass();

    /// [main-thread] The boost's glides take 20 ms; the crossovers glide their frequencies over 50 ms and
    /// fade over 20 ms.
    void prepare(double sampleRateHz) noexcept;

    /// [audio-thread] Takes the settings as targets: boost 30..120 Hz, -12..18 dB, Q 0.3..6; mono 20..500 Hz;
    /// clean sub 30..300 Hz.
    void apply(const BassSettings& settings) noexcept;

    /// [audio-thread] Takes the settings at once and empties the rings.
    void applySnap(const BassSettings& settings) noexcept;

    /// [audio-thread] The delay of the clean sub's add-back, held to 8192 samples at most.
    void setCleanSubDelay(std::uint32_t samples) noexcept;

    /// [audio-thread] The three sections in place, the clean sub's lows into the rings. Samples that are not
    /// finite count as 0. Any count; the chain hands at most 32.
    void process(float* left, float* right, std::size_t count) noexcept;

    /// [audio-thread] Adds the lows that `process` kept back, delayed, to the same number of samples that
    /// the last `process` call handled (1..32 of them).
    void addCleanSub(float* left, float* right, std::size_t count) noexcept;

private:
    static constexpr std::size_t chunkFrames = 32;
    static constexpr std::uint32_t ringMask = ringFrames - 1;

    void take(const BassSettings& settings, bool snap) noexcept;
    void processChunk(float* left, float* right, std::size_t count) noexcept;
    void runMono(float* left, float* right, std::size_t count) noexcept;
    void runCleanSub(float* left, float* right, std::size_t count) noexcept;
    void writeZeros(std::size_t count) noexcept;

    double sampleRateHz_ = 48000;
    BassSettings taken_; ///< the settings of the last apply, to skip repeats cheaply
    bool anyTaken_ = false;
    EqBand boost_;
    BassCrossover mono_;
    BassCrossover cleanSub_;
    std::unique_ptr<float[]> lowRingLeft_;
    std::unique_ptr<float[]> lowRingRight_;
    std::uint32_t writeIndex_ = 0;
    std::uint32_t cleanSubDelay_ = 0;
    std::size_t trailingZeros_ = ringFrames; ///< how many of the newest ring samples are known to be 0
};

} // namespace qov::varlok
