/*
 * Tests the widgets that edit modulation, the matrix list and the source keys, and the arc
 * drawing, against a small product that owns a real engine. Pointer and wheel events go into a
 * View, the widgets change the engine's matrix, and publishing hands it on to the audio side; the
 * tests take what was published to learn whether an edit happened. The matrix is saved with the
 * product's texts, which lets undo restore it. The drawing tests reuse the same fixture and
 * compare canvas pixels with palette and theme colours.
 */
#include "kit/dsp/Modulation.h"
#include "kit/dsp/ModulationParams.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/ModMatrixList.h"
#include "kit/ui/widgets/ModSourceKey.h"
#include "kit/ui/widgets/ModulationArc.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/DrawingTheme.h"
#include "tests/ui/UiProduct.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace kit::ui {
namespace {

using test::Canvas;
using test::distance;
using test::DrawingTheme;
using test::opaque;
using test::pointsIn;
using test::Rgba;
using test::UiParam;

// --- A product with a real modulation engine ---------------------------------------------------------------

constexpr ParamId firstMod = test::UiParamCount; // the widget product's table, then the modulation's own

// Joins the two tables once, on the first call, and hands out the same static array from then on,
// so the reference stays valid for products built later. The modulation's ids start at firstMod,
// right behind the widget parameters, so the two ranges cannot overlap.
const std::array<ParamDef, test::UiParamCount + modulationParamCount>& modTable() {
    static const auto table = [] {
        std::array<ParamDef, modulationParamCount> own{};
        modulationParamDefs(own, firstMod);
        return joinParamDefs(test::uiParams, own);
    }();
    return table;
}

// The smallest product the widgets can work on: it makes no sound and builds no view of its own,
// but answers modulation() with an engine, which is what brings the widgets to life.
class ModProduct : public Plugin {
public:
    explicit ModProduct(const clap_host* host) : Plugin(host, &testing::testDescriptor, modTable()) {}
    void activate(double) override {}
    void process(ProcessContext&) override {}
    ViewSize defaultViewSize() const override { return {800, 500}; }
    void buildView(View&) override {}
    Modulation* modulation() override { return &engine; }
    // The matrix is part of the setting, so that undo reaches it.
    void saveTexts(std::vector<StateText>& texts) const override { engine.saveState(texts); }
    void loadTexts(const std::vector<StateText>& texts) override { engine.loadState(texts); }

