#include "varlok/effect/EffectParams.h"

namespace qov::varlok {
namespace {

std::array<kit::ParamDef, effectParamCount> buildEffectParams() {
    std::array<kit::ParamDef, kit::modulationParamCount> modulation{};
    kit::modulationParamDefs(modulation, effectFirstModParam);
    return kit::joinParamDefs(chainParamDefs(true), modulation);
}

} // namespace

const std::array<kit::ParamDef, effectParamCount>& effectParams() {
    static const std::array<kit::ParamDef, effectParamCount> table = buildEffectParams(); // built once
    return table;
}

namespace {
// Fills the table while the module loads, so no instance ever waits for it. What it allocates cannot run
// out at that point; were it to, no host call would be there to tell.
[[maybe_unused]] const auto& loadedTable = effectParams(); // NOLINT(cert-err58-cpp)
} // namespace

} // namespace qov::varlok
