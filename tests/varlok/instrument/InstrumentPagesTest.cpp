/*
 * Builds the instrument's editor without a window and checks which widgets its pages hold, where
 * they lie and which parameters they edit. A test sets the page in the editor's state or acts on a
 * widget, calls build(), and then finds widgets by type, title or position. The pages count from
 * 0: Kick, Main, Offbeat, Disto, Bass / EQ, FX, Mod, Output. The module list has its own, longer
 * order, so an index in it is not a page number.
 */
#include "kit/ui/widgets/Button.h"
#include "kit/ui/widgets/ChoiceDisplay.h"
#include "kit/ui/widgets/FileSlot.h"
#include "kit/ui/widgets/Knob.h"
#include "kit/ui/widgets/Meter.h"
#include "tests/varlok/views/ChainEditor.h"
#include "varlok/instrument/InstrumentParamIds.h"
#include "varlok/instrument/Varlok.h"
#include "varlok/views/ChainView.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace qov::varlok {
namespace {

using testing::expectControls, testing::expectRect, testing::fieldTitled, testing::moduleList,
    testing::tabLabels, testing::widgetsIn, testing::widgetsOf;
using Editor = testing::ChainEditor<Varlok>;

// Finds the button by either label, so it works whichever half is shown. It returns a reference
// and has nothing to refer to when no button matches, hence the exception, which fails the running
// test.
kit::ui::Button& halfButton(const kit::ui::View& view) {
    for (kit::ui::Button* button : widgetsOf<kit::ui::Button>(view)) {
        if (button->label == "Main" || button->label == "Offbeat") {
            return *button;
        }
    }
    throw std::runtime_error("no half button");
}

TEST(InstrumentPages, TheEditorOpensOnKickWithInOutAndListsKickFirst) {
    Editor editor;
    editor.build();
    EXPECT_EQ(editor.state().page, 0);
    EXPECT_EQ(editor.state().view, ViewState::InOut);
    kit::ui::SwitchTabs& modules = moduleList(editor.view);
    EXPECT_EQ(tabLabels(modules),
              (std::vector<std::string>{"Kick", "Bass", "Pre EQ", "Disto 1", "Disto 2", "Feedback", "Ring",
                                        "Comb", "Phaser", "Gate", "EQ", "Limiter"}));
    // Three instrument pages, then "Disto": "Bass" opens "Bass / EQ" at index 4.
    modules.select(1);
    EXPECT_EQ(editor.state().page, 4);
}

TEST(InstrumentPages, TheKickPagesFieldsShareTheWidthFourToTwoAndAHalfToFourAndAHalf) {
    Editor editor;
    editor.build();
    const kit::ui::Field& kick = fieldTitled(editor.view, "Kick");
    const kit::ui::Field& samples = fieldTitled(editor.view, "Samples");
    const kit::ui::Field& wave = fieldTitled(editor.view, "Wave");
    // The page area is 912 wide at the default size; two gaps of 16 leave 880 for the weights' 11 parts.
    EXPECT_FLOAT_EQ(kick.rect.w, 880 * 4 / 11.0f);
    // The three widths come to 320, 200 and 360, which together make up the 880.
    EXPECT_FLOAT_EQ(samples.rect.w, 880 * 2.5f / 11.0f);
    EXPECT_FLOAT_EQ(wave.rect.w, 880 * 4.5f / 11.0f);
    EXPECT_FLOAT_EQ(samples.rect.x, kick.rect.x + kick.rect.w + 16);
    EXPECT_EQ(widgetsOf<kit::ui::FileSlot>(editor.view).size(), 2u);
}

TEST(InstrumentPages, TheHalfButtonSwitchesTheShownWaveAndRebuilds) {
    Editor editor;
    editor.build();
    EXPECT_EQ(halfButton(editor.view).label, "Main");
    // Taken before the first press, so the check at the end covers both presses and the build
    // between them.
    const int generation = editor.state().generation;

    halfButton(editor.view).press({}, {});
    EXPECT_EQ(editor.plugin->shownWaveHalf, Half::Offbeat);
    // The press changes only the state; the new label appears once the view has been built again,
    // and the button is then looked up afresh instead of being kept from the old view.
    editor.build();
    EXPECT_EQ(halfButton(editor.view).label, "Offbeat");

    halfButton(editor.view).press({}, {});
    EXPECT_EQ(editor.plugin->shownWaveHalf, Half::Main);
    // One step for each press. The build in between must not raise the count itself.
    EXPECT_EQ(editor.state().generation, generation + 2);
}

TEST(InstrumentPages, TheHalfPagesShowTheirOwnParameters) {
    Editor editor;
    editor.state().page = 2; // "Offbeat"
    editor.build();
    EXPECT_EQ(fieldTitled(editor.view, "Offbeat").number, "04");
    std::vector<kit::ParamId> knobs;
    for (kit::ui::Knob* knob : widgetsOf<kit::ui::Knob>(editor.view)) {
        if (knob->rect.y >= 380 && knob->rect.x < 1080) { // the page area, not the macros beside it
            knobs.push_back(knob->def->id);
        }
    }
    // Stops the test on a wrong count, since front() and back() below are undefined on an empty
    // vector.
    ASSERT_EQ(knobs.size(), 15u);
    // First and last knob together show that the page runs from pitch to level within the
    // offbeat's own block of parameters, not the main half's.
    EXPECT_EQ(knobs.front(), halfParam(Half::Offbeat, HalfOffsetPitch));
    EXPECT_EQ(knobs.back(), halfParam(Half::Offbeat, HalfOffsetLevel));
}

TEST(InstrumentPages, TheKickAndHalfPagesShowTheirControlsWithTheirLabels) {
    // A row names the page and the field, then its knobs and its switches as "label: key", then
    // its choices by key alone. The key is needed besides the label because labels repeat: on
    // "Main", "Click" is both the knob for main_click_level and the switch for main_click.
    const testing::PageControls rows[]{
        {0,
         "Kick",
         {"Free: split_free", "Offset: offbeat_offset", "Velocity: velocity", "Glide: glide"},
         {"Legato: legato"},
         {"kick_mode", "mapping"}},
        {0, "Samples", {"Input: input_gain", "M Key: main_key", "O Key: offbeat_key"}, {}, {}},
        {1,
         "Main",
         {"Pitch: main_pitch", "P Time: main_pitch_time", "P Curve: main_pitch_curve", "Attack: main_attack",
          "Hold: main_hold", "Decay: main_decay", "D Curve: main_decay_curve", "Drive: main_drive",
          "Click: main_click_level", "Noise: main_noise_level", "Tail: main_tail_level",
          "Length: main_length", "Root: main_sample_root", "Sample: main_sample_level", "Level: main_level"},
         {"Click: main_click", "Noise: main_noise", "Tail: main_tail", "Until Next: main_until_next"},
         {"main_source", "main_model"}},
    };
    for (const testing::PageControls& row : rows) {
        Editor editor;
        editor.state().page = row.page;
        editor.build();
        expectControls(editor.view, row);
    }

    // The Kick field's third row: the split as a value box that steps, with no text and no menu of its own.
    Editor editor;
    editor.build();
    const kit::ui::Field& kick = fieldTitled(editor.view, "Kick");
    const auto boxes = widgetsIn<kit::ui::ChoiceDisplay>(editor.view, kick.rect);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->def->key, "split");
    EXPECT_EQ(boxes[0]->label, "Split");
    // Rows are 32 high with 8 between them, so they start 40 apart and the third begins at 2 * 40
    // = 80.
    expectRect(boxes[0]->rect, {kick.content().x, kick.content().y + 80, kick.content().w, 32});

