#include "varlok/effect/EffectParams.h"

namespace qov::varlok {
namespace {

std::array<kit::ParamDef, effectParamCount> buildEffectParams() {
    std::array<kit::ParamDef, kit::modulationParamCount> modulation{};
    kit::modulationParamDefs(modulation, effectFirstModParam);
    return kit::joinParamDefs(chainParamDefs(true), modulation);
}

const std::array<kit::ParamDef, effectParamCount> table = buildEffectParams();

} // namespace

const std::array<kit::ParamDef, effectParamCount>& effectParams() { return table; }

} // namespace qov::varlok
