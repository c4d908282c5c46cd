/*
 * Builds the page of the bass tools and the two EQs, and lays their response curves over the
 * spectrum. An EQ is addressed by the id of its first parameter; fixed offsets and a band stride
 * lead from there to its cuts and its four bands. Controls and curves meet in the plug-in's stored
 * parameters, which both are given by id. The section an EQ field shows is kept in the view state,
 * and choosing another raises the state's generation so that the page is built anew.
 */
#include "varlok/views/EqPage.h"

#include "kit/Plugin.h"
#include "kit/ui/Colour.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/ChoiceDisplay.h"
#include "kit/ui/widgets/EqCurve.h"
#include "kit/ui/widgets/KeyRows.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/chain/stages/EqDesign.h"
#include "varlok/chain/stages/EqSettings.h"
#include "varlok/views/ViewState.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qov::varlok {

namespace {

using kit::ui::EqCurve;
using kit::ui::Rect;
using kit::ui::View;

// Section numbers as kept in the view state: 0 is the low cut, 1 to 4 are the bands and 5 is the
// high cut. They equal the tab positions, so they must change together with the order in which
// bandTabs fills its list.
constexpr int lowCutTab = 0;
constexpr int highCutTab = 5;
constexpr int eqKnobColumns = 4;

/// The first parameter of band k (0..3) of the EQ starting at `first`.
constexpr kit::ParamId bandFirst(kit::ParamId first, int k) {
    // A band's on switch is its first parameter, so the id returned here doubles as that switch.
    // The band's other settings lie at their own offset minus EqOffsetBandOn from it, which is why
    // that difference recurs below.
    return first + EqOffsetBandOn + eqBandStride * static_cast<kit::ParamId>(k);
}

bool isOn(const kit::Plugin& plugin, kit::ParamId id) {
    return plugin.params().value(id) > 0.5;
}

float floatValue(const kit::Plugin& plugin, kit::ParamId id) {
    return static_cast<float>(plugin.params().value(id));
}

std::vector<kit::ui::SwitchTabs::Tab> bandTabs(kit::ParamId first) {
    std::vector<kit::ui::SwitchTabs::Tab> tabs;
    tabs.push_back({"Low",
                    {first + EqOffsetLowCutOn},
                    "The low cut: press the name for its settings, the LED to switch it."});
    // Tabs 1 to 4 carry bands 0 to 3: k = 2 gives the tab "3" at position 3.
    for (int k = 0; k < 4; ++k) {
        const std::string number = std::to_string(k + 1);
        tabs.push_back({number,
                        {bandFirst(first, k)},
                        "Band " + number +
                            ": press the number for its settings, the LED to switch it. Its point on the "
                            "spectrum drags too."});
    }
    tabs.push_back({"High",
                    {first + EqOffsetHighCutOn},
                    "The high cut: press the name for its settings, the LED to switch it."});
    return tabs;
}

/// The tabs choosing which section of the EQ its field shows; a new choice rebuilds the page.
FieldRow bandTabRow(ViewState* state, kit::ParamId first, int index) {
    const auto e = static_cast<std::size_t>(index);
    // The row is built after this function has returned, so the closures hold the state pointer
    // and the index by value; the state itself must outlive the widgets.
    return FieldRow([state, first, e](View& view, kit::Plugin& plugin, Rect rect) {
        view.add<kit::ui::SwitchTabs>(
            plugin, rect, bandTabs(first),
            [state, e](std::size_t tab) { return state->eqBand[e] == static_cast<std::int32_t>(tab); },
            [state, e](std::size_t tab) {
                const auto chosen = static_cast<std::int32_t>(tab);
                // Pressing the tab already shown leaves the generation as it is, so the page is
                // not rebuilt for nothing.
                if (chosen != state->eqBand[e]) {
                    state->eqBand[e] = chosen;
                    ++state->generation;
                }
            });
    });
}

/// The Bass module's boost as an EQ with only its first band, so that it is drawn by the chain's own design.
double bassBoostDb(const kit::Plugin& plugin, double hz) {
    // The cuts and the other bands keep the defaults of EqSettings. Shape step 0 is a bell; any
    // other step gives a low shelf.
    EqSettings settings;
    settings.bands[0] = {.on = isOn(plugin, BoostOn),
                         .shape = storedStep(plugin, BoostShape) == 0 ? EqBell : EqLowShelf,
                         .hz = floatValue(plugin, BoostHz),
                         .gainDb = floatValue(plugin, BoostGain),
                         .q = floatValue(plugin, BoostQ)};
    return eqResponseDb(settings, hz, plugin.sampleRate());
}

// The boost point carries frequency, gain and Q, while Sub and Mono have a frequency alone. The
// response comes from the boost only, yet the switch of either of the others is enough to make the
// set active. The closures refer to the plug-in, which therefore has to outlive them.
EqCurve::BandSet bassSet(kit::Plugin& plugin) {
    const auto shownWhile = [&plugin](kit::ParamId on) { return [&plugin, on] { return isOn(plugin, on); }; };
    EqCurve::BandSet set;
    set.response = [&plugin](double hz) { return bassBoostDb(plugin, hz); };
    set.colour = [] { return kit::ui::themeBright(); };
    set.points = {
        {.hzParam = BoostHz,
         .gainParam = BoostGain,
         .qParam = BoostQ,
         .label = "Boost",
         .visible = shownWhile(BoostOn)},
        {.hzParam = CleanSubHz, .label = "Sub", .visible = shownWhile(CleanSubOn)},
        {.hzParam = MonoHz, .label = "Mono", .visible = shownWhile(MonoOn)},
    };
    set.active = [&plugin] {
        return isOn(plugin, BoostOn) || isOn(plugin, CleanSubOn) || isOn(plugin, MonoOn);
    };
    return set;
}

// One EQ's curve with six points. The prefix tells the two EQs apart on the same graph: with "P"
// the labels run PLC, P1 to P4, PHC.
EqCurve::BandSet eqSet(kit::Plugin& plugin, kit::ParamId first, const std::string& prefix,
                       std::function<NVGcolor()> colour) {
    const auto shownWhile = [&plugin](kit::ParamId on) { return [&plugin, on] { return isOn(plugin, on); }; };
    const auto id = [](kit::ParamId param) { return static_cast<std::int32_t>(param); };
    EqCurve::BandSet set;
    // Each evaluation reads all settings of this EQ afresh, so the curve follows a knob without
    // being told; the price is a full read for every frequency asked.
    set.response = [&plugin, first](double hz) {
        return eqResponseDb(readEqSettings(plugin, first), hz, plugin.sampleRate());
    };
    set.colour = std::move(colour);
    set.points.push_back({.hzParam = id(first + EqOffsetLowCutHz),
                          .label = prefix + "LC",
                          .visible = shownWhile(first + EqOffsetLowCutOn)});
    for (int k = 0; k < 4; ++k) {
        const kit::ParamId band = bandFirst(first, k);
        set.points.push_back({.hzParam = id(band + (EqOffsetBandHz - EqOffsetBandOn)),
                              .gainParam = id(band + (EqOffsetBandGain - EqOffsetBandOn)),
                              .qParam = id(band + (EqOffsetBandQ - EqOffsetBandOn)),
                              .label = prefix + std::to_string(k + 1),
                              .visible = shownWhile(band)});
    }
    set.points.push_back({.hzParam = id(first + EqOffsetHighCutHz),
                          .label = prefix + "HC",
                          .visible = shownWhile(first + EqOffsetHighCutOn)});
    set.active = [&plugin, first] {
        bool any = isOn(plugin, first + EqOffsetLowCutOn) || isOn(plugin, first + EqOffsetHighCutOn);
        for (int k = 0; k < 4; ++k) {
            any = any || isOn(plugin, bandFirst(first, k));
        }
        return any;
    };
    return set;
}

} // namespace

