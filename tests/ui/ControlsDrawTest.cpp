/*
 * Draws knobs and choice displays through a View onto a canvas, then compares single pixels with
 * the palette and theme colours they should have. A test sets parameters on a plugin, calls
 * drawView, and only then reads the canvas. Positions that depend on font metrics are measured
 * inside the frame and used afterwards. The modulation tests use a product of their own, whose
 * engine is linked by dropping payloads on knobs and is moved on by explicit refresh calls.
 */
#include "kit/DragPayload.h"
#include "kit/dsp/Modulation.h"
#include "kit/dsp/ModulationParams.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/View.h"
#include "kit/ui/widgets/ChoiceDisplay.h"
#include "kit/ui/widgets/Knob.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/DrawingTheme.h"
#include "tests/ui/EditLog.h"
#include "tests/ui/Probe.h"
#include "tests/ui/UiProduct.h"

#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>

namespace kit::ui {
namespace {

using test::Canvas;
using test::distance;
using test::DrawingTheme;
using test::opaque;
using test::Rgba;

constexpr Modifiers plain{};
constexpr double pi = std::numbers::pi;

// --- A product with modulation: two targets, then the modulation's own parameters ----------------------

enum ModProductParam : ParamId {
    Drive,
    Tone,
    // Serves both as the first id of the modulation's own parameters and as their index in the
    // array: Drive is 0, Tone is 1, so they start at 2.
    FirstMod,
    ModProductParamCount = FirstMod + modulationParamCount
};

// Only the two targets are written out here. The remaining elements start as default definitions
// and are filled in by modulationParamDefs, so the array is complete only at the return.
std::array<ParamDef, ModProductParamCount> makeModParams() {
    std::array<ParamDef, ModProductParamCount> defs{{
        {.id = Drive,
         .key = "drive",
         .name = "Drive",
         .unit = ParamUnit::Percent,
         .maximum = 100,
         .defaultValue = 50},
        {.id = Tone,
         .key = "tone",
         .name = "Tone",
         .unit = ParamUnit::Percent,
         .maximum = 100,
         .defaultValue = 25},
    }};
    // The span has a fixed extent, so the count passed must equal modulationParamCount. It covers
    // exactly the tail of the array after Tone, and FirstMod tells the callee which ids to give
    // out.
    modulationParamDefs(
        std::span<ParamDef, modulationParamCount>(defs.data() + FirstMod, modulationParamCount), FirstMod);
    return defs;
}
// Built on the first call and kept until the program ends, so the definitions outlive the plugins
// that tests create from them.
const std::array<ParamDef, ModProductParamCount>& modParams() {
    static const std::array<ParamDef, ModProductParamCount> defs = makeModParams();
    return defs;
}

// A plugin with just enough behind it for knobs to find a modulation engine through modulation().
// It processes no audio, so nothing moves the engine between the refresh calls a test makes.
class ModProduct : public Plugin {
public:
    explicit ModProduct(const clap_host* host) : Plugin(host, &testing::testDescriptor, modParams()) {
        setKind(PluginKind::Effect);
        // activate() is empty here, so the engine gets its sample rate at construction, before a
        // test can link a route.
        engine.prepare(48000);
    }
    void activate(double) override {}
    void process(ProcessContext&) override {}
    ViewSize defaultViewSize() const override { return {800, 500}; }
    void buildView(View&) override {}
    Modulation* modulation() override { return &engine; }

    // Members are initialised after the Plugin base, so params() already exists when the engine is
    // handed it.
    Modulation engine{params(), FirstMod, 8};
};

// --- Drawing ----------------------------------------------------------------------------------------------

/// Knobs drawn through a View onto a canvas at three pixels a unit, in a theme whose accent stands out.
class ControlDrawing : public ::testing::Test {
protected:
    void SetUp() override { KIT_REQUIRE_CANVAS(canvas); }

    DrawingTheme theme;

    /// Draws the view; `measure` runs inside the frame, where text is measured at the canvas's pixel ratio.
    void drawView(const char* shot, const std::function<void()>& measure = {}) {
        canvas.begin();
        view.draw(canvas.nvg(), 0);
        // Runs after the view has drawn, so a hook can use what drawing leaves behind, such as a
        // knob's valueBoxWidth, and before end(), while the frame's text state still holds.
        if (measure) {
            measure();
        }
        canvas.end();
        canvas.save(shot);
    }
    // Call this only from a drawView hook. The face and the size of 12 have to match those of the
    // knob's value text, or the expected box and caret positions drift.
    [[nodiscard]] float monoWidth(std::string_view text) const {
        return textWidth(canvas.nvg(), text, fonts::mono, 12);
    }

