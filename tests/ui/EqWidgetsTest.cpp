/*
 * Drives the EQ curve and frequency line widgets through a View, as a user's pointer and wheel
 * would, and checks three results: parameter values, the events queued for the host, and undo
 * steps. A small plug-in supplies the parameters, and one fixed stage rectangle turns frequencies
 * and decibels into coordinates that the tests work out for themselves. Reading the host events
 * also empties the queue, so a test that sets parameters directly drains it before the action it
 * measures. The drawing tests at the end reuse the same fixture and read single pixels from a
 * canvas.
 */
#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/EqCurve.h"
#include "kit/ui/widgets/FrequencyAxis.h"
#include "kit/ui/widgets/FrequencyLines.h"
#include "tests/kit/TestProduct.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/DrawingTheme.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kit::ui {
namespace {

using test::Canvas;
using test::distance;
using test::DrawingTheme;
using test::opaque;
using test::Rgba;

// --- A product with the parameters an EQ page hands the widgets --------------------------------------------

enum EqParam : ParamId { BandHz, BandGain, BandQ, CutHz, ShelfGain, SplitLow, SplitHigh, EqParamCount };

// The tests index this table by id, as in eqParams[BandQ], so the entries must stay in the order
// of the enum. The defaults matter too: they place the band's point at 1 kHz, the cut's at 100 Hz
// and the lines at 200 Hz and 2 kHz wherever a test sets nothing itself.
constexpr std::array<ParamDef, EqParamCount> eqParams{{
    {.id = BandHz,
     .key = "band_hz",
     .name = "Hz",
     .unit = ParamUnit::Hertz,
     .minimum = 20,
     .maximum = 20000,
     .defaultValue = 1000,
     .logarithmic = true},
    {.id = BandGain,
     .key = "band_gain",
     .name = "Gain",
     .unit = ParamUnit::Decibels,
     .minimum = -24,
     .maximum = 24},
    {.id = BandQ,
     .key = "band_q",
     .name = "Q",
     .minimum = 0.1,
     .maximum = 18,
     .defaultValue = 0.707,
     .logarithmic = true},
    // Narrower than the axis on both sides.
    {.id = CutHz,
     .key = "cut_hz",
     .name = "Cut",
     .unit = ParamUnit::Hertz,
     .minimum = 30,
     .maximum = 18000,
     .defaultValue = 100,
     .logarithmic = true},
    {.id = ShelfGain,
     .key = "shelf_gain",
     .name = "Shelf",
     .unit = ParamUnit::Decibels,
     .minimum = -12,
     .maximum = 12},
    {.id = SplitLow,
     .key = "split_low",
     .name = "Split 1",
     .unit = ParamUnit::Hertz,
     .minimum = 40,
     .maximum = 16000,
     .defaultValue = 200,
     .logarithmic = true},
    {.id = SplitHigh,
     .key = "split_high",
     .name = "Split 2",
     .unit = ParamUnit::Hertz,
     .minimum = 40,
     .maximum = 16000,
     .defaultValue = 2000,
     .logarithmic = true},
}};

// The smallest plug-in that can own these parameters. It builds no view, because each test adds
// the widget it needs to a view of its own.
class EqProduct : public Plugin {
public:
    explicit EqProduct(const clap_host* host) : Plugin(host, &testing::testDescriptor, eqParams) {}
    void activate(double) override {}
    void process(ProcessContext&) override {}
    ViewSize defaultViewSize() const override { return {400, 200}; }
    void buildView(View&) override {}
};

/// The gesture and value events the plug-in has queued for the host since the last call, as text.
std::vector<std::string> hostEvents(Plugin& plugin) {
    testing::OutputList out;
    plugin.sendEdits(&out.record);
    std::vector<std::string> events;
    // Events keep the order in which they were queued, so a comparison also checks that gestures
    // enclose their values. The text carries the parameter's id but not its value; the tests read
    // values from the parameters instead.
    for (std::size_t i = 0; i < out.events.size(); ++i) {
        const clap_event_header& header = out.at(i);
        if (header.type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header.type == CLAP_EVENT_PARAM_GESTURE_END) {
            const auto& gesture = reinterpret_cast<const clap_event_param_gesture&>(header);
            events.push_back((header.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? "begin " : "end ") +
                             std::to_string(gesture.param_id));
        } else if (header.type == CLAP_EVENT_PARAM_VALUE) {
            events.push_back(
                "value " + std::to_string(reinterpret_cast<const clap_event_param_value&>(header).param_id));
        }
    }
    return events;
}

constexpr Modifiers plain{};
constexpr Modifiers fine{.fine = true};

// The stage the widgets lie over: 20 Hz at x 10, 20 kHz at x 310; +24 dB at y 20, 0 dB at 68, -24 dB at 116.
constexpr Rect stage{10, 20, 300, 96};
// The height of 96 spans 48 dB, so one decibel is 2 units. A quarter of the height is therefore 12
// dB, which is why the tests write middle + stage.h / 4 (y 92) for -12 dB.
constexpr float left = stage.x;
constexpr float right = stage.x + stage.w;
constexpr float top = stage.y;
constexpr float middle = stage.y + stage.h / 2;
constexpr float bottom = stage.y + stage.h;

/// x of a frequency on the stage, from the axis' definition: three decades over the width.
float xOf(double hz) {
    // Each decade takes 100 units: 200 Hz lies at x 110 and 2 kHz at 210, while 1 kHz comes to 10
    // + 300 * log10(50) / 3, about 179.9. Working it out here rather than calling frequencyX keeps
    // the expected positions independent of the code under test.
    return left + stage.w * static_cast<float>(std::log10(hz / 20) / 3);
}

class EqWidgets : public ::testing::Test {
protected:
    /// A bell band (frequency, gain, Q) whose curve is flat at its gain, and a cut on the curve at -12 dB.
    std::vector<EqCurve::BandSet> bandAndCut() {
        EqCurve::BandSet bell;
        // The gain is read at every call, so the curve follows the parameter when a test changes
        // it after the widget was built.
        bell.response = [this](double) { return plugin->params().value(BandGain); };
        bell.points = {{.hzParam = BandHz, .gainParam = BandGain, .qParam = BandQ, .label = "1"}};
        EqCurve::BandSet cut;
        cut.response = [](double) { return -12.0; };
        // Without a gain or Q parameter the point takes its height from the response, and neither
        // a vertical drag nor the wheel has anything to change.
        cut.points = {{.hzParam = CutHz, .label = "LC"}};
        return {bell, cut};
    }

