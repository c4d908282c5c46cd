/*
 * Sizes the ring and splits a requested delay into whole frames, read from the ring, and a
 * remainder of 0.5 to 1.5 for the allpass.
 */
#include "varlok/chain/stages/DelayLine.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace qov::varlok {

void DelayLine::allocate(std::size_t n) {
    const std::size_t length = std::max<std::size_t>(4, std::bit_ceil(n + 2));
    buffer_.assign(2 * (length + 1), 0.0f);
    mask_ = length - 1;
    // A delay set for a longer ring must still fit this one.
    wholeDelay_ = std::min(wholeDelay_, length - 2);
    clear();
}

void DelayLine::clear() noexcept {
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    writeIndex_ = 0;
    previousRaw_ = Float4();
    previousOut_ = Float4();
}

void DelayLine::setDelay(double periodSamples, double radiansPerSample) noexcept {
    const double longest = static_cast<double>(length() - 2);
    const double delay = periodSamples >= 1.5 ? std::min(periodSamples, longest) : 1.5;
    // A period of 480.3 gives 479 whole samples and a fraction of 1.3.
    const double whole = std::floor(delay - 0.5);
    const double fraction = delay - whole; // 0.5 <= fraction < 1.5
    wholeDelay_ = static_cast<std::size_t>(whole);

    const double below = std::sin((1 + fraction) * radiansPerSample / 2);
    // The second form is the limit for a frequency near 0, where the sines would divide 0 by 0.
    coefficient_ = static_cast<float>(radiansPerSample > 0 && below > 1e-9
                                          ? std::sin((1 - fraction) * radiansPerSample / 2) / below
                                          : (1 - fraction) / (1 + fraction));
}

} // namespace qov::varlok
