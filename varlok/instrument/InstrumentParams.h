#pragma once

// The instrument's parameter table: the chain's 158 (hit tools hidden), the kick's 52, then the modulation's
// 18. The id of every entry is its position; ids and keys end up in songs and never change once released.

#include "kit/ParamDef.h"
#include "kit/dsp/ModulationParams.h"
#include "varlok/instrument/Half.h"
#include "varlok/instrument/InstrumentParamIds.h"

#include <array>
#include <cstddef>

namespace qov::varlok {

inline constexpr std::size_t instrumentBaseParamCount = firstInstrumentModParam; // 210
inline constexpr std::size_t instrumentParamCount = instrumentBaseParamCount + kit::modulationParamCount;

using InstrumentBaseTable = std::array<kit::ParamDef, instrumentBaseParamCount>;
using InstrumentParamTable = std::array<kit::ParamDef, instrumentParamCount>;

/// [any-thread] The whole table, filled once when the module loads (before any instance exists) and
/// read-only afterwards. Every instrument instance hands it to its parameter store.
const InstrumentParamTable& instrumentParams();

/// Ids 0 to 209: the chain in instrument form with the instrument's own help for Mix and Delta, the kick's
/// ten parameters and both halves.
[[nodiscard]] InstrumentBaseTable instrumentBaseParams();

/// Writes one half's 21 definitions from `halfParam(half, HalfOffsetSource)` on, keys prefixed "main_" or
/// "offbeat_", shown names "Main " or "Offbeat ". The halves differ only there, in their defaults and in
/// the help of Source, Until Next and Level.
void addHalfParamDefs(InstrumentBaseTable& table, Half half);

} // namespace qov::varlok