    // One complete gesture: the pointer arrives, presses, makes a single move and lets go. The
    // single move is why the tests expect one value event for each parameter dragged.
    void dragFromTo(Point from, Point to) {
        view.motion(from, plain);
        view.press(from, plain, false);
        view.motion(to, plain);
        view.release();
    }

    // The order of these members matters. The plug-in is built with the host's pointer, and the
    // view's widgets are given the plug-in, so the view must be destroyed first and the host last.
    testing::TestHost host;
    std::unique_ptr<EqProduct> plugin = std::make_unique<EqProduct>(host.get());
    View view{400, 200};
};

TEST(FrequencyAxis, SpreadsThreeDecadesEvenlyAndHoldsToTheEdges) {
    struct Row {
        float x;
        double hz;
    };
    // The last row is the middle of the stage, one and a half decades in: 20 * 10^1.5 = 20 *
    // sqrt(1000), about 632 Hz. A linear axis would give about 10 kHz there.
    const std::array rows{Row{left, 20}, Row{left + 100, 200}, Row{left + 200, 2000}, Row{right, 20000},
                          Row{left + 150, 20 * std::sqrt(1000.0)}};
    for (const Row& row : rows) {
        EXPECT_NEAR(frequencyAt(row.x, stage), row.hz, row.hz * 1e-6) << row.x;
        EXPECT_NEAR(frequencyX(row.hz, stage), row.x, 1e-3) << row.hz;
    }
    // Positions and frequencies off the axis are held to its ends in both directions, so a drag
    // past the stage still yields a frequency from 20 Hz to 20 kHz.
    EXPECT_DOUBLE_EQ(frequencyAt(left - 50, stage), 20);
    EXPECT_DOUBLE_EQ(frequencyAt(right + 50, stage), 20000);
    EXPECT_FLOAT_EQ(frequencyX(5, stage), left);
    EXPECT_FLOAT_EQ(frequencyX(96000, stage), right);
    EXPECT_FLOAT_EQ(frequencyX(0, stage), left); // no logarithm of zero
}

TEST_F(EqWidgets, DraggingAPointSetsFrequencyAndGainWithinTheirRangesAsOneGesture) {
    // A band point at 1 kHz, 0 dB; the same stage with a narrower frequency and gain range.
    struct Row {
        const char* what{};
        ParamId hz{}, gain{};
        Point to;
        double wantHz{}, wantGain{};
    };
    const std::array rows{
        Row{"top left", BandHz, BandGain, {left, top}, 20, 24},
        Row{"bottom right", BandHz, BandGain, {right, bottom}, 20000, -24},
        Row{"beyond the stage", BandHz, BandGain, {right + 40, top - 40}, 20000, 24},
        Row{"a decade in, a quarter up", BandHz, BandGain, {left + 100, middle - 24}, 200, 12},
        Row{"narrower ranges, top left", CutHz, ShelfGain, {left, top}, 30, 12},
        Row{"narrower ranges, bottom right", CutHz, ShelfGain, {right, bottom}, 18000, -12},
    };
    for (const Row& row : rows) {
        // Every row starts from the same point. The events of these two calls are drained below,
        // and the undo steps are counted only afterwards, so that both checks see the drag alone.
        plugin->setParam(row.hz, 1000);
        plugin->setParam(row.gain, 0);
        hostEvents(*plugin);
        view.clear(400, 200);
        EqCurve::BandSet set;
        set.response = [](double) { return 0.0; };
        set.points = {
            {.hzParam = static_cast<std::int32_t>(row.hz), .gainParam = static_cast<std::int32_t>(row.gain)}};
        view.add<EqCurve>(*plugin, stage, std::vector{set});
        const std::size_t steps = plugin->history().undoSteps().size();

        // The grab is about 4.2 units off the point, yet the values expected are those of the
        // exact target. The point therefore goes to the pointer and does not keep the offset of
        // the grab.
        dragFromTo({xOf(1000) + 3, middle - 3}, row.to); // grabbed a little off the point
        EXPECT_NEAR(plugin->params().value(row.hz), row.wantHz, row.wantHz * 1e-6) << row.what;
        EXPECT_NEAR(plugin->params().value(row.gain), row.wantGain, 1e-9) << row.what;
        const std::string hz = std::to_string(row.hz);
        const std::string gain = std::to_string(row.gain);
        // Both gestures open before the first value and close after the last, so the host sees
        // frequency and gain change together.
        EXPECT_EQ(hostEvents(*plugin),
                  (std::vector<std::string>{"begin " + hz, "begin " + gain, "value " + hz, "value " + gain,
                                            "end " + hz, "end " + gain}))
            << row.what;
        // Two parameters moved, but a single undo must take back the whole drag.
        EXPECT_EQ(plugin->history().undoSteps().size(), steps + 1) << row.what;
    }
}

TEST_F(EqWidgets, ACutPointSitsOnItsCurveAndMovesOnlySideways) {
    EqCurve& curve = view.add<EqCurve>(*plugin, stage, bandAndCut());
    const Point onCurve{xOf(100), middle + stage.h / 4}; // -12 dB
    EXPECT_FLOAT_EQ(curve.pointPosition(curve.sets[1], curve.sets[1].points[0]).y, onCurve.y);
    // The middle is 24 units above the point, well outside the distance from which it can be
    // grabbed.
    EXPECT_EQ(curve.pointAt({xOf(100), middle}).held, false) << "not at 0 dB, where the curve is not";

    // The pointer also travels up to the top of the stage. Only the frequency may follow; the
    // band's gain is checked as well, to show that the other set was left alone.
    dragFromTo(onCurve, {xOf(400), top});
    EXPECT_NEAR(plugin->params().value(CutHz), 400, 400 * 1e-4);
    EXPECT_EQ(plugin->params().value(BandGain), 0);
    EXPECT_EQ(hostEvents(*plugin),
              (std::vector<std::string>{"begin " + std::to_string(CutHz), "value " + std::to_string(CutHz),
                                        "end " + std::to_string(CutHz)}));
    // A press beside every point grabs nothing and sends nothing.
    dragFromTo({xOf(5000), top + 2}, {left, top});
    EXPECT_TRUE(hostEvents(*plugin).empty());
}

TEST_F(EqWidgets, TheWheelOverAPointStepsItsQInItsOwnGesture) {
    view.add<EqCurve>(*plugin, stage, bandAndCut());
    // The wheel moves the normalized position, not Q itself, so the expectations are written as
    // offsets from the default's position.
    const double startQ = eqParams[BandQ].normalize(0.707);
    struct Row {
        Point over;
        float delta{};
        Modifiers modifiers;
        double wantPosition{};
    };
    // The rows build on one another, because Q is not reset between them. A step is 0.03 and a
    // fine step a fifth of that, so the offsets run +0.03, -0.03, -0.024 and then stay at -0.024
    // for the two rows that reach no Q.
    const std::array rows{
        Row{{xOf(1000), middle}, 1, plain, startQ + 0.03},
        Row{{xOf(1000), middle}, -2, plain, startQ + 0.03 - 0.06},
        Row{{xOf(1000), middle}, 1, fine, startQ - 0.03 + 0.006},
        Row{{xOf(100), middle + stage.h / 4}, 1, plain, startQ - 0.024}, // the cut has no Q
        Row{{xOf(5000), middle}, 1, plain, startQ - 0.024},              // no point there
    };
    for (const Row& row : rows) {
        const std::size_t steps = plugin->history().undoSteps().size();
        const double before = plugin->params().value(BandQ);
        view.motion(row.over, plain);
        view.wheel(row.over, row.delta, row.modifiers);
        EXPECT_NEAR(eqParams[BandQ].normalize(plugin->params().value(BandQ)), row.wantPosition, 1e-9);
        // The same check serves both kinds of row: a change must bring exactly one undo step and
        // one complete gesture, and no change must leave neither behind.
        const bool changed = plugin->params().value(BandQ) != before;
        EXPECT_EQ(plugin->history().undoSteps().size(), steps + (changed ? 1 : 0));
        const std::string q = std::to_string(BandQ);
        EXPECT_EQ(hostEvents(*plugin),
                  changed ? (std::vector<std::string>{"begin " + q, "value " + q, "end " + q})
                          : std::vector<std::string>{});
    }
    // The wheel stops at the ends of the range.
    view.motion({xOf(1000), middle}, plain);
    // A hundred steps would add 3 to a position that ends at 1, so the value must stop at the
    // maximum of 18.
    view.wheel({xOf(1000), middle}, 100, plain);
    EXPECT_DOUBLE_EQ(plugin->params().value(BandQ), 18);
}

TEST_F(EqWidgets, TheLaterSetWinsATieAndHiddenPointsAndInactiveSetsCannotBeGrabbed) {
    bool bandShown = true;
    bool cutActive = true;
    std::vector<EqCurve::BandSet> sets = bandAndCut();
    // The conditions read local flags by reference. Flipping a flag later shows that the widget
    // asks again at each use instead of keeping the answer it got when it was built.
    sets[0].points[0].visible = [&] { return bandShown; };
    sets[1].active = [&] { return cutActive; };
    // A third set whose point lies exactly on the band's.
    EqCurve::BandSet twin;
    twin.response = [](double) { return 0.0; };
    twin.points = {{.hzParam = SplitLow, .gainParam = BandGain}};
    sets.push_back(twin);
    // With the band at its default of 1 kHz and both points sharing the band's gain, this puts the
    // two points on the same spot.
    plugin->setParam(SplitLow, 1000);
    hostEvents(*plugin);
    EqCurve& curve = view.add<EqCurve>(*plugin, stage, sets);

    // What a right click there would offer the menu of.
    const auto paramUnder = [&](Point at) {
        // The pointer is moved there before asking, as it would be ahead of a real right click.
        view.motion(at, plain);
        return view.paramAt(at);
    };
    const Point band{xOf(1000), middle};
    const Point cut{xOf(100), middle + stage.h / 4};
    EXPECT_EQ(paramUnder(band), SplitLow) << "the later set lies on top";
    // Removing the twin from the widget's own list uncovers the band's point beneath it, with
    // nothing else changed.
    curve.sets.pop_back();
    EXPECT_EQ(paramUnder(band), BandHz);
    EXPECT_EQ(paramUnder({xOf(1000) + 8.9f, middle}), BandHz);
    EXPECT_EQ(paramUnder({xOf(1000) + 9.1f, middle}), std::nullopt) << "grabbed from closer than 9";
    bandShown = false;
    EXPECT_EQ(paramUnder(band), std::nullopt);
    EXPECT_EQ(paramUnder(cut), CutHz);
    cutActive = false;
    EXPECT_EQ(paramUnder(cut), std::nullopt);
    dragFromTo(cut, {left, top});
    EXPECT_TRUE(hostEvents(*plugin).empty());
    EXPECT_EQ(plugin->params().value(CutHz), 100);
}

TEST_F(EqWidgets, FrequencyLinesDragWithinTheParameterRangeAndSkipMarksAndHiddenLines) {
    bool secondShown = true;
    FrequencyLines& lines = view.add<FrequencyLines>(
        *plugin, stage,
        std::vector<FrequencyLines::Line>{{.param = SplitLow, .label = "Split 1"},
                                          {.param = SplitHigh, .visible = [&] { return secondShown; }},
                                          {.frequency = 1000, .label = "Mark"}});
    // lineAt returns the index into the list given above, or -1 for no line. The pairs 5.9 and 6.1
    // lie on either side of the 6 unit limit.
    EXPECT_EQ(lines.lineAt({xOf(200) + 5.9f, top}), 0);
    EXPECT_EQ(lines.lineAt({xOf(200) - 5.9f, bottom - 1}), 0) << "at any height";
    EXPECT_EQ(lines.lineAt({xOf(200) + 6.1f, middle}), -1) << "within 6 units sideways";
    EXPECT_EQ(lines.lineAt({xOf(1000), middle}), -1) << "a mark is never grabbed";
    view.motion({xOf(2000) - 2, middle}, plain);
    EXPECT_EQ(view.paramAt({xOf(2000) - 2, middle}), SplitHigh);

    // The pointer ends left of the stage, where the axis itself stops at 20 Hz; the parameter's
    // narrower range then holds the line at 40 Hz.
    dragFromTo({xOf(200) + 2, middle}, {left - 20, middle});
    EXPECT_DOUBLE_EQ(plugin->params().value(SplitLow), 40) << "the parameter's own minimum";
    const std::string low = std::to_string(SplitLow);
    EXPECT_EQ(hostEvents(*plugin), (std::vector<std::string>{"begin " + low, "value " + low, "end " + low}));
    // Starts from 40 Hz, where the previous drag left the line. The height changes as well and
    // must have no effect.
    dragFromTo({xOf(40), middle}, {xOf(500), top});
    EXPECT_NEAR(plugin->params().value(SplitLow), 500, 500 * 1e-4);
    EXPECT_EQ(lines.held, -1);

    // Both lines at one frequency: the later one is grabbed. Once hidden, it is not.
    plugin->setParam(SplitLow, 2000);
    EXPECT_EQ(lines.lineAt({xOf(2000), middle}), 1);
    secondShown = false;
    EXPECT_EQ(lines.lineAt({xOf(2000), middle}), 0);
    // The hidden line lies at the same frequency, so its unchanged value shows that the drag took
    // hold of the visible one alone.
    dragFromTo({xOf(2000), middle}, {right + 10, middle});
    EXPECT_DOUBLE_EQ(plugin->params().value(SplitLow), 16000);
    EXPECT_DOUBLE_EQ(plugin->params().value(SplitHigh), 2000);
    hostEvents(*plugin);
    // At this moment the lines stand at 16 kHz and 2 kHz, x 300 and 210, and the press falls near
    // 264, out of reach of both.
    dragFromTo({xOf(7000), middle}, {left, middle}); // nothing there
    EXPECT_TRUE(hostEvents(*plugin).empty());
}

TEST(EqWidgetHelp, NamesBothWidgets) {
    testing::TestHost host;
    EqProduct plugin{host.get()};
    // Help needs neither a view nor any bands. Only the title and the opening words are compared,
    // so the rest of the text can be reworded without breaking this test.
    const std::optional<Help> curve = EqCurve(plugin, stage, {}).help();
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->title, "EQ curve");
    EXPECT_EQ(curve->body.substr(0, 41), "What the EQ does to each frequency. Drag ");
    const std::optional<Help> lines = FrequencyLines(plugin, stage, {}).help();
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->title, "Frequency lines");
    EXPECT_EQ(lines->body.substr(0, 49), "Drag a line sideways to set its frequency; right-");
}

