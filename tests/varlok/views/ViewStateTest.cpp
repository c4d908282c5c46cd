/*
 * Feeds ViewState::restore entries holding whole, fractional, infinite and NaN numbers and checks
 * the page and view that come out. An empty restore on a second state is then read back through
 * save.
 */
#include "varlok/views/ViewState.h"

#include <gtest/gtest.h>
#include <limits>

namespace qov::varlok {
namespace {

TEST(ViewState, RestoresPageAndViewAndAlwaysRebuilds) {
    struct Row {
        double page, view;
        std::int32_t expectedPage, expectedView;
    };
    constexpr double huge = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Fractions are cut toward zero, so 1.9 gives page 1. The view is held between Transfer and
    // Flow, while a page keeps even -3 and falls back to -1 for infinity, 1e12 or NaN.
    const Row rows[]{{2, 7, 2, ViewState::Flow},
                     {-3, -1, -3, ViewState::Transfer},
                     {1.9, 2.9, 1, ViewState::Spectrum},
                     {huge, huge, -1, ViewState::Flow},
                     {1e12, -huge, -1, ViewState::Transfer},
                     {nan, nan, -1, ViewState::Transfer}};
    for (const Row& row : rows) {
        ViewState state = ViewState::forInstrument();
        // Set beforehand so that the check for -1 shows restore ending the drawing.
        state.drawing = 2;
        state.restore({{"ui.page", row.page}, {"ui.view", row.view}});
        EXPECT_EQ(state.page, row.expectedPage) << row.page;
        EXPECT_EQ(state.view, row.expectedView) << row.view;
        EXPECT_EQ(state.drawing, -1);
        EXPECT_EQ(state.generation, 1);
    }
    ViewState state = ViewState::forEffect();
    state.restore({});
    EXPECT_EQ(state.page, -1) << "no entry leaves the page as it was";
    EXPECT_EQ(state.generation, 1) << "and still rebuilds an open editor";
    std::vector<kit::StateValue> saved;
    state.save(saved);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].key, "ui.page");
    EXPECT_EQ(saved[0].value, -1);
    EXPECT_EQ(saved[1].key, "ui.view");
}

} // namespace
} // namespace qov::varlok
