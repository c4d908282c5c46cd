#include "varlok/views/CurveSlots.h"

#include "kit/Theme.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Palette.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/Button.h"
#include "kit/ui/widgets/Field.h"
#include "kit/ui/widgets/KeyRows.h"
#include "kit/ui/widgets/Knob.h"
#include "kit/ui/widgets/ShapeEditor.h"
#include "kit/ui/widgets/ShapeKeys.h"
#include "kit/ui/widgets/StageControls.h"
#include "tests/ui/Canvas.h"
#include "tests/varlok/chain/CurveTestFiles.h"
#include "tests/varlok/effect/EffectRig.h"
#include "tests/varlok/views/ChainEditor.h"
#include "varlok/chain/curves/CurveFile.h"
#include "varlok/chain/curves/CurveSlots.h"
#include "varlok/views/CurveChooser.h"
#include "varlok/views/ViewState.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qov::varlok {
namespace {

namespace fs = std::filesystem;
using kit::ui::Point;
using kit::ui::Rect;
using qov::testing::widgetsOf;

// Where the chain window puts them in a 1280 x 760 editor: the two stage fields as wide as on the "Disto"
// page, and the large stage view.
constexpr Rect pageArea{168, 380, 592, 364};
constexpr Rect stageRect{24, 130, 792, 226};

constexpr double drawn = 41;
constexpr double file = 42;
constexpr std::string_view readFailure = "The file could not be read";

Point centreOf(Rect r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

/// A rectangle as its four numbers, to compare.
std::array<float, 4> edges(Rect r) {
    return {r.x, r.y, r.w, r.h};
}

bool inside(Rect inner, Rect outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w + 0.01f &&
           inner.y + inner.h <= outer.y + outer.h + 0.01f;
}

fs::path writeFile(const std::string& name, const std::string& bytes) {
    const fs::path path = fs::path(::testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

/// The effect with the stage fields of the "Disto" page and, over the large Transfer view, what the chain
/// window lays there: the curve editor while a slot is drawn, else the stage's buttons.
class CurveSlotControls : public ::testing::Test, public ChainIds {
protected:
    void SetUp() override { build(); }

    void build() {
        view.clear(1280, 760);
        int field = 4;
        layoutFields(view, *fx, pageArea, field, {stageField(window(), 0), stageField(window(), 1)});
        if (curveEditorOpen(state())) {
            addCurveEditor(view, window(), stageRect);
        } else {
            view.add<kit::ui::StageControls>(stageRect, fx->stage()).backed = true;
        }
        built = state().generation;
    }
    /// What the window does at its next timer tick.
    void rebuildWhenMoved() {
        if (state().generation != built) {
            build();
        }
    }

    [[nodiscard]] ChainWindow window() const {
        return {.plugin = fx.get(), .chain = &fx->chain(), .state = &fx->viewState()};
    }
    [[nodiscard]] ViewState& state() const { return fx->viewState(); }
    [[nodiscard]] CurveSlots& slots() const { return fx->chain().curveSlots(); }
    [[nodiscard]] double value(kit::ParamId id) const { return fx->params().value(id); }
    [[nodiscard]] std::size_t undoSteps() const { return fx->history().undoSteps().size(); }

    [[nodiscard]] CurveChooser& chooser(std::size_t slot) const {
        for (CurveChooser* each : widgetsOf<CurveChooser>(view)) {
            if (each->slotIndex() == slot) {
                return *each;
            }
        }
        throw std::runtime_error("no chooser for slot " + std::to_string(slot));
    }
    /// A button of a slot's row: on the chooser's line, within the row.
    [[nodiscard]] kit::ui::Button& rowButton(std::size_t slot, const std::string& label) const {
        const Rect row = chooser(slot).rect;
        for (kit::ui::Button* each : widgetsOf<kit::ui::Button>(view)) {
            if (each->label == label && each->rect.y == row.y && each->rect.x > row.x &&
                each->rect.x < row.x + row.w + 96) {
                return *each;
            }
        }
        throw std::runtime_error("no " + label + " button for slot " + std::to_string(slot));
    }
    [[nodiscard]] kit::ui::ShapeEditor* editor() const {
        const auto editors = widgetsOf<kit::ui::ShapeEditor>(view);
        return editors.empty() ? nullptr : editors.front();
    }
    /// Where the curve editor lies; throws when there is none, which fails the test that asked.
    [[nodiscard]] Rect editorRect() const {
        const kit::ui::ShapeEditor* shown = editor();
        if (shown == nullptr) {
            throw std::runtime_error("no curve editor");
        }
        return shown->rect;
    }

    void click(Point at) {
        view.press(at, {}, false);
        view.release();
    }
    void drag(Point from, Point to) {
        view.press(from, {}, false);
        view.motion({(from.x + to.x) / 2, (from.y + to.y) / 2}, {});
        view.motion(to, {});
        view.release();
    }
    void pressDraw(std::size_t slot) {
        click(centreOf(rowButton(slot, "Draw").rect));
        rebuildWhenMoved();
    }
    /// The dialog's answer to a press on "Load", inside the one edit that the window opens around it.
    void loadThroughDialog(std::size_t slot, const fs::path& path) {
        click(centreOf(rowButton(slot, "Load").rect));
        std::optional<kit::ui::FileRequest> request = view.takeFileRequest();
        ASSERT_TRUE(request);
        fx->beginEdit();
        request->callback(path);
        fx->endAllEdits();
    }
    /// Another effect, as a new instance starts.
    void startAfresh() {
        view.clear(1280, 760);
        fx = std::make_unique<VarlokFx>(qov::testing::silentHost());
        build();
    }

    // Allocated in one piece: it is too large for the stack.
    std::unique_ptr<VarlokFx> fx = std::make_unique<VarlokFx>(qov::testing::silentHost());
    kit::ui::View view{1280, 760};
    std::int32_t built = 0;
};

TEST_F(CurveSlotControls, EachStageFieldHoldsItsSwitchesStereoTwoCurveRowsAndKnobs) {
    const auto fields = widgetsOf<kit::ui::Field>(view);
    ASSERT_EQ(fields.size(), 2u);
    for (int stage = 0; stage < 2; ++stage) {
        const kit::ui::Field& field = *fields[static_cast<std::size_t>(stage)];
        EXPECT_EQ(field.label, stage == 0 ? "Disto 1" : "Disto 2");
        const Rect content = field.content();
        const kit::ParamId first = stage == 0 ? Disto1On : Disto2On;

        std::vector<kit::ui::Toggles*> toggles;
        for (kit::ui::Toggles* each : widgetsOf<kit::ui::Toggles>(view)) {
            if (inside(each->rect, field.rect)) {
                toggles.push_back(each);
            }
        }
        ASSERT_EQ(toggles.size(), 1u);
        EXPECT_EQ(toggles[0]->rect.y, content.y);
        ASSERT_EQ(toggles[0]->entries.size(), 2u);
        EXPECT_EQ(toggles[0]->entries[0].param->key, stage == 0 ? "disto1_on" : "disto2_on");
        EXPECT_EQ(toggles[0]->entries[0].label, "On");
        EXPECT_EQ(toggles[0]->entries[1].param->key, stage == 0 ? "disto1_autogain" : "disto2_autogain");
        EXPECT_EQ(toggles[0]->entries[1].label, "Auto Gain");
        for (kit::ui::Choice* each : widgetsOf<kit::ui::Choice>(view)) {
            if (inside(each->rect, field.rect)) {
                EXPECT_EQ(each->rect.y, content.y + 40);
                EXPECT_EQ(each->entries[0].param->key, stage == 0 ? "disto1_stereo" : "disto2_stereo");
            }
        }

        // The curve rows: A then B, each a chooser and the two buttons, 40 wide, at the row's right.
        const char* keys[2][2]{{"disto1_curve_a", "disto1_curve_b"}, {"disto2_curve_a", "disto2_curve_b"}};
        for (int b = 0; b < 2; ++b) {
            const std::size_t slot = 2 * static_cast<std::size_t>(stage) + static_cast<std::size_t>(b);
            const CurveChooser& row = chooser(slot);
            const float y = content.y + 80 + 40 * static_cast<float>(b);
            EXPECT_EQ(row.rect.x, content.x);
            EXPECT_EQ(row.rect.y, y);
            EXPECT_EQ(row.rect.w, content.w - 96);
            EXPECT_EQ(row.rect.h, 32);
            EXPECT_EQ(row.def->key, keys[stage][b]);
            EXPECT_EQ(row.label, b == 0 ? "A" : "B");
            const Rect draw = rowButton(slot, "Draw").rect;
            const Rect load = rowButton(slot, "Load").rect;
            EXPECT_EQ(draw.x, content.x + content.w - 88);
            EXPECT_EQ(load.x, content.x + content.w - 40);
            EXPECT_EQ(draw.w, 40);
            EXPECT_EQ(load.w, 40);
            EXPECT_EQ(load.h, 32);
        }

        EXPECT_EQ(
            rowButton(static_cast<std::size_t>(2 * stage), "Draw").helpText,
            "Draws this curve by hand over the transfer curve (it becomes Drawn): drag its points, press "
            "for a new one, or switch Draw on and paint. Press again, or Done, when it is right.");
        EXPECT_EQ(
            rowButton(static_cast<std::size_t>(2 * stage), "Load").helpText,
            "Loads a curve file (.zentucurve) or a WAV read as a curve into this slot (it becomes File). "
            "It is kept inside the project. A file dropped onto the curve's name does the same.");

        std::vector<std::string> labels;
        std::vector<kit::ParamId> params;
        for (kit::ui::Knob* knob : widgetsOf<kit::ui::Knob>(view)) {
            if (inside(knob->rect, field.rect)) {
                labels.push_back(knob->label);
                params.push_back(knob->def->id);
                EXPECT_EQ(knob->rect.y + knob->rect.h, content.y + content.h) << "one row at the bottom";
            }
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"Drive", "Morph", "Bias", "Trim"}));
        EXPECT_EQ(params, (std::vector<kit::ParamId>{first + 1, first + 4, first + 5, first + 7}));
    }
}

TEST_F(CurveSlotControls, TheChooserNamesTheFamilyTheFileOrNothingBesideTheCurve) {
    struct Row {
        double choice;
        const char* text;
    };
    const Row rows[]{{0, "Clip"},    {13, "Fold"},   {22, "Rectify"}, {40, "Crush"},
                     {-0.4, "Clip"}, {12.5, "Fold"}, {drawn, ""},     {file, "no file"}};
    for (const Row& row : rows) {
        fx->params().setValue(Disto2CurveB, row.choice);
        EXPECT_EQ(chooser(3).sideText(), row.text) << row.choice;
    }
    const std::optional<kit::ui::Help> helpB = chooser(3).help();
    ASSERT_TRUE(helpB);
    EXPECT_EQ(helpB->title, "Curve B");
    EXPECT_EQ(helpB->body,
              "The curve Morph blends towards. The arrows or the wheel step through the curves, a "
              "press on the name lists them by family. Drop a .zentucurve or a WAV here to bend "
              "with it (File); Draw draws your own.");
    const std::optional<kit::ui::Help> helpA = chooser(0).help();
    ASSERT_TRUE(helpA);
    EXPECT_EQ(helpA->title, "Curve A");
    EXPECT_TRUE(helpA->body.starts_with("The curve the sound is bent through. The arrows")) << helpA->body;
}

TEST_F(CurveSlotControls, TheCurveMenuListsTheLibraryByFamilyAndMarksTheCurrentCurve) {
    fx->params().setValue(Disto1CurveB, 13); // "Fold Twice"
    click(centreOf(chooser(1).rect));
    ASSERT_TRUE(view.menuOpen()) << "a press on the name opens the menu";
    view.closeMenu();

    using Kind = kit::ui::MenuItem::Kind;
    const std::vector<kit::ui::MenuItem> items = curveMenu(*fx, Disto1CurveB);
    ASSERT_EQ(items.size(), 7u);
    const char* families[]{"Clip", "Fold *", "Rectify", "Crush"};
    const std::size_t sizes[]{12, 10, 9, 10};
    std::size_t index = 0;
    for (std::size_t family = 0; family < 4; ++family) {
        EXPECT_EQ(items[family].kind, Kind::Submenu);
        EXPECT_EQ(items[family].label, families[family]);
        ASSERT_EQ(items[family].children.size(), sizes[family]);
        for (const kit::ui::MenuItem& curve : items[family].children) {
            EXPECT_EQ(curve.kind, Kind::Check);
            EXPECT_TRUE(curve.enabled);
            EXPECT_EQ(curve.label, fx->params().definition(Disto1CurveB)->choices[index])
                << "in library order";
            EXPECT_EQ(curve.checked, index == 13) << curve.label;
            ++index;
        }
    }
    EXPECT_EQ(items[1].children[1].label, "Fold Twice");
    EXPECT_EQ(items[4].kind, Kind::Separator);
    EXPECT_EQ(items[5].label, "Drawn");
    EXPECT_EQ(items[6].label, "File");
    EXPECT_FALSE(items[5].checked || items[6].checked);

    // Each choice is one gesture, so one undo step.
    const std::size_t steps = undoSteps();
    items[3].children[9].callback(); // "Broken Ladder"
    EXPECT_EQ(value(Disto1CurveB), 40);
    items[6].callback();
    EXPECT_EQ(value(Disto1CurveB), file);
    EXPECT_EQ(undoSteps(), steps + 2);

    const std::vector<kit::ui::MenuItem> onFile = curveMenu(*fx, Disto1CurveB);
    for (std::size_t family = 0; family < 4; ++family) {
        EXPECT_FALSE(onFile[family].label.ends_with("*")) << onFile[family].label;
    }
    EXPECT_FALSE(onFile[5].checked);
    EXPECT_TRUE(onFile[6].checked);
}

TEST_F(CurveSlotControls, DrawMovesToTheSlotPressedAndStopsOnTheSlotBeingDrawn) {
    state().drawing = 3; // "2b"
    state().view = ViewState::InOut;
    build();
    const std::int32_t generation = state().generation;
    const std::size_t steps = undoSteps();

    pressDraw(0); // "1a"
    EXPECT_EQ(state().drawing, 0);
    EXPECT_EQ(value(Disto1CurveA), drawn);
    EXPECT_EQ(state().view, ViewState::Transfer);
    EXPECT_EQ(state().generation, generation + 1);
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(edges(editorRect()), edges(kit::ui::plotRect(stageRect)));

    state().view = ViewState::Spectrum; // as if another view had been brought up large meanwhile
    pressDraw(0);
    EXPECT_EQ(state().drawing, -1);
    EXPECT_EQ(value(Disto1CurveA), drawn) << "the slot stays Drawn";
    EXPECT_EQ(state().view, ViewState::Transfer);
    EXPECT_EQ(state().generation, generation + 2);
    EXPECT_EQ(editor(), nullptr);

    // "Done" ends drawing too, and leaves the curve as drawn.
    pressDraw(2);
    EXPECT_EQ(value(Disto2CurveA), drawn);
    kit::ui::Button* doneButton = nullptr;
    for (kit::ui::Button* each : widgetsOf<kit::ui::Button>(view)) {
        doneButton = each->label == "Done" ? each : doneButton;
    }
    ASSERT_NE(doneButton, nullptr);
    EXPECT_EQ(edges(doneButton->rect), edges({stageRect.x + 280, stageRect.y + 8, 64, 32}));
    EXPECT_EQ(doneButton->helpText, "Stops drawing: the curve stays as drawn (Drawn).");
    click(centreOf(doneButton->rect));
    EXPECT_EQ(state().drawing, -1);
    EXPECT_EQ(state().generation, generation + 4);
    EXPECT_EQ(value(Disto2CurveA), drawn);
}

TEST_F(CurveSlotControls, ACurveDrawnFlatThroughTheMiddleSilencesTheStage) {
    const qov::testing::RenderStats gabber = qov::testing::renderKicks(*fx, 0.5);
    ASSERT_GT(gabber.rmsDb, -40);

    // "Draw" switches the slot to its drawing, the straight line: the kick passes as through a clean stage.
    pressDraw(0);
    ASSERT_NE(editor(), nullptr);
    const qov::testing::RenderStats straight = qov::testing::renderKicks(*fx, 0.5);
    EXPECT_TRUE(straight.finite);
    EXPECT_GT(straight.rmsDb, -40);

    // Both ends of the line pulled to the middle: every input level comes out as 0.
    const Rect plot = editorRect();
    drag({plot.x + plot.w - 1, plot.y + 1}, {plot.x + plot.w - 1, plot.y + plot.h / 2});
    drag({plot.x + 1, plot.y + plot.h - 1}, {plot.x + 1, plot.y + plot.h / 2});
    const kit::Shape& shape = slots().drawn(0);
    ASSERT_EQ(shape.pointCount, 2u) << "the presses took the end points, they added none";
    EXPECT_NEAR(shape.points[0].y, 0.5, 0.01);
    EXPECT_NEAR(shape.points[1].y, 0.5, 0.01);
    EXPECT_FALSE(fx->stage().frozen) << "the end point lies clear of the stage buttons";

    const qov::testing::RenderStats flat = qov::testing::renderKicks(*fx, 0.5);
    EXPECT_TRUE(flat.finite);
    EXPECT_LT(flat.peak, 1e-6);
}

TEST_F(CurveSlotControls, TheStageButtonsGiveWayToTheCurveEditor) {
    // Without drawing, the Freeze button sits where the drawn curve's end point would be.
    const Point endPoint{stageRect.x + stageRect.w - 7, stageRect.y + 7};
    click(endPoint);
    EXPECT_TRUE(fx->stage().frozen);
    click(endPoint);
    ASSERT_FALSE(fx->stage().frozen);

    pressDraw(1);
    EXPECT_TRUE(widgetsOf<kit::ui::StageControls>(view).empty());
    drag(endPoint, {endPoint.x, stageRect.y + stageRect.h / 2});
    EXPECT_FALSE(fx->stage().frozen);
    EXPECT_NEAR(slots().drawn(1).points[slots().drawn(1).pointCount - 1].y, 0.5, 0.01);

    pressDraw(1);
    EXPECT_EQ(widgetsOf<kit::ui::StageControls>(view).size(), 1u) << "back once drawing stops";
}

TEST_F(CurveSlotControls, TheDrawKeySwitchesFreehandWithoutARebuild) {
    pressDraw(2);
    const auto keys = widgetsOf<kit::ui::ShapeKeys>(view);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(edges(keys[0]->rect), edges({stageRect.x + 8, stageRect.y + 8, 264, 32}));
    const std::int32_t generation = state().generation;
    click(centreOf(keys[0]->keyRect(kit::ui::ShapeKeys::DrawKey)));
    EXPECT_TRUE(state().freeDraw);
    EXPECT_EQ(state().generation, generation);

    // Freehand: a stroke across the plot replaces the points it passes with its own.
    const Rect plot = editorRect();
    drag({plot.x + plot.w * 0.25f, plot.y + plot.h * 0.8f},
         {plot.x + plot.w * 0.75f, plot.y + plot.h * 0.8f});
    EXPECT_NEAR(slots().drawn(2).valueAt(0.5f), 0.2, 0.02);

    click(centreOf(keys[0]->keyRect(kit::ui::ShapeKeys::DrawKey)));
    EXPECT_FALSE(state().freeDraw);
    EXPECT_EQ(state().generation, generation);
}

TEST_F(CurveSlotControls, ThePickedCurveFileLoadsIntoTheSlotOrSaysWhyNot) {
    const Rect loadRect = rowButton(3, "Load").rect;
    click(centreOf(loadRect));
    std::optional<kit::ui::FileRequest> request = view.takeFileRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->filter.name, "Curves");
    EXPECT_EQ(request->filter.pattern, "*.zentucurve;*.wav;*.wave");

    // The dialog answers after the editor was rebuilt: the answer still lands.
    build();
    const fs::path good = writeFile("lean.zentucurve", "zentucurve 1\nname Lean Fold\npoint -1 -1\npoint 0.2 "
                                                       "0.6\npoint 1 1\n");
    const std::size_t steps = undoSteps();
    request->callback(good);
    EXPECT_EQ(value(Disto2CurveB), file);
    EXPECT_EQ(undoSteps(), steps + 1) << "one gesture";
    EXPECT_EQ(chooser(3).sideText(), "Lean Fold");
    EXPECT_EQ(chooser(3).shownError(), "");

    // A file that cannot be read leaves the slot and its curve as they were and says so.
    fx->params().setValue(Disto2CurveB, 13);
    loadThroughDialog(3, fs::path(::testing::TempDir()) / "missing.zentucurve");
    EXPECT_EQ(value(Disto2CurveB), 13);
    EXPECT_EQ(slots().slot(3).name, "Lean Fold");
    EXPECT_EQ(chooser(3).shownError(), readFailure);
    EXPECT_EQ(chooser(3).sideText(), "") << "the error stands in the name's place, not beside it";
    const std::optional<kit::ui::Help> help = chooser(3).help();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->body.starts_with("Not loaded: " + std::string(readFailure) + ". The curve Morph"))
        << help->body;
    EXPECT_EQ(chooser(2).shownError(), "") << "the other slots keep none";

