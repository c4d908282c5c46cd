#pragma once

// What moves what: the routes from the modulation sources and the links from the macros to the parameters
// they move. A plain value, copied whole to the audio thread.

#include "kit/ParamDef.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

/// The sources, numbered as the state text, the drag payload and the editor count them.
enum class ModSource : std::uint8_t { Lfo1 = 0, Lfo2 = 1, Env = 2, Vel = 3, Note = 4 };
inline constexpr std::size_t modSourceCount = 5;

/// "lfo1", "lfo2", "env", "vel", "note": the keys in the state text.
inline constexpr std::array<std::string_view, modSourceCount> modSourceKeys{"lfo1", "lfo2", "env", "vel",
                                                                            "note"};
/// "LFO 1", "LFO 2", "Env", "Vel", "Note": the labels on their keys.
inline constexpr std::array<std::string_view, modSourceCount> modSourceLabels{"LFO 1", "LFO 2", "Env", "Vel",
                                                                              "Note"};
/// The LFOs and the note swing -1..1; the envelope and the velocity run 0..1.
[[nodiscard]] constexpr bool isBipolar(ModSource source) noexcept {
    return source == ModSource::Lfo1 || source == ModSource::Lfo2 || source == ModSource::Note;
}

/// How a route bends its source before scaling it.
enum class ModCurve : std::uint8_t { Linear = 0, Square = 1, SquareRoot = 2, Smoothstep = 3 };
inline constexpr std::uint8_t modCurveCount = 4;

/// One source moving one parameter.
struct ModRoute {
    std::uint8_t source = 0; ///< a ModSource
    ParamId param = 0;
    float amount = 0;        ///< -1..1 of the target's normalised range
    std::uint8_t curve = 0;  ///< a ModCurve
    std::uint32_t index = 0; ///< the target's position in the product's definitions
};

/// One macro moving one parameter, by an offset that runs from `from` (macro at 0 %) to `to` (at 100 %).
struct MacroLink {
    std::int32_t macro = 0; ///< 0..7
    ParamId param = 0;
    float from = 0; ///< -1..1 of the target's normalised range
    float to = 0;
    std::uint32_t index = 0;
};

/// Which parameters a route or link may target, and where each one sits in the product's table.
///
/// [main-thread] Built at construction; read by both threads afterwards, never changed.
class ModTargets {
public:
    ModTargets(std::span<const ParamDef> definitions, ParamId firstModId, std::int32_t macroCount);

    [[nodiscard]] std::span<const ParamDef> definitions() const noexcept { return definitions_; }
    [[nodiscard]] ParamId firstModId() const noexcept { return firstModId_; }
    [[nodiscard]] std::int32_t macroCount() const noexcept { return macroCount_; }

    /// The definition's position for an id, or -1 when no definition has it.
    [[nodiscard]] std::int32_t indexOf(ParamId id) const noexcept {
        return id < indexById_.size() ? indexById_[id] : -1;
    }
    /// The modulation's own parameters (LFOs, envelope, macros) are never targets.
    [[nodiscard]] bool isModulationParam(ParamId id) const noexcept {
        return id >= firstModId_ && id - firstModId_ < 10u + static_cast<std::uint32_t>(macroCount_);
    }
    /// Mapped and not one of the modulation's own.
    [[nodiscard]] bool accepts(ParamId id) const noexcept {
        return indexOf(id) >= 0 && !isModulationParam(id);
    }
    /// The definition with exactly this key, or null.
    [[nodiscard]] const ParamDef* findKey(std::string_view key) const noexcept;

private:
    std::span<const ParamDef> definitions_;
    ParamId firstModId_ = 0;
    std::int32_t macroCount_ = 0;
    std::vector<std::int32_t> indexById_;
};

/// The reach of every route and link on one parameter, in normalised units around its stored value.
struct ModSpan {
    float down = 0;
    float up = 0;
    bool any = false;
};

struct ModMatrix {
    static constexpr std::size_t maxRoutes = 8;
    static constexpr std::size_t maxLinks = 32;

    std::array<ModRoute, maxRoutes> routes{};
    std::uint64_t routeCount = 0;
    std::array<MacroLink, maxLinks> links{};
    std::uint64_t linkCount = 0;

    /// The routes and links in use; counts beyond the arrays are read as full.
    [[nodiscard]] std::span<const ModRoute> activeRoutes() const noexcept {
        return {routes.data(), routeCount < maxRoutes ? static_cast<std::size_t>(routeCount) : maxRoutes};
    }
    [[nodiscard]] std::span<const MacroLink> activeLinks() const noexcept {
        return {links.data(), linkCount < maxLinks ? static_cast<std::size_t>(linkCount) : maxLinks};
    }
    [[nodiscard]] bool empty() const noexcept { return routeCount == 0 && linkCount == 0; }
    void clear() noexcept { *this = ModMatrix{}; }

    [[nodiscard]] bool hasRoute(std::uint8_t source, ParamId param) const noexcept;
    [[nodiscard]] bool hasLink(std::int32_t macro, ParamId param) const noexcept;
    /// Appends, unless the list is full; no test for a duplicate pair.
    bool addRoute(const ModRoute& route) noexcept;
    bool addLink(const MacroLink& link) noexcept;

    /// The reach on one parameter: bipolar routes reach both ways by |amount|, unipolar ones one way; a link
    /// reaches from min(from, to) to max(from, to).
    [[nodiscard]] ModSpan span(ParamId param) const noexcept;

    /// The "mod" entry of the state text: routes then links, one record each, joined by ";". A route reads
    /// s,<source key>,<param key>,<amount %.4g>,<curve>; a link m,<macro 1..8>,<param key>,<from>,<to>.
    [[nodiscard]] std::string toText(const ModTargets& targets) const;
    /// Appends what a "mod" text holds; malformed records, targets that are unknown or the modulation's own,
    /// and records beyond a full list are skipped. Numbers that cannot be read, or are not finite, count as
    /// 0.
    void parse(std::string_view text, const ModTargets& targets);
};

} // namespace kit
