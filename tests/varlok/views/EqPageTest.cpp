/*
 * Checks the page with the bass and the two EQs, and the curves drawn over the spectrum, by
 * driving real widgets in a view that never reaches a screen. The fixture owns one effect and one
 * view; the page is built from the effect's chain and view state, presses go in through the view,
 * and the results are read back from parameters, view state and widgets. A tab press changes just
 * the view state, so a test has to build the page again before the new section's widgets can be
 * found. The curves read the effect live and need no rebuild when a parameter changes.
 */
#include "varlok/views/EqPage.h"

#include "kit/ui/Colour.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/ChoiceDisplay.h"
#include "kit/ui/widgets/EqCurve.h"
#include "kit/ui/widgets/Field.h"
#include "kit/ui/widgets/FrequencyAxis.h"
#include "kit/ui/widgets/KeyRows.h"
#include "kit/ui/widgets/Knob.h"
#include "tests/varlok/SilentHost.h"
#include "tests/varlok/views/ChainEditor.h"
#include "varlok/chain/stages/EqSettings.h"
#include "varlok/effect/VarlokFx.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qov::varlok {
namespace {

using kit::ui::Rect;
using qov::testing::widgetsIn;

// The page starts at y 420 and the stage ends at 40 + 360 = 400, so widgets placed in the one are
// not found in, or pressed through, the other.
constexpr Rect pageArea{16, 420, 1248, 320};
constexpr Rect stageArea{16, 40, 800, 360};
// Has to stay a single digit with two more fields to follow: the first test puts a "0" in front of
// 4, 5 and 6 to get the expected numbers.
constexpr int firstFieldNumber = 4;

// Keeps the order of the list passed in, so a comparison with a vector checks the order of the
// knobs as well as their labels.
std::vector<std::string> knobLabels(const std::vector<kit::ui::Knob*>& knobs) {
    std::vector<std::string> labels;
    labels.reserve(knobs.size());
    for (const kit::ui::Knob* knob : knobs) {
        labels.push_back(knob->label);
    }
    return labels;
}

// Reads the id through the knob's definition, which shows what the knob is bound to whatever its
// label says.
std::vector<kit::ParamId> knobParams(const std::vector<kit::ui::Knob*>& knobs) {
    std::vector<kit::ParamId> params;
    params.reserve(knobs.size());
    for (const kit::ui::Knob* knob : knobs) {
        params.push_back(knob->def->id);
    }
    return params;
}

/// The effect with its editor's view and the page built into it as a fresh editor would.
class EqPage : public ::testing::Test, public ChainIds {
protected:
    void SetUp() override { build(); }

    /// Clears the view and builds the page again, as the window does when the generation moves.
    void build() {
        view.clear(1280, 760);
        buildBassEqPage(window(), view, pageArea, firstFieldNumber);
    }

    // Hands out pointers into the effect, not copies: a press on a tab changes the view state that
    // the tests read through `fx` and that the next build starts from.
    [[nodiscard]] ChainWindow window() const {
        return {.plugin = fx.get(), .chain = &fx->chain(), .state = &fx->viewState()};
    }

    // Throws where a test body would assert, because GoogleTest's fatal assertions work only in
    // functions returning void. The reference is good until the next build, which clears the view.
    [[nodiscard]] kit::ui::Field& field(const std::string& title) const {
        for (kit::ui::Field* found : widgetsIn<kit::ui::Field>(view, {0, 0, 1280, 760})) {
            if (found->label == title) {
                return *found;
            }
        }
        throw std::runtime_error("no field " + title);
    }

    // Searches inside the titled field's rectangle, since both EQs have a row of tabs and the
    // widget type alone would not tell them apart. Both none and more than one row are errors.
    [[nodiscard]] kit::ui::SwitchTabs& tabsOf(const std::string& title) const {
        const auto tabs = widgetsIn<kit::ui::SwitchTabs>(view, field(title).rect);
        if (tabs.size() != 1) {
            throw std::runtime_error("not one row of band tabs in " + title);
        }
        return *tabs.front();
    }

