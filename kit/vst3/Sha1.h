#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kit::vst3 {

/// SHA-1 (FIPS 180-4) of a few bytes: enough to make name-based UUIDs, nothing that needs to be secure.
std::array<std::uint8_t, 20> sha1(std::span<const std::uint8_t> bytes) noexcept;

} // namespace kit::vst3
