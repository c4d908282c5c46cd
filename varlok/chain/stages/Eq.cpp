#include "varlok/chain/stages/Eq.h"

#include "varlok/chain/stages/ZeroNonFinite.h"

namespace qov::varlok {

void Eq::prepare(double sampleRateHz) noexcept {
    lowCut_.prepare(sampleRateHz);
    highCut_.prepare(sampleRateHz);
    for (EqBand& band : bands_) {
        band.prepare(sampleRateHz);
    }
}

void Eq::apply(const EqSettings& settings) noexcept {
    // The chain applies at every sub-block while anything is modulated, mostly the same settings again.
    if (anyTaken_ && settings == taken_) {
        return;
    }
    taken_ = settings;
    anyTaken_ = true;
    lowCut_.apply(settings.lowCut);
    highCut_.apply(settings.highCut);
    for (std::size_t b = 0; b < bands_.size(); ++b) {
        bands_[b].apply(settings.bands[b]);
    }
}

void Eq::applySnap(const EqSettings& settings) noexcept {
    taken_ = settings;
    anyTaken_ = true;
    lowCut_.applySnap(settings.lowCut);
    highCut_.applySnap(settings.highCut);
    for (std::size_t b = 0; b < bands_.size(); ++b) {
        bands_[b].applySnap(settings.bands[b]);
    }
}

void Eq::process(float* left, float* right, std::size_t count) noexcept {
    if (idle()) {
        return;
    }
    zeroNonFinite(left, right, count);
    // Section by section over the whole block: each section hears only its predecessor's output, so this
    // equals running every sample through all six in turn.
    if (!lowCut_.idle()) {
        lowCut_.process(left, right, count);
    }
    if (!highCut_.idle()) {
        highCut_.process(left, right, count);
    }
    for (EqBand& band : bands_) {
        if (!band.idle()) {
            band.process(left, right, count);
        }
    }
}

} // namespace qov::varlok
