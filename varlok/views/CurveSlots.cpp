/*
 * Builds the field of a distortion stage, with a chooser, "Draw" and "Load" for each of its two
 * curves, and the menu that lists the curves. "Draw" works through ViewState: it names the slot
 * being drawn and asks for a rebuild, and curveEditorOpen tells the builder whether the editor has
 * the stage. "Load" asks the view for a file and hands the path to loadIntoSlot, which leaves any
 * error for the chooser. Slots are numbered 2 x stage + b throughout.
 */
#include "varlok/views/CurveSlots.h"

#include "kit/Plugin.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/Button.h"
#include "varlok/chain/Chain.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/chain/curves/CurveFile.h"
#include "varlok/chain/curves/CurveSlots.h"
#include "varlok/chain/curves/CurveTable.h"
#include "varlok/views/CurveChooser.h"
#include "varlok/views/ViewState.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace qov::varlok {

namespace {

// In a row 300 wide the chooser gets 300 - 2 x 48 = 204, "Draw" starts at 212 and "Load" at 260.
constexpr float buttonWidth = 40;
constexpr float buttonGap = 8;

constexpr const char* drawHelp =
    "Draws this curve by hand over the transfer curve (it becomes Drawn): drag its points, press for a new "
    "one, or switch Draw on and paint. Press again, or Done, when it is right.";
constexpr const char* loadHelp =
    "Loads a curve file (.zentucurve) or a WAV read as a curve into this slot (it becomes File). It is kept "
    "inside the project. A file dropped onto the curve's name does the same.";

/// "Draw" on slot n: drawing moves to the slot (which becomes Drawn), or stops on the slot being drawn.
/// Either way the Transfer view comes up large and the editor rebuilds, with the curve editor when drawing.
void pressDraw(kit::Plugin& plugin, ViewState& state, int slot, kit::ParamId curveParam) {
    // Stopping leaves the parameter on Drawn, so the finished curve stays in use. A press on
    // another slot's button moves the drawing there without a stop in between.
    if (state.drawing == slot) {
        state.drawing = -1;
    } else {
        state.drawing = slot;
        plugin.setParamWithGesture(curveParam, static_cast<double>(drawnCurveChoice));
    }
    // curveEditorOpen is false in any other view, so drawing would go on unseen without this.
    state.view = ViewState::Transfer;
    // Marks the shape copied into the view state as out of date, so that the editor fetches the
    // slot's drawing again.
    state.shapeRevision = -1;
    ++state.generation;
}

} // namespace

// Both stages lay out their parameters in the same order, so one set of offsets from the stage's
// first id serves both. Any stage other than 0 is titled "Disto 2".
PageField stageField(const ChainWindow& window, int stage) {
    const kit::ParamId first = distoStageFirstParam(stage);
    return {stage == 0 ? "Disto 1" : "Disto 2",
            {toggleRow({{first + DistoOffsetOn, "On"}, {first + DistoOffsetAutoGain, "Auto Gain"}}),
             choiceRow(first + DistoOffsetStereo), curveRow(window, stage, 0), curveRow(window, stage, 1),
             knobRows({{first + DistoOffsetDrive, "Drive"},
                       {first + DistoOffsetMorph, "Morph"},
                       {first + DistoOffsetBias, "Bias"},
                       {first + DistoOffsetTrim, "Trim"}},
                      4)},
            0};
}

