/*
 * Drives a stage, its row of buttons and a chooser through a View and checks what they change and
 * what ends up on the canvas. The drawing tests replace real signal traces with a fake one whose
 * activity and colours the test sets, so each pixel has a known cause. Every frame passes its own
 * time step, so seconds of fading or silence take no real time. The stage and the buttons are
 * built on the fixture's one StageSettings, and tests steer them by writing to it between frames
 * or presses. The remaining tests need no canvas and only send pointer events and ask for help
 * texts.
 */
#include "kit/ui/widgets/Stage.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/StageChooser.h"
#include "kit/ui/widgets/StageControls.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/DrawingTheme.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace kit::ui {
namespace {

using test::Canvas;
using test::distance;
using test::DrawingTheme;
using test::opaque;
using test::Rgba;

/// A trace that answers what the test sets and paints a colour over the whole stage when asked.
class FakeTrace : public Trace {
public:
    void collect(double) override { ++collects; }
    [[nodiscard]] bool hasActivity() const override { return active; }
    void draw(NVGcontext* context, Rect rect, float) override {
        if (mark) {
            // Wider than the stage on every side: the stage clips it.
            fill(context, {rect.x - 10, rect.y - 10, rect.w + 20, rect.h + 20}, *mark);
        }
    }
    // Emptying the colour after painting makes it a single stroke: what later frames show of it
    // comes from the stage keeping or fading its layer, not from repainting.
    void drawTrail(NVGcontext* context, Rect rect, float) override {
        if (trail) {
            fill(context, rect, *trail);
            trail.reset();
        }
    }

    bool active = false;
    int collects = 0;
    std::optional<NVGcolor> trail; ///< painted into the trail layer at the next frame only
    std::optional<NVGcolor> mark;  ///< painted into every frame

private:
    static void fill(NVGcontext* context, Rect rect, NVGcolor colour) {
        nvgBeginPath(context);
        nvgRect(context, rect.x, rect.y, rect.w, rect.h);
        nvgFillColor(context, colour);
        nvgFill(context);
    }
};

// Leaves 20 units of view free left and right and 10 above and below, so a test can look at the
// background beside the stage.
constexpr Rect stageRect{20, 10, 160, 80};
constexpr Point inside{100, 50};
constexpr Rgba white{255, 255, 255, 255};
constexpr Rgba black{0, 0, 0, 255};

class Stages : public ::testing::Test {
protected:
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }
    // The window deletes the layers while its drawing context exists; so does the test.
    void TearDown() override { view.deleteLayers(); }

    /// One editor frame: the off-screen pass, then the view drawn into the canvas.
    void frame(double dt, float scale = 1) {
        // The stage's trail layer is brought up to date here, so this has to come before the draw
        // that shows it.
        view.prepare(canvas.nvg(), scale, dt);
        canvas.draw(view, dt);
    }

    // The order matters: the stage is built from the view and the settings, and the trace from the
    // stage, so each must already exist. The last two are references to what add() made.
    Canvas canvas{200, 100};
    View view{200, 100};
    StageSettings settings;
    Stage& stage = view.add<Stage>(view, stageRect, settings);
    FakeTrace& trace = stage.add<FakeTrace>();
};

TEST_F(Stages, TrailsDarkenOnceSixPercentHasBuiltUp) {
    // Long trails: 1 - exp(-elapsed / 1.4). After 50 ms that is 3.5 %, too little; after 100 ms 6.9 %.
    settings.trails = 0.7f;
    trace.trail = nvgRGBf(1, 1, 1);
    frame(0.1);
    EXPECT_EQ(canvas.at(inside.x, inside.y), white);
    frame(0.05);
    EXPECT_EQ(canvas.at(inside.x, inside.y), white);
    // The two short frames add up to 0.1 s, and 255 x exp(-0.1 / 1.4) is about 237. Had the time
    // held back at the first one been lost, this frame would again see only 3.5 % and stay white.
    frame(0.05);
    const auto faded = static_cast<std::uint8_t>(std::lround(255 * std::exp(-0.1 / 1.4)));
    EXPECT_LE(distance(canvas.at(inside.x, inside.y), {faded, faded, faded, 255}), 1);
    canvas.save("stage-trails-long");

    // Without trails every frame starts black.
    settings.trails = 0;
    trace.trail = nvgRGBf(1, 1, 1);
    // The stroke shows although this frame clears the layer, because the trail is painted after
    // the clearing.
    frame(0.001);
    EXPECT_EQ(canvas.at(inside.x, inside.y), white);
    frame(0.001);
    EXPECT_EQ(canvas.at(inside.x, inside.y), black);
}

