/*
 * Drives the page behind the first entry of the module list the way a user would: build the
 * editor, act on a widget, build again, then look up fields by title in the new view. The tests
 * cover how the page is reached, which controls its four fields hold and how wide they are, and
 * what a press on the module's LED does to the three on/off parameters. Every test makes its own
 * editor, so no parameter or page carries over from one to the next.
 */
#include "kit/ui/View.h"
#include "kit/ui/widgets/Field.h"
#include "kit/ui/widgets/KeyRows.h"
#include "tests/varlok/views/ChainEditor.h"
#include "varlok/effect/VarlokFx.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qov::varlok {
namespace {

using testing::expectControls, testing::fieldTitled, testing::moduleList;
using Editor = testing::ChainEditor<VarlokFx>;

/// The "Hits" page opened through its tab, as a user would, and the window rebuilt.
void openHits(Editor& effect) {
    effect.build();
    // The list can only be found once a first build has filled the view, and the fields of the
    // chosen page only after the second build below.
    moduleList(effect.view).select(0);
    effect.build();
}

TEST(HitsPage, ItsTabOpensItWithTheInOutViewLarge) {
    Editor effect;
    effect.build();
    // The starting view must differ from the one expected after the selection, or the later check
    // would pass without any switch having happened.
    ASSERT_EQ(effect.state().view, ViewState::Transfer);
    openHits(effect);
    EXPECT_EQ(effect.state().page, 0);
    EXPECT_EQ(effect.state().view, ViewState::InOut);
    EXPECT_EQ(fieldTitled(effect.view, "Trigger").number, "04");
}

TEST(HitsPage, ItsFourFieldsShowTheHitToolsWithTheirLabels) {
    const testing::PageControls rows[]{
        {0, "Trigger", {"Sens: hit_sensitivity"}, {}, {"hit_source"}},
        {0, "Pitch Drop", {"Pitch: drop_pitch", "Time: drop_time", "Curve: drop_curve"}, {"On: drop_on"}, {}},
        {0,
         "Click",
         {"Tone: click_tone", "Length: click_length", "Noise: click_noise", "Level: click_level"},
         {"On: click_on"},
         {}},
        {0,
         "Tail Gate",
         {"Rate: tail_rate", "Length: tail_length", "Release: tail_release"},
         {"On: tail_on"},
         {}},
    };
    Editor effect;
    openHits(effect);
    for (const testing::PageControls& row : rows) {
        expectControls(effect.view, row);
    }

    // 3 : 3 : 2 : 3 of the 864 units the page area leaves between its gaps: the Trigger field is as wide
    // as Pitch Drop and Tail Gate although its knobs stand in two columns, the Click field the narrowest.
    const float part = (912 - 3 * 16) / 11.0f;
    // One part is 864 / 11, about 78.55 units, so the three wide fields come to about 235.6 and
    // Click to about 157.1.
    EXPECT_FLOAT_EQ(fieldTitled(effect.view, "Trigger").rect.w, 3 * part);
    EXPECT_FLOAT_EQ(fieldTitled(effect.view, "Pitch Drop").rect.w, 3 * part);
    EXPECT_FLOAT_EQ(fieldTitled(effect.view, "Click").rect.w, 2 * part);
    EXPECT_FLOAT_EQ(fieldTitled(effect.view, "Tail Gate").rect.w, 3 * part);
}

TEST(HitsPage, ItsModuleLedSwitchesAllThreeToolsOffOrTheDropOn) {
    using enum ChainParam;
    struct Row {
        double drop, click, tail;
        double expectedDrop, expectedClick, expectedTail;
    };
    // All off turns on the drop alone; one tool on, or all three, turns everything off.
    const Row rows[]{{0, 0, 0, 1, 0, 0}, {0, 0, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0}};
    for (const Row& row : rows) {
        Editor effect;
        effect.plugin->params().setValue(DropOn, row.drop);
        effect.plugin->params().setValue(ClickOn, row.click);
        effect.plugin->params().setValue(TailOn, row.tail);
        effect.build();
        kit::ui::SwitchTabs& modules = moduleList(effect.view);
        const kit::ui::Rect led = modules.keyRect(0);
        // Four units in from the key's left edge and at half its height the press lands on the
        // LED. On the rest of the key it would open the page, which the check of the page below
        // rules out.
        modules.press({led.x + 4, led.y + led.h / 2}, {});
        EXPECT_EQ(effect.plugin->params().value(DropOn), row.expectedDrop);
        EXPECT_EQ(effect.plugin->params().value(ClickOn), row.expectedClick);
        EXPECT_EQ(effect.plugin->params().value(TailOn), row.expectedTail);
        EXPECT_EQ(effect.state().page, 1) << "the LED leaves the page as it is";
    }
}

} // namespace
} // namespace qov::varlok
