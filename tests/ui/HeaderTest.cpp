#include "kit/ui/widgets/Header.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Credit.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/View.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/DrawingTheme.h"
#include "tests/ui/Probe.h"
#include "tests/ui/UiProduct.h"

#include <array>
#include <gtest/gtest.h>

namespace kit::ui {
namespace {

using test::Canvas;
using test::distance;
using test::DrawingTheme;
using test::opaque;
using test::pointsIn;
using test::Probe;
using test::Rgba;

const clap_plugin_descriptor ownDescriptor{.clap_version = CLAP_VERSION_INIT,
                                           .id = "com.zentu.header-test",
                                           .name = "qov Kettle",
                                           .vendor = "qov",
                                           .version = "1.0.0"};

/// The UI product's parameters under another maker's descriptor.
class OtherMaker : public Plugin {
public:
    explicit OtherMaker(const clap_host* host) : Plugin(host, &ownDescriptor, test::uiParams) {}
    void activate(double) override {}
    void process(ProcessContext&) override {}
    ViewSize defaultViewSize() const override { return {800, 500}; }
    void buildView(View&) override {}
};

constexpr std::array logoGlyph{glyph::Command{glyph::CommandKind::Move, 0.1f, 0.5f},
                               glyph::Command{glyph::CommandKind::Line, 0.9f, 0.5f}};

constexpr Rect headerRect{0, 0, 800, 48};
constexpr Point helpCentre{688 + 16, 24};
constexpr Point zoomCentre{728 + 28, 24};
constexpr Rect drawnRect{0, 0, 500, 48}; // two pixels a unit fit the canvas

TEST(HeaderText, DropsALeadingQovFromTheTitleAndStepsTheZoom) {
    struct Title {
        std::string_view name, shown;
    };
    for (const Title& row :
         {Title{"qov Kettle", "Kettle"}, Title{"qov ", ""}, Title{"Varlok FX", "Varlok FX"},
          Title{"qovKettle", "qovKettle"}, Title{"Qov Kettle", "Qov Kettle"}}) {
        EXPECT_EQ(Header::titleOf(row.name), row.shown) << row.name;
    }
    struct Zoom {
        double from, to;
    };
    for (const Zoom& row : {Zoom{0.5, 0.75}, Zoom{0.75, 1}, Zoom{1, 1.5}, Zoom{1.25, 1.5}, Zoom{1.5, 2},
                            Zoom{1.995, 0.75}, Zoom{2, 0.75}, Zoom{3, 0.75}, Zoom{0.745, 1}}) {
        EXPECT_EQ(Header::nextZoom(row.from), row.to) << row.from;
    }
    // The buttons end 16 units before the right edge, vertically centred.
    EXPECT_EQ(Header::helpButton({0, 0, 640, 48}).x, 528);
    EXPECT_EQ(Header::helpButton({0, 0, 640, 48}).y, 8);
    EXPECT_EQ(Header::zoomButton({0, 0, 640, 48}).x + Header::zoomButton({0, 0, 640, 48}).w, 624);
}

class HeaderPress : public ::testing::Test {
protected:
    test::UiFixture fixture;
    View view{800, 500};
    Header& header = view.add<Header>(*fixture.plugin, view, headerRect);
    Probe& knob = view.add<Probe>(Rect{40, 100, 60, 60});

    void click(Point at) {
        view.press(at, {}, false);
        view.release();
    }
};

TEST_F(HeaderPress, TheHelpButtonFlipsHelpModeAndWorksInItForgettingTheShownCard) {
    knob.helpText = Help{"Drive", "How hard."};
    EXPECT_EQ(header.title, "Test");
    click(helpCentre);
    EXPECT_TRUE(view.helpMode());
    view.motion({60, 120}, {});
    EXPECT_EQ(view.helpWidget(), &knob);
    click(helpCentre); // the header has no help: its buttons work in help mode
    EXPECT_FALSE(view.helpMode());
    EXPECT_EQ(view.helpWidget(), nullptr);
    click({300, 24}); // elsewhere in the header: nothing
    click({helpCentre.x - 17, 24});
    EXPECT_FALSE(view.helpMode());
    EXPECT_EQ(fixture.plugin->uiScale(), 1);
    EXPECT_TRUE(knob.calls.empty());
}

TEST_F(HeaderPress, TheZoomButtonStepsThroughTheFourZoomsFromWhateverZoomItFinds) {
    for (const double expected : {1.5, 2.0, 0.75, 1.0}) {
        click(zoomCentre);
        EXPECT_EQ(fixture.plugin->uiScale(), expected);
    }
    fixture.plugin->setUiScale(1.25); // as a saved project may hold it
    click(zoomCentre);
    EXPECT_EQ(fixture.plugin->uiScale(), 1.5);
    view.motion(zoomCentre, {});
    EXPECT_TRUE(header.hovered);
    EXPECT_EQ(header.hoverPoint.x, zoomCentre.x);
}

// --- Drawing ----------------------------------------------------------------------------------------------

class HeaderDrawing : public ::testing::Test {
protected:
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }

