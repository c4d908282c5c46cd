#pragma once

#include <cstdint>
#include <string>

namespace kit::ui {

/// The preset browser's state: owned by the window, shared by the preset bar and the browser, and kept
/// across rebuilds, so that an open browser with its search stays open.
struct BrowserState {
    bool open = false;
    std::string search;   ///< the committed search text
    std::string category; ///< empty: every category
    bool favourites = false;
    std::int32_t scroll = 0; ///< the first column shown
};

} // namespace kit::ui
