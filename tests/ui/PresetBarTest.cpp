#include "kit/ui/widgets/PresetBar.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Palette.h"
#include "kit/ui/View.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/UiProduct.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#ifdef _WIN32
#include "kit/ui/widgets/PresetBrowser.h"
#include "kit/ui/window/Chrome.h"
#endif

namespace kit::ui {
namespace {

namespace fs = std::filesystem;
using test::Canvas;
using test::distance;
using test::opaque;
using test::Rgba;

const std::vector<FactoryPreset>& plainPresets() {
    static const std::vector<FactoryPreset> presets{{"Alpha", "Kick", "kit-state 1\ngain=1\n"},
                                                    {"Beta", "Kick", "kit-state 1\ngain=2\n"},
                                                    {"Gamma", "Bass", "kit-state 1\ngain=3\n"}};
    return presets;
}
// The middle one is no state text, so it cannot be loaded.
const std::vector<FactoryPreset>& brokenPresets() {
    static const std::vector<FactoryPreset> presets{{"Alpha", "Kick", "kit-state 1\ngain=1\n"},
                                                    {"Broken", "Kick", "not a state"},
                                                    {"Gamma", "Bass", "kit-state 1\ngain=3\n"}};
    return presets;
}
const std::vector<FactoryPreset>& lonePreset() {
    static const std::vector<FactoryPreset> presets{{"Alpha", "Kick", "kit-state 1\ngain=1\n"},
                                                    {"Broken", "Kick", "not a state"},
                                                    {"Broken 2", "Kick", "neither"}};
    return presets;
}

/// The shared test product with factory presets and, when asked, Dice and Mutate (which always change
/// something, so that each makes an undo step).
class PresetProduct : public test::UiProduct {
public:
    using UiProduct::UiProduct;
    std::span<const FactoryPreset> factoryPresets() const override { return factory; }
    bool canRandomize() const override { return random; }
    void randomize(std::uint32_t) override { params().setValue(test::Gain, params().value(test::Gain) + 1); }
    void mutate(std::uint32_t) override { params().setValue(test::Pan, params().value(test::Pan) + 0.1); }