    // Built after the Plugin base, so params() can already be used here. It is public so that
    // tests can reach the engine without going through a widget.
    Modulation engine{params(), firstMod, Modulation::maxMacros};
};

constexpr Modifiers plain{};
constexpr Modifiers fine{.fine = true};

// Puts the same number into param and index, so it suits only parameters for which the two agree.
// The curve is left at its default, which the curve test relies on being linear.
ModRoute route(ModSource source, ParamId param, float amount) {
    return {.source = static_cast<std::uint8_t>(source), .param = param, .amount = amount, .index = param};
}

// Like route(), it uses param as the index as well. The two ends may run downwards, as in 0.2 to
// -0.2.
MacroLink link(std::int32_t macro, ParamId param, float from, float to) {
    return {.macro = macro, .param = param, .from = from, .to = to, .index = param};
}

/// The centre of a part of a row.
Point centreOf(Rect r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// The order of the members matters: they are destroyed from the last to the first, so the view and
// its widgets go before the plug-in they refer to, and the plug-in goes before its host.
class ModulationWidgets : public ::testing::Test {
protected:
    ModMatrix& matrix() { return plugin->engine.matrix(); }
    /// Whether the editor has published since the last look, as the audio thread would see it.
    bool published() {
        // Must be asked before refresh(), which takes the waiting matrix and so clears the answer.
        // A second call without an edit in between returns false.
        const bool waiting = plugin->engine.matrixWaiting();
        plugin->engine.refresh(); // takes it
        return waiting;
    }
    /// Three routes then two links, as a preset might hold them.
    void fillFive() {
        // In the list these become rows 0 to 2 for the routes and rows 3 and 4 for the links. The
        // tests pick rows by these numbers.
        matrix().addRoute(route(ModSource::Lfo1, UiParam::Gain, 0.25f));
        matrix().addRoute(route(ModSource::Env, UiParam::Cutoff, -0.5f));
        matrix().addRoute(route(ModSource::Note, UiParam::Pan, 1));
        matrix().addLink(link(0, UiParam::Level, 0, 0.5f));
        matrix().addLink(link(2, UiParam::Gain, 0.2f, -0.2f));
        plugin->engine.publishMatrix();
        // Takes what was just published, so that a later true can only come from the edit under
        // test.
        published();
    }
    ModMatrixList& addList(float height) {
        // The view holds the list, so after view.clear() a list must be added again and the old
        // reference dropped. The fixed origin (20, 40) is the base of the coordinates written out
        // in the tests.
        return view.add<ModMatrixList>(*plugin, Rect{20, 40, 400, height});
    }
    void click(Point at) {
        // The pointer moves there first, as a real one would, and the release ends any drag that
        // the press began, so clicks do not affect one another.
        view.motion(at, plain);
        view.press(at, plain, false);
        view.release();
    }

    testing::TestHost host;
    std::unique_ptr<ModProduct> plugin = std::make_unique<ModProduct>(host.get());
    View view{800, 500};
};

// --- The list ----------------------------------------------------------------------------------------------

TEST_F(ModulationWidgets, ListsRoutesThenLinksInRowsThatFitTheList) {
    fillFive();
    struct Row {
        float height;
        std::size_t shown;
    };
    // Rows are 24 high and 28 apart, so n rows need 28n - 4 units: 150 holds five (136) but not
    // six (164), 100 holds three (80) but not four (108), and 23 is one short of a single row.
    for (const Row& row : {Row{150, 5}, Row{100, 3}, Row{23, 0}}) {
        view.clear(800, 500);
        const std::vector<ModMatrixList::Row> rows = addList(row.height).shownRows();
        ASSERT_EQ(rows.size(), row.shown) << row.height;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const float y = 40 + 28 * static_cast<float>(i);
            EXPECT_EQ(rows[i].isLink, i >= 3);
            // The index counts within its own kind, so it starts again at 0 with the first link:
            // row 3 is link 0 and row 4 is link 1.
            EXPECT_EQ(rows[i].index, i >= 3 ? i - 3 : i);
            // The remove key at the right edge, 8 apart the curve key, the amount text and the bar.
            const std::array<std::pair<Rect, Rect>, 4> parts{{{rows[i].row, {20, y, 400, 24}},
                                                              {rows[i].remove, {396, y, 24, 24}},
                                                              {rows[i].curve, {348, y, 40, 24}},
                                                              {rows[i].bar, {216, y, 80, 24}}}};
            for (const auto& [got, want] : parts) {
                EXPECT_EQ(got.x, want.x);
                EXPECT_EQ(got.y, want.y) << i;
                EXPECT_EQ(got.w, want.w);
                EXPECT_EQ(got.h, want.h);
            }
        }
    }
    // In the 100 units list the fourth row (it would end at 148) cannot be reached.
    view.clear(800, 500);
    addList(100);
    // The middle of where the fourth row's remove key would be. The point, at y 136, still lies
    // inside the list, which ends at 140, so the row must be refused because it is not shown, not
    // because the press missed the list.
    click({408, 40 + 84 + 12});
    EXPECT_EQ(matrix().linkCount, 2u);
    EXPECT_FALSE(published());
}

TEST_F(ModulationWidgets, TheBarSetsTheAmountFromItsMiddleAndALinksEndPoint) {
    fillFive();
    ModMatrixList& list = addList(150);
    const std::vector<ModMatrixList::Row> rows = list.shownRows();
    const Rect bar = rows[0].bar;
    struct Row {
        std::size_t row;
        float x;
        float want;
    };
    // The bar is 80 wide and its middle means 0, so the amount is (x - 40) / 40, counted from its
    // left end: 10 gives -0.75 and 70 gives 0.75. The bars of all rows share the same x, so row
    // 0's serves for the others.
    const std::array drags{
        Row{0, bar.x, -1},          // the left end
        Row{0, bar.x + 40, 0},      // the middle
        Row{0, bar.x + 60, 0.5f},   // half way right
        Row{1, bar.x + 10, -0.75f}, // a unipolar route may go negative too
        Row{4, bar.x + 70, 0.75f},  // a link's "to"
    };
    for (const Row& drag : drags) {
        const Point start{drag.x, rows[drag.row].bar.y + 12};
        view.motion(start, plain);
        view.press(start, plain, false); // the press alone sets it
        const ModMatrixList::Row& row = rows[drag.row];
        const float got = row.isLink ? matrix().links[row.index].to : matrix().routes[row.index].amount;
        EXPECT_FLOAT_EQ(got, drag.want) << drag.x;
        // Also takes the published matrix, so the next round sees its own edit and not this one.
        EXPECT_TRUE(published());
        view.release();
    }
    EXPECT_FLOAT_EQ(matrix().links[1].from, 0.2f) << "untouched";

    // A drag follows the pointer anywhere until release, then nothing moves it.
    view.press({bar.x + 40, bar.y + 12}, plain, false);
    view.motion({bar.x + 500, bar.y + 12}, plain);
    EXPECT_FLOAT_EQ(matrix().routes[0].amount, 1) << "held to the bar's ends";
    view.motion({bar.x - 500, bar.y + 12}, plain);
    EXPECT_FLOAT_EQ(matrix().routes[0].amount, -1);
    // Far below the bar, but only x counts during a drag: (20 - 40) / 40 = -0.5.
    view.motion({bar.x + 20, bar.y + 300}, plain);
    EXPECT_FLOAT_EQ(matrix().routes[0].amount, -0.5f);
    view.release();
    view.motion({bar.x + 70, bar.y + 12}, plain);
    EXPECT_FLOAT_EQ(matrix().routes[0].amount, -0.5f);

    // The row is removed while it is being dragged (say by undo): the drag changes nothing.
    const Rect linkBar = rows[4].bar;
    view.press({linkBar.x + 40, linkBar.y + 12}, plain, false);
    // Row 4 edits link 1, which no longer exists with a count of 1. The drag still holds that
    // index, so it must be checked against the count on each move.
    matrix().linkCount = 1;
    // Takes what the press itself published, so that the check below speaks of the motion alone.
    published();
    view.motion({linkBar.x, linkBar.y + 12}, plain);
    EXPECT_FALSE(published());
    view.release();
}

TEST_F(ModulationWidgets, TheCurveKeyCyclesARoutesCurveAndTheRemoveKeyMovesTheRestUp) {
    fillFive();
    ModMatrixList& list = addList(150);
    const Point curve = centreOf(list.shownRows()[1].curve);
    // Four clicks go once round the curves and end where the route began, so the last one proves
    // that the cycle wraps.
    for (const ModCurve want :
         {ModCurve::Square, ModCurve::SquareRoot, ModCurve::Smoothstep, ModCurve::Linear}) {
        click(curve);
        EXPECT_EQ(matrix().routes[1].curve, static_cast<std::uint8_t>(want));
        EXPECT_TRUE(published());
    }
    // A link has no curve: its place does nothing, nor does the gap between the parts of a row.
    const ModMatrix before = matrix();
    click(centreOf(list.shownRows()[3].curve));
    // Four units left of the bar, in the gap between the target's name and the bar.
    click({list.shownRows()[0].bar.x - 4, list.shownRows()[0].bar.y + 12});
    // The first row ends at 64 and the second begins at 68, so y 66 belongs to neither.
    click({20 + 200, 40 + 26}); // between two rows
    EXPECT_FALSE(published());
    // Comparing the whole matrix as text catches a change in any saved part, not just in the row
    // that was clicked.
    EXPECT_EQ(matrix().toText(plugin->engine.targets()), before.toText(plugin->engine.targets()));

    // The rows are read again before each click, because a removal shifts the ones below it and
    // the rectangles and indices taken earlier no longer match.
    click(centreOf(list.shownRows()[0].remove));
    ASSERT_EQ(matrix().routeCount, 2u);
    EXPECT_EQ(matrix().routes[0].param, UiParam::Cutoff);
    EXPECT_EQ(matrix().routes[1].param, UiParam::Pan);
    EXPECT_EQ(matrix().routes[2].param, 0u) << "the freed entry is cleared";
    EXPECT_TRUE(published());
    // Two routes are left, so row 2 is now link 0, the one from macro 0; the link from macro 2
    // then moves up into its place.
    click(centreOf(list.shownRows()[2].remove)); // now the first link
    ASSERT_EQ(matrix().linkCount, 1u);
    EXPECT_EQ(matrix().links[0].macro, 2);
    EXPECT_EQ(list.shownRows().size(), 3u);
    EXPECT_TRUE(published());
}

TEST_F(ModulationWidgets, MoreRowsThanFitScrollAndEveryRowCanBeEditedAndRemoved) {
    // Fourteen links, as a factory preset holds them, in a list eleven rows high.
    for (std::int32_t i = 0; i < 14; ++i) {
        // The remainders by 8 and by 7 never give the same pair twice within fourteen, so these
        // are fourteen different links.
        matrix().addLink(link(i % 8, static_cast<ParamId>(i % 7), 0, 0.5f));
    }
    // Eleven rows need 304 units and twelve need 332. The height is 331, one unit short of a
    // twelfth row.
    ModMatrixList& list = addList(24 + 28 * 10 + 27);
    ASSERT_EQ(list.shownRows().size(), 11u);
    const Point besideTheBars{20 + 40, 40 + 12};
    view.motion(besideTheBars, plain);
    view.wheel(besideTheBars, 1, plain); // already at the top
    EXPECT_EQ(list.firstShown(), 0u);
    view.wheel(besideTheBars, -2, plain);
    EXPECT_EQ(list.firstShown(), 2u);
    // Parts of a notch are added up and the list moves when they make a whole one, so two halves
    // scroll by one row.
    view.wheel(besideTheBars, -0.5f, plain); // half a notch of a smooth wheel
    EXPECT_EQ(list.firstShown(), 2u);
    view.wheel(besideTheBars, -0.5f, plain);
    EXPECT_EQ(list.firstShown(), 3u);
    // With 14 rows and 11 shown, the first row can be at most 3; the list never scrolls past its
    // end into empty space.
    view.wheel(besideTheBars, -10, plain); // no further than the last row
    EXPECT_EQ(list.firstShown(), 3u);
    std::vector<ModMatrixList::Row> rows = list.shownRows();
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows.front().index, 3u);
    EXPECT_EQ(rows.back().index, 13u);
    EXPECT_FLOAT_EQ(rows.front().row.y, 40) << "the first row shown sits at the top";
    EXPECT_FALSE(published()) << "scrolling changes no setting";

