#include "varlok/chain/stages/HalfBandFir.h"

#include "kit/Resample.h"

#include <cmath>
#include <numbers>

namespace qov::varlok {

void designHalfBand(std::span<double> taps) noexcept {
    constexpr double beta = 8;
    const auto half = static_cast<std::ptrdiff_t>((taps.size() - 1) / 2);
    const double windowNorm = 1 / kit::besselI0(beta);
    double sum = 0;
    for (std::size_t k = 0; k < taps.size(); ++k) {
        const std::ptrdiff_t a = static_cast<std::ptrdiff_t>(k) - half;
        double sinc = 0.5;
        if (a % 2 != 0) {
            // sin(a pi / 2) is exactly +-1 at odd a and 0 at even a; the library's sine would leave rounding
            // crumbs in the taps that a half-band skips.
            const double sign = (a % 4 == 1 || a % 4 == -3) ? 1 : -1;
            sinc = sign / (static_cast<double>(a) * std::numbers::pi);
        } else if (a != 0) {
            sinc = 0;
        }
        const double edge = static_cast<double>(a) / static_cast<double>(half);
        taps[k] = sinc * kit::besselI0(beta * std::sqrt(1 - edge * edge)) * windowNorm;
        sum += taps[k];
    }
    for (double& tap : taps) {
        tap /= sum;
    }
}

} // namespace qov::varlok
