#pragma once

namespace kit::ui::gl {

using Procedure = void (*)();

/// [main-thread] The OpenGL entry point of that name, or null. Each platform answers it in a file of its
/// own: through pugl on Windows, through EGL natively.
[[nodiscard]] Procedure procedure(const char* name);

} // namespace kit::ui::gl