    DrawingTheme theme;

    void draw(Header& header, const std::string& name) {
        canvas.begin();
        header.draw(canvas.nvg());
        canvas.end();
        canvas.save(name);
    }
    /// The extent of the pixels in the box that differ from the background.
    [[nodiscard]] Rect ink(Rect box) const {
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (const Point p : pointsIn(box, 0.5f)) {
            if (distance(canvas.at(p.x, p.y), opaque(palette::background)) > 24) {
                left = std::min(left, p.x);
                right = std::max(right, p.x + 0.5f);
                top = std::min(top, p.y);
                bottom = std::max(bottom, p.y + 0.5f);
            }
        }
        return {left, top, right - left, bottom - top};
    }
    /// Whether the box holds the same pixels in the two frames.
    [[nodiscard]] bool same(const std::vector<Rgba>& a, const std::vector<Rgba>& b, Rect box) const {
        const auto width = static_cast<std::size_t>(canvas.pixelWidth());
        for (int y = static_cast<int>(box.y * 2); y < static_cast<int>((box.y + box.h) * 2); ++y) {
            for (int x = static_cast<int>(box.x * 2); x < static_cast<int>((box.x + box.w) * 2); ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
                if (!(a[i] == b[i])) {
                    return false;
                }
            }
        }
        return true;
    }

