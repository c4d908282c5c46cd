#pragma once

// Samples compared to the bit: -0 differs from 0 and a denormal from its neighbours, which comparing the
// values would let through.

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace varlok_test {

/// The bit pattern of each sample, to compare block against block.
inline std::vector<std::uint32_t> bitsOf(std::span<const float> samples) {
    std::vector<std::uint32_t> bits;
    bits.reserve(samples.size());
    for (const float sample : samples) {
        bits.push_back(std::bit_cast<std::uint32_t>(sample));
    }
    return bits;
}

} // namespace varlok_test
