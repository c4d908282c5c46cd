#include "kit/ui/widgets/Button.h"
#include "kit/ui/widgets/FileSlot.h"
#include "kit/ui/widgets/Knob.h"
#include "tests/varlok/views/ChainEditor.h"
#include "varlok/instrument/InstrumentParamIds.h"
#include "varlok/instrument/Varlok.h"
#include "varlok/views/ChainView.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace qov::varlok {
namespace {

using testing::fieldTitled, testing::moduleList, testing::tabLabels, testing::widgetsOf;
using Editor = testing::ChainEditor<Varlok>;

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
    EXPECT_FLOAT_EQ(samples.rect.w, 880 * 2.5f / 11.0f);
    EXPECT_FLOAT_EQ(wave.rect.w, 880 * 4.5f / 11.0f);
    EXPECT_FLOAT_EQ(samples.rect.x, kick.rect.x + kick.rect.w + 16);
    EXPECT_EQ(widgetsOf<kit::ui::FileSlot>(editor.view).size(), 2u);
}

TEST(InstrumentPages, TheHalfButtonSwitchesTheShownWaveAndRebuilds) {
    Editor editor;
    editor.build();
    EXPECT_EQ(halfButton(editor.view).label, "Main");
    const int generation = editor.state().generation;

    halfButton(editor.view).press({}, {});
    EXPECT_EQ(editor.plugin->shownWaveHalf, Half::Offbeat);
    editor.build();
    EXPECT_EQ(halfButton(editor.view).label, "Offbeat");

    halfButton(editor.view).press({}, {});
    EXPECT_EQ(editor.plugin->shownWaveHalf, Half::Main);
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
    ASSERT_EQ(knobs.size(), 15u);
    EXPECT_EQ(knobs.front(), halfParam(Half::Offbeat, HalfOffsetPitch));
    EXPECT_EQ(knobs.back(), halfParam(Half::Offbeat, HalfOffsetLevel));
}

} // namespace
} // namespace qov::varlok
