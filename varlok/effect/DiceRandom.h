#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace qov::varlok {

/// The draws of Dice and Mutate: a fresh 32-bit Mersenne Twister for each press, seeded from the press's
/// seed by its standard seeding, so the same seed on the same values always gives the same sound.
///
/// [main-thread]
class DiceRandom {
public:
    explicit DiceRandom(std::uint32_t seed) : engine_(seed) {}

    /// Uniform in [0, 1) with 53 random bits: the top 21 bits of the first output below the 32 of the second.
    double uniform() {
        const auto a = static_cast<std::uint32_t>(engine_());
        const auto b = static_cast<std::uint32_t>(engine_());
        return (b * 0x1p21 + static_cast<double>(a >> 11)) * 0x1p-53;
    }
    /// Uniform from `lo` to `hi`.
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    /// Spread evenly over the octaves from `lo` to `hi` (both positive).
    double logRange(double lo, double hi) { return lo * std::pow(hi / lo, uniform()); }
    /// A whole number from `lo` to `hi` inclusive, from the same engine.
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
    /// 1 with probability `p`, else 0: one draw.
    double chance(double p) { return uniform() < p ? 1.0 : 0.0; }

private:
    std::mt19937 engine_;
};

} // namespace qov::varlok
