/*
 * Turns descriptions of fields and rows into placed widgets. A row holds its height and a closure
 * that adds its widgets, so a page can list its rows before any rectangle is known; layoutFields
 * then works out the frames and calls each closure once with its place. The row makers below
 * capture their arguments by value, because they have returned by the time the row is built.
 */
#include "varlok/views/PageLayout.h"

#include "kit/Plugin.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/Field.h"
#include "kit/ui/widgets/Knob.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qov::varlok {

namespace {

constexpr float fieldGap = 16;
constexpr float rowGap = 8;
constexpr float knobGap = 8;

// A width above 0 wins over the rows. Otherwise plain rows count 1 and grids their columns, so a
// toggle row above a grid of three columns weighs 3.
float weight(const PageField& field) {
    if (field.width > 0) {
        return field.width;
    }
    int widest = 1;
    for (const FieldRow& row : field.rows) {
        widest = std::max(widest, row.grid ? row.span : 1);
    }
    return static_cast<float>(widest);
}

} // namespace

void layoutFields(kit::ui::View& view, kit::Plugin& plugin, kit::ui::Rect area, int& fieldNumber,
                  const std::vector<PageField>& fields) {
    // Without this return the unsigned size() - 1 below would wrap and the total weight to divide
    // by would be 0.
    if (fields.empty()) {
        return;
    }
    float totalWeight = 0;
    for (const PageField& field : fields) {
        totalWeight += weight(field);
    }
    const float usable = area.w - fieldGap * static_cast<float>(fields.size() - 1);
    float x = area.x;
    for (const PageField& field : fields) {
        const kit::ui::Rect frame{x, area.y, weight(field) * usable / totalWeight, area.h};
        const auto& added = view.add<kit::ui::Field>(frame, field.title, fieldNumber++);
        const kit::ui::Rect content = added.content();
        float bottom = content.y + content.h;
        // Walking backwards puts the last grid row at the very bottom and keeps the listed order
        // on screen. The plain rows start from the top on their own count, so the field has to be
        // high enough for both stacks.
        for (auto row = field.rows.rbegin(); row != field.rows.rend(); ++row) {
            if (row->grid) {
                row->build(view, plugin, {content.x, bottom - row->height, content.w, row->height});
                bottom -= row->height + rowGap;
            }
        }
        float top = content.y;
        for (const FieldRow& row : field.rows) {
            if (!row.grid) {
                row.build(view, plugin, {content.x, top, content.w, row.height});
                top += row.height + rowGap;
            }
        }
        x = frame.x + frame.w + fieldGap;
    }
}

FieldRow choiceRow(kit::ParamId param) {
    return FieldRow([param](kit::ui::View& view, kit::Plugin& plugin, kit::ui::Rect rect) {
        view.add<kit::ui::Choice>(plugin, param, rect);
    });
}

FieldRow toggleRow(std::vector<kit::ui::Toggles::Entry> entries) {
    return FieldRow(
        [entries = std::move(entries)](kit::ui::View& view, kit::Plugin& plugin, kit::ui::Rect rect) {
            view.add<kit::ui::Toggles>(plugin, rect, entries);
        });
}

FieldRow knobRows(std::vector<KnobEntry> entries, int columns) {
    columns = std::max(columns, 1);
    const auto count = static_cast<int>(entries.size());
    // Rounds up: 5 entries in 3 columns give (5 + 2) / 3 = 2 rows, with one gap between them. No
    // entries give no rows and a height of 0.
    const int rows = (count + columns - 1) / columns;
    const float column = kit::ui::Knob::columnHeight(true);
    const float height =
        static_cast<float>(rows) * column + static_cast<float>(std::max(rows - 1, 0)) * knobGap;
    return FieldRow(height, columns,
                    [entries = std::move(entries), columns, column](kit::ui::View& view, kit::Plugin& plugin,
                                                                    kit::ui::Rect rect) {
                        const auto gaps = static_cast<float>(columns - 1) * knobGap;
                        const float width = (rect.w - gaps) / static_cast<float>(columns);
                        for (std::size_t i = 0; i < entries.size(); ++i) {
                            const auto at = static_cast<int>(i);
                            const int row = at / columns;
                            // Fills row by row: with 3 columns, entry 4 lands in row 1, column 1,
                            // the middle of the second row.
                            const float x = rect.x + (width + knobGap) * static_cast<float>(at % columns);
                            const float y = rect.y + (column + knobGap) * static_cast<float>(row);
                            view.add<kit::ui::Knob>(plugin, entries[i].param,
                                                    kit::ui::Rect{x, y, width, column}, true,
                                                    entries[i].label);
                        }
                    });
}

std::int32_t storedStep(const kit::Plugin& plugin, kit::ParamId param) {
    // A stored 2.5 becomes 3 and -1 becomes 0. With 0.0 as the first argument, max also turns a
    // NaN into 0.
    return static_cast<std::int32_t>(std::max(0.0, std::round(plugin.params().value(param))));
}

} // namespace qov::varlok
