/*
 * Tests a parameter's context menu: the plug-in's own reset row, followed by the rows a host adds
 * through CLAP's context menu extension. MenuHost plays the host: the plug-in asks it for the
 * extension, passes it a builder to fill and later sends back the action id of the row that was
 * chosen. The tests set what the host offers, its rows and its answer, call paramMenu, and then
 * inspect the items or run their callbacks; the last one uses the builder alone. A MenuHost must
 * outlive the callbacks, since they call into it.
 */
#include "TestProduct.h"
#include "kit/MenuBuilder.h"
#include "tools/host/MenuItem.h"

#include <gtest/gtest.h>

namespace kit::testing {
namespace {

using ui::MenuItem;

/// A host with a context menu that adds what the test says and records what is performed.
struct MenuHost {
    // The defaults let a row that needs no label or action, such as a separator, be written as its
    // kind alone.
    struct Row {
        clap_context_menu_item_kind_t kind;
        const char* label = nullptr;
        clap_id action = 0;
        bool enabled = true;
        bool checked = false;
    };

    MenuHost() {
        host.clap_version = KIT_CLAP_VERSION_INIT;
        // The C functions below find their MenuHost through this pointer. A copied MenuHost would
        // still point to the original, so plug-ins must be given the original's record.
        host.host_data = this;
        host.name = host.vendor = host.url = host.version = "";
        host.get_extension = [](const clap_host* h, const char* id) -> const void* {
            const auto& self = *static_cast<const MenuHost*>(h->host_data);
            // One table serves all MenuHosts, as its functions capture nothing and reach their
            // object through host_data. They stand in CLAP's order: populate, perform, can_popup
            // and popup.
            static constexpr clap_host_context_menu menu{
                [](const clap_host* h2, const clap_context_menu_target* target,
                   const clap_context_menu_builder* b) {
                    auto& me = *static_cast<MenuHost*>(h2->host_data);
                    me.populatedFor = target->id;
                    // A false from addMenuItem ends the filling and becomes the host's answer, so
                    // the rows after it are never offered.
                    for (const Row& row : me.rows) {
                        if (!testhost::addMenuItem(b, row.kind, row.label, row.enabled, row.checked,
                                                   row.action)) {
                            return false;
                        }
                    }
                    // The answer comes after the rows, so with false the plug-in already holds
                    // items that it has to discard.
                    return me.answer;
                },
                [](const clap_host* h2, const clap_context_menu_target* target, clap_id action) {
                    static_cast<MenuHost*>(h2->host_data)
                        ->performed.emplace_back(target->kind, target->id, action);
                    return true;
                },
                [](const clap_host*) { return false; },
                [](const clap_host*, const clap_context_menu_target*, std::int32_t, std::int32_t,
                   std::int32_t) { return false; }};
            const std::string_view wanted = id;
            // Answers to one of the two ids at most, so a menu with host rows proves which of them
            // the plug-in found.
            if ((wanted == CLAP_EXT_CONTEXT_MENU && self.offered == Offered::Current) ||
                (wanted == CLAP_EXT_CONTEXT_MENU_COMPAT && self.offered == Offered::Draft)) {
                return &menu;
            }
            return nullptr;
        };
        // CLAP lets a plug-in call these without a null check, so they are empty functions and not
        // null.
        host.request_restart = host.request_process = host.request_callback = [](const clap_host*) {};
    }

    enum class Offered { None, Current, Draft };
    clap_host host{};
    Offered offered = Offered::Current;
    std::vector<Row> rows;
    bool answer = true;
    clap_id populatedFor = CLAP_INVALID_ID;
    std::vector<std::tuple<std::uint32_t, clap_id, clap_id>> performed;
};

// Lists one level only: a submenu appears as its own label, and its children need a call of their
// own.
std::vector<std::string> labels(const std::vector<MenuItem>& items) {
    std::vector<std::string> out;
    out.reserve(items.size());
    for (const MenuItem& item : items) {
        out.push_back(item.label);
    }
    return out;
}

TEST(ParamMenu, ResetsToTheDefinitionsOwnTextAsOneGestureAndOneUndoStep) {
    MenuHost host;
    host.offered = MenuHost::Offered::None;
    TestProduct plugin{&host.host, PluginKind::Effect};
    // TestParamCount is one past the last id, so there is no parameter to make a menu for.
    EXPECT_TRUE(plugin.paramMenu(TestParamCount).empty());
    // Moves Level away from its default of -6, so that the reset has something to change.
    plugin.setParamWithGesture(Level, 0);
    const std::vector<MenuItem> menu = plugin.paramMenu(Level);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].label, "Reset to -6.0 dB");
    EXPECT_EQ(menu[0].kind, MenuItem::Kind::Action);
    EXPECT_TRUE(menu[0].enabled);

