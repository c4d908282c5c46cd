#pragma once

#include "kit/dsp/TripleBuffer.h"
#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/curves/CurvePair.h"
#include "varlok/chain/stages/CurveBank.h"
#include "varlok/chain/stages/DistortionSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

namespace qov::varlok {

/// One distortion stage's settings as they glide, and its curves.
///
/// The curves arrive through the intake (the curve slots write and publish there, the audio thread takes).
/// A pair taken while the sound runs goes into the other bank and is crossfaded in over 20 ms; a pair
/// published during a crossfade waits in the intake. A change of stereo mode fades the stage out over
/// 10 ms, switches, and fades it in again.
///
/// Everything here runs on the audio thread except construction and prepare; the distortion reads the
/// public state directly.
class DistoStage {
public:
    struct Gains {
        float drive = 1;  ///< linear, into the curve
        float output = 1; ///< linear, after the curve: auto gain and trim
    };

    /// What the gains of one band keep from their last computation: while only the morph, the crossfade,
    /// the auto-gain weight or the trim move, the drive and the auto-gain table values stay the same.
    struct GainCache {
        float driveDb = std::numeric_limits<float>::quiet_NaN(); ///< never equal: the first call computes
        std::uint32_t revision = 0;
        bool otherValid = false;
        float driveGain = 1;
        float currentA = 0, currentB = 0, otherA = 0, otherB = 0; ///< auto gain in dB
    };

    /// [main-thread] Allocates the curve block; both banks start as Soft Knee with itself.
    DistoStage();
    ~DistoStage();
    DistoStage(const DistoStage&) = delete;
    DistoStage& operator=(const DistoStage&) = delete;

    /// [main-thread] Drive, bias, auto gain, trim and crossfade glide over 20 ms; morph and on over 10 ms.
    void prepare(double sampleRateHz) noexcept;

    /// [audio-thread] Takes a published pair into the current bank and every setting at once.
    void applySnap(const DistoStageSettings& settings) noexcept;

    /// [audio-thread] Takes the settings as targets, and a published pair as a crossfade when none runs.
    void applySmoothed(const DistoStageSettings& settings) noexcept;

    /// [audio-thread] One sample of gliding.
    void step() noexcept;

    /// [audio-thread] True when `step` would change nothing.
    [[nodiscard]] bool settled() const noexcept;

    /// [audio-thread] Only drive, bias, morph, auto gain and trim can move at the next steps: no crossfade,
    /// no new curve, the mode and the on weight where they are going.
    [[nodiscard]] bool glidesOnly() const noexcept;

    /// Where `glide` puts each step's values, one array of at least `count` per setting.
    struct GlideTrack {
        float* driveDb;
        float* bias;
        float* morph;
        float* autoGain;
        float* trimDb;
    };

    /// [audio-thread] While glidesOnly: `count` (at least 1) steps at once, the values of each step into the
    /// track, leaving the state that as many calls of `step` would leave.
    void glide(std::size_t count, const GlideTrack& track) noexcept;

    /// [audio-thread] Drive and output gain with a band's drive offset; the cache saves the table lookups
    /// and the drive's conversion when they would give what they gave last time.
    [[nodiscard]] Gains gains(float bandDriveDb, GainCache& cache) const noexcept {
        return gainsAt(bandDriveDb, driveDb.current, morph.current, autoGain.current, trimDb.current, cache);
    }
    /// [audio-thread] The same for the settings at the given values instead of the current ones.
    [[nodiscard]] Gains gainsAt(float bandDriveDb, float stageDriveDb, float morphAt, float autoGainAt,
                                float trimDbAt, GainCache& cache) const noexcept;
    /// [audio-thread] What the curve gives for silence: its value at u = bias, morphed and crossfaded as the
    /// settings stand now.
    [[nodiscard]] float curveAtSilence() const noexcept;

    /// [audio-thread] The output gains of `count` steps (rounded up to four) whose drive stays where the
    /// cache last saw it, from the track of `glide`: what gainsAt gives for each, four at a time.
    void outputGains(const GlideTrack& track, std::size_t count, const GainCache& cache,
                     float* output) const noexcept;

    /// [any-thread] Where the curve slots hand over this stage's pairs.
    kit::dsp::TripleBuffer<CurvePair>& intake() noexcept;

    [[nodiscard]] CurveBank& currentBank() noexcept;
    [[nodiscard]] CurveBank& otherBank() noexcept;
    [[nodiscard]] const CurveBank& currentBank() const noexcept;
    [[nodiscard]] const CurveBank& otherBank() const noexcept;

    SmoothedValue driveDb;
    SmoothedValue bias;
    SmoothedValue morph;
    SmoothedValue autoGain; ///< weight 0 or 1 as target
    SmoothedValue trimDb;
    SmoothedValue onWeight;  ///< 0 or 1 as target
    SmoothedValue crossfade; ///< 0..1; 1 is the current bank alone
    std::int32_t mode = StereoLinked;
    std::int32_t modeTarget = StereoLinked;
    bool on = false;
    bool crossfading = false;
    bool newCurveTaken = false;
    bool changed = true;        ///< a setting moved or a curve came in at the last step: gains are due
    std::uint32_t revision = 1; ///< grows with every pair taken
    /// What the distortion's runs depend on, after the last step: the mode (2 bits), on weight above 0,
    /// crossfading, morph settled.
    std::uint32_t shape = 0;

private:
    struct CurveBlock;

    void updateShape() noexcept;

    void takeTargets(const DistoStageSettings& settings) noexcept;

    std::unique_ptr<CurveBlock> curves_;
    std::size_t bank_ = 0;
};

} // namespace qov::varlok
