#include "varlok/chain/stages/TruePeakDetector.h"

#include "kit/Resample.h"
#include "kit/dsp/Float4.h"
#include "varlok/chain/stages/BlockCopy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qov::varlok {

namespace {

using kit::dsp::Float4;

constexpr double kaiserBeta = 4;
constexpr std::size_t half = TruePeakDetector::taps / 2;
/// A parabola's top lies at most an eighth above the largest of three non-negative points.
constexpr float parabolaHeadroom = 1.125f;

/// The filters, and the same coefficients folded for mirrored pairs of samples (j, 31 - j): the 1/4 and 3/4
/// filters are each other's mirror, so with s = x[j] + x[31 - j] and d = x[j] - x[31 - j] they are
/// sum(even s + odd d) and sum(even s - odd d); the 1/2 filter is symmetric and reads s alone.
struct Design {
    TruePeakDetector::Filters filters{};
    std::array<Float4, half> even;
    std::array<Float4, half> odd;
    std::array<Float4, half> middle;
    float headroom = 1; // the most that a detector value can exceed the largest sample it reads
};

Design makeDesign() {
    Design design;
    const double windowNorm = 1 / kit::besselI0(kaiserBeta);
    double largestGain = 1;
    for (std::size_t k = 0; k < 3; ++k) {
        const double position = static_cast<double>(k + 1) / 4;
        std::array<double, TruePeakDetector::taps> h{};
        double sum = 0;
        for (std::size_t j = 0; j < h.size(); ++j) {
            const double a = position - (static_cast<double>(j) - 15);
            const double sinc = std::sin(std::numbers::pi * a) / (std::numbers::pi * a);
            const double edge = a / 16;
            h[j] = sinc * kit::besselI0(kaiserBeta * std::sqrt(1 - edge * edge)) * windowNorm;
            sum += h[j];
        }
        double absoluteSum = 0;
        for (std::size_t j = 0; j < h.size(); ++j) {
            design.filters[k][j] = static_cast<float>(h[j] / sum);
            absoluteSum += static_cast<double>(std::abs(design.filters[k][j]));
        }
        largestGain = std::max(largestGain, absoluteSum);
    }
    const auto& quarter = design.filters[0];
    for (std::size_t j = 0; j < half; ++j) {
        const std::size_t mirror = TruePeakDetector::taps - 1 - j;
        design.even[j] = Float4((quarter[j] + quarter[mirror]) * 0.5f);
        design.odd[j] = Float4((quarter[j] - quarter[mirror]) * 0.5f);
        design.middle[j] = Float4(design.filters[1][j]);
    }
    // A little above the bound, for the rounding of the float sums.
    design.headroom = static_cast<float>(largestGain) * parabolaHeadroom * 1.001f;
    return design;
}

const Design& design() {
    static const Design instance = makeDesign();
    return instance;
}

/// The value of the middle of three points, raised to the top of the parabola through them when it stands
/// at least as high as both neighbours (the parabola then curves downward, or is flat), for four triples at
/// once. The curvature is summed from the two differences, each exact or at least of the right sign, so
/// that it is 0 only where all three are equal; there the spread is 0 too, and the divisor, kept below 0,
/// leaves the middle as it is. (Summed as left + right - 2 middle, a curvature rounded to 0 under a spread
/// of one ulp would raise the peak a million times.)
Float4 refine(Float4 left, Float4 middle, Float4 right) noexcept {
    const Float4 curvature = (left - middle) + (right - middle);
    const Float4 spread = right - left;
    const Float4 top = middle - spread * spread / min(curvature * Float4(8.0f), Float4(-1e-20f));
    return select(middle >= max(left, right), top, middle);
}

/// The three interpolators for eight outputs, two groups of four: w[0 .. 34] are the samples they read.
/// Two groups at a time share the coefficient loads and keep the compiler's registers busy without spills.
void interpolate(const float* w, const Design& d, float* quarter, float* middle,
                 float* threeQuarters) noexcept {
    Float4 even0, odd0, mid0, even1, odd1, mid1;
    for (std::size_t j = 0; j < half; ++j) {
        const Float4 e = d.even[j];
        const Float4 o = d.odd[j];
        const Float4 m = d.middle[j];
        const Float4 early0 = Float4::load(w + j);
        const Float4 late0 = Float4::load(w + TruePeakDetector::taps - 1 - j);
        const Float4 early1 = Float4::load(w + 4 + j);
        const Float4 late1 = Float4::load(w + 4 + TruePeakDetector::taps - 1 - j);
        const Float4 sum0 = early0 + late0;
        const Float4 sum1 = early1 + late1;
        even0 += e * sum0;
        mid0 += m * sum0;
        odd0 += o * (early0 - late0);
        even1 += e * sum1;
        mid1 += m * sum1;
        odd1 += o * (early1 - late1);
    }
    abs(even0 + odd0).store(quarter);
    abs(mid0).store(middle);
    abs(even0 - odd0).store(threeQuarters);
    abs(even1 + odd1).store(quarter + 4);
    abs(mid1).store(middle + 4);
    abs(even1 - odd1).store(threeQuarters + 4);
}

float largestMagnitude(const float* samples, std::size_t groups) noexcept {
    Float4 largest;
    for (std::size_t g = 0; g < groups; ++g) {
        largest = max(largest, abs(Float4::load(samples + 4 * g)));
    }
    return largest.maxLane();
}

} // namespace