    // A good load takes the error away.
    loadThroughDialog(3, good);
    EXPECT_EQ(chooser(3).shownError(), "");
    EXPECT_EQ(value(Disto2CurveB), file);
}

TEST_F(CurveSlotControls, ALoadErrorStaysUntilTheSlotsCurveChanges) {
    const fs::path broken = writeFile("broken.zentucurve", "");
    const auto failOn = [&](std::size_t slot) {
        loadThroughDialog(slot, broken);
        ASSERT_FALSE(chooser(slot).shownError().empty());
    };

    // Frames go by: the error stays. A step of the arrows changes the curve: it goes, and stays gone.
    failOn(0);
    chooser(0).tick(1.0 / 60);
    build();
    EXPECT_FALSE(chooser(0).shownError().empty()) << "a rebuild keeps it";
    const Rect box = chooser(0).rect;
    click({box.x + box.w - 4, box.y + 16});
    EXPECT_EQ(value(Disto1CurveA), 12);
    chooser(0).tick(1.0 / 60);
    EXPECT_TRUE(state().slotText[0].empty());
    click({box.x + 4, box.y + 16});
    EXPECT_EQ(chooser(0).shownError(), "") << "back on the old curve, the old error does not come back";

    // A change made while no chooser watched (a preset, another page) counts at the next build.
    failOn(1);
    view.clear(1280, 760);
    fx->params().setValue(Disto1CurveB, 30);
    build();
    EXPECT_EQ(chooser(1).shownError(), "");

    // While the slot is drawn, drawing changes its curve: that ends the error too.
    pressDraw(2);
    failOn(2);
    const Rect plot = editorRect();
    drag({plot.x + plot.w - 1, plot.y + 1}, {plot.x + plot.w - 1, plot.y + plot.h * 0.75f});
    EXPECT_EQ(chooser(2).shownError(), "");
}

