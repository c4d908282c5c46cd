#include "kit/Resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace kit {
namespace {

// The kernel: sinc with 32 zero crossings a side under a Kaiser window of beta 9 (about 90 dB of stop band).
// The cutoff sits at 92 % of the lower Nyquist frequency, leaving the window's transition band room to fall
// before it, so downsampling does not fold the top octave back into the sound.
constexpr double zeroCrossings = 32;
constexpr double kaiserBeta = 9;
constexpr double passbandFraction = 0.92;
constexpr double tableStepsPerUnit = 512;
// One entry per step up to 32, and one beyond it so that the interpolation at exactly 32 has a neighbour.
constexpr std::size_t tableSize = 16386;

using KernelTable = std::array<float, tableSize>;

KernelTable buildKernelTable() {
    KernelTable table{};
    const double windowNorm = 1 / besselI0(kaiserBeta);
    for (std::size_t k = 0; k < tableSize; ++k) {
        const double a = static_cast<double>(k) / tableStepsPerUnit;
        if (a >= zeroCrossings) {
            table[k] = 0;
            continue;
        }
        const double sinc = k == 0 ? 1 : std::sin(std::numbers::pi * a) / (std::numbers::pi * a);
        const double edge = a / zeroCrossings;
        const double window = besselI0(kaiserBeta * std::sqrt(1 - edge * edge)) * windowNorm;
        table[k] = static_cast<float>(sinc * window);
    }
    return table;
}

/// The kernel at argument `a` (in zero crossings), linearly between the two neighbouring entries.
double kernelAt(std::span<const float> table, double a) noexcept {
    const double position = a * tableStepsPerUnit;
    const auto lower = static_cast<std::size_t>(position);
    if (lower + 1 >= table.size()) {
        return 0;
    }
    const double fraction = position - static_cast<double>(lower);
    const double below = table[lower];
    const double above = table[lower + 1];
    return below + fraction * (above - below);
}

bool isFinitePositive(double rateHz) noexcept {
    return std::isfinite(rateHz) && rateHz > 0;
}

} // namespace

double besselI0(double x) noexcept {
    // Sum of ((x / 2)^k / k!)^2; each term is the previous one times (x / 2k)^2.
    double sum = 1;
    double term = 1;
    for (int k = 1; k <= 49; ++k) {
        const double factor = x / (2.0 * k);
        term *= factor * factor;
        sum += term;
        if (term < 1e-16 * sum) {
            break;
        }
    }
    return sum;
}

std::span<const float> sincKernelTable() {
    static const KernelTable table = buildKernelTable(); // built once, thread-safe
    return table;
}

std::vector<float> resampleChannel(std::span<const float> samples, double ratio, std::uint64_t outputLength) {
    std::vector<float> out(outputLength);
    if (outputLength == 0 || samples.empty() || !isFinitePositive(ratio)) {
        return out;
    }
    const std::span<const float> table = sincKernelTable();
    // Cutoff in cycles per input sample: below the lower of the two Nyquist frequencies.
    const double cutoff = std::min(ratio, 1.0) * 0.5 * passbandFraction;
    const double twoCutoff = 2 * cutoff;
    const double halfWidth = zeroCrossings / twoCutoff; // in input samples
    const double lastInput = static_cast<double>(samples.size() - 1);

    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / ratio; // position in input samples
        // Bounds are clamped as doubles first, so that no conversion to an integer can overflow.
        const double firstAt = std::max(0.0, std::ceil(t - halfWidth));
        const double lastAt = std::min(lastInput, std::floor(t + halfWidth));
        if (firstAt > lastAt) {
            continue;
        }
        double sum = 0;
        for (auto j = static_cast<std::size_t>(firstAt); j <= static_cast<std::size_t>(lastAt); ++j) {
            const double a = std::abs((t - static_cast<double>(j)) * twoCutoff);
            sum += kernelAt(table, a) * double{samples[j]};
        }
        out[i] = static_cast<float>(twoCutoff * sum);
    }
    return out;
}

SampleData resample(const SampleData& data, double targetRate) {
    if (targetRate == data.rate || !isFinitePositive(targetRate) || !isFinitePositive(data.rate)) {
        return data;
    }
    const double ratio = targetRate / data.rate;
    if (!isFinitePositive(ratio)) {
        return data; // the quotient of extreme rates can overflow or vanish
    }
    // Saturated rather than converted out of range: so long an output cannot be allocated anyway.
    const double lengthAsDouble = std::ceil(static_cast<double>(data.left.size()) * ratio);
    constexpr double lengthLimit = 0x1p64;
    const std::uint64_t length = lengthAsDouble < lengthLimit ? static_cast<std::uint64_t>(lengthAsDouble)
                                                              : std::numeric_limits<std::uint64_t>::max();
    SampleData out;
    out.rate = targetRate;
    out.left = resampleChannel(data.left, ratio, length);
    if (!data.right.empty()) {
        out.right = resampleChannel(data.right, ratio, length);
    }
    return out;
}

} // namespace kit