    OutputList out;
    plugin.sendEdits(&out.record); // the first edit's events
    // Without this the first edit's events would stay in front, and the checks of positions 0 to 2
    // would look at them and not at the reset's.
    out.events.clear();
    const std::size_t stepsBefore = plugin.history().undoSteps().size();
    menu[0].callback();
    EXPECT_EQ(plugin.params().value(Level), -6);
    EXPECT_EQ(plugin.history().undoSteps().size(), stepsBefore + 1);
    plugin.sendEdits(&out.record);
    // Begin, value and end in this order let the host record the reset as one complete gesture.
    ASSERT_EQ(out.events.size(), 3u);
    EXPECT_EQ(out.at(0).type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(out.at(1).type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ(out.at(2).type, CLAP_EVENT_PARAM_GESTURE_END);
}

TEST(ParamMenu, ReadsMinusInfinityWhenTheDefaultIsTheFloor) {
    // Static, because the local struct below names the table, and a local class cannot use an
    // automatic variable of its function. It also outlives the plug-in that way.
    static constexpr std::array<ParamDef, 1> floorParams{{
        {.id = 0,
         .key = "gain",
         .name = "Gain",
         .unit = ParamUnit::Decibels,
         .minimum = -60,
         .maximum = 12,
         .defaultValue = -60,
         .minusInfinity = true},
    }};
    MenuHost host;
    host.offered = MenuHost::Offered::None;
    // A plug-in over that one table.
    struct Gain final : Plugin {
        explicit Gain(const clap_host* host) : Plugin(host, &testDescriptor, floorParams) {}
        void activate(double) override {}
        void process(ProcessContext&) override {}
        ViewSize defaultViewSize() const override { return {100, 100}; }
        void buildView(ui::View&) override {}
    };
    Gain plugin{&host.host};
    // The label takes the definition's text for the default, and at -60 that text is "-inf dB".
    EXPECT_EQ(plugin.paramMenu(0).at(0).label, "Reset to -inf dB");
}

TEST(ParamMenu, AppendsTheHostsRowsWithTheirSubmenusAfterASeparator) {
    MenuHost host;
    // The rows are flat, and begin and end rows mark the nesting. These nine become five items at
    // the top level, with Macro 1 and Macro 2 inside "Map to".
    host.rows = {
        {CLAP_CONTEXT_MENU_ITEM_TITLE, "Automation"},
        {CLAP_CONTEXT_MENU_ITEM_ENTRY, "Show lane", 7},
        {CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU, "Map to"},
        {CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY, "Macro 1", 8, true, true},
        {CLAP_CONTEXT_MENU_ITEM_ENTRY, "Macro 2", 9, false},
        {CLAP_CONTEXT_MENU_ITEM_END_SUBMENU},
        {CLAP_CONTEXT_MENU_ITEM_END_SUBMENU}, // one too many: the root stays
        {CLAP_CONTEXT_MENU_ITEM_SEPARATOR},
        {CLAP_CONTEXT_MENU_ITEM_ENTRY, "Learn", 10},
    };
    // Declared outside the block, so that the items are still there after the plug-in has been
    // destroyed.
    std::vector<MenuItem> menu;
    {
        TestProduct plugin{&host.host, PluginKind::Effect};
        menu = plugin.paramMenu(Shape);
        EXPECT_EQ(host.populatedFor, Shape);
        // The empty label at index 1 is the separator between the plug-in's row and the host's;
        // the later one is the host's own.
        EXPECT_EQ(labels(menu), (std::vector<std::string>{"Reset to Sine", "", "Automation", "Show lane",
                                                          "Map to", "", "Learn"}));
        EXPECT_EQ(menu[1].kind, MenuItem::Kind::Separator);
        EXPECT_EQ(menu[2].kind, MenuItem::Kind::Title);
        // The host's row has enabled at its default of true, yet a title is a heading that cannot
        // be chosen.
        EXPECT_FALSE(menu[2].enabled);
        const MenuItem& sub = menu[4];
        EXPECT_EQ(sub.kind, MenuItem::Kind::Submenu);
        // Has to be an assertion, because the lines after it index the children.
        ASSERT_EQ(labels(sub.children), (std::vector<std::string>{"Macro 1", "Macro 2"}));
        EXPECT_EQ(sub.children[0].kind, MenuItem::Kind::Check);
        EXPECT_TRUE(sub.children[0].checked);
        EXPECT_FALSE(sub.children[1].enabled);
    }
    // The host's actions outlive the builder, and the plug-in with it.
    menu[3].callback();
    menu[4].children[0].callback();
    using Performed = std::tuple<std::uint32_t, clap_id, clap_id>;
    // Each callback sends its own action id together with the parameter that the menu was opened
    // for, also from within a submenu.
    EXPECT_EQ(host.performed, (std::vector<Performed>{{CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, Shape, 7},
                                                      {CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, Shape, 8}}));
}

TEST(ParamMenu, FallsBackToTheDraftExtensionAndKeepsOnlyTheResetWhenTheHostAddsNothing) {
    MenuHost host;
    host.offered = MenuHost::Offered::Draft;
    host.rows = {{CLAP_CONTEXT_MENU_ITEM_ENTRY, "Learn", 1}};
    TestProduct plugin{&host.host, PluginKind::Effect};
    // The three items are the reset, the separator and "Learn".
    EXPECT_EQ(plugin.paramMenu(Level).size(), 3u);
    host.answer = false;
    // The host still adds "Learn" before it answers false, so the row and the separator must both
    // be dropped.
    EXPECT_EQ(plugin.paramMenu(Level).size(), 1u);
    host.answer = true;
    host.rows.clear();
    // The host answers true but adds nothing, and no separator may be left hanging under the
    // reset.
    EXPECT_EQ(plugin.paramMenu(Level).size(), 1u);
}

TEST(ParamMenu, TheBuilderSupportsTheSixKindsOnly) {
    MenuHost host;
    MenuBuilder builder(&host.host, nullptr, 0);
    const clap_context_menu_builder* record = builder.clap();
    // CLAP numbers its kinds from 0 to 5: entry, check entry, separator, begin submenu, end
    // submenu and title.
    for (clap_context_menu_item_kind_t kind = 0; kind <= 5; ++kind) {
        EXPECT_TRUE(record->supports(record, kind)) << kind;
    }
    EXPECT_FALSE(record->supports(record, 6));
    // The data pointer is null, so an unknown kind has to be refused without reading the data, and
    // no item may be left behind.
    EXPECT_FALSE(record->add_item(record, 6, nullptr));
    EXPECT_TRUE(builder.items().empty());
}

} // namespace
} // namespace kit::testing
