#pragma once

#include "varlok/chain/FilterSection.h"

#include <array>
#include <cstddef>

namespace qov::varlok {

/// A fourth-order Linkwitz-Riley crossover: low = LP2(LP1(x)), high = HP2(HP1(x)); the two sum to an
/// all-pass.
struct SplitFilter {
    std::array<FilterSection, 4> sections; ///< low-pass, low-pass, high-pass, high-pass

    void clear() noexcept;
    /// [audio-thread] Takes the coefficients of `design`, keeping its own states.
    void setCoefficients(const std::array<FilterSection, 4>& design) noexcept;
};

/// One signal into one, two or three bands. With three the low band also passes the all-pass split at the
/// high crossover, which shifts its phase as the two upper bands are shifted by their split, so the three
/// still sum to an all-pass.
struct BandSplit {
    SplitFilter low;
    SplitFilter high;
    SplitFilter allPass;

    void clear() noexcept;

    /// [audio-thread] Calls visit(z) on every filter state, in the same order for any two splits.
    template <class Visit> void visitState(Visit&& visit) noexcept {
        for (SplitFilter* filter : {&low, &high, &allPass}) {
            for (FilterSection& section : filter->sections) {
                visit(section.z1);
                visit(section.z2);
            }
        }
    }
};

/// [audio-thread] Two signals (the mid and the side, or left and right) through their splits at once:
/// `count` (at most 32) samples of in[p] into out[k][p] for the bands k = 0 .. bands - 1, low band first;
/// one band is a copy. The two signals and the low- and high-pass sides of a split run as the four lanes of
/// one vector, with exactly the arithmetic of FilterSection::process.
void splitBands(BandSplit& first, BandSplit& second, const float* const* in, std::size_t count,
                std::size_t bands, float* const (*out)[2]) noexcept;

} // namespace qov::varlok