    // The last link can be edited by the wheel over its bar: each wheel edit is one undo step.
    const Point lastBar = centreOf(rows.back().bar);
    view.motion(lastBar, plain);
    // Counted before the wheel edits, so the check below depends only on the steps they add.
    const std::size_t steps = plugin->history().undoSteps().size();
    // A notch is worth 0.01, so two raise the link's "to" from 0.5 to 0.52. With the fine modifier
    // a notch is worth 0.002, which gives 0.518 after one back.
    view.wheel(lastBar, 2, plain);
    EXPECT_NEAR(matrix().links[13].to, 0.52f, 1e-6);
    EXPECT_EQ(list.firstShown(), 3u) << "the wheel over a bar does not scroll";
    view.wheel(lastBar, -1, fine);
    EXPECT_NEAR(matrix().links[13].to, 0.518f, 1e-6);
    EXPECT_TRUE(published());
    EXPECT_EQ(plugin->history().undoSteps().size(), steps + 2);
    // Takes back the fine edit alone; the second undo takes back the first one. Had the two been
    // merged into one step, this would already give 0.5.
    plugin->undo();
    EXPECT_NEAR(matrix().links[13].to, 0.52f, 1e-6);
    plugin->undo();
    EXPECT_FLOAT_EQ(matrix().links[13].to, 0.5f);
    // A hundred notches would add 1 to 0.5, so the result shows the limit.
    view.wheel(lastBar, 100, plain);
    EXPECT_FLOAT_EQ(matrix().links[13].to, 1) << "held to the bar's end";

