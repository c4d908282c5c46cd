#include "varlok/views/StageViews.h"

#include "kit/dsp/ModulationParams.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/Stage.h"
#include "tests/ui/Canvas.h"
#include "tests/varlok/effect/EffectRig.h"
#include "varlok/chain/curves/CurveMath.h"
#include "varlok/views/StageCurve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace qov::varlok {
namespace {

using kit::ui::Rect;

// Library curves whose tables are known in closed form: Brick is clamp(2x), Rail clamp(6x).
constexpr double brick = 9;
constexpr double rail = 10;
constexpr double gabberWall = 11;
/// The drive that doubles the level: 20 log10(2) dB.
const double doubleDb = 20 * std::log10(2.0);

float dbGain(double db) {
    return static_cast<float>(std::pow(10.0, db / 20));
}

/// A drawn curve that is lopsided and uneven, so that its table cannot pass for a library curve.
kit::Shape stepsShape(std::array<float, 4> levels) {
    kit::Shape shape;
    shape.mode = kit::ShapeMode::Steps;
    shape.stepCount = levels.size();
    std::copy(levels.begin(), levels.end(), shape.steps.begin());
    return shape;
}

/// The effect with its chain; a view to build stages into; kicks played through it as the host would.
class StageViews : public ::testing::Test, public ChainIds {
protected:
    [[nodiscard]] ChainWindow window() const {
        return {.plugin = fx.get(), .chain = &fx->chain(), .state = &fx->viewState()};
    }
    void set(kit::ParamId id, double value) { fx->params().setValue(id, value); }
    [[nodiscard]] CurveSlots& slots() const { return fx->chain().curveSlots(); }

    /// Both stages plain: Brick with no drive, bias, trim or auto gain.
    void plainStages() {
        for (const kit::ParamId first : {Disto1On, Disto2On}) {
            set(first + DistoOffsetCurveA, brick);
            set(first + DistoOffsetCurveB, brick);
            set(first + DistoOffsetDrive, 0);
            set(first + DistoOffsetAutoGain, 0);
        }
    }

    /// The kick track through the effect from where the last call stopped, in pieces of 480 frames with
    /// the transport running.
    void play(double seconds) {
        if (!activated) {
            fx->activate(testing::sampleRateHz);
            activated = true;
        }
        const auto frames = static_cast<std::size_t>(seconds * testing::sampleRateHz);
        const std::vector<float> track = testing::kickTrack(played + frames);
        std::vector<float> left(frames), right(frames);
        constexpr std::size_t piece = 480;
        for (std::size_t start = 0; start < frames; start += piece) {
            const std::size_t n = std::min(piece, frames - start);
            kit::ProcessContext context;
            context.inLeft = track.data() + played + start;
            context.inRight = track.data() + played + start;
            context.outLeft = left.data() + start;
            context.outRight = right.data() + start;
            context.frames = static_cast<std::uint32_t>(n);
            context.transport = {.playing = true,
                                 .tempo = testing::tempoBpm,
                                 .songPosition = static_cast<double>(played + start) * testing::tempoBpm /
                                                 (60 * testing::sampleRateHz)};
            fx->process(context);
        }
        played += frames;
    }