    /// A press in the middle of a tab's label, clear of its LED.
    void pressLabel(kit::ui::SwitchTabs& tabs, std::size_t tab) {
        // Three quarters along the key is well to the right of the LED, which pressLed hits 6 from
        // the left edge. The two helpers share the height, so the x alone decides whether a press
        // chooses the tab or switches the section.
        const Rect key = tabs.keyRect(tab);
        view.press({key.x + key.w * 0.75f, key.y + key.h / 2}, {}, false);
        view.release();
    }
    void pressLed(kit::ui::SwitchTabs& tabs, std::size_t tab) {
        const Rect key = tabs.keyRect(tab);
        view.press({key.x + 6, key.y + key.h / 2}, {}, false);
        view.release();
    }

    /// As the host activates it, so that the plug-in knows its sample rate.
    void activateAt(double sampleRateHz) {
        const clap_plugin* record = fx->clapPlugin();
        // CLAP allows activation only of an inactive plug-in, so a second call with another rate
        // must deactivate first. A failed assertion here leaves this helper but not the test that
        // called it.
        if (active) {
            record->deactivate(record);
        }
        active = record->activate(record, sampleRateHz, 32, 4096);
        ASSERT_TRUE(active);
    }
    // Runs before the members are destroyed, so the effect is already inactive when it goes, as
    // CLAP requires.
    void TearDown() override {
        if (active) {
            fx->clapPlugin()->deactivate(fx->clapPlugin());
        }
    }

    // The position in the result is the parameter id, so a test can change one expected entry by
    // id and compare the whole list, which also catches a write to an unrelated parameter.
    [[nodiscard]] std::vector<double> values() const {
        std::vector<double> all;
        all.reserve(chainParamCount);
        for (kit::ParamId id = 0; id < chainParamCount; ++id) {
            all.push_back(fx->params().value(id));
        }
        return all;
    }

