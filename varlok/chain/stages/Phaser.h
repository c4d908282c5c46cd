#pragma once

#include "kit/Process.h"
#include "kit/dsp/Float4.h"
#include "varlok/chain/SmoothedValue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qov::varlok {

/// What the chain hands the phaser; fractions are 0..1.
struct PhaserSettings {
    enum Mode : std::int32_t { Phaser = 0, Flanger = 1 };

    bool on = false;
    std::int32_t mode = Phaser;
    std::size_t stages = 6; ///< allpass stages, 4..12
    std::int32_t rate = 7;  ///< note-value choice; 0 is Free and runs at rateHz
    double rateHz = 0.5;
    float depth = 0.5f;    ///< 1 sweeps three octaves (Phaser) or two (Flanger) either way
    float feedback = 0;    ///< -0.95..0.95
    float centreHz = 1000; ///< the Phaser's corner at rest
    float delayMs = 2;     ///< the Flanger's delay at rest
    float spread = 0.25f;  ///< LFO phase between the channels; 1 is half a cycle
    float mix = 0.5f;      ///< 0.5 makes the deepest notches
};

/// A phaser or a flanger, in stereo, with one LFO whose right channel runs `spread` / 2 cycles ahead.
///
/// Phaser: a chain of first-order allpasses, all at one corner that the LFO sweeps around the centre. Each
/// allpass turns the phase by half a turn at its corner, so N of them mixed half and half with the dry
/// signal cancel it wherever their phase reaches an odd multiple of half a turn: N / 2 notches that sweep.
/// Flanger: a delay of up to 40 ms read through a Catmull-Rom cubic, whose comb of notches sweeps with it.
/// In both the output of the chain or delay is fed back through a soft knee that stays below 2.
///
/// A change of mode or stage count fades the effect out, switches while it is silent and fades it back in.
class Phaser {
public:
    /// [main-thread] Leaves short buffers, so an unprepared stage is still safe to run.
    Phaser();

    /// [main-thread] Sizes the delay buffers for the longest sweep; the only allocation.
    void prepare(double sampleRateHz);

    /// [audio-thread] Takes the settings at once, with mode and stage count, and starts from silence.
    void applySnap(const PhaserSettings& settings, const kit::Transport& transport) noexcept;

    /// [audio-thread] Takes the settings as targets and sets the LFO's rate. A synced LFO relocks to the
    /// song position while the transport runs.
    void apply(const PhaserSettings& settings, const kit::Transport& transport) noexcept;

    /// [audio-thread] In place, any count. Off and faded out, it passes the samples and costs nothing.
    void process(float* left, float* right, std::size_t count) noexcept;

    /// The LFO's phase in cycles, 0..1.
    [[nodiscard]] double lfoPhase() const noexcept { return lfoPhase_; }

private:
    using Float4 = kit::dsp::Float4;
    static constexpr std::size_t mostStages = 12;

    /// The per-sample values of the glides.
    struct Frame {
        float depth, feedback, centreHz, delayMs, spread, wet;
    };

    void allocate(std::size_t length);
    void takeSettings(const PhaserSettings& settings, const kit::Transport& transport) noexcept;
    void clear() noexcept;
    [[nodiscard]] bool gliding() const noexcept;
    [[nodiscard]] Frame frame() const noexcept;
    template <std::int32_t mode>
    void run(float* left, float* right, std::size_t count, const Frame& frame) noexcept;
    /// The LFO's factor on the corner or the delay, per lane, turned into the allpass coefficient (Phaser)
    /// or the delay in samples (Flanger), each held to its limits.
    [[nodiscard]] Float4 sweepTo(Float4 sweep, const Frame& frame) const noexcept;
    /// One frame through the allpasses or the delay, the channels in lanes 0 and 1.
    Float4 phase(Float4 x, Float4 allpass, float feedback) noexcept;
    Float4 flange(Float4 x, Float4 delaySamples, float feedback) noexcept;
    /// One channel's delay read, `delay` samples back, after writing `in`.
    float flangeChannel(std::vector<float>& buffer, float in, float delay) const noexcept;

    std::array<Float4, mostStages> states_{}; ///< the allpasses' memories, per channel
    Float4 feedbackMemory_;
    std::vector<float> leftBuffer_;
    std::vector<float> rightBuffer_;
    std::size_t mask_ = 0;
    std::size_t writeIndex_ = 0;
    double sampleRateHz_ = 48000;
    float hzToTurns_ = 1.0f / 48000; ///< 1 / rate
    float highestCornerHz_ = 21600;  ///< 0.45 of the rate
    float samplesPerMs_ = 48;
    double lfoPhase_ = 0;
    double lfoIncrement_ = 0; ///< cycles per sample
    bool cleared_ = true;
    std::int32_t modeNow_ = PhaserSettings::Phaser;
    std::int32_t modeWanted_ = PhaserSettings::Phaser;
    std::size_t stagesNow_ = 6;
    std::size_t stagesWanted_ = 6;
    bool on_ = false;
    SmoothedValue depth_;
    SmoothedValue feedback_;
    SmoothedValue centreHz_;
    SmoothedValue delayMs_;
    SmoothedValue spread_;
    SmoothedValue mix_;
    SmoothedValue onWeight_;
};

} // namespace qov::varlok
