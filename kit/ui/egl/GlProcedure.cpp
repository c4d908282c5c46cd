#include "kit/ui/gl/Procedure.h"

#include <EGL/egl.h>

namespace kit::ui::gl {

// Natively the editor's drawing runs in an EGL context (the tests draw without a display).
Procedure procedure(const char* name) {
    return eglGetProcAddress(name);
}

} // namespace kit::ui::gl
