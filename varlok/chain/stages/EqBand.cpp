/*
 * Runs one stereo EQ band that moves towards its settings while audio passes. Applying settings
 * stores targets and refreshes the cached idle flag; the processing calls then advance the glides,
 * redesign the filter from them and blend its output with the input. The on weight drives that
 * blend and also gates shape changes, since a new shape is taken only once the weight has reached
 * zero.
 */
#include "varlok/chain/stages/EqBand.h"

#include "varlok/chain/stages/EqDesign.h"
#include "varlok/chain/stages/SettingLimits.h"

#include <cmath>

namespace qov::varlok {

namespace {

constexpr float glideMs = 20;
constexpr float minHz = 20, maxHz = 20000;
constexpr float minGainDb = -24, maxGainDb = 24;
constexpr float minQ = 0.1f, maxQ = 18;

// At full weight the filtered sample is returned as it is, because dry + (wet - dry) can round to
// a slightly different number.
float faded(float dry, double wet, float weight) noexcept {
    const auto wetSample = static_cast<float>(wet);
    return weight == 1 ? wetSample : dry + (wetSample - dry) * weight;
}

} // namespace

// The glides must start in step with the wanted values: take skips an unchanged value, so a first
// apply of 1000 Hz would never set its target.
EqBand::EqBand() noexcept {
    log2Hz_.jump(std::log2(wantedHz_));
    log2Q_.jump(std::log2(wantedQ_));
}

void EqBand::prepare(double sampleRateHz) noexcept {
    sampleRateHz_ = sampleRateHz;
    for (SmoothedValue* value : {&log2Hz_, &gainDb_, &log2Q_, &onWeight_}) {
        value->prepare(glideMs, sampleRateHz);
    }
}

void EqBand::take(const EqBandSettings& settings) noexcept {
    on_ = settings.on;
    shapeWanted_ = settings.shape;
    // The logarithms only when a value moves: the chain re-applies unchanged settings at every sub-block
    // while anything is modulated.
    if (const float hz = limitSetting(settings.hz, minHz, maxHz, wantedHz_); hz != wantedHz_) {
        wantedHz_ = hz;
        log2Hz_.target = std::log2(hz);
    }
    wantedGainDb_ = limitSetting(settings.gainDb, minGainDb, maxGainDb, wantedGainDb_);
    gainDb_.target = wantedGainDb_;
    if (const float q = limitSetting(settings.q, minQ, maxQ, wantedQ_); q != wantedQ_) {
        wantedQ_ = q;
        log2Q_.target = std::log2(q);
    }
}

void EqBand::apply(const EqBandSettings& settings) noexcept {
    take(settings);
    // Switching an idle band on has to drop the flag here, or the block call would return early
    // and never start the fade.
    idle_ = settledOff();
}

void EqBand::applySnap(const EqBandSettings& settings) noexcept {
    take(settings);
    shapeNow_ = shapeWanted_;
    for (SmoothedValue* glide : {&log2Hz_, &gainDb_, &log2Q_}) {
        glide->jump(glide->target);
    }
    onWeight_.jump(on_ ? 1.0f : 0.0f);
    section_.clear();
    updateCoefficients();
    idle_ = settledOff();
}

void EqBand::updateCoefficients() noexcept {
    // A settled glide uses the wanted value itself, free of the rounding of a trip through log2
    // and back.
    const double hz =
        log2Hz_.settled() ? static_cast<double>(wantedHz_) : std::exp2(static_cast<double>(log2Hz_.current));
    const double q =
        log2Q_.settled() ? static_cast<double>(wantedQ_) : std::exp2(static_cast<double>(log2Q_.current));
    section_.coefficients = designBand(shapeNow_, hz, gainDb_.current, q, sampleRateHz_);
    refreshCountdown_ = refreshSamples;
}

void EqBand::process(float& left, float& right) noexcept {
    // A pending shape pulls the target to 0 even while the band is on; once it is taken, the next
    // sample aims at 1 again.
    onWeight_.target = on_ && shapeNow_ == shapeWanted_ ? 1.0f : 0.0f;
    const float weight = onWeight_.step();
    if (weight == 0 && onWeight_.target == 0) {
        // Silent and staying silent: the moment to take a new shape and to forget the past.
        if (shapeNow_ != shapeWanted_ || !glidesSettled()) {
            shapeNow_ = shapeWanted_;
            for (SmoothedValue* glide : {&log2Hz_, &gainDb_, &log2Q_}) {
                glide->jump(glide->target);
            }
            updateCoefficients();
        }
        section_.clear();
        return;
    }
    if (!glidesSettled()) {
        log2Hz_.step();
        gainDb_.step();
        log2Q_.step();
        // An update sets the countdown to 16, so 15 gliding samples bring it to 1 and the 16th is
        // due.
        const bool due = refreshCountdown_ < 2;
        if (refreshCountdown_ > 0) {
            --refreshCountdown_;
        }
        if (due || glidesSettled()) {
            updateCoefficients();
        }
    }
    left = faded(left, section_.process(Biquad::left, static_cast<double>(left)), weight);
    right = faded(right, section_.process(Biquad::right, static_cast<double>(right)), weight);
}

void EqBand::process(float* left, float* right, std::size_t count) noexcept {
    if (idle()) {
        onWeight_.target = 0;
        return;
    }
    if (steady()) {
        onWeight_.target = 1;
        section_.process(left, right, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        process(left[i], right[i]);
    }
    // The steady return can skip this, as a band that is on is never idle.
    idle_ = settledOff();
}

} // namespace qov::varlok