// --- Drawing -----------------------------------------------------------------------------------------------

class EqDrawing : public EqWidgets {
protected:
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }

    // Lives as long as the fixture, so Ambro is the current theme both while the test draws and
    // while it reads the pixels.
    DrawingTheme theme;

    // The view is larger than the canvas, but the stage ends at x 310 and y 116 and so fits on it.
    void drawView() { canvas.draw(view); }

    // Two pixels a unit: the 1 and 1.5 wide strokes then cover whole pixels where the tests read them.
    Canvas canvas{320, 130, 2};
};

TEST_F(EqDrawing, CurvesAndPointsSitWhereTheirValuesAre) {
    const Theme& ambro = findTheme("ambro");
    plugin->setParam(BandGain, 12);
    std::vector<EqCurve::BandSet> sets = bandAndCut();
    // The cut gets a colour of its own so that its pixels can be told from the band's, which are
    // expected in the theme's accent.
    sets[1].colour = [] { return themeColour(palette::brightText); };
    view.add<EqCurve>(*plugin, stage, sets);
    const Point band{xOf(1000), middle - stage.h / 4}; // +12 dB
    view.motion(band, plain);                          // hovered: the band's point is filled
    drawView();
    canvas.save("eq-curve");

    const Rgba accent = opaque(ambro.accent);
    const Rgba bright = opaque(palette::brightText);
    EXPECT_LE(distance(canvas.at(band.x, band.y), accent), 8) << "the highlighted point is filled";
    // The curves are read at x 70 and 40, clear of the points at about 180 and 80, so that a ring
    // or a fill cannot pass for a curve.
    EXPECT_LE(distance(canvas.at(left + 60, band.y), accent), 8) << "the band's curve at +12 dB";
    EXPECT_LE(distance(canvas.at(xOf(100), middle + stage.h / 4), opaque(palette::panel)), 8)
        << "the cut's point is hollow";
    EXPECT_LE(distance(canvas.at(xOf(100), middle + stage.h / 4 - 5), bright), 8) << "its ring";
    EXPECT_LE(distance(canvas.at(left + 30, middle + stage.h / 4), bright), 8) << "the cut's curve at -12 dB";
    // The 0 dB line, faint over the background.
    const Rgba line = canvas.at(left + 150, middle);
    // The tolerance below is wide because the line is faint; this check makes sure that something
    // was drawn there at all.
    EXPECT_NE(line, opaque(palette::background));
    EXPECT_LE(distance(line, opaque(palette::line)), 25);
    EXPECT_EQ(canvas.at(left + 150, middle - 10), opaque(palette::background));
}

