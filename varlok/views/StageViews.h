#pragma once

#include "kit/Geometry.h"
#include "kit/ui/widgets/FlowTrace.h"
#include "kit/ui/widgets/TransferTrace.h"
#include "varlok/views/ChainRecords.h"

#include <vector>

namespace kit {
class Plugin;
}

namespace qov::varlok {

/// [main-thread] Adds one stage with the traces of a view kind (0 Transfer, 1 In / Out, 2 Spectrum, 3 Flow).
void addStageView(kit::ui::View& view, const ChainWindow& window, const std::vector<Module>& modules,
                  int kind, kit::ui::Rect rect);

/// [main-thread] The Transfer view's traces, in drawing order, over two fresh stage curves: Disto 2 then
/// Disto 1; or, while the view state has a curve slot being drawn, that slot's drawn curve alone, with the
/// signal placed through Disto 1's whole transfer first when the slot is one of Disto 2's.
[[nodiscard]] std::vector<kit::ui::TransferTrace::Setup> transferSetups(const ChainWindow& window);

/// [main-thread] One Flow block per module, in list order: lit while any of the module's LED parameters is
/// on (stored), always for a module without any.
[[nodiscard]] std::vector<kit::ui::FlowTrace::Block> flowBlocks(kit::Plugin& plugin,
                                                                const std::vector<Module>& modules);

} // namespace qov::varlok