// The Bass field sets no width and so weighs 3, the span of its knob grid; each EQ field weighs 4.
// In an area 1132 wide the two gaps take 32, leaving 300 for Bass and 400 for each EQ. firstField
// is a copy, so the numbers counted up here do not reach the caller.
void buildBassEqPage(const ChainWindow& window, View& view, Rect area, int firstField) {
    std::vector<PageField> fields;
    fields.push_back(
        {"Bass",
         {toggleRow({{BoostOn, "Boost"}, {CleanSubOn, "Sub"}, {MonoOn, "Mono"}}), choiceRow(BoostShape),
          knobRows({{BoostHz, "Hz"},
                    {BoostGain, "Gain"},
                    {BoostQ, "Q"},
                    {CleanSubHz, "Sub Hz"},
                    {MonoHz, "Mono Hz"}},
                   3)},
         0});
    fields.push_back(eqField(window, "Pre EQ", eqFirstParam(0), 0));
    fields.push_back(eqField(window, "EQ", eqFirstParam(1), 1));
    layoutFields(view, *window.plugin, area, firstField, fields);
}

void addBassEqOverlay(View& view, kit::Plugin& plugin, Rect stage, int shown) {
    if (shown == ViewState::Spectrum) {
        addEqCurves(view, plugin, stage);
    }
}