TEST_F(Stages, KeepRedrawingForEightSecondsATrailUnitAfterTheTracesWentQuiet) {
    struct Row {
        float trails;
        double quietSeconds;
        bool animating;
    };
    // The limits are 0.7 x 8 = 5.6 s and 0.2 x 8 = 1.6 s, each tried 0.1 s to either side. With no
    // trails there is nothing left to fade, so redrawing ends at the first quiet frame.
    const std::array rows{
        Row{0.7f, 5.5, true},  Row{0.7f, 5.7, false}, Row{0.2f, 1.5, true},
        Row{0.2f, 1.7, false}, Row{0, 0.01, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.trails << " trails, quiet for " << row.quietSeconds << " s");
        settings.trails = row.trails;
        // An active frame starts the quiet time over; without it the 10 s from the row before
        // would still count.
        trace.active = true;
        frame(0.01);
        EXPECT_TRUE(stage.animating());
        trace.active = false;
        frame(row.quietSeconds);
        EXPECT_EQ(stage.animating(), row.animating);
        frame(10); // quiet long enough for the next row
    }
}

TEST_F(Stages, FreezeHoldsThePictureWhileTheSoundGoesOn) {
    // With no trails a running stage would turn black at the next frame, so white below proves
    // that the layer is left untouched.
    settings.trails = 0;
    trace.trail = nvgRGBf(1, 1, 1);
    trace.active = true;
    frame(0.01);
    ASSERT_EQ(trace.collects, 1);

    settings.frozen = true;
    frame(0.01);
    frame(0.01);
    EXPECT_EQ(trace.collects, 1) << "nothing collects while frozen";
    // Frozen outranks activity: the trace still reports some here.
    EXPECT_FALSE(stage.animating());
    EXPECT_EQ(canvas.at(inside.x, inside.y), white) << "no fade either";

    settings.frozen = false;
    // Asked before another frame runs, so the answer must follow the setting at once.
    EXPECT_TRUE(stage.animating());
    frame(0.01);
    EXPECT_EQ(trace.collects, 2);
    EXPECT_EQ(canvas.at(inside.x, inside.y), black);
}

TEST_F(Stages, AZoomChangeStartsTheTrailsBlack) {
    settings.trails = 0.7f;
    trace.trail = nvgRGBf(1, 1, 1);
    frame(0.01);
    frame(0.01);
    EXPECT_EQ(canvas.at(inside.x, inside.y), white) << "the same size keeps the picture";
    // Only the scale differs. After 0.02 s the fade is about 1.4 %, too little to be applied, so
    // black can only come from a fresh layer.
    frame(0.01, 2);
    EXPECT_EQ(canvas.at(inside.x, inside.y), black);
}

TEST_F(Stages, DrawTracesAddedToTheTrailsAndClippedToTheStage) {
    settings.trails = 0.7f;
    // The two colours share no channel, so the sum is (100, 50, 100); an opaque mark painted over
    // the trail would leave blue at 0.
    trace.trail = nvgRGBf(0, 0, 100.0f / 255);
    trace.mark = nvgRGBf(100.0f / 255, 50.0f / 255, 0);
    frame(0.01);
    canvas.save("stage-additive");
    EXPECT_LE(distance(canvas.at(inside.x, inside.y), {100, 50, 100, 255}), 1);
    // The mark reaches 10 units past the stage, so these spots, 4 units out, would show it if it
    // were not clipped.
    EXPECT_EQ(canvas.at(stageRect.x - 4, inside.y), opaque(palette::background));
    EXPECT_EQ(canvas.at(inside.x, stageRect.y + stageRect.h + 4), opaque(palette::background));
}

// --- Behaviour through the view, also where nothing draws
// ---------------------------------------------------

class StageWidgets : public ::testing::Test {
protected:
    View view{400, 300};
    StageSettings settings;
};

TEST_F(StageWidgets, AStageLetsThePointerThroughButHasHelp) {
    Stage& stage = view.add<Stage>(view, stageRect, settings);
    EXPECT_EQ(view.widgetAt(inside), nullptr);
    EXPECT_EQ(view.helpWidgetAt(inside), &stage);
    EXPECT_EQ(stage.help().value().title, "Stage");
}

