#pragma once

#include <cstdint>

namespace testhost {

/// [main-thread] A shown top-level window without a frame, for an editor to open into; returns its HWND.
/// Under Wine without a window manager, a framed window takes seconds to go away.
void* createHostWindow(std::uint32_t width, std::uint32_t height);

} // namespace testhost
