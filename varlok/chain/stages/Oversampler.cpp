/*
 * Chains half-band stages, each writing straight into the next one's input buffer, so the factor
 * only decides where the chain ends on the way up or starts on the way down. To downsample, the
 * caller fills the view from input() and then calls process(), with no setFactor() in between,
 * because both pick the stage by the current factor. The result leaves through the compensation
 * ring.
 */
#include "varlok/chain/stages/Oversampler.h"

#include <algorithm>

namespace qov::varlok {

void Upsampler::setFactor(std::uint64_t factor) noexcept {
    factor = validOversampling(factor);
    if (factor != factor_) {
        factor_ = factor;
        reset();
    }
}

void Upsampler::reset() noexcept {
    to2_.reset();
    to4_.reset();
    to8_.reset();
    to16_.reset();
}

void Upsampler::process(const float* in, std::size_t count, const PhaseView& out) noexcept {
    if (factor_ == 1) {
        std::copy_n(in, count, out.phase(0));
        return;
    }
    std::copy_n(in, count, to2_.input().phase(0));
    if (factor_ == 2) {
        to2_.process(count, out);
        return;
    }
    to2_.process(count, to4_.input());
    if (factor_ == 4) {
        to4_.process(count, out);
        return;
    }
    to4_.process(count, to8_.input());
    if (factor_ == 8) {
        to8_.process(count, out);
        return;
    }
    to8_.process(count, to16_.input());
    to16_.process(count, out);
}

void Downsampler::setFactor(std::uint64_t factor, std::uint32_t latency) noexcept {
    factor = validOversampling(factor);
    // The inner min stops the unsigned subtraction at 0. With latency 39, factor 4 gives 39 - 36 =
    // 3 samples and factor 16 gives 0.
    compensation_ = std::min(LatencyRing::maxDelay, latency - std::min(latency, oversamplingLatency(factor)));
    if (factor != factor_) {
        factor_ = factor;
        reset();
    }
}

void Downsampler::reset() noexcept {
    from16_.reset();
    from8_.reset();
    from4_.reset();
    from2_.reset();
    compensationRing_.clear();
}

PhaseView Downsampler::input() noexcept {
    switch (factor_) {
    case 1:
        return base_.view();
    case 2:
        return from2_.input();
    case 4:
        return from4_.input();
    case 8:
        return from8_.input();
    default:
        return from16_.input();
    }
}

void Downsampler::process(std::size_t count, float* out) noexcept {
    const PhaseView result{downsampled_.data(), downsampled_.size(), 1};
    // Enters at the stage whose buffer input() handed out and falls through to 2x: factor 4 runs
    // from4_, then from2_.
    switch (factor_) {
    case 16:
        from16_.process(count, from8_.input());
        [[fallthrough]];
    case 8:
        from8_.process(count, from4_.input());
        [[fallthrough]];
    case 4:
        from4_.process(count, from2_.input());
        [[fallthrough]];
    case 2:
        from2_.process(count, result);
        break;
    default:
        std::copy_n(base_.phase(0), count, downsampled_.data());
        break;
    }
    // Factor 1 passes through here too: it has no filter delay of its own and so needs the most
    // filling up.
    compensationRing_.process(downsampled_.data(), out, count, compensation_);
}

} // namespace qov::varlok
