#pragma once

// A product's editor view built as the window builds it, and ways to find the widgets in it.

#include "kit/ui/View.h"
#include "kit/ui/widgets/Field.h"
#include "kit/ui/widgets/KeyRows.h"
#include "kit/ui/widgets/Knob.h"
#include "tests/varlok/SilentHost.h"
#include "varlok/views/ViewState.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qov::testing {

template <class W> std::vector<W*> widgetsOf(const kit::ui::View& view) {
    std::vector<W*> found;
    for (std::size_t i = 0; i < view.widgetCount(); ++i) {
        if (auto* widget = dynamic_cast<W*>(&view.widget(i))) {
            found.push_back(widget);
        }
    }
    return found;
}

// The finders throw when the widget is missing, which fails the test that asked.

inline kit::ui::Field& fieldTitled(const kit::ui::View& view, const std::string& title) {
    for (kit::ui::Field* found : widgetsOf<kit::ui::Field>(view)) {
        if (found->label == title) {
            return *found;
        }
    }
    throw std::runtime_error("no field \"" + title + "\"");
}

/// The module list: the tab row of more than one tab in the "Chain" field's first row.
inline kit::ui::SwitchTabs& moduleList(const kit::ui::View& view) {
    for (kit::ui::SwitchTabs* tabs : widgetsOf<kit::ui::SwitchTabs>(view)) {
        if (tabs->tabs.size() > 1 && tabs->rect.y == 90) {
            return *tabs;
        }
    }
    throw std::runtime_error("no module list");
}

inline std::vector<std::string> tabLabels(const kit::ui::SwitchTabs& tabs) {
    std::vector<std::string> names;
    names.reserve(tabs.tabs.size());
    for (const auto& tab : tabs.tabs) {
        names.push_back(tab.label);
    }
    return names;
}

inline void expectRect(kit::ui::Rect actual, kit::ui::Rect expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
    EXPECT_FLOAT_EQ(actual.h, expected.h);
}

/// The widgets of type W whose rectangles lie inside the given one.
template <class W> std::vector<W*> widgetsIn(const kit::ui::View& view, kit::ui::Rect within) {
    std::vector<W*> found;
    for (W* widget : widgetsOf<W>(view)) {
        const kit::ui::Rect r = widget->rect;
        if (r.x >= within.x - 0.01f && r.y >= within.y - 0.01f && r.x + r.w <= within.x + within.w + 0.01f &&
            r.y + r.h <= within.y + within.h + 0.01f) {
            found.push_back(widget);
        }
    }
    return found;
}

/// What a field shows: its knobs, its on/off keys and its choices, each knob and key as "label: key", in
/// the order they were added.
struct FieldControls {
    std::vector<std::string> knobs;
    std::vector<std::string> toggles;
    std::vector<std::string> choices;
};

inline FieldControls controlsIn(const kit::ui::View& view, const kit::ui::Field& field) {
    FieldControls controls;
    for (const kit::ui::Knob* knob : widgetsIn<kit::ui::Knob>(view, field.rect)) {
        controls.knobs.push_back(knob->labelText() + ": " + std::string(knob->def->key));
    }
    for (const kit::ui::Toggles* toggles : widgetsIn<kit::ui::Toggles>(view, field.rect)) {
        for (const auto& entry : toggles->entries) {
            controls.toggles.push_back(entry.label + ": " + std::string(entry.param->key));
        }
    }
    for (const kit::ui::Choice* choice : widgetsIn<kit::ui::Choice>(view, field.rect)) {
        controls.choices.push_back(std::string(choice->entries.front().param->key));
    }
    return controls;
}

/// A field of a page, and the controls it shows as controlsIn lists them.
struct PageControls {
    int page;
    const char* field;
    std::vector<std::string> knobs, toggles, choices;
};

/// Expects the field, in the view built with its page open, to show exactly those controls.
inline void expectControls(const kit::ui::View& view, const PageControls& expected) {
    SCOPED_TRACE(expected.field);
    const FieldControls shown = controlsIn(view, fieldTitled(view, expected.field));
    EXPECT_EQ(shown.knobs, expected.knobs);
    EXPECT_EQ(shown.toggles, expected.toggles);
    EXPECT_EQ(shown.choices, expected.choices);
}

/// A product (heap-made: it is larger than a Windows thread's stack) with its editor's view at the
/// default size.
template <class Product> struct ChainEditor {
    std::unique_ptr<Product> plugin = std::make_unique<Product>(silentHost());
    kit::ui::View view{1280, 760};

    /// Clears the view and builds it again, as the window does when the generation moves.
    void build() {
        view.clear(1280, 760);
        plugin->buildView(view);
    }
    varlok::ViewState& state() { return plugin->viewState(); }
};

} // namespace qov::testing
