/*
 * Checks the text form of a plugin's whole state: the order of its lines, a round trip into
 * another instance, refusal of foreign text and limits on loaded editor values. It also covers
 * parameter edits made as text and activation through the CLAP record. The fixture joins one
 * product to a TestHost whose log keeps the host calls as strings, so tests can assert on what the
 * host was told and in which order.
 */
#include "TestProduct.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kit::testing {
namespace {

struct PluginState : ::testing::Test {
    // Must stay above plugin, which is built from host.get(); members are made in this order and
    // destroyed in reverse.
    TestHost host;
    TestProduct plugin{host.get(), PluginKind::EffectWithNotes};

    // Matches a whole log entry, not a part of one.
    [[nodiscard]] bool hostSaw(std::string_view call) const {
        return std::ranges::find(host.log.calls, call) != host.log.calls.end();
    }
};

TEST_F(PluginState, SavesInItsFixedOrder) {
    plugin.params().setValue(Level, 0);
    plugin.text = "hello";
    plugin.stage().glow = 1;
    plugin.switchAB();
    const std::string state = plugin.saveState();
    // The trails value is the float 0.2 written with a double's digits. The last entry is the
    // other A/B slot: a complete state nested in one line, with its line ends escaped as a
    // backslash and an n.
    const std::vector<std::string_view> order{"level=0\n",
                                              "ui.zoom=1\n",
                                              "ui.width=800\n",
                                              "ui.height=500\n",
                                              "ui.glow=1\n",
                                              "ui.trails=0.20000000298023224\n",
                                              "kit.ab=1\n",
                                              "text.test.text=hello\n",
                                              "text.kit.other=kit-state 1\\n"};
    std::size_t position = 0;
    for (std::string_view line : order) {
        // Searching from the last match makes the order count: a line that stands only before its
        // predecessor is not found. Other lines may stand between two matches.
        const std::size_t found = state.find(line, position);
        ASSERT_NE(found, std::string::npos) << line << " in\n" << state;
        position = found;
    }
    // Unlike the search above, this allows nothing extra between the header, the four parameters
    // and the first editor value.
    EXPECT_TRUE(state.starts_with("kit-state 1\nlevel=0\nshape=0\npower=1\ndelay=0\nui.zoom=1\n"));
}

TEST_F(PluginState, RoundTripsIntoANewInstance) {
    plugin.params().setValue(Shape, 2);
    plugin.text = "sample|AAAA";
    plugin.switchAB(); // B now holds the same setting; change A's
    // The live slot is B by now, so B becomes 1 while A keeps 2. The state is therefore saved on B
    // with A as the nested slot.
    plugin.params().setValue(Shape, 1);
    const std::string state = plugin.saveState();

    TestProduct other(host.get(), PluginKind::EffectWithNotes);
    ASSERT_TRUE(other.loadState(state));
    EXPECT_EQ(other.params().value(Shape), 1);
    EXPECT_EQ(other.text, "sample|AAAA");
    EXPECT_TRUE(other.onB());
    // Saving again must give the same bytes, which also covers the slot that is not live.
    EXPECT_EQ(other.saveState(), state);
    other.switchAB();
    EXPECT_EQ(other.params().value(Shape), 2) << "the other slot came back through escaping";
}

TEST_F(PluginState, RefusesAForeignTextAndChangesNothing) {
    plugin.params().setValue(Level, 1);
    // The header has to match exactly; another number in it is refused even though the next line
    // would parse.
    EXPECT_FALSE(plugin.loadState("kit-state 2\nlevel=5\n"));
    EXPECT_FALSE(plugin.loadState(""));
    EXPECT_EQ(plugin.params().value(Level), 1);
    // The refusal comes before any text entry reaches the product, so a rejected state leaves
    // nothing half loaded.
    EXPECT_EQ(plugin.textLoads, 0);
}

TEST_F(PluginState, LimitsTheEditorValuesItLoads) {
    struct Row {
        double glow, trails, expectedGlow, expectedTrails;
    };
    // The rows fit snapping to the nearest step, with a halfway value going down: glow 0.25 lies
    // between 0 and 0.5 and gives 0, while 0.3 gives 0.5. For trails, 0.45 lies midway between 0.2
    // and 0.7 and gives 0.2, while 0.46 gives 0.7. Values outside the range end at its edge.
    const Row rows[]{{0.25, 0.1, 0, 0}, {0.3, 0.45, 0.5, 0.2}, {0.75, 0.46, 0.5, 0.7}, {9, -3, 1, 0}};
    for (const Row& row : rows) {
        std::string text = "kit-state 1\nui.zoom=9\nui.width=1e300\nui.height=10\n";
        appendStateNumber(text, "ui.glow", row.glow);
        appendStateNumber(text, "ui.trails", row.trails);
        ASSERT_TRUE(plugin.loadState(text));
        // The expected numbers are narrowed to float first, because 0.2 and 0.7 as doubles differ
        // from their float values.
        EXPECT_EQ(plugin.stage().glow, static_cast<float>(row.expectedGlow)) << row.glow;
        EXPECT_EQ(plugin.stage().trails, static_cast<float>(row.expectedTrails)) << row.trails;
    }
    EXPECT_EQ(plugin.uiScale(), 3);
    EXPECT_EQ(plugin.viewSize().width, 16384);
    EXPECT_EQ(plugin.viewSize().height, 500) << "never below the minimum size";
    EXPECT_TRUE(hostSaw("rescan 1"));
}

TEST_F(PluginState, NonResizableProductsKeepNoSize) {
    plugin.isResizable = false;
    EXPECT_EQ(plugin.saveState().find("ui.width"), std::string::npos);
    ASSERT_TRUE(plugin.loadState("kit-state 1\nui.width=1000\nui.height=900\n"));
    // The size in the text is ignored, not refused: the load succeeds and the width stays at 800.
    EXPECT_EQ(plugin.viewSize().width, 800);
}

TEST_F(PluginState, KeepsThePresetNameOnlyWhenTheStateHasOne) {
    ASSERT_TRUE(plugin.loadState("kit-state 1\ntext.kit.preset=Gabber Dream\n"));
    EXPECT_EQ(plugin.presetName(), "Gabber Dream");
    // A state without a name leaves the current one standing instead of clearing it.
    ASSERT_TRUE(plugin.loadState("kit-state 1\n"));
    EXPECT_EQ(plugin.presetName(), "Gabber Dream");
    // Preset text leaves out the preset's name and the zoom, so loading a preset cannot change
    // either through its text.
    EXPECT_EQ(plugin.presetText().find("kit.preset"), std::string::npos);
    EXPECT_EQ(plugin.presetText().find("ui.zoom"), std::string::npos);
}

TEST_F(PluginState, TextEditsAreOneGesture) {
    // Drops whatever construction logged, so the comparisons below see only the text edits.
    host.log.calls.clear();
    // An unknown choice and an unknown parameter id both fail before the host hears anything.
    EXPECT_FALSE(plugin.setParamFromText(Shape, "triangle"));
    EXPECT_FALSE(plugin.setParamFromText(77, "1"));
    EXPECT_TRUE(host.log.calls.empty());
    EXPECT_TRUE(plugin.setParamFromText(Shape, "square"));
    EXPECT_EQ(plugin.params().value(Shape), 2);
    const std::vector<std::string> expected{"request_flush", "request_flush", "rescan 2", "request_flush"};
    EXPECT_EQ(host.log.calls, expected);
    // The whole edit is one undo step, although the host received several calls.
    EXPECT_EQ(plugin.history().undoSteps().size(), 1u);
    EXPECT_EQ(plugin.paramText(testParams[Level], -60), "-inf dB");
}

TEST_F(PluginState, ActivationReportsTheLatencyFirst) {
    /// Notes its activation in the host's log, so the order of the two shows.
    struct LoggedProduct : TestProduct {
        LoggedProduct(TestHost& host) : TestProduct(host.get(), PluginKind::EffectWithNotes), log(host.log) {}
        void activate(double sampleRate) override {
            // Logged before the base class runs, so the entry marks the start of the product's
            // activation.
            log.calls.push_back("product.activate");
            TestProduct::activate(sampleRate);
        }
        HostLog& log;
    };
    LoggedProduct logged(host);
    logged.params().setValue(Delay, 127);
    const clap_plugin* record = logged.clapPlugin();
    ASSERT_TRUE(record->activate(record, 44100, 32, 4096));
    // Guards the end()[-2] below. Looking from the end skips entries logged earlier by
    // construction and by setValue.
    ASSERT_GE(host.log.calls.size(), 2u);
    EXPECT_EQ(host.log.calls.end()[-2], "latency.changed");
    EXPECT_EQ(host.log.calls.back(), "product.activate");
    EXPECT_EQ(logged.activatedAt, std::vector<double>{44100});
    EXPECT_EQ(logged.latencySamples(), 127u);
    EXPECT_EQ(logged.sampleRate(), 44100);

    host.log.offerLatency = false;
    ASSERT_TRUE(record->activate(record, 48000, 32, 4096)) << "a host without the extension is not told";
    EXPECT_EQ(std::ranges::count(host.log.calls, "latency.changed"), 1);
    EXPECT_EQ(std::ranges::count(host.log.calls, "product.activate"), 2);
    EXPECT_EQ(logged.sampleRate(), 48000);
}

} // namespace
} // namespace kit::testing
