#pragma once

#include "varlok/chain/FilterSection.h"
#include "varlok/chain/SmoothedValue.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qov::varlok {

/// The four bands that a crossover splits a stereo sample into.
struct CrossoverBands {
    float lowLeft = 0, lowRight = 0, highLeft = 0, highRight = 0;
};

/// A fourth-order Linkwitz-Riley split of both channels, whose low and high bands sum to an all-pass. Its
/// frequency glides in log2 over 50 ms, and it fades in and out over 20 ms through an on weight that its
/// owner applies. Single precision: its frequencies stay well above the region where that would hurt.
class BassCrossover {
public:
    BassCrossover() noexcept;

    /// [main-thread] Stores the rate; the glide takes the 50 ms coefficient, the on weight the 20 ms one.
    void prepare(double sampleRateHz) noexcept;

    /// [audio-thread] Takes the switch and the frequency as targets; the owner has held `hz` to its range,
    /// and a value that is not a number leaves the frequency as it was.
    void apply(bool on, float hz) noexcept;

    /// [audio-thread] Takes them at once: no glide, no fade, cleared states.
    void applySnap(bool on, float hz) noexcept;

    /// [audio-thread] Once per sample before `split`: steps the weight and the glide; says whether the
    /// crossover runs for this sample. A silent one that stays silent clears its states instead.
    bool step() noexcept;

    /// [audio-thread] One stereo sample through both sides of the split.
    CrossoverBands split(float left, float right) noexcept;

    /// [audio-thread] `split` for a block, into `bands` as four floats per frame in the order of
    /// `CrossoverBands`; only for a steady crossover, which needs no step. The same arithmetic as `split`,
    /// with the four chains of sections side by side in one register.
    void splitBlock(const float* left, const float* right, float* bands, std::size_t count) noexcept;

    /// How much of the split signal is heard, 0..1, after the last step.
    [[nodiscard]] float weight() const noexcept { return onWeight_.current; }

    /// Off, silent and settled: `step` would return false and change nothing.
    [[nodiscard]] bool idle() const noexcept { return !on_ && onWeight_.current == 0 && log2Hz_.settled(); }

    /// On, fully faded in and settled: `step` would return true and change nothing.
    [[nodiscard]] bool steady() const noexcept { return on_ && onWeight_.current == 1 && log2Hz_.settled(); }

private:
    static constexpr std::uint32_t refreshSamples = 16;
    static constexpr std::size_t left = 0, right = 1;
    static constexpr std::size_t low1 = 0, low2 = 1, high1 = 2, high2 = 3; ///< as designLr4 orders them

    void take(bool on, float hz) noexcept;
    void updateCoefficients() noexcept;
    void clearStates() noexcept;

    double sampleRateHz_ = 48000;
    std::array<std::array<FilterSection, 4>, 2> sections_{}; ///< per channel: low 1, low 2, high 1, high 2
    SmoothedValue log2Hz_{.coefficient = 1};
    SmoothedValue onWeight_{.coefficient = 1};
    float wantedHz_ = 100;
    bool on_ = false;
    std::uint32_t refreshCountdown_ = 0;
};

} // namespace qov::varlok