    Canvas canvas{500, 60, 2};
    test::UiFixture fixture;
    View view{800, 500};
};

TEST_F(HeaderDrawing, ShowsTheLogoBrandTitleAndACreditLineThatEndsBeforeThePresetBar) {
    fixture.plugin->setLogo(logoGlyph);
    Header header{*fixture.plugin, view, drawnRect};
    draw(header, "header-zentu");
    const std::vector<Rgba> drawn = canvas.pixels();
    // The line along the bottom edge.
    EXPECT_EQ(canvas.at(300, 47.5f), opaque(palette::line));
    EXPECT_EQ(canvas.at(300, 46.5f), opaque(palette::background));
    // The logo's stroke in the accent, across its 24-unit box from x 16.
    EXPECT_LE(distance(canvas.at(28, 24), opaque(currentTheme().accent)), 2);

    // The brand word, the title and the credit line are the Part's texts at its places: x 16 + 24 + 10.
    canvas.begin();
    const int leftMiddle = NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE;
    const float brand = drawText(canvas.nvg(), 50, 18, "ZENTU", fonts::monoMedium, 14,
                                 themeColour(palette::mutedText), leftMiddle, 2);
    drawText(canvas.nvg(), 50 + brand + 10, 18, "TEST", fonts::monoMedium, 14,
             themeColour(currentTheme().text), leftMiddle, 2);
    drawText(canvas.nvg(), 50, 33, "ZENTU AUDIO TOOLS", fonts::mono, 9, themeColour(palette::mutedText),
             leftMiddle, 1);
    canvas.end();
    EXPECT_TRUE(same(drawn, canvas.pixels(), {44, 0, 330, 46}));

    // The longest credit line the header allows still ends left of x 232, where the preset bar begins.
    EXPECT_EQ(creditLine("Zentu"), std::string(brandWord) + " " + std::string(makerCredit));
    EXPECT_LE(creditLine("Zentu").size(), creditMaxLength);
    canvas.begin();
    drawText(canvas.nvg(), 50, 33, std::string(creditMaxLength, 'W'), fonts::mono, 9,
             themeColour(palette::mutedText), leftMiddle, 1);
    canvas.end();
    const Rect longest = ink({0, 26, 400, 14});
    EXPECT_GT(longest.x + longest.w, 200);
    EXPECT_LT(longest.x + longest.w, 232);
}

TEST_F(HeaderDrawing, TheOwnBrandShowsQovOnTheMiddleLineWithoutACredit) {
    const auto own = std::make_unique<OtherMaker>(fixture.host.get());
    Header header{*own, view, drawnRect};
    EXPECT_EQ(header.title, "Kettle");
    draw(header, "header-qov");
    // No logo: the default icon, 16 wide, from x 16; the text from x 16 + 16 + 10 on the middle line.
    const Rect text = ink({40, 0, 340, 46});
    EXPECT_NEAR(text.x, 42, 2);
    EXPECT_NEAR(text.y + text.h / 2, 24, 1.5);
    EXPECT_LT(text.y + text.h, 32); // nothing below: no credit line
    const std::vector<Rgba> drawn = canvas.pixels();
    canvas.begin();
    const float brand = drawText(canvas.nvg(), 42, 24, "QOV", fonts::monoMedium, 14,
                                 themeColour(palette::mutedText), NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE, 2);
    drawText(canvas.nvg(), 42 + brand + 10, 24, "KETTLE", fonts::monoMedium, 14,
             themeColour(currentTheme().text), NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE, 2);
    canvas.end();
    EXPECT_TRUE(same(drawn, canvas.pixels(), {40, 0, 340, 46}));
}

TEST_F(HeaderDrawing, TheButtonsShowHelpModeTheHoverAndTheZoom) {
    Header header{*fixture.plugin, view, drawnRect};
    view.toggleHelp();
    fixture.plugin->setUiScale(1.5);
    draw(header, "header-buttons");
    const Rect help = Header::helpButton(drawnRect);
    const Rect zoom = Header::zoomButton(drawnRect);
    EXPECT_EQ(canvas.at(help.x + 3, help.y + 4), opaque(currentTheme().accent)); // on
    EXPECT_EQ(canvas.at(zoom.x + 3, zoom.y + 4), opaque(palette::keyIdle));      // never on
    const std::vector<Rgba> drawn = canvas.pixels();
    canvas.begin();
    drawKey(canvas.nvg(), zoom, "150 %", false, false);
    drawKey(canvas.nvg(), help, "?", true, false);
    canvas.end();
    EXPECT_TRUE(same(drawn, canvas.pixels(), {help.x, help.y, zoom.x + zoom.w - help.x, help.h}));

    // Hot only while the header is hovered with the last point in the button.
    view.toggleHelp();
    header.hovered = true;
    header.hover({zoom.x + 10, 20});
    draw(header, "header-hot");
    EXPECT_EQ(canvas.at(zoom.x + 3, zoom.y + 4), opaque(palette::keyHot));
    EXPECT_EQ(canvas.at(help.x + 3, help.y + 4), opaque(palette::keyIdle));
    header.hovered = false;
    draw(header, "header-cold");
    EXPECT_EQ(canvas.at(zoom.x + 3, zoom.y + 4), opaque(palette::keyIdle));
}

TEST_F(HeaderDrawing, TheDefaultIconIsFourShapesOnATwelveUnitGrid) {
    canvas.begin();
    drawDefaultIcon(canvas.nvg(), 48, 100, 4); // u = 4
    canvas.end();
    canvas.save("header-icon");
    const Rgba icon{243, 126, 99, 255};
    struct Spot {
        float ux, uy;
        bool filled;
    };
    // In units of u from the icon's corner.
    for (const Spot& s :
         {Spot{3.3f, 3.3f, true},                           // the square at the top left
          Spot{0.5f, 3.3f, false},                          // left of it
          Spot{8.0f, 3.0f, true},                           // the quarter disc at the top right
          Spot{5.9f, 3.0f, false},                          // left of the quarter's centre
          Spot{10.8f, 1.3f, false},                         // the quarter's round corner
          Spot{3.3f, 8.7f, true},                           // the disc at the bottom left
          Spot{5.1f, 10.5f, false}, Spot{8.7f, 8.7f, true}, // the round square at the bottom right
          Spot{6.6f, 6.6f, false},                          // its radius takes the corner
          Spot{5.9f, 6.0f, false}}) {
        const Rgba got = canvas.at(100 + 4 * s.ux, 4 + 4 * s.uy);
        if (s.filled) {
            EXPECT_EQ(got, icon) << s.ux << ", " << s.uy;
        } else {
            EXPECT_EQ(got, opaque(palette::background)) << s.ux << ", " << s.uy;
        }
    }
}

} // namespace
} // namespace kit::ui
