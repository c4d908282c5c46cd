#include "varlok/chain/stages/TruePeakDetector.h"

#include "kit/Resample.h"
#include "kit/dsp/Float4.h"
#include "varlok/chain/stages/BlockCopy.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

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
    // The bound from the central taps (see boundGroup): what the other taps of the 1/4 (and 3/4) and of the
    // 1/2 filter can add at most, per unit of the largest sample they read.
    float quarterFar = 0;
    float middleFar = 0;
};

/// The central pairs (j, 31 - j) that the bound sums exactly: the taps 12 to 19, where the sincs are large.
constexpr std::size_t firstNearPair = 12;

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
    double quarterFar = 0;
    double middleFar = 0;
    for (std::size_t j = 0; j < TruePeakDetector::taps; ++j) {
        if (j < firstNearPair || j >= TruePeakDetector::taps - firstNearPair) {
            quarterFar += std::abs(static_cast<double>(quarter[j]));
            middleFar += std::abs(static_cast<double>(design.filters[1][j]));
        }
    }
    design.quarterFar = static_cast<float>(quarterFar * 1.001);
    design.middleFar = static_cast<float>(middleFar * 1.001);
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

/// The three interpolators for `Groups` (1 or 2) groups of four outputs: w[0 .. 31 + 4 Groups - 1] are
/// the samples they read. Two groups at a time share the coefficient loads. Every lane sums its products in
/// the same order whatever the groups, so a value comes out the same to the bit either way.
template <std::size_t Groups>
void interpolate(const float* w, const Design& d, float* quarter, float* middle,
                 float* threeQuarters) noexcept {
    std::array<Float4, Groups> even, odd, mid;
    for (std::size_t j = 0; j < half; ++j) {
        const Float4 e = d.even[j];
        const Float4 o = d.odd[j];
        const Float4 m = d.middle[j];
        for (std::size_t g = 0; g < Groups; ++g) {
            const Float4 early = Float4::load(w + 4 * g + j);
            const Float4 late = Float4::load(w + 4 * g + TruePeakDetector::taps - 1 - j);
            const Float4 sum = early + late;
            even[g] += e * sum;
            mid[g] += m * sum;
            odd[g] += o * (early - late);
        }
    }
    for (std::size_t g = 0; g < Groups; ++g) {
        abs(even[g] + odd[g]).store(quarter + 4 * g);
        abs(mid[g]).store(middle + 4 * g);
        abs(even[g] - odd[g]).store(threeQuarters + 4 * g);
    }
}

/// The 3/4 position after the sample 16 back from w[31], as interpolate gives it: for a sample whose group
/// was only bounded, where an exact neighbour needs it.
float threeQuarterAt(const float* w, const Design& d) noexcept {
    alignas(16) float quarter[4];
    alignas(16) float middle[4];
    alignas(16) float threeQuarters[4];
    interpolate<1>(w, d, quarter, middle, threeQuarters);
    return threeQuarters[0];
}

/// What the taps outside the centre can add at most to the 1/4 (and 3/4) and the 1/2 position, given the
/// largest magnitude they read.
struct FarBound {
    Float4 quarter;
    Float4 middle;
};

/// For one group of four outputs (w as for interpolate), a bound on each output's detector value: the
/// central pairs summed exactly, plus the far bound; the largest of the three positions and the sample
/// itself, raised by the parabola's headroom and a little more for the rounding of the float sums.
Float4 boundGroup(const float* w, const Design& d, const FarBound& far) noexcept {
    Float4 even, odd, mid;
    for (std::size_t j = firstNearPair; j < half; ++j) {
        const Float4 early = Float4::load(w + j);
        const Float4 late = Float4::load(w + TruePeakDetector::taps - 1 - j);
        const Float4 sum = early + late;
        even += d.even[j] * sum;
        mid += d.middle[j] * sum;
        odd += d.odd[j] * (early - late);
    }
    const Float4 positions = max(max(abs(even + odd), abs(even - odd)) + far.quarter, abs(mid) + far.middle);
    return max(positions, abs(Float4::load(w + half - 1))) * Float4(parabolaHeadroom * 1.0001f);
}

/// The detector values of one group: the four points of each sample refined on their parabolas, given the
/// 3/4 position of the sample before the group at threeQuarters[-1]. `floor` as for truePeaks.
Float4 refineGroup(const float* w, const float* quarter, const float* middle, const float* threeQuarters,
                   float floor) noexcept {
    const Float4 at = abs(Float4::load(w + half - 1));
    const Float4 q = Float4::load(quarter);
    const Float4 m = Float4::load(middle);
    const Float4 tq = Float4::load(threeQuarters);
    const Float4 peak = max(max(at, q), max(m, tq));
    // Points that cannot rise to the floor on a parabola are not refined.
    if (!any(peak * Float4(parabolaHeadroom) > Float4(floor))) {
        return peak;
    }
    const Float4 before = Float4::load(threeQuarters - 1);
    const Float4 after = abs(Float4::load(w + half));
    return max(max(max(Float4(), refine(before, at, q)), refine(at, q, m)),
               max(refine(q, m, tq), refine(m, tq, after)));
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
    previousKnown_ = true;
}

