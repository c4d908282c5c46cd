#pragma once

#include "kit/ParamDef.h"

#include <cstddef>
#include <span>

namespace kit {

inline constexpr std::size_t modulationParamCount = 18;

/// The modulation's own parameters, as offsets from the product's first modulation id (the id of lfo1_rate).
/// They are never modulated themselves.
enum ModParam : ParamId {
    Lfo1Rate = 0,
    Lfo1Hz,
    Lfo1Shape,
    Lfo1Retrigger,
    Lfo2Rate,
    Lfo2Hz,
    Lfo2Shape,
    Lfo2Retrigger,
    EnvAttack,
    EnvRelease,
    Macro1,
    Macro2,
    Macro3,
    Macro4,
    Macro5,
    Macro6,
    Macro7,
    Macro8,
};
static_assert(Macro8 + 1 == modulationParamCount);
/// LFO 2's parameters follow LFO 1's at this distance.
inline constexpr ParamId lfoParamStride = Lfo2Rate - Lfo1Rate;

/// Fills the 18 definitions with ids firstId + 0 .. firstId + 17, the same in both products.
void modulationParamDefs(std::span<ParamDef, modulationParamCount> definitions, ParamId firstId);

} // namespace kit
