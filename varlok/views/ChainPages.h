#pragma once

#include "kit/Geometry.h"
#include "kit/ParamDef.h"
#include "varlok/views/ChainRecords.h"
#include "varlok/views/PageLayout.h"

#include <vector>

namespace qov::varlok {

/// [main-thread] The five chain pages, "Disto", "Bass / EQ", "FX", "Mod" and "Output", in list order. Their
/// build and overlay functions use the window only while buildChainView runs.
[[nodiscard]] std::vector<Page> chainPages(const ChainWindow& window);

/// [main-thread] Fills the "Modulation" field's content: the five source keys, then the macro knobs, each
/// with its macro key below.
void addModulation(kit::ui::View& view, kit::Plugin& plugin, kit::ui::Rect content);

/// {note "Note"}, {cents "Cents"}, {transpose "Transp"}, then the further entries.
[[nodiscard]] std::vector<KnobEntry> tunedKnobs(kit::ParamId note, kit::ParamId cents, kit::ParamId transpose,
                                                std::vector<KnobEntry> further);

/// The field of LFO 1 (index 0) or LFO 2 (1), from the first modulation parameter id.
[[nodiscard]] PageField lfoFields(kit::ParamId firstModId, int lfo);

} // namespace qov::varlok
