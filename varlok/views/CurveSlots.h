#pragma once

#include "kit/Geometry.h"
#include "kit/MenuItem.h"
#include "kit/ParamDef.h"
#include "varlok/views/ChainRecords.h"
#include "varlok/views/PageLayout.h"

#include <vector>

namespace qov::varlok {

/// [main-thread] The field of distortion stage 0 ("Disto 1") or 1 ("Disto 2"): its switches, stereo mode,
/// the two curve rows and its knobs.
[[nodiscard]] PageField stageField(const ChainWindow& window, int stage);

/// [main-thread] The row of curve b (0 A, 1 B) of a stage: the curve chooser, "Draw" and "Load".
[[nodiscard]] FieldRow curveRow(const ChainWindow& window, int stage, int b);

/// [main-thread] The popup menu of a curve parameter: the library by family, then Drawn and File.
[[nodiscard]] std::vector<kit::ui::MenuItem> curveMenu(kit::Plugin& plugin, kit::ParamId curveParam);

/// [main-thread] The curve editor over the large Transfer view, for the slot being drawn. It starts from a
/// fresh copy of that slot's drawing, whatever an earlier editor left in the view state.
void addCurveEditor(kit::ui::View& view, const ChainWindow& window, kit::ui::Rect stage);

/// Whether the large stage view carries the curve editor: a slot is being drawn on the Transfer view. The
/// stage's Glow, Trails and Freeze buttons are then left out, as they would lie over the curve's end point.
[[nodiscard]] bool curveEditorOpen(const ViewState& state);

} // namespace qov::varlok
