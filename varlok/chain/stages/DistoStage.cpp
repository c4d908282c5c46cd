/*
 * Holds the moving settings of one distortion stage and turns them into curves, gains and a shape
 * code. The apply methods set targets and step moves everything by one sample; glide covers many
 * steps when just the five settings move, which glidesOnly tells. New curve pairs arrive through
 * the intake; a smoothed change swaps the two banks and crossfades from the old pair to the new. A
 * raised revision tells the gain caches that the pair has changed.
 */
#include "varlok/chain/stages/DistoStage.h"

#include "kit/dsp/FastMath.h"
#include "varlok/chain/curves/CurveTable.h"
#include "varlok/chain/stages/SettingLimits.h"

#include <algorithm>

namespace qov::varlok {
namespace {

constexpr double glideMs = 20;
constexpr double fadeMs = 10;
constexpr std::uint64_t softKneeCurve = 0;

float weight(bool on) noexcept {
    return on ? 1.0f : 0.0f;
}

} // namespace

struct DistoStage::CurveBlock {
    kit::dsp::TripleBuffer<CurvePair> intake;
    std::array<CurveBank, 2> banks;
};

DistoStage::DistoStage() : curves_(std::make_unique<CurveBlock>()) {
    const CurveValues& softKnee = libraryCurve(softKneeCurve).y;
    // Both ends are the same curve, so the morph has no effect until a pair arrives.
    const CurvePair start = makeCurvePair(softKnee, softKnee);
    for (CurveBank& bank : curves_->banks) {
        bank.take(start);
    }
    crossfade.jump(1);
    prepare(48000);
}

// Defined here because unique_ptr can delete CurveBlock only where the type is complete.
DistoStage::~DistoStage() = default;

void DistoStage::prepare(double sampleRateHz) noexcept {
    driveDb.prepare(glideMs, sampleRateHz);
    bias.prepare(glideMs, sampleRateHz);
    autoGain.prepare(glideMs, sampleRateHz);
    trimDb.prepare(glideMs, sampleRateHz);
    crossfade.prepare(glideMs, sampleRateHz);
    morph.prepare(fadeMs, sampleRateHz);
    onWeight.prepare(fadeMs, sampleRateHz);
}

kit::dsp::TripleBuffer<CurvePair>& DistoStage::intake() noexcept {
    return curves_->intake;
}

CurveBank& DistoStage::currentBank() noexcept {
    return curves_->banks[bank_];
}
CurveBank& DistoStage::otherBank() noexcept {
    return curves_->banks[bank_ ^ 1];
}
const CurveBank& DistoStage::currentBank() const noexcept {
    return curves_->banks[bank_];
}
const CurveBank& DistoStage::otherBank() const noexcept {
    return curves_->banks[bank_ ^ 1];
}

void DistoStage::takeTargets(const DistoStageSettings& settings) noexcept {
    driveDb.target = limitSetting(settings.driveDb, -1000, 1000, driveDb.target);
    bias.target = limitSetting(settings.bias, -1000, 1000, bias.target);
    morph.target = limitSetting(settings.morph, 0, 1, morph.target);
    autoGain.target = weight(settings.autoGain);
    trimDb.target = limitSetting(settings.trimDb, -1000, 1000, trimDb.target);
    on = settings.on;
    modeTarget = std::clamp(settings.stereoMode, std::int32_t{StereoLinked}, std::int32_t{StereoMidSide});
}

void DistoStage::applySnap(const DistoStageSettings& settings) noexcept {
    // The banks are not swapped: the pair overwrites the one in use, and a crossfade under way is
    // dropped below.
    if (curves_->intake.take()) {
        currentBank().take(curves_->intake.readSlot());
        ++revision;
    }
    takeTargets(settings);
    for (SmoothedValue* value : {&driveDb, &bias, &morph, &autoGain, &trimDb}) {
        value->jump(value->target);
    }
    onWeight.jump(weight(on));
    crossfade.jump(1);
    crossfading = false;
    mode = modeTarget;
    changed = true;
    updateShape();
}

void DistoStage::applySmoothed(const DistoStageSettings& settings) noexcept {
    takeTargets(settings);
    // A crossfade needs both banks, so a pair that arrives during one is left in the intake for a
    // call after it ends.
    if (!crossfading && curves_->intake.take()) {
        bank_ ^= 1;
        currentBank().take(curves_->intake.readSlot());
        ++revision;
        crossfade.current = 0;
        crossfade.target = 1;
        crossfading = true;
        newCurveTaken = true;
    }
    updateShape();
}

void DistoStage::step() noexcept {
    // A new mode waits until the stage is faded out: the target below turns 0, the weight glides
    // down, then the mode changes and the same step aims the weight at 1 again if the stage is on.
    if (modeTarget != mode && onWeight.current == 0 && onWeight.target == 0) {
        mode = modeTarget;
    }
    onWeight.target = weight(on && mode == modeTarget);
    // Moving: one of the five settings was not at its target before this step, or a crossfade runs.
    const bool moving = !driveDb.settled() || !bias.settled() || !morph.settled() || !autoGain.settled() ||
                        !trimDb.settled() || crossfading;
    if (moving) {
        driveDb.step();
        bias.step();
        morph.step();
        autoGain.step();
        trimDb.step();
    }
    onWeight.step();
    if (crossfading) {
        crossfade.step();
        crossfading = !crossfade.settled();
    }
    changed = moving || newCurveTaken;
    newCurveTaken = false;
    updateShape();
}

// Mode goes into bits 0 and 1, then weight above 0, crossfading and morph settled into bits 2, 3
// and 4: mode 1 at full weight, with no crossfade and a still morph, gives 1 + 4 + 16 = 21. It is
// a snapshot, so methods that move these values end by calling it.
void DistoStage::updateShape() noexcept {
    shape = (static_cast<std::uint32_t>(mode) & 3u) | static_cast<std::uint32_t>(onWeight.current > 0) << 2 |
            static_cast<std::uint32_t>(crossfading) << 3 | static_cast<std::uint32_t>(morph.settled()) << 4;
}

// After the last moving step `changed` is still true, so one more step is needed before this
// holds.
bool DistoStage::settled() const noexcept {
    return driveDb.settled() && bias.settled() && morph.settled() && autoGain.settled() && trimDb.settled() &&
           onWeight.settled() && !crossfading && mode == modeTarget && onWeight.target == weight(on) &&
           !changed && !newCurveTaken;
}

bool DistoStage::glidesOnly() const noexcept {
    return !crossfading && !newCurveTaken && mode == modeTarget && onWeight.settled() &&
           onWeight.target == weight(on);
}

// `count` must be at least 1, as the last step is taken apart from the loop. The on weight,
// crossfade and mode are not stepped here.
void DistoStage::glide(std::size_t count, const GlideTrack& track) noexcept {
    // Each setting glides on its own, so each runs through its steps alone: `step` moves all five, and a
    // settled one's step changes nothing.
    bool movingAtLastStep = false;
    const auto run = [&](SmoothedValue& value, float* out) {
        if (value.settled()) {
            std::fill_n(out, count, value.current);
            return;
        }
        for (std::size_t i = 0; i + 1 < count; ++i) {
            out[i] = value.step();
        }
        // Read before the last step, as `step` does with `moving`: a value that lands on that step
        // still counts as changed, one that landed earlier does not.
        movingAtLastStep = movingAtLastStep || !value.settled();
        out[count - 1] = value.step();
    };
    run(driveDb, track.driveDb);
    run(bias, track.bias);
    run(morph, track.morph);
    run(autoGain, track.autoGain);
    run(trimDb, track.trimDb);
    changed = movingAtLastStep;
    updateShape();
}

// Uses currentA and currentB unchecked, so gainsAt must have filled the cache for this drive and
// pair, the drive must hold still over the run and no crossfade may run. The arrays need room up
// to the next multiple of four. A at -6 dB, B at -12 dB, morph 0.5, auto gain 1 and trim 3 give -6
// dB.
void DistoStage::outputGains(const GlideTrack& track, std::size_t count, const GainCache& cache,
                             float* output) const noexcept {
    using kit::dsp::Float4;
    const Float4 a(cache.currentA);
    const Float4 b(cache.currentB);
    for (std::size_t i = 0; i < count; i += 4) {
        const Float4 gainDb = a + (b - a) * Float4::load(track.morph + i);
        kit::dsp::dbToGain(gainDb * Float4::load(track.autoGain + i) + Float4::load(track.trimDb + i))
            .store(output + i);
    }
}

float DistoStage::curveAtSilence() const noexcept {
    // A silent input stays 0 after the drive, so the curve sees the bias alone.
    const float y = lookupCurve(currentBank().pair, bias.current, morph.current);
    if (!crossfading) {
        return y;
    }
    const float from = lookupCurve(otherBank().pair, bias.current, morph.current);
    return from + (y - from) * crossfade.current;
}

DistoStage::Gains DistoStage::gainsAt(float bandDriveDb, float stageDriveDb, float morphAt, float autoGainAt,
                                      float trimDbAt, GainCache& cache) const noexcept {
    const float x = bandDriveDb + stageDriveDb;
    // The morph is not part of the key, as it is applied after the lookup; the revision catches a
    // new pair at an unchanged drive.
    if (x != cache.driveDb || revision != cache.revision) {
        cache.driveDb = x;
        cache.revision = revision;
        cache.driveGain = kit::dsp::dbToGain(x);
        cache.currentA = autoGainDb(currentBank().pair.autoGainA.data(), x);
        cache.currentB = autoGainDb(currentBank().pair.autoGainB.data(), x);
        cache.otherValid = false;
    }
    float gainDb = cache.currentA + (cache.currentB - cache.currentA) * morphAt;
    if (crossfading) {
        if (!cache.otherValid) {
            cache.otherA = autoGainDb(otherBank().pair.autoGainA.data(), x);
            cache.otherB = autoGainDb(otherBank().pair.autoGainB.data(), x);
            cache.otherValid = true;
        }
        const float other = cache.otherA + (cache.otherB - cache.otherA) * morphAt;
        gainDb = other + (gainDb - other) * crossfade.current;
    }
    return {cache.driveGain, kit::dsp::dbToGain(gainDb * autoGainAt + trimDbAt)};
}

} // namespace qov::varlok
