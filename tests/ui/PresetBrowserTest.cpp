#include "kit/ui/widgets/PresetBrowser.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/View.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/UiProduct.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kit::ui {
namespace {

namespace fs = std::filesystem;
using test::Canvas;
using test::distance;
using test::opaque;
using test::over;
using test::Rgba;

/// Nine kicks and three basses: with eleven lines a column, the kicks' heading and the kicks fill ten lines.
class BrowserProduct : public test::UiProduct {
public:
    explicit BrowserProduct(const clap_host* host) : UiProduct(host) {
        for (int i = 1; i <= 9; ++i) {
            presets_.push_back(
                {"K" + std::to_string(i), "Kick", "kit-state 1\ngain=" + std::to_string(i) + "\n"});
        }
        for (int i = 1; i <= 3; ++i) {
            presets_.push_back(
                {"B" + std::to_string(i), "Bass", "kit-state 1\ngain=-" + std::to_string(i) + "\npan=0.5\n"});
        }
    }
    std::span<const FactoryPreset> factoryPresets() const override { return presets_; }

private:
    std::vector<FactoryPreset> presets_;
};

void setPresetsFolder(const fs::path& folder) {
#ifdef _WIN32
    _putenv_s("KIT_PRESETS", folder.string().c_str());
#else
    setenv("KIT_PRESETS", folder.c_str(), 1);
#endif
}

// A browser at (16, 48, 768, 380): L = 32, LW = 736, the search field (32, 64, 320, 32), the Close key
// (704, 64, 64, 32) and the chips from (32, 104). Until chips are drawn the list starts at T = 48 + 80 + 16
// = 144 and ends at B = 412: eleven lines of 24, in four columns of 184.
constexpr float listTop = 144;
constexpr float left = 32;
constexpr Point searchField{100, 80};
constexpr Point closeKey{736, 80};

// Rows with headings: 0 "Kick", 1..9 K1..K9, 10 a spacer (a heading never ends a column), 11 "Bass",
// 12..14 B1..B3.
constexpr std::size_t spacerRow = 10;
constexpr std::size_t bassHeadingRow = 11;
constexpr std::size_t firstBassRow = 12;

class PresetBrowserFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        setPresetsFolder(folder);
        plugin = std::make_unique<BrowserProduct>(host.get());
        makeBrowser(768);
    }
    void TearDown() override {
        view.clear(800, 500);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void makeBrowser(float width) {
        view.clear(800, 500);
        browser = &view.add<PresetBrowser>(*plugin, view, Rect{16, 48, width, 380}, state);
        columnWidth = (width - 32) / std::max(1.0f, std::floor((width - 32) / 184));
    }
    void open() {
        state.open = true;
        browser->tick(0);
    }
    /// A point on the name of the row, in the first columns shown.
    [[nodiscard]] Point rowPoint(std::size_t row, float shownFrom = 0) const {
        const std::size_t columnIndex = row / 11; // eleven rows a column
        const float column = static_cast<float>(columnIndex) - shownFrom;
        return {left + columnWidth * column + 60, listTop + 24 * static_cast<float>(row % 11) + 12};
    }
    [[nodiscard]] Point starPoint(std::size_t row) const {
        const Point name = rowPoint(row);
        return {name.x - 60 + 10, name.y};
    }
    void click(Point at) { test::clickInOneEdit(view, *plugin, at); }
    [[nodiscard]] std::size_t undoSteps() const { return plugin->history().undoSteps().size(); }

    fs::path folder =
        fs::temp_directory_path() / (std::string("kit-preset-browser-") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    testing::TestHost host;
    std::unique_ptr<BrowserProduct> plugin;
    BrowserState state;
    View view{800, 500};
    PresetBrowser* browser = nullptr;
    float columnWidth = 184;
};

TEST_F(PresetBrowserFixture, ClosedItTakesNothingAndOpenItAnswersKeysAndHelp) {
    EXPECT_FALSE(browser->takesPointer());
    EXPECT_FALSE(browser->wantsKeys());
    EXPECT_FALSE(browser->help());
    EXPECT_EQ(view.widgetAt(rowPoint(1)), nullptr);
    open();
    EXPECT_EQ(view.widgetAt(rowPoint(1)), browser);
    EXPECT_EQ(view.keyboardWidget(), browser);
    ASSERT_TRUE(browser->help());
    EXPECT_EQ(browser->help()->title, "Preset browser");
    EXPECT_EQ(
        browser->help()->body,
        "A click loads a preset at once, the star beside it makes it a favourite. Search finds names and "
        "categories, the chips show one category or the favourites. The wheel scrolls, Up and Down step "
        "through, Escape closes.");
    view.key(KeyCommand::Cancel);
    EXPECT_FALSE(state.open);
    open();
    click(closeKey);
    EXPECT_FALSE(state.open);
}

TEST_F(PresetBrowserFixture, AHeadingThatWouldEndAColumnStartsTheNextAfterAnEmptyLine) {
    open();
    struct Row {
        std::size_t row;
        const char* loads; ///< empty: nothing is loaded there
    };
    constexpr std::array rows{Row{0, ""},
                              Row{1, "K1"},
                              Row{9, "K9"},
                              Row{spacerRow, ""},
                              Row{bassHeadingRow, ""},
                              Row{firstBassRow, "B1"},
                              Row{firstBassRow + 2, "B3"}};
    for (const Row& row : rows) {
        ASSERT_TRUE(plugin->loadPreset("K5"));
        const std::size_t before = undoSteps();
        click(rowPoint(row.row));
        const std::string expected = *row.loads != '\0' ? row.loads : "K5";
        EXPECT_EQ(plugin->presetName(), expected) << "row " << row.row;
        EXPECT_EQ(undoSteps(), before + (expected != "K5" ? 1 : 0)) << "row " << row.row;
        EXPECT_TRUE(state.open); // a load leaves the browser open
    }
}

TEST_F(PresetBrowserFixture, ACategoryShowsItsPresetsWithoutHeadings) {
    open();
    state.category = "Bass";
    click(rowPoint(0));
    EXPECT_EQ(plugin->presetName(), "B1");
    click(rowPoint(2));
    EXPECT_EQ(plugin->presetName(), "B3");
    click(rowPoint(3)); // nothing below
    EXPECT_EQ(plugin->presetName(), "B3");
    state.category.clear(); // "All": the headings are back
    click(rowPoint(0));
    EXPECT_EQ(plugin->presetName(), "B3");
    click(rowPoint(1));
    EXPECT_EQ(plugin->presetName(), "K1");
}

TEST_F(PresetBrowserFixture, ColumnsAreAtLeast184WideAndOneFillsANarrowBrowser) {
    struct Row {
        float width; ///< of the browser
        float x;     ///< of a click on the second line
        const char* loads;
    };
    // 360 wide (LW 328): one column of the whole width, its rows 320 wide. 400 wide (LW 368): two columns
    // of 184, rows 176 wide with 8 between; the second column starts with the basses' first preset.
    constexpr std::array rows{Row{360, 340, "K1"}, Row{400, 200, "K1"}, Row{400, 212, ""},
                              Row{400, 340, "B1"}, Row{768, 420, ""}};
    for (const Row& row : rows) {
        makeBrowser(row.width);
        open();
        ASSERT_TRUE(plugin->loadPreset("K5"));
        click({row.x, listTop + 36});
        EXPECT_EQ(plugin->presetName(), *row.loads != '\0' ? row.loads : "K5")
            << row.width << " at " << row.x;
    }
}

TEST_F(PresetBrowserFixture, TheWheelScrollsByColumnsUntilTheLastIsShown) {
    makeBrowser(360); // one column at a time; the fifteen rows take two
    open();
    const Point inside{200, 300};
    view.wheel(inside, 1, {});
    EXPECT_EQ(state.scroll, 0);
    view.wheel(inside, -1, {});
    EXPECT_EQ(state.scroll, 1);
    view.wheel(inside, -1, {});
    EXPECT_EQ(state.scroll, 1);
    click(rowPoint(firstBassRow, 1)); // the second column now stands first
    EXPECT_EQ(plugin->presetName(), "B1");
    view.wheel(inside, 3, {});
    EXPECT_EQ(state.scroll, 0);
    state.scroll = 7; // too far, as a shorter list would leave it: the next turn brings it back
    view.wheel(inside, -1, {});
    EXPECT_EQ(state.scroll, 1);
}

TEST_F(PresetBrowserFixture, UpAndDownStepThroughTheListWithoutWrappingAndKeepTheRowInView) {
    makeBrowser(360);
    open();
    view.key(KeyCommand::Up); // no current preset: the last
    EXPECT_EQ(plugin->presetName(), "B3");
    EXPECT_EQ(state.scroll, 1);
    view.key(KeyCommand::Down); // the last stays
    EXPECT_EQ(plugin->presetName(), "B3");
    view.key(KeyCommand::Up);
    view.key(KeyCommand::Up);
    view.key(KeyCommand::Up); // past the heading and the spacer
    EXPECT_EQ(plugin->presetName(), "K9");
    EXPECT_EQ(state.scroll, 0);
    view.key(KeyCommand::Down);
    EXPECT_EQ(plugin->presetName(), "B1");
    EXPECT_EQ(state.scroll, 1);

    ASSERT_TRUE(plugin->loadPreset("K2"));
    state.category = "Bass"; // the current preset is not in the list
    view.key(KeyCommand::Down);
    EXPECT_EQ(plugin->presetName(), "B1");
    ASSERT_TRUE(plugin->loadPreset("K2"));
    view.key(KeyCommand::Up);
    EXPECT_EQ(plugin->presetName(), "B3");

    state.search = "nothing like it";
    const std::size_t before = undoSteps();
    view.key(KeyCommand::Down);
    view.key(KeyCommand::Up);
    EXPECT_EQ(plugin->presetName(), "B3");
    EXPECT_EQ(undoSteps(), before);
}

TEST_F(PresetBrowserFixture, TheStarMarksAFavouriteWithoutLoadingAndTheNameLoads) {
    open();
    click(starPoint(2)); // K2's star
    EXPECT_EQ(plugin->presetName(), "");
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_TRUE(PresetStore(plugin->presets().directory()).isFavourite("K2")); // on disk at once
    state.favourites = true;
    click(rowPoint(1)); // only the favourite is left, under its heading
    EXPECT_EQ(plugin->presetName(), "K2");
    EXPECT_TRUE(state.open);
    click(starPoint(1)); // and unmarked again: the list is read anew
    EXPECT_FALSE(PresetStore(plugin->presets().directory()).isFavourite("K2"));
    ASSERT_TRUE(plugin->loadPreset("K5"));
    click(rowPoint(1));
    EXPECT_EQ(plugin->presetName(), "K5");
}

TEST_F(PresetBrowserFixture, TheListFollowsTheTypedSearchAndEscapeKeepsTheCommittedOne) {
    open();
    state.scroll = 2;
    click(searchField);
    ASSERT_EQ(view.textWidget(), browser);
    view.typeText("b");
    view.key(KeyCommand::Down); // the first of the typed search's list
    EXPECT_EQ(plugin->presetName(), "B1");
    view.key(KeyCommand::Commit);
    EXPECT_EQ(state.search, "b");
    EXPECT_EQ(state.scroll, 0);

    click(searchField);
    EXPECT_EQ(view.editBuffer(), "b");
    view.typeText("k7");
    click(rowPoint(1)); // the first click ends the entry and commits it
    EXPECT_EQ(state.search, "k7");
    click(rowPoint(1));
    EXPECT_EQ(plugin->presetName(), "K7");

    click(searchField);
    view.typeText("zzz");
    view.key(KeyCommand::Cancel); // Escape ends the entry, not the browser
    EXPECT_FALSE(view.textEntryOpen());
    EXPECT_EQ(state.search, "k7");
    EXPECT_TRUE(state.open);
}

TEST_F(PresetBrowserFixture, TheListIsReadOncePerOpening) {
    open();
    plugin->params().setValue(test::Gain, 5);
    ASSERT_TRUE(plugin->savePreset("Mine"));
    plugin->params().setValue(test::Gain, 0);
    state.category = "User";
    view.key(KeyCommand::Down); // not listed while this opening lasts
    EXPECT_EQ(plugin->params().value(test::Gain), 0);
    click(closeKey);
    browser->tick(0);
    open();
    view.key(KeyCommand::Down);
    EXPECT_EQ(plugin->params().value(test::Gain), 5);
    EXPECT_EQ(plugin->presetName(), "Mine");
}

/// Five pixels for four units over the whole editor.
class PresetBrowserDrawing : public PresetBrowserFixture {
protected:
    void SetUp() override {
        KIT_REQUIRE_CANVAS(canvas);
        PresetBrowserFixture::SetUp();
        setCurrentTheme(findTheme("ambro"));
    }
    void TearDown() override {
        setCurrentTheme(findTheme("vunder"));
        PresetBrowserFixture::TearDown();
    }

    void frame(const std::string& name) { frameOn(canvas, name); }
    void frameOn(Canvas& target, const std::string& name) {
        target.begin();
        view.draw(target.nvg(), 1.0 / 60);
        target.end();
        target.save(name);
    }
    [[nodiscard]] std::vector<Rgba> pixelsOf(Rect box) const { return canvas.pixelsIn(box); }
    [[nodiscard]] bool shows(Rect box, std::uint32_t rgb) const { return test::shows(canvas, box, rgb, 3); }

    const Theme& ambro = findTheme("ambro");
    static constexpr float ratio = 1.25f;
    Canvas canvas{800, 440, ratio};
};

TEST_F(PresetBrowserDrawing, ClosedItDrawsNothing) {
    frame("preset-browser-closed");
    for (const Point at : {Point{20, 52}, rowPoint(1), closeKey}) {
        EXPECT_EQ(canvas.at(at.x, at.y), opaque(palette::background));
    }
}

TEST_F(PresetBrowserDrawing, ChipsPickACategoryOrTheFavouritesAndWrapPushesTheListDown) {
    // At one pixel a unit a label advances 8 units a character less 1 (7 for the glyph, 1 of spacing).
    Canvas flat{800, 440, 1};
    ASSERT_TRUE(flat.ready());
    open();
    frameOn(flat, "preset-browser-open");
    // Chips 24 high from (32, 104), 8 apart, each its label's width plus 24: "All" 32..79, "Kick" 87..142,
    // "Bass" 150..205, "Favourites" with 17 more for its star 213..333.
    state.scroll = 3;
    click({170, 116});
    EXPECT_EQ(state.category, "Bass");
    EXPECT_EQ(state.scroll, 0);
    click({40, 116});
    EXPECT_EQ(state.category, "");
    click({330, 116});
    EXPECT_TRUE(state.favourites);
    click({215, 116});
    EXPECT_FALSE(state.favourites);

    // With a user preset a "User" chip follows "Bass" in a browser 360 wide (L + LW = 360): the Favourites
    // chip no longer fits and starts a line of its own at (32, 136), so the list starts at 160 + 16.
    ASSERT_TRUE(plugin->savePreset("Mine"));
    makeBrowser(360);
    open();
    click({100, 176 + 24 + 12}); // before a frame the list starts at 144: this is K2
    EXPECT_EQ(plugin->presetName(), "K2");
    frameOn(flat, "preset-browser-wrapped");
    click({100, 176 + 24 + 12}); // now the second line of the list holds K1
    EXPECT_EQ(plugin->presetName(), "K1");
    click({40, 148});
    EXPECT_TRUE(state.favourites);
}

TEST_F(PresetBrowserDrawing, TheCountSaysPresetOrPresetsInCapitals) {
    const Rect count{368, 70, 120, 20}; // the label starts at L + SW + 16 = 368, centred on y 80
    const auto reference = [this, count](std::string_view text) {
        canvas.begin();
        nvgBeginPath(canvas.nvg());
        nvgRect(canvas.nvg(), count.x - 8, count.y - 8, count.w + 16, count.h + 16);
        nvgFillColor(canvas.nvg(), themeColour(palette::panel));
        nvgFill(canvas.nvg());
        drawText(canvas.nvg(), count.x, 80, text, "mono-medium", labelSize, themeColour(palette::mutedText),
                 NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE, labelSpacing);
        canvas.end();
        return pixelsOf(count);
    };
    const std::vector<Rgba> one = reference("1 PRESET");
    const std::vector<Rgba> two = reference("2 PRESETS");

    open();
    state.search = "K1";
    frame("preset-browser-count-one");
    EXPECT_TRUE(pixelsOf(count) == one);

    state.search = "B";
    plugin->presets().setFavourite("B1", true);
    plugin->presets().setFavourite("B3", true);
    state.open = false;
    browser->tick(0);
    open(); // read again, with the stars
    state.favourites = true;
    frame("preset-browser-count-two");
    EXPECT_TRUE(pixelsOf(count) == two);
}

TEST_F(PresetBrowserDrawing, RowsShowTheCurrentPresetTheHoveredOneAndTheFavourites) {
    plugin->presets().setFavourite("K2", true);
    open();
    ASSERT_TRUE(plugin->loadPreset("K1"));
    view.motion(rowPoint(3), {});
    frame("preset-browser-rows");
    const auto at = [this](std::size_t row, float dx) {
        const Point name = rowPoint(row);
        return canvas.at(name.x - 60 + dx, name.y + 8); // below the text
    };
    // The current row lies on the accent at alpha 0.16 over the panel; the hovered one on a key's face.
    EXPECT_LE(distance(at(1, 160), over(ambro.accent, palette::panel, 0.16)), 2);
    EXPECT_LE(distance(at(3, 160), opaque(palette::keyIdle)), 2);
    EXPECT_LE(distance(at(4, 160), opaque(palette::panel)), 2);
    // The favourite's star is filled in the accent, the others grey; over the name only the row is hot.
    const Point star2 = starPoint(2);
    EXPECT_LE(distance(canvas.at(star2.x + 2, star2.y), opaque(ambro.accent)), 3);
    const Point star4 = starPoint(4);
    EXPECT_LE(distance(canvas.at(star4.x + 2, star4.y), opaque(palette::grip)), 3);
    // The names: the current one in the theme's text colour, the hovered one bright, the rest muted.
    const auto name = [this](std::size_t row) {
        const Point p = rowPoint(row);
        return Rect{p.x - 60 + 24, p.y - 6, 40, 12};
    };
    EXPECT_TRUE(shows(name(1), ambro.text));
    EXPECT_TRUE(shows(name(3), palette::brightText));
    EXPECT_TRUE(shows(name(4), palette::mutedText));
    EXPECT_FALSE(shows(name(4), palette::brightText));
}

TEST_F(PresetBrowserDrawing, AnEmptyListSaysSo) {
    open();
    state.search = "nothing like it";
    frame("preset-browser-empty");
    // "No preset found" is centred at (L + LW / 2, T + 24): 15 characters, 119 units wide.
    EXPECT_TRUE(shows({400 - 59.5f, 160, 8, 16}, palette::mutedText));
    EXPECT_TRUE(shows({400 + 51.5f, 160, 8, 16}, palette::mutedText));
    EXPECT_FALSE(shows({400 - 75, 160, 12, 16}, palette::mutedText));
}

} // namespace
} // namespace kit::ui