    // ... and removed; the list then shows one row more from the top.
    click(centreOf(list.shownRows().back().remove));
    EXPECT_EQ(matrix().linkCount, 13u);
    EXPECT_EQ(list.firstShown(), 2u);
    EXPECT_EQ(list.shownRows().back().index, 12u);
}

TEST_F(ModulationWidgets, EditsOfTheListAreUndoneWithTheRestOfTheSetting) {
    fillFive();
    ModMatrixList& list = addList(150);
    // As the window does, a press and its release make one edit.
    plugin->beginEdit();
    const Rect bar = list.shownRows()[0].bar;
    view.press({bar.x, bar.y + 12}, plain, false);
    view.motion({bar.x + 20, bar.y + 12}, plain);
    view.release();
    // The edit has to be closed before undo, or the changes would not yet form a step to take
    // back.
    plugin->endAllEdits();
    EXPECT_FLOAT_EQ(matrix().routes[0].amount, -0.5f);
    plugin->undo();
    EXPECT_FLOAT_EQ(matrix().routes[0].amount, 0.25f);
    EXPECT_EQ(matrix().routeCount, 3u);
    EXPECT_TRUE(published());
}

// --- The source keys ---------------------------------------------------------------------------------------

TEST_F(ModulationWidgets, SourceKeysOfferTheirSourceAndSayWhatItDoes) {
    struct Row {
        std::int32_t source;
        const char* label;
        const char* title;
        const char* bodyStart;
    };
    const std::array rows{
        Row{0, "LFO 1", "LFO 1", "A wave that moves a knob up and down, locked"},
        Row{1, "LFO 2", "LFO 2", "A wave that moves a knob up and down, locked"},
        Row{2, "Env", "Envelope", "Follows the input's level: louder pushes"},
        Row{3, "Vel", "Velocity", "How hard the last note was played. Drag"},
        Row{4, "Note", "Note", "Which note was played, around middle C:"},
    };
    for (const Row& row : rows) {
        // The key is not put into a view: what it offers for dragging and its help depend on the
        // engine and the source alone.
        const ModSourceKey key(*plugin, {0, 0, 100, 32}, ModSourceKey::Source{row.source});
        const std::optional<DragPayload> payload = key.dragPayload();
        ASSERT_TRUE(payload);
        EXPECT_EQ(payload->kind, "modulation");
        EXPECT_EQ(payload->index, row.source);
        EXPECT_EQ(payload->label, row.label);
        const std::optional<Help> help = key.help();
        ASSERT_TRUE(help);
        EXPECT_EQ(help->title, row.title);
        EXPECT_EQ(help->body.rfind(row.bodyStart, 0), 0u) << help->body;
        EXPECT_TRUE(plugin->acceptsModulationDrop(UiParam::Gain, *payload))
            << "the plug-in takes what it offers";
    }
}