FieldRow curveRow(const ChainWindow& window, int stage, int b) {
    // The row outlives the window record it was made from: it keeps only what lives in the plug-in.
    return FieldRow([plugin = window.plugin, slots = &window.chain->curveSlots(), state = window.state, stage,
                     b](kit::ui::View& view, kit::Plugin&, kit::ui::Rect r) {
        // Must agree with curveSlotIndex, since state.drawing is later used as a slot index: stage
        // 1 with b 1 gives 3.
        const int slot = 2 * stage + b;
        const kit::ParamId curveParam = curveParamOf(stage, b);
        view.add<CurveChooser>(*plugin, view, *slots, *state, stage, b != 0,
                               kit::ui::Rect{r.x, r.y, r.w - 2 * (buttonWidth + buttonGap), r.h});
        view.add<kit::ui::Button>(
            kit::ui::Rect{r.x + r.w - 2 * buttonWidth - buttonGap, r.y, buttonWidth, r.h}, "Draw", drawHelp,
            [plugin, state, slot, curveParam] { pressDraw(*plugin, *state, slot, curveParam); });
        // Only the button's own callback holds the view, to ask for the file. The inner one, which
        // runs with the answer, holds just the plug-in's objects and the slot's numbers.
        view.add<kit::ui::Button>(
            kit::ui::Rect{r.x + r.w - buttonWidth, r.y, buttonWidth, r.h}, "Load", loadHelp,
            [requests = &view, plugin, slots, state, stage, b] {
                // The answer may come after a rebuild: it holds nothing of the view's widgets.
                requests->openFile({std::string(curveFileFilter.first), std::string(curveFileFilter.second)},
                                   [plugin, slots, state, stage, b](const std::filesystem::path& path) {
                                       // The error goes into the view state, so a chooser built
                                       // while the file dialog was open can still show it.
                                       loadIntoSlot(*plugin, *slots, *state, stage, b, path);
                                   });
            });
    });
}

std::vector<kit::ui::MenuItem> curveMenu(kit::Plugin& plugin, kit::ParamId curveParam) {
    // Read once, so the check marks show the choice at the moment the menu is made.
    const auto current = static_cast<std::size_t>(storedStep(plugin, curveParam));
    // Returns a separate action for each entry, with the index copied in, as the loop variable is
    // gone when an entry is pressed.
    const auto choose = [&plugin, curveParam](std::size_t index) {
        return [&plugin, curveParam, index] {
            plugin.setParamWithGesture(curveParam, static_cast<double>(index));
        };
    };
    const std::span<const CurveInfo> library = curveLibrary();
    std::vector<kit::ui::MenuItem> items;
    // This list sets the order of the submenus. A library curve of a family not named here would
    // not appear in the menu.
    for (const CurveFamily family :
         {CurveFamily::Clip, CurveFamily::Fold, CurveFamily::Rectify, CurveFamily::Crush}) {
        std::vector<kit::ui::MenuItem> curves;
        bool holdsCurrent = false;
        for (std::size_t index = 0; index < library.size(); ++index) {
            // The index stays the one in the whole library, because that is the parameter's value:
            // if the first Fold curve is library entry 5, its item sets 5, not 0.
            if (library[index].family == family) {
                holdsCurrent = holdsCurrent || index == current;
                curves.push_back(kit::ui::MenuItem::check(std::string(library[index].name), index == current,
                                                          choose(index)));
            }
        }
        std::string label(curveFamilyName(family));
        // Marks the family that holds the current curve, which can be seen before its submenu is
        // opened. With Drawn or File chosen, no family has the mark.
        if (holdsCurrent) {
            label += " *";
        }
        items.push_back(kit::ui::MenuItem::submenu(std::move(label), std::move(curves)));
    }
    items.push_back(kit::ui::MenuItem::separator());
    // This and the next entry only set the parameter: unlike the buttons, they open neither the
    // editor nor a file dialog.
    items.push_back(kit::ui::MenuItem::check("Drawn", current == drawnCurveChoice, choose(drawnCurveChoice)));
    items.push_back(kit::ui::MenuItem::check("File", current == fileCurveChoice, choose(fileCurveChoice)));
    return items;
}

// All three conditions count: a drawing of -1 means none, and a slot number kept while another
// view is large does not open the editor. The sign is tested before the cast to an unsigned type.
bool curveEditorOpen(const ViewState& state) {
    return state.view == ViewState::Transfer && state.drawing >= 0 &&
           static_cast<std::size_t>(state.drawing) < curveSlotCount;
}

} // namespace qov::varlok
