/*
 * Builds the effect's editor for one page at a time and checks the resulting widgets: which
 * controls a field shows, where they lie and which parameters they edit. A test writes the page
 * and large view into the editor's state, rebuilds the view, then finds fields by title and other
 * widgets by type or by the rectangle that encloses them. State changes reach the widgets only
 * through a rebuild, so a test that changes the state has to build again before it looks.
 * Parameter changes need no rebuild where a widget reads the value when asked.
 */
#include "varlok/views/ChainPages.h"

#include "kit/ui/View.h"
#include "kit/ui/widgets/Button.h"
#include "kit/ui/widgets/Display.h"
#include "kit/ui/widgets/Field.h"
#include "kit/ui/widgets/FrequencyLines.h"
#include "kit/ui/widgets/KeyRows.h"
#include "kit/ui/widgets/Knob.h"
#include "kit/ui/widgets/Meter.h"
#include "kit/ui/widgets/MeterScale.h"
#include "kit/ui/widgets/ModMatrixList.h"
#include "kit/ui/widgets/ShapeEditor.h"
#include "kit/ui/widgets/StageControls.h"
#include "tests/varlok/views/ChainEditor.h"
#include "varlok/effect/VarlokFx.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qov::varlok {
namespace {

using kit::ui::Rect;
using testing::expectControls, testing::expectRect, testing::fieldTitled, testing::widgetsIn,
    testing::widgetsOf;
using Editor = testing::ChainEditor<VarlokFx>;

// The effect's pages: "Hits", then the chain pages.
enum EffectPage : int { DistoPage = 1, BassEqPage, FxPage, ModPage, OutputPage };

/// The page area at the default size, and what the fields of a page share of it once three gaps are taken.
constexpr Rect pageArea{168, 380, 912, 364};
// This is 864, and it holds only for a page of exactly four fields, since four fields have three
// 16-wide gaps between them. A page with another number of fields needs its own width.
constexpr float fourFieldsWidth = 912 - 3 * 16;

class ChainPages : public ::testing::Test {
protected:
    // Both state values are written before the build, because the build reads them to choose the
    // widgets. Each call sets the large view too, so a view chosen by an earlier call does not
    // carry over; other state, such as the slot being drawn, is not touched here.
    void open(int page, int largeView = ViewState::Transfer) {
        effect.state().page = page;
        effect.state().view = largeView;
        effect.build();
    }
    // A missing title throws, which fails the test, so callers need no null check. The reference
    // belongs to the current build: fetch it again after open(), which clears the view.
    [[nodiscard]] kit::ui::Field& field(const std::string& title) const {
        return fieldTitled(effect.view, title);
    }

