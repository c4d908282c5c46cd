#pragma once

#include "varlok/views/ChainRecords.h"

#include <vector>

namespace qov::varlok {

/// [main-thread] The modules of the "Chain" list: the listed extra pages, then the chain's eleven modules,
/// each with the page its name opens.
[[nodiscard]] std::vector<Module> chainModules(const ChainWindow& window);

/// [main-thread] Lays the chain window out from scratch into the just-cleared view: the "Chain" field with
/// the module list and the four stage views, the "Modulation" field, the "Pages" field and the open page.
/// Navigation only changes the view state and its generation; the window rebuilds at its next tick.
void buildChainView(kit::ui::View& view, const ChainWindow& window);

} // namespace qov::varlok
