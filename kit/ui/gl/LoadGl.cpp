#include "kit/ui/NanoVg.h"
#include "kit/ui/gl/Gl.h"
#include "kit/ui/gl/Procedure.h"

// Defined at global scope: each name below is a macro for its qualified pointer, put in parentheses so that
// clang does not read the type and the qualified name as one nested name.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#define KIT_GL_DEFINE(type, name) type(name) = nullptr;
KIT_GL_FUNCTIONS(KIT_GL_DEFINE)
#undef KIT_GL_DEFINE
#pragma GCC diagnostic pop

namespace kit::ui {

bool loadGl() {
    bool complete = true;
    // Every pointer is looked up, so that none keeps a value from an earlier context.
#define KIT_GL_LOAD(type, name)                                                                              \
    name = reinterpret_cast<type>(gl::procedure(#name));                                                     \
    complete = complete && (name) != nullptr;
    KIT_GL_FUNCTIONS(KIT_GL_LOAD)
#undef KIT_GL_LOAD
    return complete;
}

} // namespace kit::ui
