/*
 * Describes the chain's pages as data plus callbacks: chainPages() returns the list, and each page
 * carries one callback that lays out its fields and, where it has one, another that draws over the
 * stage. The field lists are built inside the callbacks, at the time a page is laid out, from the
 * window, the plugin and the chain. Those are held by pointer or reference, so they must outlive
 * the pages and the widgets made from them. addModulation() stands apart and places the modulation
 * source keys and the macro knobs directly into a view.
 */
#include "varlok/views/ChainPages.h"

#include "kit/Plugin.h"
#include "kit/dsp/Modulation.h"
#include "kit/dsp/ModulationParams.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/Display.h"
#include "kit/ui/widgets/FrequencyLines.h"
#include "kit/ui/widgets/KeyRows.h"
#include "kit/ui/widgets/Knob.h"
#include "kit/ui/widgets/Meter.h"
#include "kit/ui/widgets/MeterScale.h"
#include "kit/ui/widgets/ModMatrixList.h"
#include "kit/ui/widgets/ModSourceKey.h"
#include "kit/ui/widgets/ToggledKnob.h"
#include "varlok/chain/Chain.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/views/CurveSlots.h"
#include "varlok/views/EqPage.h"
#include "varlok/views/ViewState.h"

#include <algorithm>
#include <string>
#include <utility>