TEST_F(ModulationWidgets, AMacroKeyReadsItsNameAndFollowsRenames) {
    ModSourceKey& key = view.add<ModSourceKey>(*plugin, Rect{0, 0, 100, 24}, ModSourceKey::Macro{2});
    EXPECT_EQ(key.label(), "M3");
    EXPECT_EQ(key.help().value().title, "Macro 3");
    EXPECT_EQ(key.help().value().body.rfind("Drag it onto a knob to link that knob to the macro:", 0), 0u);
    // Macros are offered as 100 plus their number, so macro 2 becomes 102 and cannot be mistaken
    // for a source, whose payload index is its own number from 0 to 4.
    EXPECT_EQ(key.dragPayload().value().index, 102);
    EXPECT_FALSE(key.animating());

    // The key keeps the name it last showed and compares it with the engine's. Until tick() takes
    // the new one over, animating() stays true.
    plugin->engine.setMacroName(2, "Drive");
    EXPECT_TRUE(key.animating()) << "the window redraws for the new name";
    key.tick(0.016);
    EXPECT_FALSE(key.animating());
    EXPECT_EQ(key.label(), "Drive");
    EXPECT_EQ(key.dragPayload().value().label, "Drive");
    EXPECT_EQ(key.help().value().title, "Macro 3: Drive");

    // Its LED lights while the macro is turned up at all.
    plugin->setParam(firstMod + Macro3, 0.01);
    EXPECT_TRUE(key.animating());
    key.tick(0.016);
    EXPECT_TRUE(key.active());
    plugin->setParam(firstMod + Macro3, 0);
    key.tick(0.016);
    EXPECT_FALSE(key.active());

    // Dropped on a knob's parameter, it links that parameter from 0 to 0.5.
    plugin->dropModulation(UiParam::Cutoff, key.dragPayload().value());
    ASSERT_EQ(matrix().linkCount, 1u);
    EXPECT_EQ(matrix().links[0].macro, 2);
}

TEST_F(ModulationWidgets, ASourceKeysLedFollowsItsSourceAboveHalf) {
    ModSourceKey& velocity = view.add<ModSourceKey>(*plugin, Rect{0, 0, 100, 32}, ModSourceKey::Source{3});
    ModSourceKey& envelope = view.add<ModSourceKey>(*plugin, Rect{0, 40, 100, 32}, ModSourceKey::Source{2});
    const std::array<float, 32> silence{};
    // Starts a note and runs one block of 32 silent samples, so that the keys find up-to-date
    // source values at their next tick.
    const auto play = [&](float hitVelocity) {
        plugin->engine.noteOn(60, hitVelocity);
        plugin->engine.process(Transport{}, silence.data(), silence.data(), 32);
    };
    plugin->engine.prepare(48000);
    play(0.9f);
    // The velocity has passed a half while the LED still shows the old state, so the key asks for
    // a frame; once ticked, it has nothing left to show.
    EXPECT_TRUE(velocity.animating());
    EXPECT_FALSE(envelope.animating()) << "silence leaves the envelope at 0";
    velocity.tick(0.016);
    envelope.tick(0.016);
    EXPECT_TRUE(velocity.active());
    EXPECT_FALSE(velocity.animating());
    // 0.4 lies under the half, so the next tick turns the LED off again although a note was
    // played.
    play(0.4f);
    velocity.tick(0.016);
    EXPECT_FALSE(velocity.active());
}

