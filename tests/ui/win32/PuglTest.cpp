#include "kit/ui/NanoVg.h"

extern "C" {
#include <pugl/gl.h>
#include <pugl/pugl.h>
}

#include <gtest/gtest.h>

namespace kit::ui {
namespace {

// The editor's view as the window will ask for it, without realizing it: no window, no context.
TEST(Pugl, MakesAModuleWorldAndAnOpenGlView) {
    PuglWorld* world = puglNewWorld(PUGL_MODULE, 0);
    ASSERT_NE(world, nullptr);
    PuglView* view = puglNewView(world);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(puglSetBackend(view, puglGlBackend()), PUGL_SUCCESS);
    EXPECT_EQ(puglSetViewHint(view, PUGL_CONTEXT_VERSION_MAJOR, 3), PUGL_SUCCESS);
    EXPECT_EQ(puglSetViewHint(view, PUGL_CONTEXT_VERSION_MINOR, 3), PUGL_SUCCESS);
    EXPECT_EQ(puglSetViewHint(view, PUGL_USE_COMPAT_PROFILE, PUGL_FALSE), PUGL_SUCCESS);
    EXPECT_EQ(puglSetViewHint(view, PUGL_STENCIL_BITS, 8), PUGL_SUCCESS);
    puglFreeView(view);
    puglFreeWorld(world);
}

// With no OpenGL context current, the OpenGL 3 entry points cannot be found: no NanoVG context, and the
// editor would only clear its frames.
TEST(NanoVg, IsNotCreatedWithoutOpenGl3) {
    EXPECT_FALSE(loadGl());
    EXPECT_EQ(createNanoVg(), nullptr);
}

} // namespace
} // namespace kit::ui
