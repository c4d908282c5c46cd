#pragma once

#include "kit/ParamDef.h"
#include "kit/dsp/ModulationParams.h"
#include "varlok/chain/ChainParams.h"

#include <array>

namespace qov::varlok {

/// The effect's parameters: the chain's 158, none hidden, then the modulation's 18 from this id on.
inline constexpr kit::ParamId effectFirstModParam = chainParamCount;
inline constexpr std::size_t effectParamCount = chainParamCount + kit::modulationParamCount;

/// The table, filled once when the module loads and shared by every instance.
const std::array<kit::ParamDef, effectParamCount>& effectParams();

} // namespace qov::varlok