TEST_F(EqDrawing, LinesDrawAtTheirFrequenciesWithGripsAndHiddenOnesDoNot) {
    const Theme& ambro = findTheme("ambro");
    view.add<FrequencyLines>(
        *plugin, stage,
        std::vector<FrequencyLines::Line>{{.param = SplitLow, .label = "Split 1"},
                                          {.param = SplitHigh, .visible = [] { return false; }},
                                          {.frequency = 1000, .label = "1k"}});
    drawView();
    canvas.save("frequency-lines");
    // Lines are expected on whole units: 1 kHz at 179.9 rounds to 180, and a 1 wide stroke centred
    // on 180.5 fills 180 to 181 exactly. That is why these pixels can be compared without a
    // tolerance.
    const float low = std::round(xOf(200)) + 0.5f;
    const float mark = std::round(xOf(1000)) + 0.5f;
    EXPECT_EQ(canvas.at(low, middle), opaque(ambro.accent));
    // The stroke reaches only half a unit from its centre, so colour 2.5 units to the side can
    // come only from the grip.
    EXPECT_EQ(canvas.at(low + 2.5f, top + 3), opaque(ambro.accent)) << "the grip";
    EXPECT_EQ(canvas.at(low + 1, middle), opaque(palette::background)) << "1 wide";
    EXPECT_EQ(canvas.at(mark, middle), opaque(palette::mutedText));
    EXPECT_EQ(canvas.at(mark + 2.5f, top + 3), opaque(palette::background)) << "a mark has no grip";
    EXPECT_EQ(canvas.at(std::round(xOf(2000)) + 0.5f, middle), opaque(palette::background)) << "hidden";
}

} // namespace
} // namespace kit::ui