namespace qov::varlok {

namespace {

using kit::ui::Rect;
using kit::ui::View;

/// The height of a field's content when the field fills the page area.
float fullRowHeight(Rect area) {
    // Serves the fields made of one custom row: the matrix, the output and the meters. An area 334
    // high gives them 300.
    return area.h - 34;
}

std::vector<PageField> distoFields(const ChainWindow& window) {
    return {
        {"Input",
         {knobRows({{InputGain, "Input"}, {Oversampling, "Live OS"}, {RenderOversampling, "Render OS"}}, 1)},
         1.25f},
        stageField(window, 0),
        stageField(window, 1),
        {"Bands",
         {choiceRow(DistoBands),
          toggleRow({{DistoBand1On, "Low"}, {DistoBand2On, "Mid"}, {DistoBand3On, "High"}}),
          knobRows({{DistoBand1Drive, "Low"}, {DistoBand2Drive, "Mid"}, {DistoBand3Drive, "High"}}, 3),
          knobRows({{SplitLow, "Split 1"}, {SplitHigh, "Split 2"}}, 2)},
         2.75f},
    };
}

/// The split lines over the spectrum, each shown while enough bands are in use.
void addSplitLines(View& view, kit::Plugin& plugin, Rect stage) {
    // Returns a test that reads the stored band choice whenever it is called, so the lines follow
    // the choice without a rebuilt view. The choice counts from 0: step 1 means two bands and
    // shows Split 1, step 2 means three and shows both. `bands` is captured by value because it
    // ends with the outer call.
    const auto bandsAtLeast = [&plugin](double bands) {
        return [&plugin, bands] { return storedStep(plugin, DistoBands) + 1 >= bands; };
    };
    std::vector<kit::ui::FrequencyLines::Line> lines;
    lines.push_back({.param = SplitLow, .label = "Split 1", .visible = bandsAtLeast(2)});
    lines.push_back({.param = SplitHigh, .label = "Split 2", .visible = bandsAtLeast(3)});
    view.add<kit::ui::FrequencyLines>(plugin, stage, std::move(lines));
}

std::vector<PageField> fxFields() {
    FieldRow phaserHead([](View& view, kit::Plugin& plugin, Rect row) {
        // The toggle takes a third of a narrow row and at most 64 of a wide one; the choice gets
        // the rest after a gap of 8. A row of 150 splits into 50 and 92, a row of 300 into 64 and
        // 228.
        const float toggleWidth = std::min(64.0f, row.w / 3);
        view.add<kit::ui::Toggle>(plugin, PhaserOn, Rect{row.x, row.y, toggleWidth, row.h}, "On");
        view.add<kit::ui::Choice>(plugin, PhaserMode,
                                  Rect{row.x + toggleWidth + 8, row.y, row.w - toggleWidth - 8, row.h});
    });
    return {
        {"Feedback",
         {toggleRow({{FeedbackOn, "On"}, {FeedbackFollow, "Follow"}}),
          knobRows(tunedKnobs(FeedbackNote, FeedbackCents, FeedbackTranspose,
                              {{FeedbackAmount, "Amount"},
                               {FeedbackDrive, "Drive"},
                               {FeedbackDamping, "Damping"},
                               {FeedbackTone, "Tone"},
                               {FeedbackMix, "Mix"}}),
                   3)}},
        {"Ring",
         {toggleRow({{RingOn, "On"}, {RingFollow, "Follow"}}),
          knobRows(tunedKnobs(RingNote, RingCents, RingTranspose, {{RingRatio, "Ratio"}, {RingMix, "Mix"}}),
                   2)}},
        {"Comb",
         {toggleRow({{CombOn, "On"}, {CombFollow, "Follow"}, {CombNegative, "Neg"}}),
          knobRows(
              tunedKnobs(CombNote, CombCents, CombTranspose, {{CombResonance, "Reso"}, {CombMix, "Mix"}}),
              2)}},
        {"Phaser",
         {std::move(phaserHead), knobRows({{PhaserStages, "Stages"},
                                           {PhaserRate, "Rate"},
                                           {PhaserHz, "Hz"},
                                           {PhaserDepth, "Depth"},
                                           {PhaserFeedback, "Fdbk"},
                                           {PhaserCentre, "Centre"},
                                           {PhaserDelay, "Delay"},
                                           {PhaserSpread, "Spread"},
                                           {PhaserMix, "Mix"}},
                                          3)}},
    };
}

// The modulation's parameters are reached as offsets from `firstModId`, so these fields do not
// depend on where a plugin places them among its own.
std::vector<PageField> modFields(kit::ParamId firstModId, float rowHeight) {
    return {
        lfoFields(firstModId, 0),
        lfoFields(firstModId, 1),
        {"Envelope",
         {knobRows({{firstModId + kit::EnvAttack, "Attack"}, {firstModId + kit::EnvRelease, "Release"}}, 1)},
         1.5f},
        {"Matrix",
         {FieldRow(rowHeight, 1,
                   [](View& view, kit::Plugin& plugin, Rect row) {
                       // The list gets the whole row and with it the full height of the page's
                       // field.
                       view.add<kit::ui::ModMatrixList>(plugin, row);
                   })},
         6},
    };
}

// `source` comes by value and is moved into the meters' row, because that row is built after this
// function may have returned. The chain is captured by reference and has to live as long as the
// meters, which hold pointers to its peaks.
std::vector<PageField> outputFields(Chain& chain, std::string source, float rowHeight) {
    FieldRow outputRow(rowHeight, 2, [](View& view, kit::Plugin& plugin, Rect row) {
        // Two columns with a gap of 8: a row of 208 gives 100 each, the second starting at 108.
        // The gain knob is set against the bottom of the row, while the Mix and Delta pair
        // receives the full height.
        const float half = (row.w - 8) / 2;
        const float knob = kit::ui::Knob::columnHeight(true);
        view.add<kit::ui::Knob>(plugin, OutputGain, Rect{row.x, row.y + row.h - knob, half, knob}, true,
                                "Output");
        kit::ui::addToggledKnob(view, plugin, Mix, Delta, Rect{row.x + half + 8, row.y, half, row.h});
    });
    FieldRow metersRow(
        rowHeight, 1, [&chain, source = std::move(source)](View& view, kit::Plugin&, Rect row) {
            // One layout serves both meters and the scale, which keeps the scale's marks level
            // with the segments.
            const auto layout =
                kit::ui::Meter::Layout::fit({.segments = 24, .segmentSize = 6, .compact = false}, row.h - 14);
            // The panel spans the row, and the meters and the scale divide its width without
            // overlapping. In a row of 200 the input meter covers 4 to 36, the scale 36 to 164 and
            // the output meter 164 to 196.
            view.add<kit::ui::Display>(Rect{row.x, row.y, row.w, layout.panelHeight()});
            view.add<kit::ui::Meter>(Rect{row.x + 4, row.y, 32, layout.meterHeight()}, source,
                                     &chain.inputPeak(0), &chain.inputPeak(1), layout);
            view.add<kit::ui::MeterScale>(Rect{row.x + 36, row.y, row.w - 72, layout.meterHeight()}, layout);
            view.add<kit::ui::Meter>(Rect{row.x + row.w - 36, row.y, 32, layout.meterHeight()}, "Out",
                                     &chain.outputPeak(0), &chain.outputPeak(1), layout);
        });
    return {
        {"Gate",
         {toggleRow({{GateOn, "On"}}), choiceRow(GateKey),
          knobRows({{GateThreshold, "Thresh"},
                    {GateHysteresis, "Hyst"},
                    {GateAttack, "Attack"},
                    {GateHold, "Hold"},
                    {GateRelease, "Release"},
                    {GateRange, "Range"}},
                   3)}},
        {"Limiter",
         {toggleRow({{LimiterOn, "On"}, {TruePeak, "True Peak"}}), toggleRow({{AutoRelease, "Auto Release"}}),
          knobRows({{Ceiling, "Ceiling"}, {LimiterRelease, "Release"}}, 2)}},
        {"Output", {std::move(outputRow)}},
        {"Meters", {std::move(metersRow)}, 1.5f},
    };
}

} // namespace

// Puts the three pitch knobs first and in the same order for each effect that can be tuned, then
// the effect's own: Feedback ends up with 3 + 5 = 8 knobs, Ring and Comb with 3 + 2 = 5. `further`
// is taken by value so that its entries can be moved out.
std::vector<KnobEntry> tunedKnobs(kit::ParamId note, kit::ParamId cents, kit::ParamId transpose,
                                  std::vector<KnobEntry> further) {
    std::vector<KnobEntry> knobs{{note, "Note"}, {cents, "Cents"}, {transpose, "Transp"}};
    for (KnobEntry& entry : further) {
        knobs.push_back(std::move(entry));
    }
    return knobs;
}

PageField lfoFields(kit::ParamId firstModId, int lfo) {
    // The ids of the first LFO double as offsets within either LFO's group, which holds only while
    // both groups have the same order and lie one stride apart. `lfo` is 0 or 1; another number
    // would still be labelled LFO 2.
    const kit::ParamId first = firstModId + kit::lfoParamStride * static_cast<kit::ParamId>(lfo);
    return {
        lfo == 0 ? "LFO 1" : "LFO 2",
        {toggleRow({{first + kit::Lfo1Retrigger, "Retrigger"}}), knobRows({{first + kit::Lfo1Rate, "Rate"},
                                                                           {first + kit::Lfo1Hz, "Hz"},
                                                                           {first + kit::Lfo1Shape, "Shape"}},
                                                                          2)},
        0};
}

std::vector<Page> chainPages(const ChainWindow& window) {
    // The callbacks copy this pointer and look the window up when they run, so they see its state
    // at that moment, not the one at the time of this call.
    const ChainWindow* source = &window;
    kit::Plugin& plugin = *window.plugin;
    std::vector<Page> pages;
    // The overlay depends on the display shown: the curve editor appears over the transfer display
    // only while it is open, the split lines only over the spectrum. With another display the
    // stage is left as it is.
    pages.push_back({"Disto", "The two distortion stages, their curves, the bands and the oversampling.",
                     ViewState::Transfer,
                     [source, &plugin](View& view, Rect area, int field) {
                         layoutFields(view, plugin, area, field, distoFields(*source));
                     },
                     [source, &plugin](View& view, Rect stage, int shown) {
                         if (shown == ViewState::Transfer && curveEditorOpen(*source->state)) {
                             addCurveEditor(view, *source, stage);
                         } else if (shown == ViewState::Spectrum) {
                             addSplitLines(view, plugin, stage);
                         }
                     }});
    pages.push_back(
        {"Bass / EQ",
         "The bass before the distortion, the EQ before it and the EQ after it. On the spectrum their "
         "points drag.",
         ViewState::Spectrum,
         [source](View& view, Rect area, int field) { buildBassEqPage(*source, view, area, field); },
         [&plugin](View& view, Rect stage, int shown) { addBassEqOverlay(view, plugin, stage, shown); }});
    // The empty last entry stands for a page without an overlay; the Mod and Output pages do the
    // same.
    pages.push_back(
        {"FX",
         "Feedback, Ring, Comb and Phaser after the distortion.",
         ViewState::Spectrum,
         [&plugin](View& view, Rect area, int field) { layoutFields(view, plugin, area, field, fxFields()); },
         {}});
    pages.push_back(
        {"Mod",
         "The two LFOs, the envelope follower and what they modulate. Drag a source or a macro from the "
         "side onto any knob.",
         ViewState::Transfer,
         [&plugin](View& view, Rect area, int field) {
             // Asked for at layout time. This page needs a plugin whose modulation() is not null.
             const kit::ParamId first = plugin.modulation()->firstModId();
             layoutFields(view, plugin, area, field, modFields(first, fullRowHeight(area)));
         },
         {}});
    pages.push_back({"Output",
                     "The gate, the limiter, the output's level, Mix and Delta, and the meters.",
                     ViewState::InOut,
                     [source, &plugin](View& view, Rect area, int field) {
                         layoutFields(view, plugin, area, field,
                                      outputFields(*source->chain, source->source, fullRowHeight(area)));
                     },
                     {}});
    return pages;
}

// Fills two columns from the top: five source keys, then a knob with a drag key below it for each
// macro. Without a modulation, or with no macros, only the source keys are placed.
void addModulation(View& view, kit::Plugin& plugin, Rect content) {
    const float column = (content.w - 8) / 2;
    // Even indices go left, odd ones right: in a content width of 208 the columns are 100 wide and
    // start at 0 and 108.
    const auto columnX = [&](int index) { return content.x + static_cast<float>(index % 2) * (column + 8); };
    float top = content.y;
    for (int source = 0; source < 5; ++source) {
        view.add<kit::ui::ModSourceKey>(plugin, Rect{columnX(source), top, column, 32},
                                        kit::ui::ModSourceKey::Source{source});
        // Moves down once a row is full, and also after the fifth key, which has a row to itself.
        // The keys thus take 3 * 40 = 120.
        if (source % 2 == 1 || source == 4) {
            top += 40;
        }
    }
    top += 8;
    kit::Modulation* modulation = plugin.modulation();
    // Covers the null case as well: it counts as no macros, so past the return below `modulation`
    // can be used freely.
    const int macros = modulation != nullptr ? modulation->macroCount() : 0;
    if (macros < 1) {
        return;
    }
    // Rounds up, so that 5 macros get 3 rows.
    const int rows = (macros + 1) / 2;
    // Knob, gap and key. The knob height of 91 and the key's offset of 95 and height of 24 in the
    // loop below have to change together with this sum.
    constexpr float cell = 91 + 4 + 24;
    // Shares the height left over among the gaps between rows; a single row has no gap, and the
    // test keeps the division from dividing by zero. Too little height gives 0, so rows run past
    // the bottom instead of overlapping. With 8 macros and a content height of 640, 640 - 128 - 4
    // * 119 = 36 remains, or 12 for each of 3 gaps.
    const float spare = rows >= 2
                            ? std::max(0.0f, content.y + content.h - top - static_cast<float>(rows) * cell) /
                                  static_cast<float>(rows - 1)
                            : 0.0f;
    // The cap of 16 keeps a few rows together in a tall panel. In the example above the rows lie
    // 119 + 12 = 131 apart.
    const float pitch = cell + std::min(16.0f, spare);
    const kit::ParamId first = modulation->firstModId();
    for (int macro = 0; macro < macros; ++macro) {
        const int row = macro / 2;
        const float y = top + pitch * static_cast<float>(row);
        // Relies on the macro parameters having consecutive ids from Macro1 on.
        auto& knob = view.add<kit::ui::Knob>(plugin, first + kit::Macro1 + static_cast<kit::ParamId>(macro),
                                             Rect{columnX(macro), y, column, 91}, true, std::string{});
        // Reads the name at each call, so a renamed macro shows up without rebuilding the view.
        // The count is checked again because it may have dropped since the knob was made; the
        // label is then empty.
        knob.labelFn = [modulation, macro] {
            return macro < modulation->macroCount() ? std::string(modulation->macroName(macro))
                                                    : std::string{};
        };
        view.add<kit::ui::ModSourceKey>(plugin, Rect{columnX(macro), y + 95, column, 24},
                                        kit::ui::ModSourceKey::Macro{macro});
    }
}

} // namespace qov::varlok
