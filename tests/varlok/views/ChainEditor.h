#pragma once

// A product's editor view built as the window builds it, and ways to find the widgets in it.

#include "kit/ui/View.h"
#include "kit/ui/widgets/Field.h"
#include "kit/ui/widgets/KeyRows.h"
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