    std::unique_ptr<VarlokFx> fx = testing::makeEffect();
    kit::ui::View view{1280, 760};
    bool activated = false;
    std::size_t played = 0;
};

// --- Stage curves ------------------------------------------------------------------------------------------

TEST_F(StageViews, AStageCurveCopiesTheTablesOfItsStoredChoicesAndFollowsTheSlots) {
    StageCurve first(*fx, slots(), 0);
    StageCurve second(*fx, slots(), 1);
    EXPECT_EQ(first.curveA(), -1);
    EXPECT_EQ(first.curveB(), -1);
    EXPECT_EQ(first.revision(), -1);
    EXPECT_TRUE(std::all_of(first.pair().a.begin(), first.pair().a.end(), [](float v) { return v == 0; }));

    // Disto 1 starts on Gabber Wall into Fold Once.
    (void)first.shape(0);
    EXPECT_EQ(first.curveA(), 11);
    EXPECT_EQ(first.curveB(), 12);
    EXPECT_EQ(first.revision(), static_cast<std::int64_t>(slots().revision()));
    EXPECT_EQ(first.pair().a, libraryCurve(11).y);
    EXPECT_EQ(first.pair().autoGainA, libraryCurve(11).autoGainDb);
    EXPECT_EQ(first.pair().b, libraryCurve(12).y);
    EXPECT_EQ(first.pair().autoGainB, libraryCurve(12).autoGainDb);

    // A new library choice shows at the next evaluation.
    set(Disto1CurveA, rail);
    EXPECT_NEAR(first.shape(0.1f), 0.6f, 1e-5f) << "Rail is clamp(6x)";
    EXPECT_EQ(first.curveA(), 10);

    // Drawing into slot 1a, then drawing again: each publish shows at once, without a choice changing.
    set(Disto1CurveA, static_cast<double>(drawnCurveChoice));
    slots().setDrawn(0, stepsShape({0.1f, 0.9f, 0.3f, 0.6f}));
    (void)first.shape(0);
    EXPECT_EQ(first.pair().a, slots().table(0, drawnCurveChoice).y);
    const std::int64_t drawnAt = first.revision();
    slots().setDrawn(0, stepsShape({0.8f, 0.2f, 0.7f, 0.4f}));
    (void)first.transfer(0.3f); // transfer refreshes as well
    EXPECT_GT(first.revision(), drawnAt);
    EXPECT_EQ(first.pair().a, slots().table(0, drawnCurveChoice).y);
    EXPECT_NE(first.pair().a, libraryCurve(10).y);

    // Disto 2 reads slots 2a and 2b, not Disto 1's.
    set(Disto2CurveA, static_cast<double>(drawnCurveChoice));
    set(Disto2CurveB, static_cast<double>(drawnCurveChoice));
    slots().setDrawn(2, stepsShape({0.5f, 0.0f, 1.0f, 0.5f}));
    slots().setDrawn(3, stepsShape({0.0f, 1.0f, 0.0f, 1.0f}));
    (void)second.shape(0);
    EXPECT_EQ(second.pair().a, slots().table(2, drawnCurveChoice).y);
    EXPECT_EQ(second.pair().b, slots().table(3, drawnCurveChoice).y);
    EXPECT_NE(second.pair().a, first.pair().a);
}

TEST_F(StageViews, AStageCurveWorksOutTheWholeStageFromItsSettings) {
    struct Row {
        const char* what;
        double on, curveA, curveB, morph, driveDb, bias, trimDb, autoGain;
        float x, transfer;
    };
    const Row rows[]{
        {"off passes the input", 0, brick, brick, 0, 30, 50, 12, 1, 0.3f, 0.3f},
        {"the curve alone", 1, brick, brick, 0, 0, 0, 0, 0, 0.2f, 0.4f},
        {"drive doubles the input", 1, brick, brick, 0, doubleDb, 0, 0, 0, 0.2f, 0.8f},
        {"and clips at the top", 1, brick, brick, 0, doubleDb, 0, 0, 0, 0.3f, 1.0f},
        {"bias shifts the input", 1, brick, brick, 0, 0, 10, 0, 0, 0.1f, 0.4f},
        {"trim scales the output", 1, brick, brick, 0, 0, 0, -doubleDb, 0, 0.2f, 0.2f},
        {"morph half way", 1, brick, rail, 50, 0, 0, 0, 0, 0.1f, 0.4f},
        {"morph all the way", 1, brick, rail, 100, 0, 0, 0, 0, 0.1f, 0.6f},
        // Brick doubles the test sine without clipping it, so auto gain takes 6 dB back.
        {"auto gain", 1, brick, brick, 0, 0, 0, 0, 1, 0.2f, 0.2f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        set(Disto1On, row.on);
        set(Disto1CurveA, row.curveA);
        set(Disto1CurveB, row.curveB);
        set(Disto1Morph, row.morph);
        set(Disto1Drive, row.driveDb);
        set(Disto1Bias, row.bias);
        set(Disto1Trim, row.trimDb);
        set(Disto1AutoGain, row.autoGain);
        StageCurve curve(*fx, slots(), 0);
        EXPECT_EQ(curve.isOn(), row.on > 0.5);
        EXPECT_NEAR(curve.transfer(row.x), row.transfer, 2e-3f);
        EXPECT_NEAR(curve.drive(row.x), static_cast<float>(row.bias / 100) + dbGain(row.driveDb) * row.x,
                    1e-5f);
    }

    // The shape is the curve without drive: Brick at 0.2 whatever the drive and trim.
    set(Disto1Drive, 20);
    set(Disto1Morph, 0);
    StageCurve curve(*fx, slots(), 0);
    EXPECT_NEAR(curve.shape(0.2f), 0.4f, 1e-5f);
    EXPECT_NEAR(curve.shape(-0.2f), -0.4f, 1e-5f);
}

TEST_F(StageViews, ModulationMovesTheCurveShownButNotItsChoice) {
    plainStages();
    set(Disto1CurveB, rail);
    kit::Modulation& modulation = *fx->modulation();
    const auto link = [&](kit::ParamId param) {
        const auto index = static_cast<std::uint32_t>(modulation.targets().indexOf(param));
        ASSERT_TRUE(
            modulation.matrix().addLink({.macro = 0, .param = param, .from = 0, .to = 1, .index = index}));
    };
    link(Disto1Morph);
    link(Disto1CurveA);
    link(Disto1Drive);
    modulation.publishMatrix();
    set(modulation.firstModId() + kit::Macro1, 50);

    StageCurve curve(*fx, slots(), 0);
    // Until the audio thread has placed the knobs the stored values stand.
    EXPECT_EQ(modulatedValue(*fx, Disto1Morph), 0);
    EXPECT_NEAR(curve.shape(0.1f), 0.2f, 1e-5f);

    play(0.02);
    // The macro at 50 % takes each linked parameter half way up its range.
    EXPECT_NEAR(modulatedValue(*fx, Disto1Morph), 50, 1e-3);
    // Drive runs -12 .. 48 dB: its stored 0 dB sits at 0.2 of the range, the link adds 0.5.
    EXPECT_NEAR(modulatedValue(*fx, Disto1Drive), 30, 1e-3);
    EXPECT_EQ(modulatedValue(*fx, Disto1Bias), 0) << "no link: the stored value";
    EXPECT_NEAR(curve.shape(0.1f), 0.4f, 1e-5f) << "half way from Brick to Rail";
    EXPECT_NEAR(curve.drive(0.01f), dbGain(30) * 0.01f, 1e-5f);
    EXPECT_EQ(curve.curveA(), 9) << "the choice is read stored";
}

TEST_F(StageViews, ASlotsDrawnCurveIsReadBetweenItsPointsAndHeldAtTheEnds) {
    slots().setDrawn(3, stepsShape({0.2f, 0.9f, 0.1f, 0.7f}));
    const CurveValues& t = slots().table(3, drawnCurveChoice).y;
    ASSERT_NE(t.front(), t.back());
    EXPECT_EQ(slotCurveAt(slots(), 3, 1), t[4096]);
    EXPECT_EQ(slotCurveAt(slots(), 3, 5), t[4096]);
    EXPECT_EQ(slotCurveAt(slots(), 3, -3), t[0]);
    EXPECT_EQ(slotCurveAt(slots(), 3, -1), t[0]);
    // Half way between points 1000 and 1001, and a quarter past point 3000.
    const float half = curveInputAt(1000) + 0.5f / 2048;
    EXPECT_NEAR(slotCurveAt(slots(), 3, half), (t[1000] + t[1001]) / 2, 1e-6f);
    const float quarter = curveInputAt(3000) + 0.25f / 2048;
    EXPECT_NEAR(slotCurveAt(slots(), 3, quarter), t[3000] + (t[3001] - t[3000]) / 4, 1e-6f);
    EXPECT_NE(slotCurveAt(slots(), 2, quarter), slotCurveAt(slots(), 3, quarter)) << "each slot its own";
}

// --- The views ---------------------------------------------------------------------------------------------

TEST_F(StageViews, TheTransferViewDrawsDistoTwoThenDistoOneOnTheSignalThroughBoth) {
    plainStages();
    set(Disto2Drive, doubleDb);
    set(Disto1On, 1);
    set(Disto2On, 0);
    const std::vector<kit::ui::TransferTrace::Setup> setups = transferSetups(window());
    ASSERT_EQ(setups.size(), 2u);
    const kit::ui::TransferTrace::Setup& disto2 = setups[0];
    const kit::ui::TransferTrace::Setup& disto1 = setups[1];

    EXPECT_FALSE(disto2.grid);
    ASSERT_TRUE(disto2.colour);
    kit::ui::setCurrentTheme(kit::ui::findTheme("orsel"));
    const NVGcolor text = kit::ui::themeColour(kit::ui::findTheme("orsel").text);
    EXPECT_EQ(disto2.colour().r, text.r);
    EXPECT_EQ(disto2.colour().g, text.g);
    EXPECT_LT(disto2.colour().a, 1.0f) << "softer than Disto 1, whose accent is the same colour";
    kit::ui::setCurrentTheme(kit::ui::findTheme("vunder"));
    EXPECT_TRUE(disto1.grid);
    EXPECT_FALSE(disto1.colour) << "the theme's accent";

    ASSERT_TRUE(disto2.enabled && disto1.enabled);
    EXPECT_FALSE(disto2.enabled());
    EXPECT_TRUE(disto1.enabled());
    set(Disto2On, 1);
    EXPECT_TRUE(disto2.enabled()) << "asked every frame";

    // Disto 1 plays Brick without drive, so Disto 2 hears 2x and doubles it onto its axis.
    EXPECT_NEAR(disto1.input(0.2f), 0.2f, 1e-6f);
    EXPECT_NEAR(disto2.input(0.1f), 0.4f, 1e-5f);
    EXPECT_NEAR(disto1.curve(0.2f), 0.4f, 1e-5f);
    // With Disto 1 off, Disto 2's positions use the raw input.
    set(Disto1On, 0);
    EXPECT_FALSE(disto1.enabled());
    EXPECT_NEAR(disto2.input(0.1f), 0.2f, 1e-5f);

    // A new library curve on Disto 1 shows at the next frame.
    set(Disto1CurveA, rail);
    EXPECT_NEAR(disto1.curve(0.1f), 0.6f, 1e-5f);
    EXPECT_NEAR(disto2.curve(0.1f), 0.2f, 1e-5f) << "Disto 2 keeps its own";
}

TEST_F(StageViews, WhileASlotIsDrawnTheTransferViewShowsThatSlotAlone) {
    plainStages();
    set(Disto1Drive, doubleDb);
    set(Disto1On, 1);
    set(Disto2On, 0);
    slots().setDrawn(1, stepsShape({0.3f, 0.6f, 0.2f, 0.9f}));
    slots().setDrawn(3, stepsShape({0.9f, 0.1f, 0.8f, 0.0f}));
    struct Row {
        std::int32_t slot;
        float x, input;
    };
    // Disto 1 doubles the input onto its axis; a Disto 2 slot hears Brick of that (Disto 2 has no drive).
    const Row rows[]{{1, 0.1f, 0.2f}, {3, 0.1f, 0.4f}, {3, 0.3f, 1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        fx->viewState().drawing = row.slot;
        const std::vector<kit::ui::TransferTrace::Setup> setups = transferSetups(window());
        ASSERT_EQ(setups.size(), 1u);
        const kit::ui::TransferTrace::Setup& drawn = setups[0];
        EXPECT_TRUE(drawn.grid);
        EXPECT_FALSE(drawn.enabled) << "always drawn";
        EXPECT_FALSE(drawn.colour);
        for (const float x : {-1.0f, -0.37f, 0.0f, 0.52f, 1.0f}) {
            EXPECT_EQ(drawn.curve(x), slotCurveAt(slots(), static_cast<std::size_t>(row.slot), x));
        }
        EXPECT_NEAR(drawn.input(row.x), row.input, 1e-5f);
    }
    fx->viewState().drawing = -1;
    EXPECT_EQ(transferSetups(window()).size(), 2u);
}

TEST_F(StageViews, FlowBlocksAreLitByTheirModulesSwitches) {
    const std::vector<kit::ParamId> preEqSwitches{PreLowCutOn, PreHighCutOn, PreBand1On,
                                                  PreBand2On,  PreBand3On,   PreBand4On};
    const std::vector<Module> modules{
        {"Hits", "", {DropOn, ClickOn, TailOn}, 0},
        {"Pre EQ", "", {preEqSwitches.begin(), preEqSwitches.end()}, 2},
        {"Limiter", "", {}, 6},
    };
    for (const kit::ParamId id : preEqSwitches) {
        set(id, 0);
    }
    set(DropOn, 0);
    set(ClickOn, 0);
    set(TailOn, 0);
    const std::vector<kit::ui::FlowTrace::Block> blocks = flowBlocks(*fx, modules);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].label, "Hits");
    EXPECT_EQ(blocks[1].label, "Pre EQ");
    EXPECT_EQ(blocks[2].label, "Limiter");
    EXPECT_FALSE(blocks[0].isOn());
    EXPECT_FALSE(blocks[1].isOn());
    EXPECT_TRUE(blocks[2].isOn()) << "no LED parameter: always on";
    for (const kit::ParamId id : preEqSwitches) {
        set(id, 1);
        EXPECT_TRUE(blocks[1].isOn()) << "with only switch " << id << " on";
        EXPECT_FALSE(blocks[0].isOn());
        set(id, 0);
    }
    set(TailOn, 1);
    EXPECT_TRUE(blocks[0].isOn());
}

TEST_F(StageViews, EachViewKindAddsOneStageOverItsRect) {
    const Rect rect{24, 80, 640, 320};
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        view.clear(1280, 760);
        addStageView(view, window(), {}, kind, rect);
        ASSERT_EQ(view.widgetCount(), 1u);
        const auto* stage = dynamic_cast<const kit::ui::Stage*>(&view.widget(0));
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage->rect.x, rect.x);
        EXPECT_EQ(stage->rect.y, rect.y);
        EXPECT_EQ(stage->rect.w, rect.w);
        EXPECT_EQ(stage->rect.h, rect.h);
        EXPECT_FALSE(stage->takesPointer());
    }
}

