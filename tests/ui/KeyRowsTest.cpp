/*
 * Drives rows of keys with simulated presses and rendered frames, then reads back parameter
 * values, logged edits, undo steps, key rects and pixels. The fixture holds a host, a silent
 * plugin and an empty view, to which a test adds its rows. Clicks go through the view to the row
 * under the point, and takeEdits empties the log, so edits counted in one check do not show up in
 * the next. The drawing tests reuse that fixture and must draw before reading key rects, because
 * the final widths depend on measured labels.
 */
#include "kit/ui/widgets/KeyRows.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/View.h"
#include "tests/kit/TestProduct.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/DrawingTheme.h"
#include "tests/ui/EditLog.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <vector>

namespace kit::ui {
namespace {

using test::balanced;
using test::Canvas;
using test::DrawingTheme;
using test::kinds;
using test::opaque;
using test::takeEdits;

constexpr Modifiers plain{};

// Switches of a module and of four bands, and one choice.
enum RowParam : ParamId { Fuzz, Fold, Crush, Band1, Band2, Band3, Band4, Style, RowParamCount };

// The parameter's value is an index into these labels, so three of them go with a maximum of 2,
// and value 2 reads "Loud".
inline constexpr std::array<std::string_view, 3> styleChoices{"Soft", "Firm", "Loud"};

inline constexpr std::array<ParamDef, RowParamCount> rowParams{{
    {.id = Fuzz, .key = "fuzz", .name = "Fuzz", .unit = ParamUnit::OnOff, .help = "Fuzzes it."},
    {.id = Fold, .key = "fold", .name = "Fold", .unit = ParamUnit::OnOff, .help = "Folds it."},
    {.id = Crush, .key = "crush", .name = "Crush", .unit = ParamUnit::OnOff, .help = "Crushes it."},
    {.id = Band1, .key = "band1", .name = "Band 1", .unit = ParamUnit::OnOff},
    {.id = Band2, .key = "band2", .name = "Band 2", .unit = ParamUnit::OnOff},
    {.id = Band3, .key = "band3", .name = "Band 3", .unit = ParamUnit::OnOff},
    {.id = Band4, .key = "band4", .name = "Band 4", .unit = ParamUnit::OnOff},
    {.id = Style,
     .key = "style",
     .name = "Style",
     .unit = ParamUnit::Choice,
     .maximum = 2,
     .choices = styleChoices},
}};

// Processes no audio and builds no widgets of its own. It gives the rows real parameters, gestures
// and undo history to act on, while the tests fill a separate view.
class RowProduct : public Plugin {
public:
    explicit RowProduct(const clap_host* host) : Plugin(host, &testing::testDescriptor, rowParams) {
        setKind(PluginKind::Effect);
    }
    void activate(double) override {}
    void process(ProcessContext&) override {}
    ViewSize defaultViewSize() const override { return {800, 500}; }
    void buildView(View&) override {}
};

class KeyRowTest : public ::testing::Test {
protected:
    [[nodiscard]] double value(ParamId id) const { return plugin.params().value(id); }
    // Presses and releases at the same point, so a test sees the finished gesture. The flag marks
    // this press as the second of a double click.
    void click(Point at, bool doubleClick = false) {
        view.press(at, plain, doubleClick);
        view.release();
    }
    /// Module tabs: one with three switches, one without any.
    SwitchTabs& addModuleTabs(Rect rect) {
        // Both callbacks capture the fixture: the row asks the first which tab is selected and
        // reports a choice through the second. Changing selectedTab therefore changes what
        // isSelected answers.
        return view.add<SwitchTabs>(
            plugin, rect,
            std::vector<SwitchTabs::Tab>{{"Drive", {Fuzz, Fold, Crush}, "The drive module."},
                                         {"Page", {}, "The page."}},
            [this](std::size_t tab) { return tab == selectedTab; },
            [this](std::size_t tab) {
                selectedTab = tab;
                ++selections;
            });
    }