    std::vector<FactoryPreset> factory = plainPresets();
    bool random = true;
};

void setPresetsFolder(const fs::path& folder) {
#ifdef _WIN32
    _putenv_s("KIT_PRESETS", folder.string().c_str());
#else
    setenv("KIT_PRESETS", folder.c_str(), 1);
#endif
}

// The bar of a 1200-wide editor: (232, 8, 840, 32), its keys laid from x = 1072 leftwards with 8-unit gaps.
constexpr Rect barRect{232, 8, 840, 32};
constexpr float keyY = 24;
// With Dice and Mutate: Mutate 1008..1072, Dice 948..1000, Copy 888..940, A/B 840..880, Redo 780..832,
// Undo 720..772, Save 660..712; so "<" 232..260, the name 268..616 and ">" 624..652.
struct Places {
    Point previous, name, next, save, undo, redo, ab, copy, dice, mutate;
};
constexpr Places withRandom{{246, keyY}, {440, keyY}, {638, keyY}, {686, keyY}, {746, keyY},
                            {806, keyY}, {860, keyY}, {914, keyY}, {974, keyY}, {1040, keyY}};
// Without them Copy is rightmost: Copy 1020..1072, A/B 972..1012, Redo 912..964, Undo 852..904,
// Save 792..844, ">" 756..784 and the name 268..748.
constexpr Places withoutRandom{{246, keyY}, {500, keyY}, {770, keyY},  {818, keyY}, {878, keyY},
                               {938, keyY}, {992, keyY}, {1046, keyY}, {},          {}};

class PresetBarFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        setPresetsFolder(folder);
        remake();
    }
    void TearDown() override {
        view.clear(1200, 700);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    /// A fresh product and bar, with no current preset and no history.
    void remake(std::vector<FactoryPreset> presets = plainPresets(), bool random = true) {
        view.clear(1200, 700);
        plugin = std::make_unique<PresetProduct>(host.get());
        plugin->factory = std::move(presets);
        plugin->random = random;
        bar = &view.add<PresetBar>(*plugin, view, barRect, browser);
    }
    void click(Point at, bool doubleClick = false) { test::clickInOneEdit(view, *plugin, at, doubleClick); }
    [[nodiscard]] std::size_t undoSteps() const { return plugin->history().undoSteps().size(); }

    fs::path folder =
        fs::temp_directory_path() /
        (std::string("kit-preset-bar-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    testing::TestHost host;
    std::unique_ptr<PresetProduct> plugin;
    BrowserState browser;
    View view{1200, 700};
    PresetBar* bar = nullptr;
};

TEST_F(PresetBarFixture, ArrowsStepWrapAndPassOverPresetsThatCannotBeLoaded) {
    enum class Key { Previous, Next };
    struct Row {
        const std::vector<FactoryPreset>* presets;
        const char* start; ///< loaded first; empty for no current preset
        Key key;
        const char* expected;
    };
    const std::array rows{
        Row{&plainPresets(), "", Key::Next, "Alpha"},     // from nowhere forwards to the first
        Row{&plainPresets(), "", Key::Previous, "Gamma"}, // and backwards to the last
        Row{&plainPresets(), "Alpha", Key::Next, "Beta"},
        Row{&plainPresets(), "Beta", Key::Previous, "Alpha"},
        Row{&plainPresets(), "Gamma", Key::Next, "Alpha"}, // wrapping at both ends
        Row{&plainPresets(), "Alpha", Key::Previous, "Gamma"},
        Row{&brokenPresets(), "Alpha", Key::Next, "Gamma"}, // one that cannot be loaded is passed over
        Row{&brokenPresets(), "Gamma", Key::Previous, "Alpha"},
        Row{&lonePreset(), "Alpha", Key::Next, "Alpha"}, // none other loads: nothing changes
        Row{&lonePreset(), "", Key::Previous, "Alpha"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "from '" << row.start << "' "
                                          << (row.key == Key::Next ? ">" : "<") << " to " << row.expected);
        remake(*row.presets);
        if (*row.start != '\0') {
            ASSERT_TRUE(plugin->loadPreset(row.start));
        }
        plugin->params().setValue(test::Gain, 20); // an edit that a load replaces
        const std::size_t before = undoSteps();
        const std::string start = row.start;
        click(row.key == Key::Next ? withRandom.next : withRandom.previous);
        EXPECT_EQ(plugin->presetName(), row.expected);
        const bool moved = start != row.expected;
        EXPECT_EQ(undoSteps(), before + (moved ? 1 : 0));
        // Each preset sets the gain to its place in the list.
        const double loadedGain = std::string_view(row.expected) == "Alpha"  ? 1
                                  : std::string_view(row.expected) == "Beta" ? 2
                                                                             : 3;
        EXPECT_EQ(plugin->params().value(test::Gain), moved ? loadedGain : 20);
    }
}

TEST_F(PresetBarFixture, AUserPresetNamedLikeAFactoryOneStepsFromTheFirstAndNeverSticks) {
    // Saving never makes one ("Alpha" saves as "Alpha (User)"), but a file made outside the editor can.
    ASSERT_TRUE(plugin->presets().writeUserPreset("Alpha", plugin->presetText()));
    ASSERT_EQ(plugin->presetNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Alpha"}));
    ASSERT_TRUE(plugin->loadPreset("Alpha"));
    click(withRandom.next);
    EXPECT_EQ(plugin->presetName(), "Beta");
    ASSERT_TRUE(plugin->loadPreset("Alpha"));
    // Backwards from the first "Alpha" lies the user's "Alpha", which loads the factory one again: the
    // step goes on to "Gamma" instead of staying put for ever.
    click(withRandom.previous);
    EXPECT_EQ(plugin->presetName(), "Gamma");
}

TEST_F(PresetBarFixture, StepsDoNothingWithoutPresets) {
    remake({});
    click(withRandom.next);
    click(withRandom.previous);
    EXPECT_EQ(plugin->presetName(), "");
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(PresetBarFixture, EveryKeyTakesAQuickSecondClickAsAnotherPress) {
    // Two edits to go back through.
    plugin->setParamWithGesture(test::Gain, 5);
    plugin->setParamWithGesture(test::Gain, 7);
    click(withRandom.undo);
    click(withRandom.undo, true);
    EXPECT_EQ(plugin->params().value(test::Gain), 0);
    EXPECT_EQ(plugin->history().redoSteps().size(), 2u);
    click(withRandom.redo);
    click(withRandom.redo, true);
    EXPECT_EQ(plugin->params().value(test::Gain), 7);

    click(withRandom.next);
    click(withRandom.next, true);
    EXPECT_EQ(plugin->presetName(), "Beta");
    click(withRandom.previous);
    click(withRandom.previous, true);
    EXPECT_EQ(plugin->presetName(), "Gamma");

    const std::size_t before = undoSteps();
    click(withRandom.dice);
    click(withRandom.dice, true);
    EXPECT_EQ(undoSteps(), before + 2);
    EXPECT_EQ(plugin->params().value(test::Gain), 5); // Gamma's 3, plus one for each throw
    EXPECT_EQ(plugin->presetName(), "");
    click(withRandom.mutate);
    click(withRandom.mutate, true);
    EXPECT_NEAR(plugin->params().value(test::Pan), 0.2, 1e-12);

    click(withRandom.copy);
    EXPECT_TRUE(plugin->hasOther());
    click(withRandom.ab);
    EXPECT_TRUE(plugin->onB());
    click(withRandom.ab, true);
    EXPECT_FALSE(plugin->onB());
}

TEST_F(PresetBarFixture, TheNameFieldOpensAndClosesTheBrowser) {
    click(withRandom.name);
    EXPECT_TRUE(browser.open);
    click(withRandom.name, true); // a quick second click closes it again
    EXPECT_FALSE(browser.open);
    EXPECT_FALSE(view.textEntryOpen());
}

TEST_F(PresetBarFixture, SaveAsksForANameStartingWithTheCurrentOne) {
    ASSERT_TRUE(plugin->loadPreset("Beta"));
    click(withRandom.save);
    ASSERT_EQ(view.textWidget(), bar);
    EXPECT_EQ(view.editBuffer(), "Beta");
    view.typeText("Floor Filler, take two"); // replaces the selected name; 16 characters fit
    EXPECT_EQ(view.editBuffer(), "Floor Filler. ta");
    click(withRandom.name); // a click in the field keeps the entry open and leaves the browser shut
    EXPECT_TRUE(view.textEntryOpen());
    EXPECT_FALSE(browser.open);
    view.key(KeyCommand::Commit);
    EXPECT_FALSE(view.textEntryOpen());
    EXPECT_TRUE(fs::exists(plugin->presets().directory() / "Floor Filler. ta.txt"));
    EXPECT_EQ(plugin->presetName(), "Floor Filler. ta");

    click(withRandom.save);
    view.typeText("Other");
    view.key(KeyCommand::Cancel); // Escape saves nothing
    EXPECT_FALSE(fs::exists(plugin->presets().directory() / "Other.txt"));
    EXPECT_EQ(plugin->presetName(), "Floor Filler. ta");
}

TEST_F(PresetBarFixture, LoadTweakSaveEnterGivesAPresetThatLoadsBack) {
    ASSERT_TRUE(plugin->loadPreset("Beta"));
    plugin->params().setValue(test::Gain, 7);
    click(withRandom.save);
    view.key(KeyCommand::Commit); // the entry starts with "Beta"
    EXPECT_EQ(plugin->presetName(), "Beta (User)");
    EXPECT_TRUE(fs::exists(plugin->presets().directory() / "Beta (User).txt"));
    ASSERT_TRUE(plugin->loadPreset("Beta"));
    EXPECT_NE(plugin->params().value(test::Gain), 7) << "the factory preset is still there";
    ASSERT_TRUE(plugin->loadPreset("Beta (User)"));
    EXPECT_EQ(plugin->params().value(test::Gain), 7);
}

TEST_F(PresetBarFixture, WithoutDiceTheKeysMoveRightAndTheNameGrows) {
    const std::string common =
        "The arrows step through the presets, the name opens the browser. Save asks for a name. Undo and "
        "Redo "
        "go through every change. A/B switches between two settings to compare, Copy puts the one playing "
        "into the other.";
    ASSERT_TRUE(bar->help());
    EXPECT_EQ(bar->help()->title, "Presets");
    EXPECT_EQ(bar->help()->body,
              common + " Dice makes a new setting, Mutate changes the one playing a little.");
    click({700, keyY}); // Save, with Dice and Mutate
    EXPECT_TRUE(view.textEntryOpen());
    view.key(KeyCommand::Cancel);

    remake(plainPresets(), false);
    EXPECT_EQ(bar->help().value().body, common);
    click({700, keyY}); // now in the grown name field
    EXPECT_FALSE(view.textEntryOpen());
    EXPECT_TRUE(browser.open);
    const std::size_t before = undoSteps();
    click(withRandom.mutate); // where Mutate was lies Copy
    EXPECT_TRUE(plugin->hasOther());
    EXPECT_EQ(undoSteps(), before);
    click(withRandom.dice); // and where Dice was, the A/B key
    EXPECT_TRUE(plugin->onB());
    click(withoutRandom.save);
    EXPECT_TRUE(view.textEntryOpen());
}

#ifdef _WIN32
TEST_F(PresetBarFixture, TheWindowAddsTheBarAndTheBrowserSharingItsState) {
    view.clear(1200, 700);
    addPresetBar(view, *plugin, browser, barRect);
    addPresetBrowser(view, *plugin, browser, {16, 48, 1168, 636});
    ASSERT_EQ(view.widgetCount(), 2u);
    EXPECT_NE(dynamic_cast<PresetBar*>(&view.widget(0)), nullptr);
    EXPECT_NE(dynamic_cast<PresetBrowser*>(&view.widget(1)), nullptr);
    EXPECT_EQ(view.widget(1).rect.h, 636);
    click(withRandom.name);
    EXPECT_TRUE(browser.open);
    EXPECT_TRUE(view.widget(1).wantsKeys());
}
#endif

/// Two pixels a unit. The canvas shows 512 units of the bar from shownFrom on: the name field and ">", or
/// the A/B and Copy keys.
class PresetBarDrawing : public PresetBarFixture {
protected:
    void SetUp() override {
        KIT_REQUIRE_CANVAS(canvas);
        PresetBarFixture::SetUp();
        setCurrentTheme(findTheme("ambro"));
    }
    void TearDown() override {
        setCurrentTheme(findTheme("vunder"));
        PresetBarFixture::TearDown();
    }

    void frame(const std::string& name) {
        canvas.begin();
        nvgTranslate(canvas.nvg(), -shownFrom, 0);
        view.draw(canvas.nvg(), 1.0 / 60);
        canvas.end();
        canvas.save(name);
    }
    /// The pixel under a point of the editor.
    [[nodiscard]] Rgba at(float x, float y) const { return canvas.at(x - shownFrom, y); }
    /// The pixel of the box that differs most from the colour: in a field or on a key, the fullest ink.
    [[nodiscard]] Rgba farthestFrom(Rect box, std::uint32_t rgb) const {
        Rgba farthest = opaque(rgb);
        for (const Rgba& c : pixelsOf(box)) {
            if (distance(c, opaque(rgb)) > distance(farthest, opaque(rgb))) {
                farthest = c;
            }
        }
        return farthest;
    }
    /// Whether some pixel of the box lies within a few steps of the colour.
    [[nodiscard]] bool shows(Rect box, std::uint32_t rgb) const {
        return test::shows(canvas, onCanvas(box), rgb, 3);
    }
    [[nodiscard]] std::vector<Rgba> pixelsOf(Rect box) const { return canvas.pixelsIn(onCanvas(box)); }
    /// Where a box of the editor lies on the canvas.
    [[nodiscard]] Rect onCanvas(Rect box) const { return {box.x - shownFrom, box.y, box.w, box.h}; }

    const Theme& ambro = findTheme("ambro");
    // The name's text, clear of the triangle at the field's right end.
    static constexpr Rect nameText{272, 14, 200, 20};
    // Around the triangle: centred at (616 - 12, 24), 8 wide and 4 high.
    static constexpr Point wideSideDown{602, 22.5f}; // inside a triangle that points down, not one up
    static constexpr Point wideSideUp{602, 25.5f};
    static constexpr float ratio = 2;
    float shownFrom = 262;
    Canvas canvas{512, 48, ratio};
};

TEST_F(PresetBarDrawing, TheNameFieldShowsThePresetOrNoPresetAndTurnsItsTriangle) {
    frame("preset-bar-empty");
    EXPECT_LE(distance(farthestFrom(nameText, palette::panel), opaque(palette::mutedText)), 3);
    EXPECT_LE(distance(at(wideSideDown.x, wideSideDown.y), opaque(palette::mutedText)), 3);
    EXPECT_LE(distance(at(wideSideUp.x, wideSideUp.y), opaque(palette::panel)), 3);
    EXPECT_LE(distance(at(268.4f, 24), opaque(palette::panel)), 2); // no border while closed

    ASSERT_TRUE(plugin->loadPreset("Alpha"));
    click(withRandom.name);
    view.motion(withRandom.name, {});
    frame("preset-bar-open");
    EXPECT_LE(distance(farthestFrom(nameText, palette::panel), opaque(ambro.text)), 3);
    EXPECT_LE(distance(at(wideSideUp.x, wideSideUp.y), opaque(palette::brightText)), 3);
    EXPECT_LE(distance(at(wideSideDown.x, wideSideDown.y), opaque(palette::panel)), 3);
    EXPECT_LE(distance(at(268.4f, 24), opaque(palette::grip)), 3); // the border of an open browser
}

TEST_F(PresetBarDrawing, WhileSavingTheFieldShowsTheTypedTextAndACaret) {
    click(withRandom.save);
    view.typeText("Kick");
    frame("preset-bar-save");
    EXPECT_LE(distance(farthestFrom(nameText, palette::panel), opaque(palette::brightText)), 3);
    EXPECT_LE(distance(at(268.4f, 24), opaque(ambro.accent)), 3);
    // "Kick" in mono 12 advances 4 x 7.2 units, give or take the font stash's rounding to whole pixels: the
    // caret stands one unit after it, 12 high (18..30), and nowhere else.
    const float caretX = 268 + 8 + 28.8f + 1;
    EXPECT_TRUE(shows({caretX - 0.7f, 20, 1.8f, 8}, ambro.accent));
    EXPECT_FALSE(shows({caretX - 0.7f, 14, 1.8f, 3.6f}, ambro.accent));
    EXPECT_FALSE(shows({270, 14, caretX - 271, 20}, ambro.accent));
}

TEST_F(PresetBarDrawing, AFailedSaveSaysSoUntilTheNextPress) {
    const std::uint32_t red = 0xF7758C;
    // No file name can be made of the first; the others are Windows devices, never opened.
    for (const char* typed : {" .. ", "con", "Lpt1.kick"}) {
        ASSERT_TRUE(plugin->loadPreset("Alpha"));
        click(withRandom.save);
        view.typeText(typed);
        view.key(KeyCommand::Commit);
        EXPECT_EQ(plugin->presetName(), "Alpha") << typed;
        frame("preset-bar-not-saved");
        EXPECT_LE(distance(farthestFrom(nameText, palette::panel), opaque(red)), 3) << typed;
    }
    EXPECT_TRUE(plugin->presets().userPresetNames().empty());
    frame("preset-bar-not-saved-still");
    EXPECT_LE(distance(farthestFrom(nameText, palette::panel), opaque(red)), 3);
    click(withRandom.redo); // nothing to redo, but a press all the same
    frame("preset-bar-after-press");
    EXPECT_LE(distance(farthestFrom(nameText, palette::panel), opaque(ambro.text)), 3);

    // A folder that cannot be made, under a file: the save fails the same way.
    fs::create_directories(folder);
    std::ofstream(folder / "file") << "x";
    setPresetsFolder(folder / "file" / "presets");
    remake();
    ASSERT_TRUE(plugin->loadPreset("Beta"));
    click(withRandom.save);
    view.typeText("Fine name");
    view.key(KeyCommand::Commit);
    EXPECT_EQ(plugin->presetName(), "Beta");
    frame("preset-bar-unwritable");
    EXPECT_LE(distance(farthestFrom(nameText, palette::panel), opaque(red)), 3);
    ASSERT_TRUE(plugin->loadPreset("Gamma")); // another preset shows its name at once
    frame("preset-bar-other-preset");
    EXPECT_LE(distance(farthestFrom(nameText, palette::panel), opaque(ambro.text)), 3);
    setPresetsFolder(folder);
}

TEST_F(PresetBarDrawing, CopyNamesTheSlotPlayingAndABLightsItsLetter) {
    const Rect copy{888, 8, 52, 32};
    const Rect ab{840, 8, 40, 32};
    const Rect letterA{ab.x + 4, ab.y + 4, 16, 22}; // either side of the key's centre
    const Rect letterB{ab.x + 20, ab.y + 4, 16, 22};
    shownFrom = 830;
    const auto reference = [this](Rect key, std::string_view label) {
        canvas.begin();
        nvgTranslate(canvas.nvg(), -shownFrom, 0);
        drawKey(canvas.nvg(), key, label, false, false);
        canvas.end();
        return pixelsOf(key);
    };
    const std::vector<Rgba> aToB = reference(copy, "A>B");
    const std::vector<Rgba> bToA = reference(copy, "B>A");

    frame("preset-bar-on-a");
    EXPECT_TRUE(pixelsOf(copy) == aToB);
    EXPECT_LE(distance(farthestFrom(letterA, palette::keyIdle), opaque(ambro.text)), 3);
    EXPECT_LE(distance(farthestFrom(letterB, palette::keyIdle), opaque(palette::mutedText)), 3);

    click(withRandom.ab);
    view.motion({1100, 300}, {}); // off the keys
    frame("preset-bar-on-b");
    EXPECT_TRUE(pixelsOf(copy) == bToA);
    EXPECT_LE(distance(farthestFrom(letterA, palette::keyIdle), opaque(palette::mutedText)), 3);
    EXPECT_LE(distance(farthestFrom(letterB, palette::keyIdle), opaque(ambro.text)), 3);
}

} // namespace
} // namespace kit::ui