PageField eqField(const ChainWindow& window, std::string title, kit::ParamId first, int index) {
    // The weight of 4 equals the knob columns used below, so the field keeps its width whichever
    // section is shown.
    PageField field{std::move(title), {bandTabRow(window.state, first, index)}, 4};
    // The tabs only ever choose 0 to 5; the clamp keeps a stray value on a section that exists.
    const int section =
        std::clamp(window.state->eqBand[static_cast<std::size_t>(index)], lowCutTab, highCutTab);
    if (section == lowCutTab || section == highCutTab) {
        const bool low = section == lowCutTab;
        field.rows.push_back(choiceRow(first + (low ? EqOffsetLowCutSlope : EqOffsetHighCutSlope)));
        // One knob in a grid of four columns comes out as wide as the knobs of a band.
        field.rows.push_back(
            knobRows({{first + (low ? EqOffsetLowCutHz : EqOffsetHighCutHz), "Hz"}}, eqKnobColumns));
        return field;
    }
    const kit::ParamId band = bandFirst(first, section - 1);
    const kit::ParamId shape = band + (EqOffsetBandShape - EqOffsetBandOn);
    field.rows.push_back(FieldRow([shape](View& view, kit::Plugin& plugin, Rect rect) {
        view.add<kit::ui::ChoiceDisplay>(plugin, view, shape, rect, "Shape");
    }));
    field.rows.push_back(knobRows({{band + (EqOffsetBandHz - EqOffsetBandOn), "Hz"},
                                   {band + (EqOffsetBandGain - EqOffsetBandOn), "Gain"},
                                   {band + (EqOffsetBandQ - EqOffsetBandOn), "Q"}},
                                  eqKnobColumns));
    return field;
}

void addEqCurves(View& view, kit::Plugin& plugin, Rect rect) {
    std::vector<EqCurve::BandSet> sets;
    sets.push_back(bassSet(plugin));
    // The theme is looked up when the colour is asked for, so a change of theme needs no new band
    // set.
    sets.push_back(eqSet(plugin, eqFirstParam(0), "P",
                         [] { return kit::ui::themeColour(kit::ui::currentTheme().text); }));
    sets.push_back(eqSet(plugin, eqFirstParam(1), "",
                         [] { return kit::ui::themeColour(kit::ui::currentTheme().accent); }));
    view.add<EqCurve>(plugin, rect, std::move(sets));
}

// Takes a snapshot: later parameter changes do not reach the returned object, so the curves call
// this again for each value. Every offset counts from `first`, which must be the EQ's first id as
// eqFirstParam gives it.
EqSettings readEqSettings(const kit::Plugin& plugin, kit::ParamId first) {
    EqSettings settings;
    settings.lowCut = {.on = isOn(plugin, first + EqOffsetLowCutOn),
                       .hz = floatValue(plugin, first + EqOffsetLowCutHz),
                       .slope = storedStep(plugin, first + EqOffsetLowCutSlope)};
    settings.highCut = {.on = isOn(plugin, first + EqOffsetHighCutOn),
                        .hz = floatValue(plugin, first + EqOffsetHighCutHz),
                        .slope = storedStep(plugin, first + EqOffsetHighCutSlope)};
    for (std::size_t k = 0; k < settings.bands.size(); ++k) {
        const kit::ParamId band = bandFirst(first, static_cast<int>(k));
        settings.bands[k] = {.on = isOn(plugin, band),
                             .shape = storedStep(plugin, band + (EqOffsetBandShape - EqOffsetBandOn)),
                             .hz = floatValue(plugin, band + (EqOffsetBandHz - EqOffsetBandOn)),
                             .gainDb = floatValue(plugin, band + (EqOffsetBandGain - EqOffsetBandOn)),
                             .q = floatValue(plugin, band + (EqOffsetBandQ - EqOffsetBandOn))};
    }
    return settings;
}

} // namespace qov::varlok
