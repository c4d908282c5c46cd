#pragma once

#include <cstddef>
#include <cstdint>

namespace qov::varlok {

/// The instrument's two kick halves. It indexes every per-half member: the engine's halves, their settings,
/// sample slots, drawn waves and pages.
enum class Half : std::int32_t { Main = 0, Offbeat = 1 };

inline constexpr std::size_t halfCount = 2;

[[nodiscard]] constexpr std::size_t halfIndex(Half half) noexcept {
    return half == Half::Offbeat ? 1 : 0;
}

} // namespace qov::varlok