TEST_F(StageWidgets, EachPressGoesOneStepOnFromTheNearestStep) {
    // A stage at (100, 50, 200, 120): the buttons sit at x 224, 248 and 272, y 56, 22 square.
    auto& controls = view.add<StageControls>(Rect{100, 50, 200, 120}, settings);
    // The widget's rect is the button row, not the area it was given. The click points below rely
    // on it: 224 + 11 = 235 is the middle of the first button.
    ASSERT_FLOAT_EQ(controls.rect.x, 224);
    ASSERT_FLOAT_EQ(controls.rect.y, 56);
    const Point glow{235, 67};
    const Point trails{259, 67};
    const Point freeze{283, 67};
    const auto click = [this](Point at) {
        view.press(at, {}, false);
        view.release();
    };

    struct Row {
        Point button;
        float from{};
        float to{};
    };
    // Glow steps through 0, 0.5 and 1, trails through 0, 0.2 and 0.7, and the last wraps to 0. A
    // value between steps first counts as the nearest: 0.3 is taken as 0.5 and goes to 1. Halfway,
    // the lower step wins, so 0.25 is taken as 0 and goes to 0.5. A value out of range, such as 7,
    // counts as the last step.
    const std::array rows{
        Row{glow, 0.5f, 1},   Row{glow, 1, 0},          Row{glow, 0, 0.5f},      Row{glow, 0.25f, 0.5f},
        Row{glow, 0.3f, 1},   Row{glow, 7, 0},          Row{trails, 0.2f, 0.7f}, Row{trails, 0.7f, 0},
        Row{trails, 0, 0.2f}, Row{trails, 0.45f, 0.7f}, Row{trails, 0.1f, 0.2f}, Row{trails, 0.11f, 0.7f},
    };
    for (const Row& row : rows) {
        float& value = row.button.x == glow.x ? settings.glow : settings.trails;
        value = row.from;
        click(row.button);
        EXPECT_FLOAT_EQ(value, row.to) << (row.button.x == glow.x ? "glow " : "trails ") << row.from;
    }

    // Taken ahead of the freeze clicks too, so the comparison at the end also shows that freezing
    // leaves glow and trails alone.
    const StageSettings before = settings;
    click(freeze);
    EXPECT_TRUE(settings.frozen);
    click(freeze);
    EXPECT_FALSE(settings.frozen);
    // The first button ends at 224 + 22 = 246 and the next starts at 248; the row ends at y 78.
    click({246.5f, 67}); // between two buttons
    click({235, 78.5f}); // below them
    EXPECT_EQ(settings.glow, before.glow);
    EXPECT_EQ(settings.trails, before.trails);
}

TEST_F(StageWidgets, AChooserShowsItsViewLargeWhenPressed) {
    int presses = 0;
    view.add<StageChooser>(Rect{10, 10, 248, 90}, "Spectrum", "The input and output spectra.",
                           [&presses] { ++presses; });
    view.press({200, 80}, {}, false);
    view.release();
    EXPECT_EQ(presses, 1);
    const std::optional<Help> help = view.helpWidgetAt({200, 80})->help();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->title, "Spectrum");
    // The chooser adds the last sentence to the text it was given.
    EXPECT_EQ(help->body, "The input and output spectra. Click to show it large.");
}

// --- How the controls look --------------------------------------------------------------------------------

class StageControlsDrawing : public ::testing::Test {
protected:
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }

    DrawingTheme theme;

    void frame() { canvas.draw(view); }

    Canvas canvas{260, 60};
    View view{260, 60};
    StageSettings settings;
    // Buttons at x 174, 198 and 222, y 16; the freeze bars start at x 229 and 234, y 22.
    StageControls& controls = view.add<StageControls>(Rect{0, 10, 250, 50}, settings);
};

TEST_F(StageControlsDrawing, FreezeBarsLightWhenFrozenAndAHintNamesTheButton) {
    const Rgba accent = opaque(findTheme("ambro").accent);
    frame();
    canvas.save("stage-controls");
    EXPECT_NE(canvas.at(230.5f, 27), accent);
    EXPECT_EQ(canvas.at(150, 27), opaque(palette::background)) << "no hint without the pointer";

    // Set directly rather than by a click, so the bars must follow the settings when drawn.
    settings.frozen = true;
    view.motion({233, 27}, {});
    frame();
    canvas.save("stage-controls-frozen-hot");
    EXPECT_EQ(canvas.at(230.5f, 27), accent);
    EXPECT_EQ(canvas.at(235.5f, 27), accent);
    // Just inside the button's corner at (222, 16), clear of the bars, so it shows the key's own
    // colour.
    EXPECT_EQ(canvas.at(224, 18), opaque(palette::keyHot)) << "the button under the pointer";
    EXPECT_EQ(canvas.at(150, 18), opaque(palette::panel)) << "the hint, left of the row";
}

} // namespace
} // namespace kit::ui
