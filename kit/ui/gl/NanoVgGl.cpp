// NanoVG's OpenGL 3 back end and its frame-buffer helpers, compiled here so that their OpenGL calls go
// through the pointers of kit/ui/gl/Gl.h.
#include "kit/ui/NanoVg.h"
#include "kit/ui/gl/Gl.h"

#define NANOVG_GL3_IMPLEMENTATION
#include <nanovg_gl.h>
#include <nanovg_gl_utils.h>

namespace kit::ui {

NVGcontext* createNanoVg() {
    if (!loadGl()) {
        return nullptr;
    }
    return nvgCreateGL3(NVG_ANTIALIAS | NVG_STENCIL_STROKES);
}

void deleteNanoVg(NVGcontext* context) {
    if (context != nullptr) {
        nvgDeleteGL3(context);
    }
}

} // namespace kit::ui