    // Each half's sample slot, one row each at the top of "Samples".
    const kit::ui::Field& samples = fieldTitled(editor.view, "Samples");
    const auto slots = widgetsIn<kit::ui::FileSlot>(editor.view, samples.rect);
    ASSERT_EQ(slots.size(), 2u);
    expectRect(slots[0]->rect, {samples.content().x, samples.content().y, samples.content().w, 32});
    expectRect(slots[1]->rect, {samples.content().x, samples.content().y + 40, samples.content().w, 32});
}

TEST(InstrumentPages, AHalfPagesModelTakesTwoFifthsOfItsRowBeforeTheSwitches) {
    Editor editor;
    editor.state().page = 1; // "Main"
    editor.build();
    const kit::ui::Field& main = fieldTitled(editor.view, "Main");
    // The second row of the field, one step of 40 below the top.
    const kit::ui::Rect row{main.content().x, main.content().y + 40, main.content().w, 32};
    const auto choices = widgetsIn<kit::ui::Choice>(editor.view, main.rect);
    ASSERT_EQ(choices.size(), 2u);
    // Index 1 is the model; the source comes first among the field's two choices.
    expectRect(choices[1]->rect, {row.x, row.y, row.w * 0.4f, 32});
    const auto toggles = widgetsIn<kit::ui::Toggles>(editor.view, main.rect);
    ASSERT_EQ(toggles.size(), 1u);
    // The gap of 8 is taken from the switches' share, so the row is filled exactly: at a width of
    // 900 the model gets 360, the gap 8 and the switches 532.
    expectRect(toggles[0]->rect, {row.x + row.w * 0.4f + 8, row.y, row.w * 0.6f - 8, 32});
    EXPECT_FLOAT_EQ(main.rect.w, 912) << "the only field, the whole page area";
}

TEST(InstrumentPages, TheChainPagesReadTheKickAndEditTheInstrumentsModulation) {
    Editor editor;
    editor.state().page = 7; // "Output": three instrument pages, then Disto, Bass / EQ, FX, Mod
    editor.build();
    const auto meters = widgetsOf<kit::ui::Meter>(editor.view);
    ASSERT_EQ(meters.size(), 2u);
    // The first meter must carry the kick's name, as the chain's input here is the instrument's
    // own kick.
    EXPECT_EQ(meters[0]->label, "Kick");
    EXPECT_EQ(meters[1]->label, "Out");

    editor.state().page = 6; // "Mod"
    editor.build();
    std::vector<kit::ParamId> page;
    std::vector<kit::ParamId> macros;
    // Knobs left of x = 1080 belong to the page, the others to the macros beside it.
    for (const kit::ui::Knob* knob : widgetsOf<kit::ui::Knob>(editor.view)) {
        (knob->rect.x < 1080 ? page : macros).push_back(knob->def->id);
    }
    for (const kit::ui::Toggles* toggles : widgetsOf<kit::ui::Toggles>(editor.view)) {
        // Leaves out switches above the page area, which are not part of the page. Each group that
        // remains is represented by the parameter of its first entry.
        if (toggles->rect.y >= 380) {
            page.push_back(toggles->entries.front().param->id);
        }
    }
    // Knobs and switches were collected in two passes, so the ids are out of order until sorted.
    // The macros come from one pass and stay unsorted, which makes the comparison below check
    // their order on screen too.
    std::ranges::sort(page);
    EXPECT_EQ(page, (std::vector<kit::ParamId>{210, 211, 212, 213, 214, 215, 216, 217, 218, 219}));
    EXPECT_EQ(macros, (std::vector<kit::ParamId>{220, 221, 222, 223, 224, 225, 226, 227}));
}

} // namespace
} // namespace qov::varlok