    // Allocated in one piece: it is too large for the stack.
    std::unique_ptr<VarlokFx> fx = std::make_unique<VarlokFx>(testing::silentHost());
    // Declared after the effect and therefore destroyed before it, so widgets that hold a pointer
    // to the plug-in never outlive it.
    kit::ui::View view{1280, 760};
    bool active = false;
};

TEST_F(EqPage, ANewEditorShowsBassAndBandOneOfBothEqsInFieldsOfThreeToFourToFour) {
    const auto fields = widgetsIn<kit::ui::Field>(view, pageArea);
    ASSERT_EQ(fields.size(), 3u);
    // Two gaps of 16 come off the width before it is shared: 1248 - 32 = 1216, in 3 + 4 + 4 = 11
    // parts. Bass gets 1216 x 3 / 11 = 331.64 and each EQ 442.18, so the Pre EQ starts at 16 +
    // 331.64 + 16 = 363.64.
    const float usable = pageArea.w - 2 * 16;
    const char* titles[]{"Bass", "Pre EQ", "EQ"};
    const float weights[]{3, 4, 4};
    float x = pageArea.x;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fields[i]->label, titles[i]);
        EXPECT_EQ(fields[i]->number, "0" + std::to_string(firstFieldNumber + static_cast<int>(i)));
        EXPECT_NEAR(fields[i]->rect.x, x, 0.01f) << titles[i];
        EXPECT_NEAR(fields[i]->rect.w, usable * weights[i] / 11, 0.01f) << titles[i];
        x += fields[i]->rect.w + 16;
    }

    const Rect bass = field("Bass").rect;
    const auto toggles = widgetsIn<kit::ui::Toggles>(view, bass);
    ASSERT_EQ(toggles.size(), 1u);
    ASSERT_EQ(toggles[0]->entries.size(), 3u);
    const std::pair<kit::ParamId, const char*> switches[]{
        {BoostOn, "Boost"}, {CleanSubOn, "Sub"}, {MonoOn, "Mono"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(toggles[0]->entries[i].param->id, switches[i].first);
        EXPECT_EQ(toggles[0]->entries[i].label, switches[i].second);
    }
    const auto choices = widgetsIn<kit::ui::Choice>(view, bass);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0]->entries[0].param->id, BoostShape);
    // 40 is one row of 32 and the gap of 8 below it; the same step separates the tabs from the
    // shape display in the EQ fields.
    EXPECT_EQ(choices[0]->rect.y, toggles[0]->rect.y + 40) << "the shape keys sit below the switches";
    const auto bassKnobs = widgetsIn<kit::ui::Knob>(view, bass);
    EXPECT_EQ(knobParams(bassKnobs),
              (std::vector<kit::ParamId>{BoostHz, BoostGain, BoostQ, CleanSubHz, MonoHz}));
    EXPECT_EQ(knobLabels(bassKnobs), (std::vector<std::string>{"Hz", "Gain", "Q", "Sub Hz", "Mono Hz"}));
    ASSERT_EQ(bassKnobs.size(), 5u);
    // With three columns the fourth knob, index 3, wraps to the start of the second row, one knob
    // height of 91 and a gap of 8 further down.
    EXPECT_EQ(bassKnobs[3]->rect.x, bassKnobs[0]->rect.x) << "three columns";
    EXPECT_EQ(bassKnobs[3]->rect.y, bassKnobs[0]->rect.y + 91 + 8);

    // Both EQs lay out their parameters alike, so one offset from the low cut's switch finds the
    // same control in either. The high cut's switch is at 3, and the four bands follow from 6 in
    // steps of five: switch, shape, Hz, gain, Q. Band 3 therefore has its switch at 6 + 2 x 5 =
    // 16.
    for (const auto& [title, first] : {std::pair{"Pre EQ", PreLowCutOn}, std::pair{"EQ", EqLowCutOn}}) {
        SCOPED_TRACE(title);
        const kit::ui::Field& eq = field(title);
        const Rect content = eq.content();
        kit::ui::SwitchTabs& tabs = tabsOf(title);
        EXPECT_EQ(tabs.rect.x, content.x);
        EXPECT_EQ(tabs.rect.y, content.y);
        EXPECT_EQ(tabs.rect.w, content.w);
        EXPECT_EQ(tabs.rect.h, 32);
        ASSERT_EQ(tabs.tabs.size(), 6u);
        const char* labels[]{"Low", "1", "2", "3", "4", "High"};
        const kit::ParamId leds[]{first, first + 6, first + 11, first + 16, first + 21, first + 3};
        for (std::size_t t = 0; t < 6; ++t) {
            EXPECT_EQ(tabs.tabs[t].label, labels[t]);
            EXPECT_EQ(tabs.tabs[t].params, std::vector<kit::ParamId>{leds[t]});
            // Tab 0 is the low cut, so index 1 is band 1, the section a new editor opens with.
            EXPECT_EQ(tabs.isSelected(t), t == 1);
        }
        EXPECT_EQ(tabs.tabs[0].help, "The low cut: press the name for its settings, the LED to switch it.");
        EXPECT_EQ(tabs.tabs[3].help, "Band 3: press the number for its settings, the LED to switch it. Its "
                                     "point on the spectrum drags too.");
        EXPECT_EQ(tabs.tabs[5].help, "The high cut: press the name for its settings, the LED to switch it.");

        const auto shapes = widgetsIn<kit::ui::ChoiceDisplay>(view, eq.rect);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0]->def->id, first + 7);
        EXPECT_EQ(shapes[0]->label, "Shape");
        EXPECT_FALSE(shapes[0]->text);
        EXPECT_FALSE(shapes[0]->menu);
        EXPECT_EQ(shapes[0]->rect.y, content.y + 40);
        EXPECT_EQ(shapes[0]->rect.w, content.w);
        EXPECT_EQ(shapes[0]->rect.h, 32);

        const auto knobs = widgetsIn<kit::ui::Knob>(view, eq.rect);
        EXPECT_EQ(knobParams(knobs), (std::vector<kit::ParamId>{first + 8, first + 9, first + 10}));
        EXPECT_EQ(knobLabels(knobs), (std::vector<std::string>{"Hz", "Gain", "Q"}));
        ASSERT_EQ(knobs.size(), 3u);
        // The grid has four columns for three knobs, so the last column stays empty: three gaps of
        // 8 come off before the width is divided by 4.
        EXPECT_NEAR(knobs[0]->rect.w, (content.w - 3 * 8) / 4, 0.01f) << "four columns";
        EXPECT_NEAR(knobs[0]->rect.y + knobs[0]->rect.h, content.y + content.h, 0.01f);
    }
}

