#pragma once

#include <cstdint>
#include <string>

namespace kit::ui {

/// What a widget offers to drag onto another one. The modulation's keys offer kind "modulation" with the
/// source number (0..4) or 100 plus the macro's index.
struct DragPayload {
    std::string kind;
    std::int32_t index = 0;
    std::string label; ///< shown under the pointer while dragging
};

} // namespace kit::ui
