#include "kit/Plugin.h"
#include "kit/ui/Draw.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/Button.h"
#include "kit/ui/widgets/ShapeAccess.h"
#include "kit/ui/widgets/ShapeEditor.h"
#include "kit/ui/widgets/ShapeKeys.h"
#include "varlok/chain/Chain.h"
#include "varlok/chain/curves/CurveSlots.h"
#include "varlok/views/CurveSlots.h"
#include "varlok/views/ViewState.h"

#include <cstddef>
#include <cstdint>

namespace qov::varlok {

namespace {

constexpr const char* doneHelp = "Stops drawing: the curve stays as drawn (Drawn).";

std::int64_t revisionOf(const CurveSlots& slots) {
    return static_cast<std::int64_t>(slots.revision());
}

/// The editor works on the view state's copy of the slot's drawing: taken again whenever the slots moved on
/// (a state load, a preset, an undo), and handed back to the slot after every edit.
kit::ui::ShapeAccess slotAccess(CurveSlots& slots, ViewState& state, std::size_t slot) {
    return {
        .shape = [&slots, &state, slot]() -> kit::Shape& {
            if (revisionOf(slots) != state.shapeRevision) {
                state.shape = slots.drawn(slot);
                state.shapeRevision = revisionOf(slots);
            }
            return state.shape;
        },
        .changed =
            [&slots, &state, slot] {
                slots.setDrawn(slot, state.shape);
                state.shapeRevision = revisionOf(slots);
            },
        .position = [] { return -1.0; },
        .active = [&state] { return state.freeDraw; },
    };
}

} // namespace

void addCurveEditor(kit::ui::View& view, const ChainWindow& window, kit::ui::Rect stage) {
    ViewState& state = *window.state;
    if (state.drawing < 0 || static_cast<std::size_t>(state.drawing) >= curveSlotCount) {
        return;
    }
    const auto slot = static_cast<std::size_t>(state.drawing);
    CurveSlots& slots = window.chain->curveSlots();
    // A frame drawn by the editor of the slot drawn before may have copied that slot's shape since "Draw"
    // moved on: start from this slot's own.
    state.shape = slots.drawn(slot);
    state.shapeRevision = revisionOf(slots);

    view.add<kit::ui::ShapeEditor>(kit::ui::plotRect(stage), slotAccess(slots, state, slot),
                                   window.plugin->stage());
    view.add<kit::ui::ShapeKeys>(kit::ui::Rect{stage.x + 8, stage.y + 8, 264, 32},
                                 slotAccess(slots, state, slot),
                                 [&state] { state.freeDraw = !state.freeDraw; });
    view.add<kit::ui::Button>(kit::ui::Rect{stage.x + 280, stage.y + 8, 64, 32}, "Done", doneHelp, [&state] {
        state.drawing = -1;
        ++state.generation;
    });
}

} // namespace qov::varlok