// --- What the views draw -----------------------------------------------------------------------------------

class StageViewPictures : public StageViews, public ::testing::WithParamInterface<int> {
protected:
    static constexpr Rect stageRect{10, 10, 620, 300};

    void SetUp() override {
        KIT_REQUIRE_CANVAS(canvas);
        // A coloured theme, so that the accent and the fixed muted colour tell apart in the pictures.
        kit::ui::setCurrentTheme(kit::ui::findTheme("morvin"));
    }
    void TearDown() override {
        view.deleteLayers();
        kit::ui::setCurrentTheme(kit::ui::findTheme("vunder"));
    }

    /// A second of kicks, then a third of a second of editor frames with the sound going on between them.
    void playWithFrames() {
        play(1.0);
        constexpr double frameSeconds = 1.0 / 60;
        for (int frame = 0; frame < 20; ++frame) {
            play(frameSeconds);
            view.prepare(canvas.nvg(), 1, frameSeconds);
            canvas.draw(view, frameSeconds);
        }
    }

    /// Pixels inside the stage that are clearly lit above its dark panel.
    [[nodiscard]] int litPixels(Rect r) const {
        int lit = 0;
        for (int y = static_cast<int>(r.y) + 2; y < static_cast<int>(r.y + r.h) - 2; ++y) {
            for (int x = static_cast<int>(r.x) + 2; x < static_cast<int>(r.x + r.w) - 2; ++x) {
                const kit::ui::test::Rgba c = canvas.pixel(x, y);
                lit += std::max({c.r, c.g, c.b}) > 60 ? 1 : 0;
            }
        }
        return lit;
    }

