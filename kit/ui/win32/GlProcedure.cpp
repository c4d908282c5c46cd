#include "kit/ui/gl/Procedure.h"

extern "C" {
#include <pugl/gl.h>
}

namespace kit::ui::gl {

// wglGetProcAddress, then what opengl32.dll exports itself.
Procedure procedure(const char* name) {
    return puglGetProcAddress(name);
}

} // namespace kit::ui::gl
