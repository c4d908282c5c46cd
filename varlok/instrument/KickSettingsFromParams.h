#pragma once

#include "kit/ParamDef.h"
#include "varlok/instrument/Half.h"
#include "varlok/instrument/InstrumentParamIds.h"
#include "varlok/instrument/KickSettings.h"

#include <array>
#include <cstdint>

namespace qov::varlok {

/// Reads the instrument's parameters as the kick's settings take them. It reads through any source with
/// `double value(kit::ParamId) const` (the modulation engine, which gives the modulated value while routes
/// or links move a parameter and the stored one otherwise, or a bare parameter store), and holds only a
/// reference to it.
class KickParamReader {
public:
    template <class Source>
    explicit KickParamReader(const Source& source) noexcept
        : source_(&source), read_([](const void* from, kit::ParamId id) noexcept {
              return static_cast<const Source*>(from)->value(id);
          }) {}

    /// The current value.
    [[nodiscard]] double value(kit::ParamId id) const noexcept { return read_(source_, id); }
    /// The current value truncated toward zero (NaN gives 0).
    [[nodiscard]] std::int32_t integer(kit::ParamId id) const noexcept;
    /// The current value is above 0.5.
    [[nodiscard]] bool on(kit::ParamId id) const noexcept { return value(id) > 0.5; }
    /// The current value over 100, for percentages that the voice takes as fractions.
    [[nodiscard]] float fraction(kit::ParamId id) const noexcept {
        return static_cast<float>(value(id) / 100);
    }

    [[nodiscard]] double value(KickParam param) const noexcept { return value(paramId(param)); }
    [[nodiscard]] std::int32_t integer(KickParam param) const noexcept { return integer(paramId(param)); }
    [[nodiscard]] bool on(KickParam param) const noexcept { return on(paramId(param)); }
    [[nodiscard]] float fraction(KickParam param) const noexcept { return fraction(paramId(param)); }

private:
    const void* source_;
    double (*read_)(const void*, kit::ParamId) noexcept;
};

/// [audio-thread] The whole kick settings from the parameters, built afresh: the engine's fields, then the
/// main and the offbeat half. `drawnTables` are the halves' drawn waves in use (Main, Offbeat), null before
/// the first hand-over. Returns `out`.
KickSettings& kickSettings(const KickParamReader& params,
                           const std::array<const WaveTable*, halfCount>& drawnTables,
                           KickSettings& out) noexcept;

/// [audio-thread] One half's settings: its model's voice with the half's knobs laid over it.
[[nodiscard]] HalfSettings halfSettings(const KickParamReader& params, Half half,
                                        const WaveTable* drawnTable) noexcept;

} // namespace qov::varlok
