/*
 * Fills the stage with the traces of the chosen view: transfer curves, waveforms, spectra or the
 * signal flow. The traces take their signal from the chain's scopes and rings, and their curves,
 * colours and on states from closures evaluated when called, so parameter changes need no rebuild
 * here. Plug-in and chain are held by reference and must outlive the traces.
 */
#include "varlok/views/StageViews.h"

#include "kit/Plugin.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/SpectrumTrace.h"
#include "kit/ui/widgets/Stage.h"
#include "kit/ui/widgets/WaveformTrace.h"
#include "varlok/chain/Chain.h"
#include "varlok/chain/curves/CurveSlots.h"
#include "varlok/views/StageCurve.h"
#include "varlok/views/ViewState.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace qov::varlok {

namespace {

/// The In / Out view folds each waveform over one beat, so every kick starts at the left edge.
constexpr double beatsPerCycle = 1;

NVGcolor dimColour() {
    return kit::ui::themeColour(kit::ui::palette::mutedText);
}
NVGcolor accentColour() {
    return kit::ui::themeColour(kit::ui::currentTheme().accent);
}
/// Disto 2's curve: the theme's text colour, which every theme makes its accent too, so it is drawn at a
/// lower alpha to be the softer curve that the view's help promises.
constexpr float softerAlpha = 0.55f;
NVGcolor softerTextColour() {
    return kit::ui::themeColour(kit::ui::currentTheme().text, softerAlpha);
}

// Both traces get the same one-beat cycle, so input and output line up. The input is dimmed and
// its playhead switched off, which leaves the output's settings at their defaults.
void addWaveforms(kit::ui::Stage& stage, const Chain& chain) {
    const auto oneBeat = [] { return beatsPerCycle; };
    auto& input = stage.add<kit::ui::WaveformTrace>(chain.inputScope(), oneBeat);
    input.colour = dimColour;
    input.showPlayhead = false;
    stage.add<kit::ui::WaveformTrace>(chain.outputScope(), oneBeat);
}

void addSpectra(kit::ui::Stage& stage, const Chain& chain) {
    stage.add<kit::ui::SpectrumTrace>(chain.inputRing(), 0, dimColour);
    stage.add<kit::ui::SpectrumTrace>(chain.outputRing(), 1, accentColour);
}

} // namespace

std::vector<kit::ui::TransferTrace::Setup> transferSetups(const ChainWindow& window) {
    kit::Plugin& plugin = *window.plugin;
    const CurveSlots& slots = window.chain->curveSlots();
    // Shared ownership keeps the two stage curves alive as long as a closure uses them. It also
    // lets both setups work on one table copy per stage, so a changed curve is copied once and not
    // for each trace.
    auto first = std::make_shared<StageCurve>(plugin, slots, 0);
    auto second = std::make_shared<StageCurve>(plugin, slots, 1);
    // Disto 2 hears what Disto 1 made of the input.
    const auto throughBoth = [first, second](float x) { return second->drive(first->transfer(x)); };

    std::vector<kit::ui::TransferTrace::Setup> setups;
    // A missing view state counts as not drawing, the same as a negative slot number.
    const std::int32_t drawing = window.state != nullptr ? window.state->drawing : -1;
    if (drawing >= 0 && static_cast<std::size_t>(drawing) < curveSlotCount) {
        const auto slot = static_cast<std::size_t>(drawing);
        kit::ui::TransferTrace::Setup drawn;
        // Reads the slot's drawing directly instead of the stage's chosen curves, so the line
        // shown is the one being edited even while the stage has another curve selected or is
        // morphed.
        drawn.curve = [&slots, slot](float x) { return slotCurveAt(slots, slot, x); };
        // Slots 0 and 1 are curves A and B of Disto 1; later slots belong to Disto 2 and need the
        // input as it arrives there.
        if (slot < 2) {
            drawn.input = [first](float x) { return first->drive(x); };
        } else {
            drawn.input = throughBoth;
        }
        drawn.grid = true;
        setups.push_back(std::move(drawn));
        return setups;
    }

    // Disto 2 goes into the list before Disto 1, and addStageView adds the traces in this order.
    // The grid is requested by Disto 1's setup alone, so it is not asked for twice.
    kit::ui::TransferTrace::Setup disto2;
    disto2.curve = [second](float x) { return second->shape(x); };
    disto2.input = throughBoth;
    disto2.enabled = [second] { return second->isOn(); };
    disto2.colour = softerTextColour;
    setups.push_back(std::move(disto2));

    kit::ui::TransferTrace::Setup disto1;
    disto1.curve = [first](float x) { return first->shape(x); };
    disto1.input = [first](float x) { return first->drive(x); };
    disto1.enabled = [first] { return first->isOn(); };
    disto1.grid = true;
    setups.push_back(std::move(disto1));
    return setups;
}

std::vector<kit::ui::FlowTrace::Block> flowBlocks(kit::Plugin& plugin, const std::vector<Module>& modules) {
    std::vector<kit::ui::FlowTrace::Block> blocks;
    blocks.reserve(modules.size());
    for (const Module& module : modules) {
        // A module without switch parameters counts as on; otherwise one value above 0.5 is
        // enough, so switches at 0, 1 and 0 light the block. The ids are copied into the closure
        // because it can be called after the module list is gone.
        blocks.push_back({module.name, [&plugin, params = module.params] {
                              return params.empty() || std::any_of(params.begin(), params.end(), [&](int id) {
                                         return plugin.params().value(static_cast<kit::ParamId>(id)) > 0.5;
                                     });
                          }});
    }
    return blocks;
}

void addStageView(kit::ui::View& view, const ChainWindow& window, const std::vector<Module>& modules,
                  int kind, kit::ui::Rect rect) {
    auto& stage = view.add<kit::ui::Stage>(view, rect, window.plugin->stage());
    const Chain& chain = *window.chain;
    switch (kind) {
    case ViewState::Transfer:
        // The returned list lives until the loop ends, so each setup can be moved out of it into
        // its trace.
        for (kit::ui::TransferTrace::Setup& setup : transferSetups(window)) {
            stage.add<kit::ui::TransferTrace>(chain.preRing(), std::move(setup));
        }
        break;
    case ViewState::InOut:
        addWaveforms(stage, chain);
        break;
    case ViewState::Spectrum:
        addSpectra(stage, chain);
        break;
    case ViewState::Flow:
        stage.add<kit::ui::FlowTrace>(chain.inputScope(), flowBlocks(*window.plugin, modules));
        break;
    default:
        break; // an unknown kind shows the empty stage
    }
}

} // namespace qov::varlok
