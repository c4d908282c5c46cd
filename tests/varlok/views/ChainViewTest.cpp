/*
 * Builds the effect's editor and checks the page it opens on, its layout, and what presses on its
 * tabs, stage choosers and module keys change. Each test makes its own Editor, so nothing carries
 * over between tests. State or parameters are set first, build() then lays the view out from them,
 * and widgets are looked up by type or field title. After a view change the test calls build()
 * again before it reads the new layout.
 */
#include "varlok/views/ChainView.h"

#include "kit/StateText.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/Field.h"
#include "kit/ui/widgets/KeyRows.h"
#include "kit/ui/widgets/Knob.h"
#include "kit/ui/widgets/ModSourceKey.h"
#include "kit/ui/widgets/Stage.h"
#include "kit/ui/widgets/StageChooser.h"
#include "tests/varlok/views/ChainEditor.h"
#include "varlok/effect/VarlokFx.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace qov::varlok {
namespace {

using kit::ui::Rect;
using testing::expectRect, testing::moduleList, testing::tabLabels, testing::widgetsOf;
using Editor = testing::ChainEditor<VarlokFx>;

kit::ui::Field& field(const kit::ui::View& view, const std::string& title) {
    return testing::fieldTitled(view, title);
}

TEST(ChainView, TheEffectOpensOnDistoWithTheTransferViewLarge) {
    Editor effect;
    effect.build();
    // Index 0 is the Hits page, so 1 is the first chain page.
    EXPECT_EQ(effect.state().page, 1);
    EXPECT_EQ(effect.state().view, ViewState::Transfer);
    EXPECT_EQ(field(effect.view, "Input").number, "04");
}

TEST(ChainView, TheEffectsModuleListStartsWithItsHitsPage) {
    using enum ChainParam;
    Editor effect;
    effect.build();
    // Other tests pick modules by position in this list (1 Bass, 2 Pre EQ, 3 Disto 1), so adding
    // or moving a tab shifts their indices too.
    EXPECT_EQ(tabLabels(moduleList(effect.view)),
              (std::vector<std::string>{"Hits", "Bass", "Pre EQ", "Disto 1", "Disto 2", "Feedback", "Ring",
                                        "Comb", "Phaser", "Gate", "EQ", "Limiter"}));
    EXPECT_EQ(moduleList(effect.view).tabs.front().params,
              (std::vector<kit::ParamId>{DropOn, ClickOn, TailOn}));
}

TEST(ChainView, AtTheDefaultSizeEveryFieldAndViewIsWhereItBelongs) {
    Editor effect;
    effect.build();
    expectRect(field(effect.view, "Chain").rect, {16, 64, 1064, 300});
    // The content lies 8 units inside the field at the sides and bottom and 26 below its top: 64 +
    // 26 = 90, and 300 - 26 - 8 = 266.
    expectRect(field(effect.view, "Chain").content(), {24, 90, 1048, 266});
    expectRect(moduleList(effect.view).rect, {24, 90, 1048, 32});
    expectRect(field(effect.view, "Modulation").rect, {1096, 64, 168, 680});
    expectRect(field(effect.view, "Pages").rect, {16, 380, 136, 364});

    const auto stages = widgetsOf<kit::ui::Stage>(effect.view);
    ASSERT_EQ(stages.size(), 4u);
    expectRect(stages[0]->rect, {24, 130, 792, 226});
    for (std::size_t i = 1; i < 4; ++i) {
        // Three small views at y 130, 208 and 286, each 70 high with a gap of 8. The last ends at
        // 356, level with the large view (130 + 226).
        expectRect(stages[i]->rect, {824, 130 + 78 * static_cast<float>(i - 1), 248, 70});
    }
    // The page tabs, one per page, 40 apart from y 406: Hits, then the five chain pages.
    std::vector<float> tops;
    for (kit::ui::SwitchTabs* tabs : widgetsOf<kit::ui::SwitchTabs>(effect.view)) {
        // The module list also starts at x 24, but it has twelve tabs, so the size check keeps it
        // out.
        if (tabs->tabs.size() == 1 && tabs->rect.x == 24) {
            tops.push_back(tabs->rect.y);
        }
    }
    EXPECT_EQ(tops, (std::vector<float>{406, 446, 486, 526, 566, 606}));
}

TEST(ChainView, PagesAndViewsChangeOnlyTheStateAndItsGeneration) {
    Editor effect;
    effect.build();
    ViewState& state = effect.state();
    // A moved generation is what makes the window rebuild, so an equal count means that no rebuild
    // was asked for.
    const int generation = state.generation;

    // The tab of the open page: nothing changes.
    kit::ui::SwitchTabs& module = moduleList(effect.view);
    const std::size_t disto1 = 3; // Hits, Bass, Pre EQ, Disto 1
    module.select(disto1);
    EXPECT_EQ(state.generation, generation);

    // Bass opens "Bass / EQ" with the Spectrum view.
    module.select(1);
    EXPECT_EQ(state.page, 2);
    EXPECT_EQ(state.view, ViewState::Spectrum);
    EXPECT_EQ(state.generation, generation + 1);

    // Choosing Spectrum large leaves Transfer, In / Out and Flow small, top to bottom.
    state.view = ViewState::Transfer;
    // The view was set directly, so the layout needs a build before Spectrum has a small view to
    // press.
    effect.build();
    for (kit::ui::StageChooser* chooser : widgetsOf<kit::ui::StageChooser>(effect.view)) {
        if (chooser->help().value().title == "Spectrum") {
            chooser->press({}, {});
        }
    }
    EXPECT_EQ(state.view, ViewState::Spectrum);
    effect.build();
    std::vector<std::string> small;
    for (kit::ui::StageChooser* chooser : widgetsOf<kit::ui::StageChooser>(effect.view)) {
        small.push_back(chooser->help().value().title);
    }
    EXPECT_EQ(small, (std::vector<std::string>{"Transfer", "In / Out", "Flow"}));
}

TEST(ChainView, APageOutOfRangeOpensTheFirstChainPage) {
    Editor effect;
    effect.state().restore({{"ui.page", 99}});
    effect.build();
    EXPECT_EQ(effect.state().page, 1);

    std::vector<kit::StateValue> saved;
    effect.state().save(saved);
    // Reads the page by position, so it relies on save() writing the page index first.
    EXPECT_EQ(saved.front().value, 1); // the corrected index is what the project keeps
}

TEST(ChainView, TheLedOfAModuleWithSeveralSwitchesTurnsOnItsFirstOnly) {
    using enum ChainParam;
    Editor effect;
    for (kit::ParamId id : {PreBand1On, PreBand2On, PreBand3On, PreBand4On, PreLowCutOn, PreHighCutOn}) {
        effect.plugin->params().setValue(id, 0);
    }
    effect.build();
    kit::ui::SwitchTabs& module = moduleList(effect.view);
    const std::size_t preEq = 2;
    const Rect key = module.keyRect(preEq);
    // The LED is at the key's left end, so the press lands 4 units in, halfway down.
    module.press({key.x + 4, key.y + key.h / 2}, {});
    EXPECT_EQ(effect.plugin->params().value(PreBand1On), 1);
    for (kit::ParamId id : {PreBand2On, PreBand3On, PreBand4On, PreLowCutOn, PreHighCutOn}) {
        EXPECT_EQ(effect.plugin->params().value(id), 0) << id;
    }
}

TEST(ChainView, TheModulationFieldHoldsTheSourceKeysThenTheMacros) {
    Editor effect;
    effect.build();
    expectRect(field(effect.view, "Modulation").content(), {1104, 90, 152, 646});
    const auto keys = widgetsOf<kit::ui::ModSourceKey>(effect.view);
    ASSERT_EQ(keys.size(), 5u + 8u);
    // Sources stand two to a row, 40 apart, so keys 0, 2 and 4 start the rows and the fifth has
    // the last row to itself.
    EXPECT_FLOAT_EQ(keys[0]->rect.y, 90);
    EXPECT_FLOAT_EQ(keys[2]->rect.y, 130);
    EXPECT_FLOAT_EQ(keys[4]->rect.y, 170);
    EXPECT_FLOAT_EQ(keys[0]->rect.w, 72);
    // Four macro rows with 14 spare units per gap: a pitch of 133, the last key ending at 736.
    EXPECT_FLOAT_EQ(keys[5]->rect.y, 218 + 95);
    // 736 is the bottom of the content, 90 + 646. The macro rows start at 313, 446, 579 and 712,
    // which leaves 24 for the last key.
    EXPECT_FLOAT_EQ(keys.back()->rect.y + keys.back()->rect.h, 736);
}

} // namespace
} // namespace qov::varlok