TEST_F(CurveSlotControls, ALoadErrorGoesWhenAStateUndoOrABSwitchReplacesTheSlotsFileButNotForAnotherSlot) {
    const fs::path first = writeFile("first.zentucurve", "zentucurve 1\npoint -1 -1\npoint 1 1\n");
    const fs::path second = writeFile("second.zentucurve", "zentucurve 1\npoint -1 -0.5\npoint 1 0.5\n");
    const fs::path missing = fs::path(::testing::TempDir()) / "missing.zentucurve";
    // Slot 1a keeps its curve number, File, throughout: only what the slot holds changes.
    const auto failOn1a = [&] {
        loadThroughDialog(0, missing);
        ASSERT_EQ(chooser(0).shownError(), readFailure);
    };
    const auto errorGoneWith = [&](const std::string& name) {
        build();
        chooser(0).tick(1.0 / 60);
        EXPECT_EQ(chooser(0).shownError(), "");
        EXPECT_TRUE(state().slotText[0].empty());
        EXPECT_EQ(slots().slot(0).name, name);
        EXPECT_EQ(value(Disto1CurveA), file);
    };

    // An undo: first the changes of other slots are undone (a file in 1b; Draw on 2a, which here makes one
    // step with its drawing), then the file that 1a had before.
    loadThroughDialog(0, first);
    loadThroughDialog(0, second);
    failOn1a();
    loadThroughDialog(1, first);
    pressDraw(2);
    const Rect plot = editorRect();
    drag({plot.x + plot.w - 1, plot.y + 1}, {plot.x + plot.w - 1, plot.y + plot.h / 2});
    EXPECT_EQ(chooser(0).shownError(), readFailure) << "a file and a drawing in other slots";
    fx->undo();
    fx->undo();
    EXPECT_TRUE(slots().slot(1).name.empty());
    EXPECT_EQ(chooser(0).shownError(), readFailure) << "undone in the other slots, 1a reloaded as it was";
    fx->undo();
    errorGoneWith("first");

    // An A/B switch to the setting that holds the other file.
    startAfresh();
    loadThroughDialog(0, first);
    fx->switchAB();
    loadThroughDialog(0, second);
    failOn1a();
    fx->switchAB();
    errorGoneWith("first");

    // A state, as a project or a preset brings it.
    startAfresh();
    loadThroughDialog(0, first);
    failOn1a();
    const auto other = std::make_unique<VarlokFx>(qov::testing::silentHost());
    ASSERT_TRUE(loadCurveFile(*other, other->chain().curveSlots(), 0, 0, second));
    ASSERT_TRUE(fx->loadState(other->saveState()));
    errorGoneWith("second");
}

