/*
 * Filters stereo audio with a low or high cut whose settings may change while it sounds. prepare
 * comes first, then applySnap, which designs the sections for that rate; apply moves targets, and
 * process carries them out. A new frequency glides with the filter running, while a new slope
 * waits until the on weight has faded to 0, goes in there, and the weight rises again. The block
 * process skips an idle cut and otherwise takes a shorter path once nothing moves.
 */
#include "varlok/chain/stages/EqCut.h"

#include "varlok/chain/stages/SettingLimits.h"

#include <cmath>

namespace qov::varlok {

namespace {

constexpr float glideMs = 20;
constexpr float minHz = 20, maxHz = 20000;

} // namespace

EqCut::EqCut(EqCutKind kind) noexcept : kind_(kind) {
    log2Hz_.jump(std::log2(wantedHz_));
}

void EqCut::prepare(double sampleRateHz) noexcept {
    sampleRateHz_ = sampleRateHz;
    log2Hz_.prepare(glideMs, sampleRateHz);
    onWeight_.prepare(glideMs, sampleRateHz);
}

void EqCut::take(const EqCutSettings& settings) noexcept {
    on_ = settings.on;
    slopeWanted_ = settings.slope;
    if (const float hz = limitSetting(settings.hz, minHz, maxHz, wantedHz_); hz != wantedHz_) {
        wantedHz_ = hz;
        log2Hz_.target = std::log2(hz);
    }
}

void EqCut::apply(const EqCutSettings& settings) noexcept {
    take(settings);
    idle_ = settledOff();
}

void EqCut::applySnap(const EqCutSettings& settings) noexcept {
    take(settings);
    slopeNow_ = slopeWanted_;
    log2Hz_.jump(log2Hz_.target);
    onWeight_.jump(on_ ? 1.0f : 0.0f);
    clearStates();
    updateCoefficients();
    idle_ = settledOff();
}

void EqCut::clearStates() noexcept {
    for (Biquad& stage : stages_) {
        stage.clear();
    }
}

void EqCut::updateCoefficients() noexcept {
    // Once the glide has landed, the wanted frequency itself is used, so rounding from the trip
    // through log2 and back stays out of the coefficients.
    const double hz =
        log2Hz_.settled() ? static_cast<double>(wantedHz_) : std::exp2(static_cast<double>(log2Hz_.current));
    const int count = cutStageCount(slopeNow_);
    stageCount_ = static_cast<std::size_t>(count);
    for (int stage = 0; stage < count; ++stage) {
        const auto index = static_cast<std::size_t>(stage);
        stages_[index].coefficients = designCutStage(kind_, hz, stage, count, sampleRateHz_);
    }
    refreshCountdown_ = refreshSamples;
}

void EqCut::process(float& left, float& right) noexcept {
    // A slope still waiting pulls the target to 0 just as switching off does; after the swap
    // below, the next sample aims at 1 again.
    onWeight_.target = on_ && slopeNow_ == slopeWanted_ ? 1.0f : 0.0f;
    const float weight = onWeight_.step();
    if (weight == 0 && onWeight_.target == 0) {
        if (slopeNow_ != slopeWanted_ || !log2Hz_.settled()) {
            slopeNow_ = slopeWanted_;
            log2Hz_.jump(log2Hz_.target);
            updateCoefficients();
        }
        clearStates();
        return;
    }
    if (!log2Hz_.settled()) {
        log2Hz_.step();
        // The countdown restarts at 16 and is due at 1, so a glide redesigns on every 16th sample.
        // The step that lands redesigns too, or the filter would stay at the last refresh.
        const bool due = refreshCountdown_ < 2;
        if (refreshCountdown_ > 0) {
            --refreshCountdown_;
        }
        if (due || log2Hz_.settled()) {
            updateCoefficients();
        }
    }
    float wetLeft = left;
    float wetRight = right;
    for (std::size_t stage = 0; stage < stageCount_; ++stage) {
        wetLeft = static_cast<float>(stages_[stage].process(Biquad::left, static_cast<double>(wetLeft)));
        wetRight = static_cast<float>(stages_[stage].process(Biquad::right, static_cast<double>(wetRight)));
    }
    if (weight != 1) {
        wetLeft = left + (wetLeft - left) * weight;
        wetRight = right + (wetRight - right) * weight;
    }
    left = wetLeft;
    right = wetRight;
}

void EqCut::process(float* left, float* right, std::size_t count) noexcept {
    if (idle()) {
        onWeight_.target = 0;
        return;
    }
    if (steady()) {
        onWeight_.target = 1;
        // The sections run in series and nothing moves, so each can take the whole block in turn
        // with the same result.
        for (std::size_t stage = 0; stage < stageCount_; ++stage) {
            stages_[stage].process(left, right, count);
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        process(left[i], right[i]);
    }
    idle_ = settledOff();
}

} // namespace qov::varlok