TruePeakDetector::TruePeakDetector() {
    design(); // built here, on the main thread
}

void TruePeakDetector::clear() noexcept {
    line_.fill(0);
    previous_ = 0;
}

void TruePeakDetector::append(const float* x, std::size_t count) noexcept {
    copySamples(line_.data() + kept, x, count);
    fillSamples(line_.data() + kept + count, 0.0f, line_.size() - kept - count);
}

void TruePeakDetector::keep(std::size_t count) noexcept {
    // 32 rather than 31: the last one is overwritten by the next block, and whole groups of four are faster.
    // Front to back, each group read before it is written, which is safe as the runs overlap.
    for (std::size_t i = 0; i < kept + 1; i += 4) {
        Float4::load(line_.data() + count + i).store(line_.data() + i);
    }
}

float TruePeakDetector::samplePeaks(const float* x, std::size_t count, float* peaks) noexcept {
    if (count == 0) {
        return 0;
    }
    append(x, count);
    float largest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        peaks[i] = std::abs(line_[i + 15]); // 16 back from line_[i + 31]
        largest = std::max(largest, peaks[i]);
    }
    previous_ = std::abs(line_[count + 15]); // 15 back from the last
    keep(count);
    return largest;
}

float TruePeakDetector::truePeaks(const float* x, std::size_t count, float floor, float* peaks) noexcept {
    if (count == 0) {
        return 0;
    }
    append(x, count);
    const Design& d = design();
    const std::size_t groups = (count + 3) / 4;
    const float* line = line_.data();

    // Below the floor by more than the filters' headroom, no peak between the samples can reach it.
    const float loudest = largestMagnitude(line, (kept + count + 3) / 4);
    if (loudest * d.headroom <= floor) {
        fillSamples(peaks, loudest, count);
        // The 3/4 position of the last sample, for the next block's first.
        const float* w = line + count - 1;
        Float4 sum;
        for (std::size_t j = 0; j < taps; j += 4) {
            sum += Float4::load(d.filters[2].data() + j) * Float4::load(w + j);
        }
        previous_ = std::abs(sum.sum());
        keep(count);
        return loudest;
    }

    alignas(16) float quarter[mostPerBlock];
    alignas(16) float middle[mostPerBlock];
    alignas(16) float threeQuarters[mostPerBlock + 4]; // shifted by one: [0] is the previous sample's
    threeQuarters[0] = previous_;
    for (std::size_t g = 0; g < groups; g += 2) {
        interpolate(line + 4 * g, d, quarter + 4 * g, middle + 4 * g, threeQuarters + 4 * g + 1);
    }
    previous_ = threeQuarters[count];

    // Each group whose four points could rise to the floor on a parabola is refined.
    alignas(16) float result[mostPerBlock];
    for (std::size_t g = 0; g < groups; ++g) {
        const Float4 at = abs(Float4::load(line + 4 * g + 15));
        const Float4 q = Float4::load(quarter + 4 * g);
        const Float4 m = Float4::load(middle + 4 * g);
        const Float4 tq = Float4::load(threeQuarters + 4 * g + 1);
        Float4 peak = max(max(at, q), max(m, tq));
        if (peak.maxLane() * parabolaHeadroom > floor) {
            const Float4 before = Float4::load(threeQuarters + 4 * g);
            const Float4 after = abs(Float4::load(line + 4 * g + 16));
            peak = max(max(max(Float4(), refine(before, at, q)), refine(at, q, m)),
                       max(refine(q, m, tq), refine(m, tq, after)));
        }
        peak.store(result + 4 * g);
    }
    copySamples(peaks, result, count);
    fillSamples(result + count, 0.0f, 4 * groups - count);
    keep(count);
    return largestMagnitude(result, groups);
}

} // namespace qov::varlok