bool TruePeakDetector::sameState(const TruePeakDetector& other) const noexcept {
    return std::equal(line_.begin(), line_.begin() + taps, other.line_.begin()) &&
           previousKnown_ == other.previousKnown_ && (!previousKnown_ || previous_ == other.previous_);
}

void TruePeakDetector::append(const float* x, std::size_t count) noexcept {
    copySamples(line_.data() + taps, x, count);
    fillSamples(line_.data() + taps + count, 0.0f, line_.size() - taps - count);
}

void TruePeakDetector::keep(std::size_t count) noexcept {
    // Front to back, each group read before it is written, which is safe as the runs overlap.
    for (std::size_t i = 0; i < taps; i += 4) {
        Float4::load(line_.data() + count + i).store(line_.data() + i);
    }
}

float TruePeakDetector::previous() noexcept {
    if (!previousKnown_) {
        previous_ = threeQuarterAt(line_.data(), design()); // the kept samples end with the previous one
        previousKnown_ = true;
    }
    return previous_;
}

float TruePeakDetector::samplePeaks(const float* x, std::size_t count, float* peaks) noexcept {
    if (count == 0) {
        return 0;
    }
    append(x, count);
    float largest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        peaks[i] = std::abs(line_[i + 16]); // 16 back from line_[i + 32]
        largest = std::max(largest, peaks[i]);
    }
    previous_ = std::abs(line_[count + 16]); // 15 back from the last
    previousKnown_ = true;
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
    const float* line = line_.data() + 1; // output i reads line[i .. i + 31]

    // Below the floor by more than the filters' headroom, no peak between the samples can reach it.
    const float loudest = largestMagnitude(line_.data(), (taps + count + 3) / 4);
    if (loudest * d.headroom <= floor) {
        fillSamples(peaks, loudest, count);
        previousKnown_ = false;
        keep(count);
        return loudest;
    }

    // Pair by pair of groups: a pair whose bounds stay at the floor gives the bounds, the others are
    // interpolated and refined. threeQuarters is shifted by one: [0] is the previous sample's.
    alignas(16) float quarter[mostPerBlock];
    alignas(16) float middle[mostPerBlock];
    alignas(16) float threeQuarters[mostPerBlock + 4];
    alignas(16) float result[mostPerBlock];
    const FarBound far{Float4(loudest * d.quarterFar), Float4(loudest * d.middleFar)};
    const Float4 floorLanes(floor);
    // A sample above floor / headroom makes its own peak count (a refined point never sinks below its
    // sample), so its group is not worth bounding.
    const Float4 boundable(floor / parabolaHeadroom);
    bool lastExact = true; // the pair before held exact values
    for (std::size_t g = 0; g < groups; g += 2) {
        const float* w = line + 4 * g;
        const bool two = g + 1 < groups;
        const Float4 at0 = abs(Float4::load(w + half - 1));
        const Float4 at1 = two ? abs(Float4::load(w + 4 + half - 1)) : Float4();
        if (!any(max(at0, at1) > boundable)) {
            const Float4 bound0 = boundGroup(w, d, far);
            const Float4 bound1 = two ? boundGroup(w + 4, d, far) : Float4();
            if (!any(max(bound0, bound1) > floorLanes)) {
                bound0.store(result + 4 * g);
                bound1.store(result + 4 * g + 4);
                lastExact = false;
                continue;
            }
        }
        // The 3/4 point of the sample before the pair, its first neighbour.
        if (g == 0) {
            threeQuarters[0] = previous();
        } else if (!lastExact) {
            threeQuarters[4 * g] = threeQuarterAt(w - 1, d); // the pair before was only bounded
        }
        if (two) {
            interpolate<2>(w, d, quarter + 4 * g, middle + 4 * g, threeQuarters + 4 * g + 1);
        } else {
            interpolate<1>(w, d, quarter + 4 * g, middle + 4 * g, threeQuarters + 4 * g + 1);
        }
        for (std::size_t k = g; k < g + (two ? 2 : 1); ++k) {
            refineGroup(line + 4 * k, quarter + 4 * k, middle + 4 * k, threeQuarters + 4 * k + 1, floor)
                .store(result + 4 * k);
        }
        lastExact = true;
        if (count <= 4 * g + 8) { // the pair holds the block's last sample
            previous_ = threeQuarters[count];
        }
    }
    previousKnown_ = lastExact;
    copySamples(peaks, result, count);
    fillSamples(result + count, 0.0f, 4 * groups - count);
    keep(count);
    return largestMagnitude(result, groups);
}

} // namespace qov::varlok