    // The order of these members matters: the plugin is built from the host, the reference from
    // the plugin, and destruction runs in reverse, so the view and its widgets go before the
    // plugin they refer to.
    testing::TestHost host;
    std::unique_ptr<RowProduct> owner = std::make_unique<RowProduct>(host.get());
    Plugin& plugin = *owner;
    View view{400, 200};
    // Starts on the tab without parameters, so choosing the first module tab is a visible change.
    std::size_t selectedTab = 1;
    int selections = 0;
};

// Before the first draw, keys share the row evenly: three in 224 units are 69.33 wide, 8 apart.
TEST_F(KeyRowTest, AGapPressDoesNothingAndItsHalvesBelongToTheNeighboursForHelp) {
    Toggles& row = view.add<Toggles>(plugin, Rect{0, 0, 224, 32},
                                     std::vector<Toggles::Entry>{{Fuzz, ""}, {Fold, "Bend"}, {Crush, ""}});
    // An empty label falls back to the parameter's name. A given label changes the key's text but
    // not the help title, which is still "Fold" in the table below.
    EXPECT_EQ(row.entries[0].label, "Fuzz");
    EXPECT_EQ(row.entries[1].label, "Bend");
    struct Row {
        float x{};
        const char* help{};
        std::optional<std::uint32_t> param;
    };
    // The first gap runs from 69.33 to 77.33 with its middle at 73.33, so 73.3 still belongs to
    // Fuzz and 73.4 already to Fold.
    const std::array rows{
        Row{69, "Fuzz", Fuzz},    Row{71, "Fuzz", Fuzz}, Row{73.3f, "Fuzz", Fuzz}, // the gap's left half
        Row{73.4f, "Fold", Fold}, Row{77, "Fold", Fold},                           // its right half
        Row{223, "Crush", Crush},
    };
    for (const Row& r : rows) {
        view.motion({r.x, 10}, plain);
        EXPECT_EQ(row.help().value().title, r.help) << r.x;
        EXPECT_EQ(view.paramAt({r.x, 10}), r.param) << r.x;
    }
    // The pointer still rests at 223, where the loop's last row left it, so the help is that of
    // Crush.
    EXPECT_EQ(row.help().value().body, "Crushes it.");

    // These points lie inside the gap, on both sides of its middle. Help and parameter lookup
    // answer there, but a press must not change a value.
    for (const float x : {70.0f, 73.0f, 74.0f, 77.0f}) {
        click({x, 10});
    }
    EXPECT_TRUE(takeEdits(plugin).empty()) << "presses in the gap do nothing";
    click({69, 10});
    // Just past 77.33, where the second key begins.
    click({77.4f, 10});
    EXPECT_EQ(value(Fuzz), 1);
    EXPECT_EQ(value(Fold), 1);
}

TEST_F(KeyRowTest, EveryQuickClickOnAToggleFlipsIt) {
    Toggle& toggle = view.add<Toggle>(plugin, Crush, Rect{0, 0, 80, 32}, "Crush it");
    EXPECT_EQ(toggle.entries.at(0).label, "Crush it");
    click({40, 10});
    EXPECT_EQ(value(Crush), 1);
    click({40, 10}, true); // the second click of a double click
    EXPECT_EQ(value(Crush), 0);
    click({40, 10}, true);
    EXPECT_EQ(value(Crush), 1);
    const std::vector<test::Edit> edits = takeEdits(plugin);
    // Three clicks give three complete groups, so a press flagged as a double click is neither
    // swallowed nor merged with the one before it.
    EXPECT_EQ(kinds(edits), "BVEBVEBVE");
    EXPECT_TRUE(balanced(edits));
}

TEST_F(KeyRowTest, AChoiceLightsItsValueAndSetsItAgainWithoutAnUndoStep) {
    Choice& choice = view.add<Choice>(plugin, Style, Rect{0, 0, 224, 32}); // keys at 0, 77.3 and 154.7
    ASSERT_EQ(choice.entries.size(), 3u);
    EXPECT_EQ(choice.entries[2].label, "Loud");
    EXPECT_TRUE(choice.isOn(0));
    EXPECT_TRUE(choice.isSelected(0));
    EXPECT_FALSE(choice.isOn(1));

    // The baseline for both checks below: setting the current value again adds no step, a real
    // change adds exactly one.
    const std::size_t before = plugin.history().undoSteps().size();
    click({10, 10});
    EXPECT_EQ(kinds(takeEdits(plugin)), "BVE") << "the current key still sends its value";
    EXPECT_EQ(plugin.history().undoSteps().size(), before);
    // The third key covers 154.7 to 224, so this press sets index 2.
    click({200, 10});
    EXPECT_EQ(value(Style), 2);
    EXPECT_TRUE(choice.isOn(2));
    EXPECT_FALSE(choice.isOn(0));
    EXPECT_EQ(plugin.history().undoSteps().size(), before + 1);
}

// Module tabs 400 wide: two keys of 196 from 0 and from 204; each LED zone is the key's first 27 units.
TEST_F(KeyRowTest, AModuleTabsLedSwitchesItsFirstParameterOnOrAllOfThemOff) {
    SwitchTabs& tabs = addModuleTabs({0, 0, 400, 32});
    EXPECT_FALSE(tabs.isOn(0));
    click({12, 16}); // the LED of the off tab
    EXPECT_EQ(value(Fuzz), 1);
    EXPECT_EQ(value(Fold), 0);
    EXPECT_EQ(value(Crush), 0);
    EXPECT_EQ(kinds(takeEdits(plugin)), "BVE");
    EXPECT_EQ(selections, 0) << "switching does not select";

    // Fuzz is on from the click above, so now two of the three switches are on and Fold is off.
    // Taking the edits here keeps this change out of the count for the next click.
    plugin.setParamWithGesture(Crush, 1);
    takeEdits(plugin);
    click({26.9f, 16}); // still the LED zone
    EXPECT_EQ(value(Fuzz), 0);
    EXPECT_EQ(value(Fold), 0);
    EXPECT_EQ(value(Crush), 0);
    const std::vector<test::Edit> edits = takeEdits(plugin);
    EXPECT_EQ(kinds(edits), "BVEBVE") << "only the parameters that change";
    // Each parameter takes three entries, so index 0 opens the first group and index 3 the second.
    // They follow the order of the tab's list.
    EXPECT_EQ(edits.at(0).id, Fuzz);
    EXPECT_EQ(edits.at(3).id, Crush);
}

TEST_F(KeyRowTest, ATabsLabelSelectsItAndATabWithoutParametersSelectsAnywhere) {
    SwitchTabs& tabs = addModuleTabs({0, 0, 400, 32});
    // The LED zone excludes its end: 26.9 still switches, while 27 is the first point of the
    // label.
    click({27, 16});
    EXPECT_EQ(selectedTab, 0u);
    EXPECT_TRUE(takeEdits(plugin).empty()) << "the label does not touch the parameters";
    EXPECT_TRUE(tabs.isSelected(0));
    EXPECT_FALSE(tabs.isOn(0)) << "a tab with parameters is lit by them, not by the selection";
    // Six units into the second key, which starts at 204. On a tab with parameters this would be
    // the LED, but here there is nothing to switch, so the press selects.
    click({210, 16}); // the LED zone of the tab without parameters
    EXPECT_EQ(selectedTab, 1u);
    EXPECT_TRUE(tabs.isOn(1)) << "a tab without parameters is lit while selected";

    view.motion({210, 16}, plain);
    EXPECT_EQ(tabs.help().value().title, "Page");
    EXPECT_EQ(tabs.help().value().body, "The page.");
    EXPECT_FALSE(tabs.paramUnderPointer());
    view.motion({100, 16}, plain);
    EXPECT_EQ(tabs.help().value().title, "Drive");
    // A tab with several parameters stands for the first one in its list.
    EXPECT_EQ(tabs.paramUnderPointer(), std::optional<std::uint32_t>(Fuzz));
}

// --- Layout and drawing --------------------------------------------------------------------------------

class KeyRowDrawing : public KeyRowTest {
protected:
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }

    DrawingTheme theme;

    /// Draws the view and measures the labels in the same frame, at the canvas's pixel ratio.
    std::vector<float> drawAndMeasure(const char* shot, const std::vector<std::string>& labels) {
        // The widths come back in the order of the labels, so index i of the result belongs to
        // label i. An empty list just draws and saves the frame.
        std::vector<float> widths;
        widths.reserve(labels.size());
        canvas.begin();
        view.draw(canvas.nvg(), 0);
        for (const std::string& label : labels) {
            widths.push_back(labelWidth(canvas.nvg(), label));
        }
        canvas.end();
        canvas.save(shot);
        return widths;
    }

    static constexpr float ratio = 3;
    Canvas canvas{300, 200, ratio};
    const Theme& ambro = findTheme("ambro");
};

TEST_F(KeyRowDrawing, KeysShareAWideRowByTheirLabelsStackInANarrowOneAndSplitAVeryNarrowOneEvenly) {
    // The same three keys go into rows 280, 180 and 100 wide, so the row's width alone decides
    // between the three layouts.
    const std::vector<Toggles::Entry> entries{{Fuzz, ""}, {Fold, ""}, {Crush, ""}};
    Toggles& wide = view.add<Toggles>(plugin, Rect{0, 0, 280, 32}, entries);
    Toggles& narrow = view.add<Toggles>(plugin, Rect{0, 50, 180, 40}, entries);
    Toggles& tight = view.add<Toggles>(plugin, Rect{0, 100, 100, 40}, entries);
    plugin.setParamWithGesture(Fuzz, 1);
    const std::vector<float> lw = drawAndMeasure("key-rows", {"Fuzz", "Fold", "Crush"});
    // Beside its LED a label needs 30 units more than its text; below the LED it needs 16. The two
    // gaps of 8 are taken from the row's width instead.
    const float sideBySide = std::accumulate(lw.begin(), lw.end(), 0.0f) + 3 * 30;
    const float stacked = std::accumulate(lw.begin(), lw.end(), 0.0f) + 3 * 16;
    // These four checks make sure the measured font really leads to the three layouts. Together
    // they hold when the label widths add up to more than 74 and at most 116; outside that range
    // the expectations below would test the wrong case.
    ASSERT_LE(sideBySide, 280 - 16);
    ASSERT_GT(sideBySide, 180 - 16);
    ASSERT_LE(stacked, 180 - 16);
    ASSERT_GT(stacked, 100 - 16);

    // Wide: each key is its label, 30 more and an equal share of what is left; together they fill the row.
    EXPECT_FALSE(wide.stacked);
    // With labels adding up to 90, the keys need 180 of the 264 units left after the gaps, so each
    // gets (264 - 180) / 3 = 28 more.
    const float spare = (280 - 16 - sideBySide) / 3;
    float x = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(wide.rects.at(i).x, x, 1e-3) << i;
        EXPECT_NEAR(wide.rects[i].w, lw[i] + 30 + spare, 1e-3) << i;
        x += wide.rects[i].w + 8;
    }
    EXPECT_NEAR(wide.rects[2].x + wide.rects[2].w, 280, 1e-3);
    // Narrow: the LED above the label, each key its label and 16 more plus an equal share.
    EXPECT_TRUE(narrow.stacked);
    // With the same 90, the stacked keys need 138 of 164 units, which leaves about 8.67 for each.
    const float stackedSpare = (180 - 16 - stacked) / 3;
    EXPECT_NEAR(narrow.rects.at(2).w, lw[2] + 16 + stackedSpare, 1e-3);
    EXPECT_NEAR(narrow.rects[2].x + narrow.rects[2].w, 180, 1e-3);
    // Very narrow: even thirds.
    EXPECT_TRUE(tight.stacked);
    // Even the stacked labels do not fit here, so their widths no longer count: (100 - 16) / 3 =
    // 28 a key, starting at 0, 36 and 72.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(tight.rects.at(i).x, static_cast<float>(i) * (28 + 8), 1e-3) << i;
        EXPECT_NEAR(tight.rects[i].w, 28, 1e-3) << i;
    }

    // The lit LED: at the face's left beside the label, or above the label's centre when stacked.
    const Rect w0 = wide.rects[0];
    // Fuzz was switched on above and Fold was not, so the same spot in the two keys shows the
    // accent and the dim colour.
    EXPECT_EQ(canvas.at(w0.x + 12, w0.y + 15), opaque(ambro.accent));
    EXPECT_EQ(canvas.at(wide.rects[1].x + 12, 15), opaque(ambro.dim));
    const Rect n0 = narrow.rects[0];
    // Samples 0.3 * 38 = 11.4 units below the key's top, on its centre line.
    EXPECT_EQ(canvas.at(n0.x + n0.w / 2, n0.y + 0.3f * 38), opaque(ambro.accent));
}