TEST_F(CurveSlotControls, TheChooserTakesOneDroppedCurveFileOrWav) {
    struct Row {
        std::vector<fs::path> paths;
        bool accepted;
    };
    const Row rows[]{{{"Kick.WAV"}, true},
                     {{"a.wave"}, true},
                     {{"lean.ZentuCurve"}, true},
                     {{"a.zentucurve", "b.wav"}, false},
                     {{"notes.txt"}, false},
                     {{"zentucurve"}, false},
                     {{}, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(chooser(1).acceptsFiles(row.paths), row.accepted)
            << (row.paths.empty() ? "" : row.paths[0]);
    }

    // Through the window: a WAV dropped on the name loads as the slot's file.
    const std::vector<std::uint8_t> wav = varlok::testing::floatWav({-1, -0.5f, 0, 0.5f, 1});
    const fs::path path = writeFile("Ramp.WAV", std::string(wav.begin(), wav.end()));
    const std::vector<fs::path> one{path};
    const Point onName = centreOf(chooser(1).rect);
    EXPECT_TRUE(view.fileDragOver(onName, one));
    EXPECT_EQ(view.fileTarget(), &chooser(1));
    EXPECT_TRUE(view.dropFiles(onName, one));
    EXPECT_EQ(value(Disto1CurveB), file);
    EXPECT_EQ(chooser(1).sideText(), "Ramp.WAV");

    const std::vector<fs::path> two{path, path};
    EXPECT_FALSE(view.fileDragOver(onName, two));
    EXPECT_FALSE(view.dropFiles(onName, two));

    // A WAV that is not one: refused by the slot, the curve stays.
    fx->params().setValue(Disto1CurveB, 5);
    const std::vector<fs::path> bad{writeFile("Noise.wav", "not a wave file")};
    EXPECT_TRUE(view.dropFiles(onName, bad));
    EXPECT_EQ(value(Disto1CurveB), 5);
    EXPECT_FALSE(chooser(1).shownError().empty());
}

/// The same, drawn at two pixels a unit.
class CurveSlotDrawing : public CurveSlotControls {
protected:
    void SetUp() override {
        KIT_REQUIRE_CANVAS(canvas);
        kit::ui::setCurrentTheme(kit::ui::findTheme("vunder"));
        CurveSlotControls::SetUp();
    }

    void frame(const std::string& name) {
        canvas.draw(view, 1.0 / 60);
        canvas.save(name);
    }
    /// Whether some pixel of the box lies within a few steps of the colour.
    [[nodiscard]] bool shows(Rect box, std::uint32_t rgb) const {
        return kit::ui::test::shows(canvas, box, rgb, 8);
    }

    static constexpr float ratio = 1;
    kit::ui::test::Canvas canvas{1024, 760, ratio};
};

TEST_F(CurveSlotDrawing, ALoadErrorTakesTheCurveNamesPlaceInTheErrorColour) {
    constexpr std::uint32_t errorColour = 0xF7758C; // (247, 117, 140), as the file slots show theirs
    loadThroughDialog(0, fs::path(::testing::TempDir()) / "missing.wav");
    frame("curve-chooser-error");
    const CurveChooser& box = chooser(0);
    const float arrow = box.arrowWidth();
    const Rect middle{box.rect.x + arrow, box.rect.y, box.rect.w - 2 * arrow, box.rect.h};
    EXPECT_TRUE(shows(middle, errorColour));
    // Clipped to the middle: nothing of it over the right arrow or past the box.
    EXPECT_FALSE(shows({middle.x + middle.w, box.rect.y, arrow + 96, box.rect.h}, errorColour));
    EXPECT_FALSE(shows({middle.x + 24, middle.y, middle.w - 24, middle.h}, kit::ui::currentTheme().text))
        << "the curve's name is not drawn under it";

    click({box.rect.x + box.rect.w - 4, box.rect.y + 16}); // the next curve
    frame("curve-chooser-error-gone");
    EXPECT_FALSE(shows(middle, errorColour));
    EXPECT_TRUE(shows(middle, kit::ui::currentTheme().text)) << "the curve's name is back";
}

TEST_F(CurveSlotDrawing, AFrameBeforeTheRebuildCopiesNoShapeAcrossSlots) {
    kit::Shape bent = slots().drawn(3);
    bent.movePoint(bent.pointCount - 1, 1, 0.1f);
    slots().setDrawn(3, bent);
    pressDraw(3);
    frame("curve-editor-2b");
    const kit::Shape own = slots().drawn(0);

    // "Draw" on 1a, and a frame of the 2b editor before the window rebuilds.
    click(centreOf(rowButton(0, "Draw").rect));
    frame("curve-editor-stale-frame");
    rebuildWhenMoved();
    frame("curve-editor-1a");

    // The first edit on 1a starts from 1a's own line, not from 2b's.
    const Rect plot = editorRect();
    drag({plot.x + 1, plot.y + plot.h - 1}, {plot.x + 1, plot.y + plot.h * 0.75f});
    const kit::Shape& edited = slots().drawn(0);
    ASSERT_EQ(edited.pointCount, own.pointCount);
    EXPECT_NEAR(edited.points[0].y, 0.25, 0.01);
    EXPECT_EQ(edited.points[edited.pointCount - 1].y, own.points[own.pointCount - 1].y);
    EXPECT_NE(edited.points[edited.pointCount - 1].y, 0.1f);
}

} // namespace
} // namespace qov::varlok