// The fixture's plug-in has no engine, so the widgets must cope with a null one: nothing to drag,
// no help, no rows, and pointer input that leaves no undo step.
TEST(ModulationWithoutEngine, EveryWidgetIsInert) {
    test::UiFixture fixture;
    View view{400, 300};
    ModSourceKey& key = view.add<ModSourceKey>(*fixture.plugin, Rect{0, 0, 100, 32}, ModSourceKey::Source{0});
    ModSourceKey& macro =
        view.add<ModSourceKey>(*fixture.plugin, Rect{0, 40, 100, 32}, ModSourceKey::Macro{0});
    ModMatrixList& list = view.add<ModMatrixList>(*fixture.plugin, Rect{0, 80, 400, 200});
    for (const ModSourceKey* k : {&key, &macro}) {
        EXPECT_FALSE(k->dragPayload());
        EXPECT_FALSE(k->help());
        EXPECT_FALSE(k->animating());
    }
    EXPECT_TRUE(list.shownRows().empty());
    // The point lies inside the list, where the first row would be if there were one.
    view.motion({200, 90}, plain);
    view.press({200, 90}, plain, false);
    view.wheel({200, 90}, 1, plain);
    view.release();
    EXPECT_FALSE(list.help());
    EXPECT_TRUE(fixture.plugin->history().undoSteps().empty());
}

// --- Drawing -----------------------------------------------------------------------------------------------

class ModulationDrawing : public ModulationWidgets {
protected:
    // Runs before each drawing test and needs the canvas member ready. The plug-in and the view
    // come from the base fixture.
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }

    DrawingTheme theme;
    void drawView() { canvas.draw(view); }
    [[nodiscard]] bool blank() const {
        for (const Rgba& pixel : canvas.pixels()) {
            // Compares exactly, so a single pixel off the background colour is enough to make it
            // false.
            if (pixel != opaque(palette::background)) {
                return false;
            }
        }
        return true;
    }
    /// The pixel of the box nearest to the colour.
    [[nodiscard]] int nearest(Rect box, Rgba colour) const {
        // Stays at 255 when the box holds no points. Steps of half a unit visit the pixels one by
        // one at two pixels a unit.
        int best = 255;
        for (const Point p : pointsIn(box, 0.5f)) {
            best = std::min(best, distance(canvas.at(p.x, p.y), colour));
        }
        return best;
    }

    Canvas canvas{440, 200, 2};
};

TEST_F(ModulationDrawing, AKeyStacksItsLedAboveALabelThatWouldNotFitBesideIt) {
    // The first two keys show the same macro, so their LEDs are both lit and only the shape of the
    // key decides where the LED and the label go.
    plugin->setParam(firstMod + Macro1, 0.5);
    view.add<ModSourceKey>(*plugin, Rect{10, 10, 40, 48}, ModSourceKey::Macro{0});
    view.add<ModSourceKey>(*plugin, Rect{60, 10, 100, 32}, ModSourceKey::Macro{0});
    ModSourceKey& dark = view.add<ModSourceKey>(*plugin, Rect{170, 10, 100, 32}, ModSourceKey::Source{0});
    view.motion({200, 20}, plain); // the LFO key is hovered
    drawView();
    canvas.save("mod-source-keys");
    const Rgba accent = opaque(findTheme("ambro").accent);
    // Faces are 2 units less high than the keys: the stacked LED at 0.3 of 46, the other at the middle of 30.
    EXPECT_LE(distance(canvas.at(30, 10 + 0.3f * 46), accent), 4) << "stacked";
    // Beside the label the LED sits 12 units in from the key's left edge, at half the height of
    // the face: 10 + 30 / 2 = 25.
    EXPECT_LE(distance(canvas.at(72, 25), accent), 4) << "beside";
    EXPECT_LE(distance(canvas.at(182, 25), opaque(findTheme("ambro").dim)), 4) << "off";
    EXPECT_FALSE(dark.active());
    EXPECT_LE(distance(canvas.at(265, 14), opaque(palette::keyHot)), 2) << "hovered face";
    EXPECT_LE(distance(canvas.at(155, 14), opaque(palette::keyIdle)), 2) << "idle face";
    // The stacked label lies below the LED, the other one to its right.
    EXPECT_LE(nearest({14, 10 + 0.6f * 46, 32, 10}, opaque(palette::mutedText)), 30);
    EXPECT_LE(nearest({190, 18, 60, 12}, opaque(palette::brightText)), 30);
}

