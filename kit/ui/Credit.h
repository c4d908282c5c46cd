#pragma once

namespace kit::ui {

/// What follows the brand word in the editor's credit lines (the help card, the header).
inline constexpr const char* makerCredit = "audio tools";

} // namespace kit::ui