    /// The point at a normalised position on a circle of the radius around a small knob's dial centre.
    static Point onDial(const Knob& knob, double position, double radius) {
        // The sweep is 270 degrees, clockwise on screen because y grows downwards. Position 0 lies
        // at the lower left, 0.5 gives 3 pi / 2, which is straight up, and 1 lies at the lower
        // right.
        const double angle = 3 * pi / 4 + position * 3 * pi / 2;
        return {knob.rect.x + knob.rect.w / 2 + static_cast<float>(radius * std::cos(angle)),
                knob.rect.y + 24 + static_cast<float>(radius * std::sin(angle))};
    }

    static constexpr float ratio = 3;
    // The middle of the track's stroke, 22.25, so that a probe lands well inside the arc and not
    // on its smoothed edges.
    static constexpr double trackRadius = 24 - 3.5 / 2; // small dial: 48 across, 3.5 wide
    Canvas canvas{300, 100, ratio};
    View view{300, 100};
    const Theme& ambro = findTheme("ambro");
};

TEST_F(ControlDrawing, SymmetricRangesAndPanDrawTheirArcFromTheTopOthersFromTheStart) {
    test::UiFixture f;
    Plugin& plugin = *f.plugin;
    Knob& gain = view.add<Knob>(plugin, test::Gain, Rect{0, 0, 60, 91});
    Knob& pan = view.add<Knob>(plugin, test::Pan, Rect{70, 0, 60, 91});
    Knob& level = view.add<Knob>(plugin, test::Level, Rect{140, 0, 60, 91});
    Knob& hovered = view.add<Knob>(plugin, test::Cutoff, Rect{210, 0, 60, 91});
    plugin.setParamWithGesture(test::Gain, 12);   // 0.75
    plugin.setParamWithGesture(test::Pan, -0.5);  // 0.25
    plugin.setParamWithGesture(test::Level, -30); // 0.5
    // Set by hand because no pointer moves through the view in this test.
    hovered.hovered = true;
    plugin.setParamWithGesture(test::Cutoff, 632.455532); // sqrt(20 * 20000): 0.5
    drawView("knob-arcs");

    struct Row {
        const Knob* knob;
        double position;
        std::uint32_t colour;
    };
    // Each knob is probed on both sides of its arc's ends. Gain at 0.75 is lit from 0.5 to 0.75,
    // so 0.6 is accent while 0.4 and 0.85 are bare. Pan at 0.25 is lit backwards from 0.5, so 0.35
    // is accent. Level is lit from 0 to 0.5, so even 0.1 is accent. An arc that began at the start
    // for Gain would light 0.4 and fail.
    const std::array rows{
        Row{&gain, 0.6, ambro.accent},    Row{&gain, 0.4, palette::line},  Row{&gain, 0.85, palette::line},
        Row{&pan, 0.35, ambro.accent},    Row{&pan, 0.15, palette::line},  Row{&pan, 0.6, palette::line},
        Row{&level, 0.1, ambro.accent},   Row{&level, 0.45, ambro.accent}, Row{&level, 0.6, palette::line},
        Row{&hovered, 0.3, ambro.bright}, // hovered: the bright accent
    };
    for (const Row& row : rows) {
        const Point at = onDial(*row.knob, row.position, trackRadius);
        EXPECT_LE(distance(canvas.at(at.x, at.y), opaque(row.colour)), 3)
            << row.knob->labelText() << " at " << row.position;
    }
    // The pointer, from 0.3 to 0.87 of the cap's radius, crosses the cap along the value's angle.
    EXPECT_LE(
        distance(canvas.at(onDial(gain, 0.75, 9).x, onDial(gain, 0.75, 9).y), opaque(palette::brightText)),
        3);
    // The mirrored angle at the same radius shows the bare cap, which proves that the bright pixel
    // above comes from the pointer's direction.
    EXPECT_LE(distance(canvas.at(onDial(gain, 0.25, 9).x, onDial(gain, 0.25, 9).y), opaque(palette::keyIdle)),
              3);
}

TEST_F(ControlDrawing, TheValueBoxIsAsWideAsTheWidestTextSoItKeepsStill) {
    test::UiFixture f;
    Plugin& plugin = *f.plugin;
    Knob& gain = view.add<Knob>(plugin, test::Gain, Rect{0, 0, 80, 91});
    // "-24.0 dB" and "+24.0 dB" are the widest texts: 8 characters of a monospaced face, plus 16.
    float expected = 0;
    // These show as texts of 6, 7 and 8 characters, yet the box must come out equally wide each
    // time.
    for (const double value : {0.0, 9.3, -24.0}) {
        plugin.setParamWithGesture(test::Gain, value);
        drawView("knob-box", [&] { expected = 8 * monoWidth("0") + 16; });
        EXPECT_NEAR(gain.valueBoxWidth, expected, 0.01) << value;
    }
    // The knob is 80 wide, so its centre is at 40, and the box starts on a whole unit. The probes
    // half a unit to either side of that edge must show panel and background.
    const float left = std::round(40 - expected / 2);
    EXPECT_EQ(canvas.at(left + 0.5f, 62), opaque(palette::panel));
    EXPECT_EQ(canvas.at(left - 0.5f, 62), opaque(palette::background));
    // Hit testing shares the rounded edge of the drawn box: the edge itself is inside, a tenth of
    // a unit further left is outside.
    EXPECT_TRUE(gain.onTextArea({left, 60}));
    EXPECT_FALSE(gain.onTextArea({left - 0.1f, 60}));

    // A knob narrower than its texts keeps its box within its width.
    Knob& narrow = view.add<Knob>(plugin, test::Cutoff, Rect{100, 0, 50, 91});
    drawView("knob-box-narrow");
    // The widest text plus its margin needs more than 50 units, so the knob's own width is the
    // limit.
    EXPECT_EQ(narrow.valueBoxWidth, 50);
}

TEST_F(ControlDrawing, TheOpenEntrySelectsItsTextUntilTheFirstKeyAndShowsTheCaret) {
    test::UiFixture f;
    Plugin& plugin = *f.plugin;
    Knob& gain = view.add<Knob>(plugin, test::Gain, Rect{0, 0, 80, 91});
    // The point is in the value box, and the last argument marks a double click, which opens the
    // entry there.
    view.press({40, 62}, plain, true);
    ASSERT_EQ(view.textWidget(), &gain);
    // The box is placed on whole units: its centre may lie half a unit right of the knob's.
    const auto textLeft = [&](std::string_view text) {
        // Left edge and width are rounded separately. A width of 72.8 gives a left edge of
        // round(3.6) = 4 and a width of 73, so the centre is 40.5 and not 40.
        const float boxCentre = std::round(40 - gain.valueBoxWidth / 2) + std::round(gain.valueBoxWidth) / 2;
        return std::round(boxCentre - monoWidth(text) / 2);
    };
    float selected = 0;
    drawView("knob-entry-selected", [&] { selected = textLeft("0.0 dB"); });
    // Half a unit left of the first character there is no ink, so the pixel shows the selection's
    // own colour.
    EXPECT_EQ(canvas.at(selected - 0.5f, 62), opaque(ambro.dim)) << "the selection's margin";
    const float boxLeft = std::round(40 - gain.valueBoxWidth / 2);
    EXPECT_LE(distance(canvas.at(boxLeft + 0.5f, 62), opaque(ambro.accent)), 3) << "the outline";

    view.typeText("5");
    float typed = 0;
    float caret = 0;
    drawView("knob-entry-typed", [&] {
        typed = textLeft("5");
        // The caret stands one unit after the typed text. Since the first key replaces the
        // selection, "5" is all the text there is, and it is centred anew.
        caret = typed + monoWidth("5") + 1;
    });
    EXPECT_EQ(canvas.at(typed - 0.5f, 62), opaque(palette::panel)) << "nothing selected any more";
    EXPECT_EQ(canvas.at(caret + 0.5f, 62), opaque(ambro.accent)) << "the caret";
}

// --- ChoiceDisplay ----------------------------------------------------------------------------------------

TEST_F(ControlDrawing, AChoiceDisplayLightsTheHoveredArrowAndShowsItsSecondaryTextOnlyWhereItFits) {
    test::UiFixture f;
    Plugin& plugin = *f.plugin;
    const auto secondary = [] { return std::string("soft"); };
    ChoiceDisplay& wide =
        view.add<ChoiceDisplay>(plugin, view, test::Mode, Rect{0, 0, 200, 24}, "Curve", secondary);
    ChoiceDisplay& narrow =
        view.add<ChoiceDisplay>(plugin, view, test::Mode, Rect{0, 40, 140, 24}, "Curve", secondary);
    // Both displays show the same parameter, so one change gives both the text "Warm", and only
    // their widths and hover state differ.
    plugin.setParamWithGesture(test::Mode, 1);
    wide.hovered = true;
    wide.hoverPoint = {5, 5}; // in the left arrow's zone
    float valueEnd = 0;
    float secondaryWidth = 0;
    drawView("choice-display", [&] {
        // The value ends after the 18 units of the left arrow, the label, a gap of 8 and the
        // value's text. The secondary text is measured in capitals although its function returns
        // "soft".
        valueEnd = 18 + labelWidth(canvas.nvg(), "Curve") + 8 +
                   textWidth(canvas.nvg(), "Warm", fonts::monoMedium, 13);
        secondaryWidth = textWidth(canvas.nvg(), "SOFT", fonts::mono, 9, 1);
    });
    // The wide middle ends at 182, the narrow one at 122.
    ASSERT_GE(182, valueEnd + 8 + secondaryWidth);
    // These three check the font's real widths before any pixel is judged: the text must fit the
    // wide display and not the narrow one. The last makes sure that, in the narrow one, the spot
    // where it would stand lies clear of the value, so ink found there could only be the secondary
    // text.
    ASSERT_LT(122, valueEnd + 8 + secondaryWidth);
    ASSERT_LT(valueEnd + 1, 122 - secondaryWidth);

    EXPECT_EQ(canvas.at(9, 12), opaque(palette::brightText)) << "the hovered arrow";
    EXPECT_EQ(canvas.at(191, 12), opaque(palette::mutedText));
    EXPECT_EQ(canvas.at(9, 52), opaque(palette::mutedText)) << "not hovered";
    // A y of 0.1 falls in the topmost row of pixels, where the outline runs. The display that is
    // not hovered shows plain panel in the same row.
    EXPECT_LE(distance(canvas.at(100, 0.1f), opaque(palette::grip)), 8) << "the hover outline";
    EXPECT_EQ(canvas.at(100, 40.1f), opaque(palette::panel));

    // The threshold of 40 ignores faint differences, so only pixels clearly unlike the panel count
    // as text.
    const auto inked = [&](Rect area) {
        return std::ranges::any_of(canvas.pixelsIn(area),
                                   [](Rgba c) { return distance(c, opaque(palette::panel)) > 40; });
    };
    EXPECT_TRUE(inked({182 - secondaryWidth, 4, secondaryWidth, 16}));
    EXPECT_FALSE(inked({valueEnd + 1, 44, 122 - valueEnd - 1, 16})) << "no room for it";
    EXPECT_TRUE(inked({18, 44, valueEnd - 18, 16})) << "the label and value still show";
    (void)narrow;
}

// --- Modulation -------------------------------------------------------------------------------------------

struct ModFixture {
    testing::TestHost host;
    // Declared after the host, so the plugin is destroyed first and its host pointer stays valid
    // throughout its life.
    std::unique_ptr<ModProduct> plugin = std::make_unique<ModProduct>(host.get());
};

TEST(KnobModulation, ASourceDraggedOntoTheKnobLinksItAndKeepsItAnimating) {
    ModFixture f;
    View view{400, 200};
    test::Probe& source = view.add<test::Probe>(Rect{200, 0, 60, 30});
    source.offers = DragPayload{"modulation", 0, "LFO 1"};
    Knob& knob = view.add<Knob>(*f.plugin, Drive, Rect{0, 0, 60, 91});
    EXPECT_FALSE(knob.animating());
    EXPECT_FALSE(knob.acceptsPayload(DragPayload{"files", 0, "x"}));

    // The press lands on the probe, which offers the payload, and the motion carries it over the
    // knob. The link is made only on release; until then the knob is merely marked as the target.
    view.press({210, 10}, plain, false);
    view.motion({30, 30}, plain);
    EXPECT_EQ(view.payloadTarget(), &knob);
    EXPECT_TRUE(knob.payloadTarget);
    view.release();
    EXPECT_TRUE(f.plugin->isModulated(Drive));
    EXPECT_TRUE(knob.animating()) << "a knob newly modulated draws its ring";
    ASSERT_EQ(f.plugin->engine.matrix().activeRoutes().size(), 1u);
    // A drop gives the new route a starting amount of 0.25.
    EXPECT_EQ(f.plugin->engine.matrix().activeRoutes()[0].amount, 0.25f);
}

TEST_F(ControlDrawing, TheRingShowsTheReachAndTheLiveValueOfItsModulation) {
    ModFixture f;
    ModProduct& plugin = *f.plugin;
    Knob& lfo = view.add<Knob>(plugin, Drive, Rect{0, 0, 60, 91});
    Knob& macro = view.add<Knob>(plugin, Tone, Rect{70, 0, 60, 91});
    // Shows the same parameter as macro and differs only in its payloadTarget flag, so the circle
    // around it can come from nothing else.
    Knob& highlighted = view.add<Knob>(plugin, Tone, Rect{140, 0, 60, 91});
    // An LFO route of 0.25 at 0.5 reaches from 0.25 to 0.75. Macro 1 at 50 % of a 0 to 0.5 link moves
    // Tone from 0.25 to 0.5.
    lfo.dropPayload(DragPayload{"modulation", 0, "LFO 1"});
    macro.dropPayload(DragPayload{"modulation", 100, "M1"});
    // Macro1 counts from the start of the modulation's parameters, so FirstMod is added to get its
    // id in this product.
    plugin.setParamWithGesture(ParamId{FirstMod} + Macro1, 50);
    // Without a refresh the engine would not yet reflect the macro's new value, and the positions
    // asserted next would be out of date.
    plugin.engine.refresh();
    ASSERT_NEAR(plugin.engine.knobPosition(Drive), 0.5, 1e-6) << "the LFO starts at its middle";
    ASSERT_NEAR(plugin.engine.knobPosition(Tone), 0.5, 1e-6);
    highlighted.payloadTarget = true;
    drawView("knob-ring");
    // Drawn, a knob that its modulation holds still lets the editor idle; one that moves redraws.
    EXPECT_FALSE(macro.animating());
    EXPECT_FALSE(lfo.animating());
    // Tone now goes to 0.25 + 0.5 = 0.75, away from the 0.5 that was drawn, so the knob asks for a
    // redraw. No new frame is drawn, so the pixel checks below still see the macro at 50 %.
    plugin.setParamWithGesture(ParamId{FirstMod} + Macro1, 100);
    plugin.engine.refresh();
    EXPECT_TRUE(macro.animating());

    // Inwards from the track's middle: half the track's stroke, a gap of 2, then half of the
    // ring's stroke of 1.5. That is 22.25 - 1.75 - 2 - 0.75 = 17.75.
    constexpr double ringRadius = trackRadius - 3.5 / 2 - 2 - 0.75;
    // The reach is the accent at 35 % over the background, worked out for each colour channel. A
    // channel of 200 over one of 100 gives 100 + 100 * 0.35 = 135.
    const Rgba reach = [&] {
        const auto mix = [](std::uint32_t top, std::uint32_t bottom, int shift) {
            const double t = (top >> shift) & 0xFF;
            const double u = (bottom >> shift) & 0xFF;
            return static_cast<std::uint8_t>(std::lround(u + (t - u) * 0.35));
        };
        return Rgba{mix(ambro.accent, palette::background, 16), mix(ambro.accent, palette::background, 8),
                    mix(ambro.accent, palette::background, 0), 255};
    }();
    struct Row {
        const Knob* knob = nullptr;
        double position{};
        Rgba colour;
    };
    // The LFO rests at 0.5, so no live offset covers its reach from 0.25 to 0.75. The macro has
    // the same reach, but its live part from 0.25 to 0.5 is drawn over it in the bright colour,
    // which leaves the plain reach visible at 0.6.
    const std::array rows{
        Row{&lfo, 0.3, reach},
        Row{&lfo, 0.7, reach},
        Row{&lfo, 0.2, opaque(palette::background)},
        Row{&lfo, 0.8, opaque(palette::background)},
        Row{&macro, 0.4, opaque(ambro.bright)}, // the live offset over the reach
        Row{&macro, 0.6, reach},
        Row{&macro, 0.2, opaque(palette::background)},
    };
    for (const Row& row : rows) {
        const Point at = onDial(*row.knob, row.position, ringRadius);
        EXPECT_LE(distance(canvas.at(at.x, at.y), row.colour), 4)
            << row.knob->labelText() << " at " << row.position;
    }
    // The live dot sits on the track at the modulated position.
    const Point dot = onDial(macro, 0.5, trackRadius);
    EXPECT_LE(distance(canvas.at(dot.x, dot.y), opaque(palette::brightText)), 3);
    // A knob that a dragged source would land on is circled in the accent, just outside its track.
    EXPECT_LE(distance(canvas.at(170 + 26, 24), opaque(ambro.accent)), 3);
    // The dial's centre is at 140 + 30 = 170 and its track ends 24 units out, so the circle passes
    // at 26 and is over by 27.
    EXPECT_EQ(canvas.at(170 + 27, 24), opaque(palette::background));
}

} // namespace
} // namespace kit::ui