TEST_F(ModulationDrawing, RowsShowTheAmountFromTheBarsMiddle) {
    matrix().addRoute(route(ModSource::Lfo1, UiParam::Gain, 0.25f));
    matrix().addLink(link(0, 99, 0, -0.5f)); // a target the table does not hold
    ModMatrixList& list = addList(60);
    const std::vector<ModMatrixList::Row> rows = list.shownRows();
    // Hovering the second row's bar turns its amount to the bright colour, while the first row
    // keeps the accent; the two rows test both states in one picture.
    view.motion(centreOf(rows[1].bar), plain);
    drawView();
    canvas.save("mod-matrix-list");
    const Theme& ambro = findTheme("ambro");
    const float y0 = rows[0].bar.y + 12;
    const float middle = rows[0].bar.x + 40;
    // A quarter of the 40 units on one side is 10, so the points at 9.5 and 10.5 lie just inside
    // and just outside the end of the amount.
    EXPECT_EQ(canvas.at(middle + 9.5f, y0 - 1), opaque(ambro.accent)) << "+25 %: 10 units right";
    EXPECT_EQ(canvas.at(middle + 10.5f, y0 - 1), opaque(palette::panel));
    EXPECT_EQ(canvas.at(middle - 5, y0 - 1), opaque(palette::panel));
    // The track is thinner than the amount: at the bar's centre line it shows, while one unit
    // above, where the lines before looked, there is only the panel.
    EXPECT_EQ(canvas.at(middle + 20, y0), opaque(palette::line)) << "the track beyond the amount";
    const float y1 = rows[1].bar.y + 12;
    // Half of 40 units to the left ends at -20, so -19.5 is the last half unit inside it.
    EXPECT_EQ(canvas.at(middle - 19.5f, y1 - 1), opaque(ambro.bright)) << "-50 % under the pointer";
    EXPECT_EQ(canvas.at(middle + 0.5f, y1 + 3), opaque(palette::line)) << "the middle tick";
    EXPECT_EQ(canvas.at(rows[0].row.x + 1, rows[0].row.y + 12), opaque(palette::panel));
    EXPECT_EQ(canvas.at(rows[0].row.x + 200, rows[0].row.y + 25), opaque(palette::background)) << "the gap";
    // A route has a curve key, a link none.
    EXPECT_LE(distance(canvas.at(rows[0].curve.x + 3, y0 - 8), opaque(palette::keyIdle)), 2);
    // The same place as in the row above, where the route has its key; here the row's own
    // background shows.
    EXPECT_EQ(canvas.at(rows[1].curve.x + 3, y1 - 8), opaque(palette::panel));
    EXPECT_LE(distance(canvas.at(rows[1].remove.x + 3, y1 - 8), opaque(palette::keyIdle)), 2);
}