TEST_F(KeyRowDrawing, TheSelectedOrHoveredKeyShowsTheHotFace) {
    Choice& choice = view.add<Choice>(plugin, Style, Rect{0, 0, 280, 32});
    plugin.setParamWithGesture(Style, 1);
    view.motion({270, 10}, plain); // over the last key
    drawAndMeasure("key-row-choice", {});
    EXPECT_TRUE(choice.hovered);
    // A point near the key's top left corner, where the face shows instead of the LED or the
    // label. It uses the rects of the frame just drawn.
    const auto face = [&](std::size_t i) { return canvas.at(choice.rects.at(i).x + 3, 4); };
    EXPECT_EQ(face(0), opaque(palette::keyIdle));
    EXPECT_EQ(face(1), opaque(palette::keyHot)) << "selected";
    EXPECT_EQ(face(2), opaque(palette::keyHot)) << "hovered";
}

TEST_F(KeyRowDrawing, ABandTabsDigitSelectsTheBandAndOnlyItsLedSwitchesIt) {
    // Four tabs as narrow as their digits allow: each digit then starts 22 units into its key, inside the
    // first 27 units.
    std::vector<float> digits;
    // The row's width is derived from the digits, so they are measured in a frame of their own
    // before the row exists.
    canvas.begin();
    for (const char* digit : {"1", "2", "3", "4"}) {
        digits.push_back(labelWidth(canvas.nvg(), digit));
    }
    canvas.end();
    // Four keys of digit plus 30 and three gaps of 8 use up the whole row. With nothing left to
    // share out, a key is exactly its digit plus 30 wide.
    const float width = std::accumulate(digits.begin(), digits.end(), 0.0f) + 4 * 30 + 3 * 8;
    std::vector<SwitchTabs::Tab> bands;
    for (const ParamId band : {Band1, Band2, Band3, Band4}) {
        // The label counts from the first band's id, so Band3 becomes "3", and each tab switches
        // just its own band.
        bands.push_back({std::to_string(band - Band1 + 1), {band}, "A band."});
    }
    SwitchTabs& tabs = view.add<SwitchTabs>(
        plugin, Rect{0, 0, width, 32}, bands, [this](std::size_t tab) { return tab == selectedTab; },
        [this](std::size_t tab) { selectedTab = tab; });
    drawAndMeasure("band-tabs", {});
    ASSERT_FALSE(tabs.stacked);
    const Rect second = tabs.rects.at(1);
    ASSERT_NEAR(second.w, digits[1] + 30, 1e-3);

    click({second.x + 22.5f, 16}); // on the digit
    EXPECT_EQ(selectedTab, 1u);
    EXPECT_EQ(value(Band2), 0) << "selecting a band does not switch it";
    // The LED's part ends at the label when that starts before 27 units. Here the digit starts at
    // 22, so 21.5 switches the band, while 22.5 above did not.
    click({second.x + 21.5f, 16}); // just before the digit: still the LED's part
    EXPECT_EQ(value(Band2), 1);
    click({second.x + 12, 16});
    EXPECT_EQ(value(Band2), 0);
    // Two groups for the two LED presses; the press on the digit logged nothing.
    EXPECT_EQ(kinds(takeEdits(plugin)), "BVEBVE");
}

} // namespace
} // namespace kit::ui
