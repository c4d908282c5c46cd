/*
 * Evaluates a distortion stage for drawing, from the editor's own copy of its two curve tables.
 * The shape and transfer calls refresh that copy first, then read morph, drive, bias and trim as
 * modulated at that moment, so one object can be asked again and again without being told of
 * changes. The on switch, the auto gain switch and the curve choices are read as stored.
 */
#include "varlok/views/StageCurve.h"

#include "kit/Plugin.h"
#include "kit/dsp/Modulation.h"
#include "varlok/chain/curves/CurveMath.h"
#include "varlok/chain/curves/CurveSlots.h"
#include "varlok/chain/curves/CurveTable.h"

#include <algorithm>
#include <cmath>

namespace qov::varlok {

double modulatedValue(kit::Plugin& plugin, kit::ParamId id) {
    const double stored = plugin.params().value(id);
    const kit::Modulation* modulation = plugin.modulation();
    if (modulation == nullptr || !modulation->span(id).any) {
        return stored;
    }
    const std::int32_t index = modulation->targets().indexOf(id);
    if (index < 0) {
        return stored;
    }
    const auto i = static_cast<std::size_t>(index);
    const float position = modulation->knobPosition(i);
    // Negated rather than written as position < 0, so that a NaN falls back to the stored value as
    // well.
    if (!(position >= 0)) {
        return stored; // the audio thread has not placed it yet
    }
    return modulation->targets().definitions()[i].denormalize(position);
}

float slotCurveAt(const CurveSlots& slots, std::size_t slot, float x) {
    return interpolateCurve(slots.table(slot, drawnCurveChoice).y.data(), curvePosition(x));
}

StageCurve::StageCurve(kit::Plugin& plugin, const CurveSlots& slots, int stage)
    : plugin_(&plugin), slots_(&slots), stage_(stage == 0 ? 0 : 1) {}

double StageCurve::stored(DistoParamOffset offset) const {
    return plugin_->params().value(distoStageFirstParam(stage_) + offset);
}

double StageCurve::modulated(DistoParamOffset offset) const {
    return modulatedValue(*plugin_, distoStageFirstParam(stage_) + offset);
}

void StageCurve::refresh() {
    const auto choice = [this](DistoParamOffset offset) {
        return static_cast<std::int64_t>(std::max(0.0, std::round(stored(offset))));
    };
    const std::int64_t a = choice(DistoOffsetCurveA);
    const std::int64_t b = choice(DistoOffsetCurveB);
    const auto revision = static_cast<std::int64_t>(slots_->revision());
    // Choices are limited to 0 and above, so they cannot equal the initial -1 and the first call
    // copies the tables.
    if (a == curveA_ && b == curveB_ && revision == revision_) {
        return;
    }
    curveA_ = a;
    curveB_ = b;
    revision_ = revision;
    // Curve B's slot directly follows curve A's, hence firstSlot + 1 below.
    const std::size_t firstSlot = curveSlotIndex(stage_, 0);
    const CurveTable& tableA = slots_->table(firstSlot, static_cast<std::uint64_t>(a));
    const CurveTable& tableB = slots_->table(firstSlot + 1, static_cast<std::uint64_t>(b));
    pair_.a = tableA.y;
    pair_.autoGainA = tableA.autoGainDb;
    pair_.b = tableB.y;
    pair_.autoGainB = tableB.autoGainDb;
}

bool StageCurve::isOn() const {
    return stored(DistoOffsetOn) > 0.5;
}

float StageCurve::shape(float x) {
    refresh();
    return lookupCurve(pair_, x, static_cast<float>(modulated(DistoOffsetMorph) / 100));
}

float StageCurve::onAxis(float x, float driveDb) const {
    // Bias is a percentage and drive is in dB: bias 10 and drive 20 dB take x = 0.05 to 0.1 + 10 *
    // 0.05 = 0.6.
    return static_cast<float>(modulated(DistoOffsetBias) / 100) + std::pow(10.0f, driveDb / 20) * x;
}

float StageCurve::drive(float x) const {
    return onAxis(x, static_cast<float>(modulated(DistoOffsetDrive)));
}

float StageCurve::transfer(float x) {
    if (!isOn()) {
        return x;
    }
    refresh();
    const auto morph = static_cast<float>(modulated(DistoOffsetMorph) / 100);
    const auto driveDb = static_cast<float>(modulated(DistoOffsetDrive));
    float autoGain = 0;
    if (stored(DistoOffsetAutoGain) > 0.5) {
        const float gainA = autoGainDb(pair_.autoGainA.data(), driveDb);
        const float gainB = autoGainDb(pair_.autoGainB.data(), driveDb);
        // The morph blends the two gains in dB, not as factors: -6 dB and -12 dB at morph 0.25
        // give -7.5 dB. With a trim of 6 dB the output is then scaled by -1.5 dB, about 0.84.
        autoGain = gainA + (gainB - gainA) * morph;
    }
    const auto trimDb = static_cast<float>(modulated(DistoOffsetTrim));
    const float y = lookupCurve(pair_, onAxis(x, driveDb), morph);
    return y * std::pow(10.0f, (trimDb + autoGain) / 20);
}

} // namespace qov::varlok
