#pragma once

#include <nanovg.h>

namespace kit::ui {

/// [main-thread] Resolves the 45 OpenGL 3 entry points that NanoVG's GL3 back end needs, with the context
/// current. They are kept process-wide and are the same for every context; false when any one is missing,
/// and the editor then only clears its frames.
bool loadGl();

/// [main-thread] A NanoVG context on the current OpenGL 3.3 context, with antialiasing and stencil strokes;
/// null when loadGl fails or NanoVG cannot start (a shader that does not compile, say). It has no fonts yet:
/// see registerFonts.
[[nodiscard]] NVGcontext* createNanoVg();

/// [main-thread] With the same OpenGL context current; null is allowed.
void deleteNanoVg(NVGcontext* context);

} // namespace kit::ui