TEST_F(EqPage, ATabShowsItsSectionAfterTheRebuildAndEachEqKeepsItsOwnTab) {
    // An empty list is an expectation too: the section must then show no widget of that kind.
    struct Case {
        const char* title;
        std::size_t tab;
        std::vector<kit::ParamId> choice; // the choice keys' parameter, if any
        std::vector<kit::ParamId> shape;  // the shape display's parameter, if any
        std::vector<kit::ParamId> knobs;
    };
    // The cases run on one effect and build on each other. Each has to pick a tab its EQ is not
    // showing, because a press on the shown tab leaves the generation alone and the check for + 1
    // would fail. The EQ goes from 1 to 5 to 4, the Pre EQ from 1 to 0 to 3.
    const Case cases[]{
        {"EQ", 5, {EqHighCutSlope}, {}, {EqHighCutHz}},
        {"Pre EQ", 0, {PreLowCutSlope}, {}, {PreLowCutHz}},
        {"Pre EQ", 3, {}, {PreBand3Shape}, {PreBand3Hz, PreBand3Gain, PreBand3Q}},
        {"EQ", 4, {}, {EqBand4Shape}, {EqBand4Hz, EqBand4Gain, EqBand4Q}},
    };
    const std::vector<double> before = values();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " tab " + std::to_string(c.tab));
        // A copy, taken before the press, since the effect's own state changes under it.
        const ViewState state = fx->viewState();
        // The index into eqBand: 0 is the Pre EQ, 1 the EQ, so 1 - e is the one that must not
        // move.
        const std::size_t e = std::string(c.title) == "EQ" ? 1 : 0;
        pressLabel(tabsOf(c.title), c.tab);
        EXPECT_EQ(fx->viewState().eqBand[e], static_cast<std::int32_t>(c.tab));
        EXPECT_EQ(fx->viewState().eqBand[1 - e], state.eqBand[1 - e]);
        EXPECT_EQ(fx->viewState().generation, state.generation + 1);

        // The press has only recorded the choice. The tabs are looked up again afterwards because
        // the clear drops the widgets found before.
        build();
        const Rect rect = field(c.title).rect;
        EXPECT_TRUE(tabsOf(c.title).isSelected(c.tab));
        std::vector<kit::ParamId> choice, shape;
        for (const kit::ui::Choice* keys : widgetsIn<kit::ui::Choice>(view, rect)) {
            choice.push_back(keys->entries[0].param->id);
        }
        for (const kit::ui::ChoiceDisplay* display : widgetsIn<kit::ui::ChoiceDisplay>(view, rect)) {
            shape.push_back(display->def->id);
        }
        EXPECT_EQ(choice, c.choice);
        EXPECT_EQ(shape, c.shape);
        const auto knobs = widgetsIn<kit::ui::Knob>(view, rect);
        EXPECT_EQ(knobParams(knobs), c.knobs);
        const std::vector<std::string> cutLabels{"Hz"}, bandLabels{"Hz", "Gain", "Q"};
        EXPECT_EQ(knobLabels(knobs), c.shape.empty() ? cutLabels : bandLabels);
    }
    // The other EQ still shows the tab it had: after the EQ's last choice (4) the Pre EQ shows band 3.
    EXPECT_TRUE(tabsOf("Pre EQ").isSelected(3));

    const std::int32_t generation = fx->viewState().generation;
    pressLabel(tabsOf("EQ"), 4);
    EXPECT_EQ(fx->viewState().generation, generation) << "the tab already shown rebuilds nothing";
    EXPECT_EQ(values(), before) << "choosing tabs switches no section";
}

TEST_F(EqPage, ATabsLedSwitchesOnlyItsSectionAndItsPointOnTheSpectrum) {
    addEqCurves(view, *fx, stageArea);
    const auto curves = widgetsIn<kit::ui::EqCurve>(view, stageArea);
    ASSERT_EQ(curves.size(), 1u);
    // Point 0 is the low cut, so index 2 is band 2. The reference holds for the whole test because
    // nothing here rebuilds the view.
    const kit::ui::EqCurve::Point& p2 = curves[0]->sets[1].points[2];
    ASSERT_EQ(p2.label, "P2");

    std::vector<double> expected = values();
    const ViewState state = fx->viewState();
    EXPECT_FALSE(p2.visible());
    pressLed(tabsOf("Pre EQ"), 2);
    // One entry of the snapshot is changed, so the comparison proves both that the LED switched
    // band 2 and that no other parameter moved.
    expected[PreBand2On] = 1;
    EXPECT_EQ(values(), expected);
    EXPECT_TRUE(p2.visible());
    EXPECT_TRUE(curves[0]->sets[1].active());
    EXPECT_FALSE(curves[0]->sets[2].active()) << "the EQ's own band 2 stays off";

    pressLed(tabsOf("Pre EQ"), 2);
    expected[PreBand2On] = 0;
    EXPECT_EQ(values(), expected);
    EXPECT_FALSE(p2.visible()) << "with the Pre EQ's band 2 off, its point is hidden";
    EXPECT_EQ(fx->viewState().eqBand, state.eqBand) << "the LED chooses no tab";
    EXPECT_EQ(fx->viewState().generation, state.generation);
}

