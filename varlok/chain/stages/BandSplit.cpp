/*
 * Splits two signals into up to three frequency bands by running their filters in vector lanes.
 * splitBands sends the block through the low split into a scratch buffer, then either hands out
 * its two sides or passes them on through the all-pass and high splits. SplitLanes chains two
 * SectionLanes, which work on copies of the coefficients and states in the FilterSections.
 * storeStates therefore has to follow the sample loop, or the next block would start from old
 * states.
 */
#include "varlok/chain/stages/BandSplit.h"

#include "kit/dsp/Float4.h"

#include <algorithm>

namespace qov::varlok {
namespace {

using kit::dsp::Float4;

// Sizes the scratch buffer in splitBands, which cuts a larger count down to this.
constexpr std::size_t maxCount = 32;

/// Four sections side by side, one per lane.
struct SectionLanes {
    Float4 b0, b1, b2, a1, a2, z1, z2;

    SectionLanes(const FilterSection& w, const FilterSection& x, const FilterSection& y,
                 const FilterSection& z) noexcept
        : b0(w.b0, x.b0, y.b0, z.b0), b1(w.b1, x.b1, y.b1, z.b1), b2(w.b2, x.b2, y.b2, z.b2),
          a1(w.a1, x.a1, y.a1, z.a1), a2(w.a2, x.a2, y.a2, z.a2), z1(w.z1, x.z1, y.z1, z.z1),
          z2(w.z2, x.z2, y.z2, z.z2) {}

    Float4 process(Float4 x) noexcept {
        const Float4 y = b0 * x + z1;
        // Needs the z2 of the previous sample, so it has to run before z2 is overwritten below.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void storeStates(FilterSection& w, FilterSection& x, FilterSection& y, FilterSection& z) const noexcept {
        alignas(16) float first[4];
        alignas(16) float second[4];
        z1.store(first);
        z2.store(second);
        FilterSection* sections[4]{&w, &x, &y, &z};
        for (std::size_t i = 0; i < 4; ++i) {
            sections[i]->z1 = first[i];
            sections[i]->z2 = second[i];
        }
    }
};

/// The split of two signals as the lanes (low of a, low of b, high of a, high of b).
struct SplitLanes {
    SplitFilter& a;
    SplitFilter& b;
    // The initialisers read a and b, so those two must stay declared above.
    SectionLanes first{a.sections[0], b.sections[0], a.sections[2], b.sections[2]};
    SectionLanes second{a.sections[1], b.sections[1], a.sections[3], b.sections[3]};

    /// x holds (a, b, a, b).
    Float4 process(Float4 x) noexcept { return second.process(first.process(x)); }

    void storeStates() const noexcept {
        first.storeStates(a.sections[0], b.sections[0], a.sections[2], b.sections[2]);
        second.storeStates(a.sections[1], b.sections[1], a.sections[3], b.sections[3]);
    }
};

} // namespace

void SplitFilter::clear() noexcept {
    for (FilterSection& section : sections) {
        section.clear();
    }
}

void SplitFilter::setCoefficients(const std::array<FilterSection, 4>& design) noexcept {
    for (std::size_t i = 0; i < sections.size(); ++i) {
        FilterSection& s = sections[i];
        // Copied field by field, because assigning the whole section would also replace z1 and z2
        // and break the running signal.
        s.b0 = design[i].b0;
        s.b1 = design[i].b1;
        s.b2 = design[i].b2;
        s.a1 = design[i].a1;
        s.a2 = design[i].a2;
    }
}

void BandSplit::clear() noexcept {
    low.clear();
    high.clear();
    allPass.clear();
}

void splitBands(BandSplit& first, BandSplit& second, const float* const* in, std::size_t count,
                std::size_t bands, float* const (*out)[2]) noexcept {
    count = std::min(count, maxCount);
    // Returns before any lanes are built, so no filter state moves while one band is in use.
    if (bands <= 1) {
        std::copy_n(in[0], count, out[0][0]);
        std::copy_n(in[1], count, out[0][1]);
        return;
    }
    // (low a, low b, high a, high b) per sample.
    alignas(16) float split[maxCount][4];
    SplitLanes low{first.low, second.low};
    for (std::size_t i = 0; i < count; ++i) {
        low.process(Float4(in[0][i], in[1][i], in[0][i], in[1][i])).store(split[i]);
    }
    // Stored ahead of the two-band return, so that both paths keep the low split's states.
    low.storeStates();
    if (bands == 2) {
        for (std::size_t i = 0; i < count; ++i) {
            out[0][0][i] = split[i][0];
            out[0][1][i] = split[i][1];
            out[1][0][i] = split[i][2];
            out[1][1][i] = split[i][3];
        }
        return;
    }
    // The low band through the all-pass split (its two outputs summed), the high band through the high split.
    SplitLanes allPass{first.allPass, second.allPass};
    SplitLanes high{first.high, second.high};
    for (std::size_t i = 0; i < count; ++i) {
        const float* s = split[i];
        alignas(16) float phased[4];
        alignas(16) float upper[4];
        // Both sides of the all-pass split get the low band: lanes 0 and 2 then hold the two
        // halves of signal a, lanes 1 and 3 those of b, which is why the sums below pair indices
        // two apart.
        allPass.process(Float4(s[0], s[1], s[0], s[1])).store(phased);
        high.process(Float4(s[2], s[3], s[2], s[3])).store(upper);
        out[0][0][i] = phased[0] + phased[2];
        out[0][1][i] = phased[1] + phased[3];
        out[1][0][i] = upper[0];
        out[1][1][i] = upper[1];
        out[2][0][i] = upper[2];
        out[2][1][i] = upper[3];
    }
    allPass.storeStates();
    high.storeStates();
}

} // namespace qov::varlok