    kit::ui::test::Canvas canvas{640, 320};
};

TEST_P(StageViewPictures, EachViewDrawsTheKicksInsideItsStage) {
    const int kind = GetParam();
    const std::vector<Module> modules{
        {"Hits", "", {DropOn, ClickOn, TailOn}, 0},
        {"Bass", "", {BoostOn, CleanSubOn, MonoOn}, 1},
        {"Disto 1", "", {Disto1On}, 2},
        {"Disto 2", "", {Disto2On}, 2},
        {"Gate", "", {GateOn}, 3},
        {"Limiter", "", {}, 6},
    };
    set(Disto2On, 1);
    addStageView(view, window(), modules, kind, stageRect);
    playWithFrames();
    const char* names[]{"transfer", "in-out", "spectrum", "flow"};
    canvas.save(std::string("stage-view-") + names[kind]);

    EXPECT_GT(litPixels(stageRect), 400) << "the kicks show";
    // The stage clips what its traces draw: around it the editor's background stays.
    EXPECT_EQ(litPixels({0, stageRect.y + stageRect.h, 640, 320 - stageRect.y - stageRect.h}), 0);
    EXPECT_EQ(litPixels({stageRect.x + stageRect.w, 0, 640 - stageRect.x - stageRect.w, 320}), 0);
    EXPECT_LE(
        kit::ui::test::distance(canvas.at(636, 316), kit::ui::test::opaque(kit::ui::palette::background)), 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StageViewPictures, ::testing::Values(0, 1, 2, 3));

TEST_F(StageViews, TheTransferViewPlacesTheDotOnDistoOnesCurve) {
    kit::ui::test::Canvas canvas{640, 320};
    KIT_REQUIRE_CANVAS(canvas);
    const Rect rect{10, 10, 620, 300};
    plainStages();
    addStageView(view, window(), {}, ViewState::Transfer, rect);
    play(1.0);
    view.prepare(canvas.nvg(), 1, 1.0 / 60);
    canvas.draw(view, 1.0 / 60);
    view.deleteLayers();
    // Brick: the line from (-0.5, -1) to (0.5, 1) and flat beyond, in the plot area inset 6.
    const auto lit = [&](float x, float y) {
        const kit::ui::Point p = kit::ui::TransferTrace::plotPoint(x, y, {0, 0, rect.w, rect.h});
        const kit::ui::test::Rgba c = canvas.at(rect.x + p.x, rect.y + p.y);
        return std::max({c.r, c.g, c.b}) > 80;
    };
    EXPECT_TRUE(lit(0.25f, 0.5f));
    EXPECT_TRUE(lit(0.8f, 1.0f));
    EXPECT_TRUE(lit(-0.8f, -1.0f));
    EXPECT_FALSE(lit(0.25f, -0.5f)) << "nothing where the curve is not";
}

} // namespace
} // namespace qov::varlok