TEST_F(EqPage, TheOverlayAddsTheCurvesOnlyOverTheSpectrum) {
    for (const int shown : {ViewState::Transfer, ViewState::InOut, ViewState::Flow}) {
        // Counting widgets, rather than looking for curves, also catches anything else the overlay
        // might add in these three modes.
        const std::size_t count = view.widgetCount();
        addBassEqOverlay(view, *fx, stageArea, shown);
        EXPECT_EQ(view.widgetCount(), count) << shown;
    }
    addBassEqOverlay(view, *fx, stageArea, ViewState::Spectrum);
    const auto curves = widgetsIn<kit::ui::EqCurve>(view, stageArea);
    ASSERT_EQ(curves.size(), 1u);
    const kit::ui::EqCurve& curve = *curves[0];
    EXPECT_EQ(curve.rect.x, stageArea.x);
    EXPECT_EQ(curve.rect.y, stageArea.y);
    EXPECT_EQ(curve.rect.w, stageArea.w);
    EXPECT_EQ(curve.rect.h, stageArea.h);
    EXPECT_EQ(curve.plugin, fx.get());
}

TEST_F(EqPage, TheCurvesCarryTheBassAndBothEqsWithTheirPointsColoursAndSwitches) {
    addEqCurves(view, *fx, stageArea);
    const auto curves = widgetsIn<kit::ui::EqCurve>(view, stageArea);
    ASSERT_EQ(curves.size(), 1u);
    const auto& sets = curves[0]->sets;
    ASSERT_EQ(sets.size(), 3u);

    struct Expected {
        std::string label;
        // Held as signed numbers because -1 stands for a control the point does not have: the
        // cuts, the Sub and the Mono have a frequency but neither gain nor Q.
        std::int32_t hz, gain, q;
        kit::ParamId on;
    };
    // Builds the six points of one EQ from the id of its low cut's switch, f. For k = 2 the band's
    // switch is f + 16 and its frequency, gain and Q are f + 18, f + 19 and f + 20, labelled "P3"
    // in the Pre EQ and "3" in the EQ.
    const auto eqPoints = [](kit::ParamId f, const std::string& prefix) {
        const auto id = [](kit::ParamId param) { return static_cast<std::int32_t>(param); };
        std::vector<Expected> points{{prefix + "LC", id(f + 1), -1, -1, f}};
        for (kit::ParamId k = 0; k < 4; ++k) {
            const kit::ParamId b = f + 6 + 5 * k;
            points.push_back({prefix + std::to_string(k + 1), id(b + 2), id(b + 3), id(b + 4), b});
        }
        points.push_back({prefix + "HC", id(f + 4), -1, -1, f + 3});
        return points;
    };
    const std::vector<std::vector<Expected>> expected{
        {{"Boost", BoostHz, BoostGain, BoostQ, BoostOn},
         {"Sub", CleanSubHz, -1, -1, CleanSubOn},
         {"Mono", MonoHz, -1, -1, MonoOn}},
        eqPoints(PreLowCutOn, "P"),
        eqPoints(EqLowCutOn, ""),
    };

    for (std::size_t s = 0; s < 3; ++s) {
        SCOPED_TRACE("set " + std::to_string(s));
        ASSERT_EQ(sets[s].points.size(), expected[s].size());
        EXPECT_FALSE(sets[s].active()) << "everything starts off";
        for (std::size_t p = 0; p < expected[s].size(); ++p) {
            const kit::ui::EqCurve::Point& point = sets[s].points[p];
            const Expected& e = expected[s][p];
            SCOPED_TRACE(e.label);
            EXPECT_EQ(point.label, e.label);
            EXPECT_EQ(point.hzParam, e.hz);
            EXPECT_EQ(point.gainParam, e.gain);
            EXPECT_EQ(point.qParam, e.q);
            // Each point shows while its own switch is on, and that switch alone makes its set active.
            EXPECT_FALSE(point.visible());
            fx->params().setValue(e.on, 1);
            EXPECT_TRUE(point.visible());
            EXPECT_TRUE(sets[s].active());
            for (std::size_t other = 0; other < 3; ++other) {
                EXPECT_EQ(sets[other].active(), other == s) << "other set " << other;
            }
            // Switched off again before the next point, which would otherwise find its set already
            // active and prove nothing about its own switch.
            fx->params().setValue(e.on, 0);
            EXPECT_FALSE(sets[s].active());
        }
    }

    // Colours follow the theme being drawn: the bass bright, the Pre EQ in the text colour, the EQ the
    // accent.
    const kit::ui::Theme& theme = kit::ui::findTheme("tamiq");
    kit::ui::setCurrentTheme(theme);
    // NVGcolor is a plain C struct without a comparison operator. Exact equality of the channels
    // is wanted, as both sides should come from the same theme entry.
    const auto same = [](NVGcolor a, NVGcolor b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    EXPECT_TRUE(same(sets[0].colour(), kit::ui::themeColour(theme.bright)));
    EXPECT_TRUE(same(sets[1].colour(), kit::ui::themeColour(theme.text)));
    EXPECT_TRUE(same(sets[2].colour(), kit::ui::themeColour(theme.accent)));
    // The current theme is not part of the fixture and outlasts the test, so it is set once more
    // here. The checks above are non-fatal, so this line is reached even when a colour differs.
    kit::ui::setCurrentTheme(kit::ui::findTheme("vunder"));
}

TEST_F(EqPage, TheEqCurvesAreTheChainsResponseOfTheStoredSettings) {
    addEqCurves(view, *fx, stageArea);
    // The temporary list of pointers is gone after this line, but the widget belongs to the view,
    // so the reference to its sets stays good.
    const auto& sets = widgetsIn<kit::ui::EqCurve>(view, stageArea).at(0)->sets;
    auto& params = fx->params();
    activateAt(48000);

    // Band 2 of the Pre EQ: a bell of +12 dB at 1 kHz. A bell meets its gain at its centre and leaves the
    // far frequencies alone.
    params.setValue(PreBand2On, 1);
    params.setValue(PreBand2Shape, EqBell);
    params.setValue(PreBand2Hz, 1000);
    params.setValue(PreBand2Gain, 12);
    params.setValue(PreBand2Q, 2);
    EXPECT_NEAR(sets[1].response(1000), 12, 1e-6);
    EXPECT_NEAR(sets[1].response(20), 0, 0.01);
    EXPECT_NEAR(sets[2].response(1000), 0, 1e-9) << "the EQ after the gate is another set";

    // The EQ's low cut at 24 dB per octave: a fourth-order Butterworth, 3.01 dB down at its corner and
    // 24 dB per octave further down well below it.
    params.setValue(EqLowCutOn, 1);
    params.setValue(EqLowCutHz, 200);
    params.setValue(EqLowCutSlope, EqSlope24Db);
    // The power is halved at a Butterworth corner, and -10 x log10(2) is -3.01 dB.
    EXPECT_NEAR(sets[2].response(200), -10 * std::log10(2.0), 0.01);
    // 25 and 50 Hz are one octave apart and both far below the 200 Hz corner, so their difference
    // is the slope per octave: about -72.2 less -48.2 gives -24 dB.
    EXPECT_NEAR(sets[2].response(25) - sets[2].response(50), -24, 0.3);
    params.setValue(EqLowCutSlope, EqSlope48Db);
    EXPECT_NEAR(sets[2].response(25) - sets[2].response(50), -48, 0.5);

    const EqSettings read = readEqSettings(*fx, EqLowCutOn);
    EXPECT_TRUE(read.lowCut.on);
    EXPECT_EQ(read.lowCut.hz, 200);
    EXPECT_EQ(read.lowCut.slope, EqSlope48Db);
    EXPECT_FALSE(read.highCut.on);
    const EqSettings pre = readEqSettings(*fx, PreLowCutOn);
    // Bands count from 0 here, so bands[1] is band 2. Comparing the whole struct checks that the
    // five values land in the right members.
    EXPECT_EQ(pre.bands[1], (EqBandSettings{.on = true, .shape = EqBell, .hz = 1000, .gainDb = 12, .q = 2}));
    EXPECT_FALSE(pre.bands[0].on);
    EXPECT_FALSE(pre.lowCut.on);

    // At the plug-in's sample rate: near the Nyquist frequency of 48 kHz a bell is squeezed, at 96 kHz it
    // is not, while both meet their gain at the centre.
    params.setValue(PreBand2Hz, 15000);
    EXPECT_NEAR(sets[1].response(15000), 12, 1e-6);
    // Kept before the rate changes. 20 kHz lies close to the 24 kHz limit of a 48 kHz rate but far
    // from the 48 kHz limit of a 96 kHz one, so the same settings must give another value there.
    const double nearNyquist = sets[1].response(20000);
    activateAt(96000);
    EXPECT_NEAR(sets[1].response(15000), 12, 1e-6);
    EXPECT_GT(std::abs(sets[1].response(20000) - nearNyquist), 0.1);
}

TEST_F(EqPage, TheBassCurveIsTheBoostAsABellOrALowShelf) {
    // The effect is never activated in this test, so the curve also has to work before a host has
    // given a sample rate.
    addEqCurves(view, *fx, stageArea);
    const auto& bass = widgetsIn<kit::ui::EqCurve>(view, stageArea).at(0)->sets.at(0);
    auto& params = fx->params();
    params.setValue(BoostHz, 60);
    params.setValue(BoostGain, 12);
    params.setValue(BoostQ, 1);

    EXPECT_NEAR(bass.response(60), 0, 1e-9) << "the boost off draws flat";
    params.setValue(BoostOn, 1);
    // Peak: the full gain at its frequency, nothing far below or above.
    EXPECT_NEAR(bass.response(60), 12, 1e-6);
    EXPECT_NEAR(bass.response(2), 0, 0.1);
    EXPECT_NEAR(bass.response(8000), 0, 0.1);
    // Shelf: a low shelf, half its gain at its frequency, the full gain far below, nothing far above.
    params.setValue(BoostShape, 1);
    // Half the gain is counted in decibels: 12 / 2 = 6.
    EXPECT_NEAR(bass.response(60), 6, 1e-6);
    EXPECT_NEAR(bass.response(2), 12, 0.1);
    EXPECT_NEAR(bass.response(8000), 0, 0.1);

    // With the Sub and Mono alone, the set is in use but draws the flat line their points sit on.
    params.setValue(BoostOn, 0);
    params.setValue(CleanSubOn, 1);
    EXPECT_TRUE(bass.active());
    EXPECT_NEAR(bass.response(60), 0, 1e-9);
    params.setValue(CleanSubOn, 0);
    EXPECT_FALSE(bass.active()) << "with Boost, Sub and Mono off the bass set is inactive";
}

TEST_F(EqPage, ABandsPointDragsItsFrequencyAndGainOnTheSpectrum) {
    addEqCurves(view, *fx, stageArea);
    auto& curve = *widgetsIn<kit::ui::EqCurve>(view, stageArea).at(0);
    fx->params().setValue(EqBand3On, 1);
    // The point's position comes from the curve itself, so the press lands exactly on its centre
    // and the drag carries no offset.
    const kit::ui::Point at = curve.pointPosition(curve.sets[2], curve.sets[2].points[3]);
    EXPECT_NEAR(at.x, kit::ui::frequencyX(2000, stageArea), 0.01f) << "band 3 starts at 2 kHz";
    EXPECT_NEAR(at.y, stageArea.y + stageArea.h / 2, 0.01f);

    // A quarter of the height from the top is y 40 + 90 = 130, which is 90 above the middle line
    // at 220 where the gain is 0. That rise has to read as +12 dB.
    const kit::ui::Point to{kit::ui::frequencyX(500, stageArea), stageArea.y + stageArea.h / 4};
    view.press(at, {}, false);
    view.motion(to, {});
    view.release();
    EXPECT_NEAR(fx->params().value(EqBand3Hz), 500, 1);
    EXPECT_NEAR(fx->params().value(EqBand3Gain), 12, 0.1);
    EXPECT_EQ(fx->params().value(PreBand3Hz), 2000) << "the Pre EQ's band 3 stays";
}

} // namespace
} // namespace qov::varlok
