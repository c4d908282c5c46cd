#pragma once

#include "kit/Geometry.h"
#include "kit/ParamDef.h"
#include "kit/ui/widgets/KeyRows.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {
class Plugin;
}
namespace kit::ui {
class View;
}

namespace qov::varlok {

/// Adds a row's widgets in the rectangle it is given.
using RowBuild = std::function<void(kit::ui::View&, kit::Plugin&, kit::ui::Rect)>;

/// One row of a page field. Grid rows are stacked from the field's bottom and their span weighs the field.
struct FieldRow {
    float height = 32;
    bool grid = false;
    int span = 1;
    RowBuild build;

    /// A plain row, 32 high.
    FieldRow(RowBuild rowBuild) : build(std::move(rowBuild)) {}
    /// A grid row.
    FieldRow(float rowHeight, int columns, RowBuild rowBuild)
        : height(rowHeight), grid(true), span(columns), build(std::move(rowBuild)) {}
};

/// One titled field of a page. A width not above 0 weighs the widest grid row's span, at least 1.
struct PageField {
    std::string title;
    std::vector<FieldRow> rows;
    float width = 0;
};

/// One knob of a knob grid; an empty label shows the parameter's name.
struct KnobEntry {
    kit::ParamId param = 0;
    std::string label;
};

/// [main-thread] Places the fields side by side in the area, 16 apart and as wide as their weights, numbers
/// their frames from `fieldNumber` on (advancing it), and builds each field's rows: grid rows from the
/// bottom up, then the others from the top down.
void layoutFields(kit::ui::View& view, kit::Plugin& plugin, kit::ui::Rect area, int& fieldNumber,
                  const std::vector<PageField>& fields);

/// A row of value keys for a choice parameter.
[[nodiscard]] FieldRow choiceRow(kit::ParamId param);
/// A row of on/off keys.
[[nodiscard]] FieldRow toggleRow(std::vector<kit::ui::Toggles::Entry> entries);
/// A grid of small knobs in `columns` columns (at least 1), in entry order.
[[nodiscard]] FieldRow knobRows(std::vector<KnobEntry> entries, int columns);

/// The stored value of a stepped parameter (a choice, a count) as a whole number: rounded half away from
/// zero and not below 0.
[[nodiscard]] std::int32_t storedStep(const kit::Plugin& plugin, kit::ParamId param);

} // namespace qov::varlok