    // GoogleTest makes a new fixture for each test, so parameters, page and drawing state set in
    // one test cannot leak into the next.
    Editor effect;
};

TEST_F(ChainPages, EveryChainPageShowsItsFieldsControlsWithTheirLabels) {
    const testing::PageControls rows[]{
        {DistoPage,
         "Input",
         {"Input: input_gain", "Live OS: oversampling", "Render OS: render_oversampling"},
         {},
         {}},
        {DistoPage,
         "Bands",
         // The grid rows are added from the bottom up: the splits first.
         {"Split 1: split_low", "Split 2: split_high", "Low: disto_band1_drive", "Mid: disto_band2_drive",
          "High: disto_band3_drive"},
         {"Low: disto_band1_on", "Mid: disto_band2_on", "High: disto_band3_on"},
         {"disto_bands"}},
        {FxPage,
         "Feedback",
         {"Note: feedback_note", "Cents: feedback_cents", "Transp: feedback_transpose",
          "Amount: feedback_amount", "Drive: feedback_drive", "Damping: feedback_damping",
          "Tone: feedback_tone", "Mix: feedback_mix"},
         {"On: feedback_on", "Follow: feedback_follow"},
         {}},
        {FxPage,
         "Ring",
         {"Note: ring_note", "Cents: ring_cents", "Transp: ring_transpose", "Ratio: ring_ratio",
          "Mix: ring_mix"},
         {"On: ring_on", "Follow: ring_follow"},
         {}},
        {FxPage,
         "Comb",
         {"Note: comb_note", "Cents: comb_cents", "Transp: comb_transpose", "Reso: comb_resonance",
          "Mix: comb_mix"},
         {"On: comb_on", "Follow: comb_follow", "Neg: comb_negative"},
         {}},
        {FxPage,
         "Phaser",
         {"Stages: phaser_stages", "Rate: phaser_rate", "Hz: phaser_hz", "Depth: phaser_depth",
          "Fdbk: phaser_feedback", "Centre: phaser_centre", "Delay: phaser_delay", "Spread: phaser_spread",
          "Mix: phaser_mix"},
         {"On: phaser_on"},
         {"phaser_mode"}},
        {ModPage,
         "LFO 1",
         {"Rate: lfo1_rate", "Hz: lfo1_hz", "Shape: lfo1_shape"},
         {"Retrigger: lfo1_retrigger"},
         {}},
        {ModPage,
         "LFO 2",
         {"Rate: lfo2_rate", "Hz: lfo2_hz", "Shape: lfo2_shape"},
         {"Retrigger: lfo2_retrigger"},
         {}},
        {ModPage, "Envelope", {"Attack: env_attack", "Release: env_release"}, {}, {}},
        {OutputPage,
         "Gate",
         {"Thresh: gate_threshold", "Hyst: gate_hysteresis", "Attack: gate_attack", "Hold: gate_hold",
          "Release: gate_release", "Range: gate_range"},
         {"On: gate_on"},
         {"gate_key"}},
        {OutputPage,
         "Limiter",
         {"Ceiling: ceiling", "Release: limiter_release"},
         {"On: limiter_on", "True Peak: true_peak", "Auto Release: auto_release"},
         {}},
        {OutputPage, "Output", {"Output: output_gain", "Mix: mix"}, {"Delta: delta"}, {}},
    };
    // Each row rebuilds its page, even when the row before used the same one. The lists must match
    // in full and in order, so an extra or reordered control fails as a missing one does. Controls
    // are matched to a field by position: one that sticks out of the field's rectangle by more
    // than 0.01 counts as missing.
    for (const testing::PageControls& row : rows) {
        open(row.page);
        expectControls(effect.view, row);
    }
}

TEST_F(ChainPages, EachChainPagesFieldsShareItsWidthByTheirWeights16Apart) {
    struct Row {
        int page;
        std::vector<const char*> fields;
        std::vector<float> weights;
    };
    const Row rows[]{
        {DistoPage, {"Input", "Disto 1", "Disto 2", "Bands"}, {1.25f, 4, 4, 2.75f}},
        {FxPage, {"Feedback", "Ring", "Comb", "Phaser"}, {3, 2, 2, 3}},
        {ModPage, {"LFO 1", "LFO 2", "Envelope", "Matrix"}, {2, 2, 1.5f, 6}},
        {OutputPage, {"Gate", "Limiter", "Output", "Meters"}, {3, 2, 2, 1.5f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fields.front());
        open(row.page);
        // Dividing by the sum means only the ratios of the weights matter. On the FX page they add
        // up to 10, so Feedback gets 864 * 3 / 10 = 259.2 and Ring starts at 168 + 259.2 + 16 =
        // 443.2.
        float total = 0;
        for (const float weight : row.weights) {
            total += weight;
        }
        float x = pageArea.x;
        for (std::size_t i = 0; i < row.fields.size(); ++i) {
            const kit::ui::Field& shown = field(row.fields[i]);
            expectRect(shown.rect, {x, pageArea.y, fourFieldsWidth * row.weights[i] / total, pageArea.h});
            // The four fields read "04" to "07" from left to right. The fixed leading zero suits
            // one-digit numbers only.
            EXPECT_EQ(shown.number, "0" + std::to_string(4 + i)) << "numbered on from the window's three";
            // The next position follows from the width actually shown, which the rectangle check
            // above has just compared with the expected share.
            x += shown.rect.w + 16;
        }
    }
    // The Disto page in round numbers: 864 shared as 1.25 : 4 : 4 : 2.75.
    open(DistoPage);
    // The weights add up to 12, so one unit is 864 / 12 = 72: 1.25 units make 90, 4 make 288 and
    // 2.75 make 198.
    EXPECT_FLOAT_EQ(field("Input").rect.w, 90);
    EXPECT_FLOAT_EQ(field("Disto 1").rect.w, 288);
    EXPECT_FLOAT_EQ(field("Bands").rect.w, 198);
}

TEST_F(ChainPages, TheSplitLinesOverTheSpectrumFollowTheBandCount) {
    open(DistoPage, ViewState::Spectrum);
    const auto lines = widgetsOf<kit::ui::FrequencyLines>(effect.view);
    ASSERT_EQ(lines.size(), 1u);
    expectRect(lines[0]->rect, {24, 130, 792, 226});
    ASSERT_EQ(lines[0]->lines.size(), 2u);
    // These references point into the built widget, so they are good only until the next open().
    // The loop below changes a parameter without rebuilding, which keeps them usable.
    const kit::ui::FrequencyLines::Line& split1 = lines[0]->lines[0];
    const kit::ui::FrequencyLines::Line& split2 = lines[0]->lines[1];
    EXPECT_EQ(split1.label, "Split 1");
    EXPECT_EQ(split1.param, static_cast<std::int32_t>(SplitLow));
    EXPECT_EQ(split2.label, "Split 2");
    EXPECT_EQ(split2.param, static_cast<std::int32_t>(SplitHigh));
    struct Row {
        double bandsChoice;
        bool first, second;
    };
    // Read as the lines draw: one band, two, three; a value between the steps rounds.
    const Row rows[]{{0, false, false}, {1, true, false}, {2, true, true}, {1.4, true, false}};
    // The same two lines are asked again after every change, so visible() has to follow the
    // current parameter value rather than one kept from the build. At 1.4 the choice rounds to 1,
    // two bands, and only the first split shows.
    for (const Row& row : rows) {
        effect.plugin->params().setValue(DistoBands, row.bandsChoice);
        EXPECT_EQ(split1.visible(), row.first) << row.bandsChoice;
        EXPECT_EQ(split2.visible(), row.second) << row.bandsChoice;
    }

    // The overlay needs both the Disto page and the Spectrum view: this loop varies the view on
    // the right page, and the check after it varies the page under the right view.
    for (const int other : {ViewState::Transfer, ViewState::InOut, ViewState::Flow}) {
        open(DistoPage, other);
        EXPECT_TRUE(widgetsOf<kit::ui::FrequencyLines>(effect.view).empty()) << other;
    }
    open(FxPage, ViewState::Spectrum);
    EXPECT_TRUE(widgetsOf<kit::ui::FrequencyLines>(effect.view).empty()) << "the FX page has no overlay";
}

TEST_F(ChainPages, TheCurveEditorComesUpOverTheTransferViewOnceASlotIsDrawn) {
    open(DistoPage);
    EXPECT_TRUE(widgetsOf<kit::ui::ShapeEditor>(effect.view).empty());
    EXPECT_EQ(widgetsOf<kit::ui::StageControls>(effect.view).size(), 1u);
    kit::ui::Button* draw = nullptr;
    for (kit::ui::Button* button : widgetsOf<kit::ui::Button>(effect.view)) {
        // Keeps the first button labelled "Draw" in the order of the widgets; once one is found,
        // later ones with the same label do not replace it. That first button belongs to slot 0,
        // as the check after the press confirms.
        draw = draw == nullptr && button->label == "Draw" ? button : draw;
    }
    ASSERT_NE(draw, nullptr);
    draw->press({}, {});
    EXPECT_EQ(effect.state().drawing, 0);
    // The press only changes the state. The curve editor appears, and the stage's buttons go, when
    // the view is built again, so the widgets are collected anew afterwards.
    effect.build();
    const auto editors = widgetsOf<kit::ui::ShapeEditor>(effect.view);
    ASSERT_EQ(editors.size(), 1u);
    expectRect(editors[0]->rect, {30, 136, 780, 214}); // the large view's plot area, inset 6
    EXPECT_TRUE(widgetsOf<kit::ui::StageControls>(effect.view).empty()) << "the stage's buttons give way";
}

TEST_F(ChainPages, ThePhaserHeadPutsItsSwitchBeforeTheModeChoice) {
    open(FxPage);
    const Rect content = field("Phaser").content();
    const auto toggles = widgetsIn<kit::ui::Toggles>(effect.view, field("Phaser").rect);
    const auto choices = widgetsIn<kit::ui::Choice>(effect.view, field("Phaser").rect);
    ASSERT_EQ(toggles.size(), 1u);
    ASSERT_EQ(choices.size(), 1u);
    // The switch takes a third of the row but at most 64, a cap that applies once the content is
    // 192 wide or more. The choice starts 8 after it and fills the rest up to the content's right
    // edge.
    const float toggleWidth = std::min(64.0f, content.w / 3);
    expectRect(toggles[0]->rect, {content.x, content.y, toggleWidth, 32});
    expectRect(choices[0]->rect, {content.x + toggleWidth + 8, content.y, content.w - toggleWidth - 8, 32});
}

TEST_F(ChainPages, TheOutputPageHoldsTheOutputKnobsAndTheMetersInFullHeightRows) {
    open(OutputPage);
    // Guards the premise of the test: open() wrote Transfer, and building the Output page must not
    // change it.
    ASSERT_EQ(effect.state().view, ViewState::Transfer) << "opened directly, not through its tab";

    // The output row: the level at the bottom left, Delta above Mix at the right.
    const Rect output = field("Output").content();
    EXPECT_FLOAT_EQ(output.h, pageArea.h - 34);
    // Two equal columns with a gap of 8 between them. The knobs are 91 high and stand on the
    // content's bottom edge, so in a height of 330 they begin 239 below its top, well clear of the
    // 32-high Delta key.
    const float half = (output.w - 8) / 2;
    const auto knobs = widgetsIn<kit::ui::Knob>(effect.view, field("Output").rect);
    ASSERT_EQ(knobs.size(), 2u);
    expectRect(knobs[0]->rect, {output.x, output.y + output.h - 91, half, 91});
    expectRect(knobs[1]->rect, {output.x + half + 8, output.y + output.h - 91, half, 91});
    const auto toggles = widgetsIn<kit::ui::Toggles>(effect.view, field("Output").rect);
    ASSERT_EQ(toggles.size(), 1u);
    expectRect(toggles[0]->rect, {output.x + half + 8, output.y, half, 32});

    // The meters: "In" and "Out" at the sides of their scale, on a panel, over the whole content height.
    const Rect meters = field("Meters").content();
    const auto shown = widgetsIn<kit::ui::Meter>(effect.view, field("Meters").rect);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->label, "In");
    EXPECT_EQ(shown[1]->label, "Out");
    // Fitted into 330 - 14: segments of floor((316 - 14 - 4 + 2) / 24) - 2 = 10 on a pitch of 12, a column
    // of 24 x 12 - 2 = 286, a panel of 286 + 14 + 4 and a meter 14 higher for the label.
    constexpr float meterHeight = 318;
    // The panel spans the content's full width but ends 14 above the bottom of the meters. The 318
    // used leave 12 of the 330 free, too little for taller segments: one more unit on each of the
    // 24 would need 24.
    const auto panels = widgetsIn<kit::ui::Display>(effect.view, field("Meters").rect);
    ASSERT_EQ(panels.size(), 1u);
    expectRect(panels[0]->rect, {meters.x, meters.y, meters.w, 304});
    expectRect(shown[0]->rect, {meters.x + 4, meters.y, 32, meterHeight});
    expectRect(shown[1]->rect, {meters.x + meters.w - 36, meters.y, 32, meterHeight});
    const auto scales = widgetsIn<kit::ui::MeterScale>(effect.view, field("Meters").rect);
    ASSERT_EQ(scales.size(), 1u);
    // Each meter takes 36 from its side, an inset of 4 plus its width of 32, and the scale fills
    // exactly what lies between them.
    expectRect(scales[0]->rect, {meters.x + 36, meters.y, meters.w - 72, meterHeight});
}

TEST_F(ChainPages, TheModPageAndTheMacrosEditTheEffectsModulationParameters) {
    open(ModPage);
    std::vector<kit::ParamId> ids;
    for (const char* title : {"LFO 1", "LFO 2", "Envelope"}) {
        for (const kit::ui::Knob* knob : widgetsIn<kit::ui::Knob>(effect.view, field(title).rect)) {
            ids.push_back(knob->def->id);
        }
        for (const kit::ui::Toggles* toggles : widgetsIn<kit::ui::Toggles>(effect.view, field(title).rect)) {
            ids.push_back(toggles->entries.front().param->id);
        }
    }
    // The ids arrive field by field, knobs before keys, so they are sorted to compare the set and
    // not the layout. Three knobs and a key for each LFO and two envelope knobs make the ten ids.
    std::ranges::sort(ids);
    EXPECT_EQ(ids, (std::vector<kit::ParamId>{158, 159, 160, 161, 162, 163, 164, 165, 166, 167}));
    const auto lists = widgetsIn<kit::ui::ModMatrixList>(effect.view, field("Matrix").rect);
    ASSERT_EQ(lists.size(), 1u);
    expectRect(lists[0]->rect, field("Matrix").content());

    // The macro ids are left unsorted on purpose of the comparison: the knobs must also stand in
    // the view in the order of their ids.
    std::vector<kit::ParamId> macros;
    for (const kit::ui::Knob* knob : widgetsIn<kit::ui::Knob>(effect.view, field("Modulation").rect)) {
        macros.push_back(knob->def->id);
    }
    EXPECT_EQ(macros, (std::vector<kit::ParamId>{168, 169, 170, 171, 172, 173, 174, 175}));
}

} // namespace
} // namespace qov::varlok
