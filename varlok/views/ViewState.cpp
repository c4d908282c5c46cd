#include "varlok/views/ViewState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qov::varlok {

void ViewState::save(std::vector<kit::StateValue>& values) const {
    values.push_back({"ui.page", static_cast<double>(page)});
    values.push_back({"ui.view", static_cast<double>(view)});
}

void ViewState::restore(const std::vector<kit::StateValue>& values) {
    constexpr double largest = std::numeric_limits<std::int32_t>::max();
    for (const kit::StateValue& entry : values) {
        if (entry.key == "ui.page") {
            // A page no integer holds is out of range like any other: the next build opens the first page.
            page = std::isfinite(entry.value) && std::abs(entry.value) <= largest
                       ? static_cast<std::int32_t>(entry.value)
                       : -1;
        } else if (entry.key == "ui.view") {
            // NaN has no side to be clamped to: it shows the first view, as a value below the range does.
            view = std::isnan(entry.value)
                       ? Transfer
                       : static_cast<std::int32_t>(std::clamp(std::trunc(entry.value), 0.0, 3.0));
        }
    }
    drawing = -1;
    ++generation;
}

} // namespace qov::varlok