TEST_F(ModulationDrawing, ATargetNamesFirstLetterIsWholeAtAFractionalZoom) {
    // At 0.75 pixels a unit a name mostly starts inside a pixel; a clip that began there cut its round first
    // letter. The row's name must show as the same text drawn with no clip at all.
    matrix().addRoute(route(ModSource::Lfo1, UiParam::Cutoff, 0.25f));
    constexpr float zoom = 0.75f;
    Canvas listed{440, 200, zoom};
    Canvas unclipped{440, 200, zoom};
    // The names start at 100, 100.5, 101 and 101.6 units, which is 75, 75.375, 75.75 and 76.2
    // pixels: once on a pixel's edge and three times inside a pixel.
    for (const float left : {20.0f, 20.5f, 21.0f, 21.6f}) {
        view.clear(800, 500);
        // Copied out of the returned vector, which is gone at the end of this statement.
        const ModMatrixList::Row row =
            view.add<ModMatrixList>(*plugin, Rect{left, 40, 400, 60}).shownRows().at(0);
        listed.draw(view);
        const float nameLeft = row.row.x + 80; // where the list sets its names
        unclipped.begin();
        // The row's panel goes under the text first, so that the soft edges of the letters blend
        // with the same colour as in the list.
        fillRoundedRect(unclipped.nvg(), row.row, 3, themeColour(palette::panel));
        drawText(unclipped.nvg(), nameLeft, row.row.y + row.row.h / 2, "Cutoff", fonts::mono, 12,
                 themeColour(palette::brightText), NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
        unclipped.end();
        int worst = 0;
        for (int y = 0; y < listed.pixelHeight(); ++y) {
            // Covers the strip from 3 units before the name to 8 behind its start, enough for the
            // first letter and for what sticks out to its left. Comparing whole pixel columns
            // avoids rounding a position in units.
            for (auto x = static_cast<int>((nameLeft - 3) * zoom);
                 x < static_cast<int>((nameLeft + 8) * zoom); ++x) {
                worst = std::max(worst, distance(listed.pixel(x, y), unclipped.pixel(x, y)));
            }
        }
        EXPECT_LE(worst, 2) << "list at " << left;
    }
}

TEST_F(ModulationDrawing, AnEmptyListInvitesADropAndNoEngineDrawsNothing) {
    addList(100);
    drawView();
    canvas.save("mod-matrix-empty");
    EXPECT_EQ(canvas.at(22, 42), opaque(palette::panel));
    // The empty list draws a single box as high as a row, from 40 to 64, not its full height of
    // 100; y 66 lies just below it.
    EXPECT_EQ(canvas.at(22, 66), opaque(palette::background));
    EXPECT_LE(nearest({150, 44, 140, 16}, opaque(palette::mutedText)), 30) << "the invitation";

    // A plug-in without an engine. Its list and key take the places of the ones cleared, and the
    // whole canvas must stay at the background colour.
    test::UiFixture bare;
    view.clear(800, 500);
    view.add<ModMatrixList>(*bare.plugin, Rect{20, 40, 400, 100});
    view.add<ModSourceKey>(*bare.plugin, Rect{20, 150, 100, 32}, ModSourceKey::Source{0});
    drawView();
    EXPECT_TRUE(blank());
}

TEST_F(ModulationDrawing, AnArcRunsClockwiseBetweenTwoPositionsHeldToTheRange) {
    const Rgba white = opaque(0xFFFFFF);
    const Point centre{100, 100};
    // The ring starts at 135 degrees and runs through 270. With y pointing down, larger angles go
    // clockwise, so position 0 is at the lower left, 0.5 at the top (270 degrees) and 1 at the
    // lower right.
    constexpr float start = 3 * std::numbers::pi_v<float> / 4;
    constexpr float sweep = 3 * std::numbers::pi_v<float> / 2;
    canvas.begin();
    // From 1.2 down to 0.5: the upper half of the ring, from the top (0.5) to the lower right end (1).
    drawModulationArc(canvas.nvg(), centre, 40, start, sweep, 1.2f, 0.5f, nvgRGB(255, 255, 255));
    // 0.0001 of the sweep is about 0.00047 radians, under the limit below which no arc is drawn.
    drawModulationArc(canvas.nvg(), {300, 100}, 40, start, sweep, 0.3f, 0.3f + 1e-4f, nvgRGB(255, 255, 255));
    canvas.end();
    canvas.save("mod-arc");
    const auto onRing = [&](float position) {
        const float angle = start + position * sweep;
        return canvas.at(centre.x + 40 * std::cos(angle), centre.y + 40 * std::sin(angle));
    };
    EXPECT_LE(distance(onRing(0.55f), white), 60);
    EXPECT_LE(distance(onRing(0.8f), white), 60);
    EXPECT_LE(distance(onRing(0.98f), white), 60);
    // Position 0.4 is at 243 degrees, short of the top, where the arc begins. The ends given in
    // falling order must not make it run the other way round.
    EXPECT_EQ(onRing(0.4f), opaque(palette::background));
    EXPECT_EQ(onRing(0.1f), opaque(palette::background));
    // The box surrounds the second ring with 20 units to spare. The nearest pixel being exactly as
    // far from white as the background means that not even a faint trace was drawn.
    EXPECT_EQ(nearest({240, 40, 120, 120}, white), distance(white, opaque(palette::background)))
        << "shorter than 0.001 radians: nothing";
}

} // namespace
} // namespace kit::ui
