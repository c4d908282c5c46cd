#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kit {

using ParamId = std::uint32_t;

enum class ParamUnit : std::uint32_t { Plain, Decibels, Percent, Hertz, Milliseconds, Pan, OnOff, Choice };

/// One parameter: its id (its position in the product's table), its key in the state text, its range and
/// how it reads. Tables are filled once when the module loads and stay for the whole load.
struct ParamDef {
    ParamId id = 0;
    std::string_view key;
    std::string_view name;
    ParamUnit unit = ParamUnit::Plain;
    double minimum = 0;
    double maximum = 1;
    double defaultValue = 0;
    std::span<const std::string_view> choices;
    bool logarithmic = false;
    /// A Decibels value at the minimum reads "-inf dB".
    bool minusInfinity = false;
    std::string_view help;
    /// Offered to the host as hidden instead of automatable; nothing else treats it differently.
    bool hidden = false;

    /// OnOff and Choice hold whole numbers.
    [[nodiscard]] constexpr bool stepped() const noexcept {
        return unit == ParamUnit::OnOff || unit == ParamUnit::Choice;
    }

    /// Limited to the range and, when stepped, rounded half away from zero. NaN gives the minimum.
    [[nodiscard]] double clamp(double value) const noexcept;
    /// The 0..1 position of a plain value, logarithmic where the definition says so.
    [[nodiscard]] double normalize(double plain) const noexcept;
    /// The plain value at a 0..1 position.
    [[nodiscard]] double denormalize(double position) const noexcept;
    [[nodiscard]] std::string toText(double value) const;
    /// What a user typed, in the parameter's unit; nothing when it cannot be read (NaN never can).
    [[nodiscard]] std::optional<double> fromText(std::string_view text) const;
};

/// The first definition with that id, or null.
const ParamDef* findParamDef(std::span<const ParamDef> definitions, ParamId id) noexcept;

/// Both tables one after the other, ids unchanged: each builder numbers its own part.
template <std::size_t N, std::size_t M>
constexpr std::array<ParamDef, N + M> joinParamDefs(const std::array<ParamDef, N>& first,
                                                    const std::array<ParamDef, M>& second) {
    std::array<ParamDef, N + M> joined{};
    for (std::size_t i = 0; i < N; ++i) {
        joined[i] = first[i];
    }
    for (std::size_t i = 0; i < M; ++i) {
        joined[N + i] = second[i];
    }
    return joined;
}

/// True when every definition's id equals its position, so the store can index directly.
template <std::size_t N> constexpr bool idsMatchPositions(const std::array<ParamDef, N>& definitions) {
    for (std::size_t i = 0; i < N; ++i) {
        if (definitions[i].id != i) {
            return false;
        }
    }
    return true;
}

} // namespace kit
