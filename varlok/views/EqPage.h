#pragma once

#include "kit/Geometry.h"
#include "kit/ParamDef.h"
#include "varlok/views/ChainRecords.h"
#include "varlok/views/PageLayout.h"

#include <string>

namespace qov::varlok {

struct EqSettings;

/// [main-thread] The "Bass / EQ" page: the "Bass" field, then the Pre EQ and the EQ fields.
void buildBassEqPage(const ChainWindow& window, kit::ui::View& view, kit::ui::Rect area, int firstField);

/// [main-thread] The page's overlay: the EQ curves over the Spectrum view; nothing over the others.
void addBassEqOverlay(kit::ui::View& view, kit::Plugin& plugin, kit::ui::Rect stage, int shown);

/// [main-thread] The field of one EQ (index 0 the Pre EQ, 1 the EQ) from its first parameter, showing the
/// band tab selected in the view state.
[[nodiscard]] PageField eqField(const ChainWindow& window, std::string title, kit::ParamId first, int index);

/// [main-thread] One EQ curve over the rectangle with the three band sets.
void addEqCurves(kit::ui::View& view, kit::Plugin& plugin, kit::ui::Rect rect);

/// [main-thread] The settings of the EQ whose parameters start at `first`, as stored now.
[[nodiscard]] EqSettings readEqSettings(const kit::Plugin& plugin, kit::ParamId first);

} // namespace qov::varlok
