/*
 * Draws NanoVG frames without a window and reads them back as pixels that can be queried or
 * written to a PNG. The first canvas sets up one EGL context for the process, and later ones share
 * it and its pbuffer. Drawing goes between begin() and end(), and end() copies the result into
 * pixels_, which at(), pixel() and save() read. A canvas whose setup failed keeps the reason in
 * failure_ and has no NanoVG context to draw with.
 */
#include "tests/ui/Canvas.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/NanoVg.h"
#include "kit/ui/Palette.h"
#include "kit/ui/gl/Gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cmath>
#include <filesystem>
#include <stb_image_write.h>

namespace kit::ui::test {

namespace {

/// A surfaceless EGL display with a pbuffer that stands in for a window, current for the whole process; its
/// frame buffer is the default one, 0, as a window's is. eglTerminate is never called: the driver would then
/// report its own allocations as leaks.
struct EglContext {
    std::string failure;
};

// Runs the setup once and keeps its outcome, so a failure is reported to every later canvas
// without another try. EGL makes a context current for the calling thread only, so canvases belong
// on the thread that made the first one.
const EglContext& eglContext() {
    static const EglContext context = [] {
        EglContext made;
        const auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) {
            made.failure = "no eglGetPlatformDisplayEXT";
            return made;
        }
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) == EGL_FALSE) {
            made.failure = "no surfaceless EGL display";
            return made;
        }
        // clang-format off
        const EGLint configAttributes[] = {
            EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
            EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
            EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
            EGL_STENCIL_SIZE, 8,
            EGL_NONE};
        // clang-format on
        EGLConfig config = nullptr;
        EGLint configs = 0;
        // eglChooseConfig also succeeds when nothing matches, so the count has to be checked too.
        if (eglChooseConfig(display, configAttributes, &config, 1, &configs) == EGL_FALSE || configs < 1) {
            made.failure = "no EGL configuration with 8 stencil bits";
            return made;
        }
        // Must come before eglCreateContext: EGL's default API is OpenGL ES, and the attributes
        // below ask for a desktop core profile.
        eglBindAPI(EGL_OPENGL_API);
        // clang-format off
        const EGLint contextAttributes[] = {
            EGL_CONTEXT_MAJOR_VERSION, 3,
            EGL_CONTEXT_MINOR_VERSION, 3,
            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
            EGL_NONE};
        // clang-format on
        EGLContext gl = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        // One square surface serves canvases of all sizes; each uses its lower left corner through
        // the viewport.
        const EGLint surfaceAttributes[] = {EGL_WIDTH, Canvas::maxPixels, EGL_HEIGHT, Canvas::maxPixels,
                                            EGL_NONE};
        EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
        if (gl == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE ||
            eglMakeCurrent(display, surface, surface, gl) == EGL_FALSE) {
            made.failure = "no OpenGL 3.3 core context";
        }
        return made;
    }();
    return context;
}

} // namespace

// Sizes are logical and the pixel size is rounded to nearest: a width of 101 at ratio 1.5 gives
// 151.5, so 152 pixels.
Canvas::Canvas(int width, int height, float pixelRatio)
    : width_(width), height_(height), pixelRatio_(pixelRatio),
      pixelWidth_(static_cast<int>(std::lround(static_cast<float>(width) * pixelRatio))),
      pixelHeight_(static_cast<int>(std::lround(static_cast<float>(height) * pixelRatio))) {
    failure_ = eglContext().failure;
    if (!failure_.empty()) {
        return;
    }
    // Pixels outside the pbuffer would read back as undefined values.
    if (pixelWidth_ > maxPixels || pixelHeight_ > maxPixels) {
        failure_ = "larger than the pbuffer";
        return;
    }
    nvg_ = createNanoVg();
    if (nvg_ == nullptr) {
        failure_ = "no NanoVG context";
        return;
    }
    if (!registerFonts(nvg_)) {
        failure_ = "fonts refused";
        deleteNanoVg(nvg_);
        // Cleared so that the destructor does not delete the same context again.
        nvg_ = nullptr;
        return;
    }
}

Canvas::~Canvas() {
    deleteNanoVg(nvg_);
}

void Canvas::begin() {
    // Drawing into a layer may have left another frame buffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, pixelWidth_, pixelHeight_);
    const NVGcolor background = themeColour(palette::background);
    glClearColor(background.r, background.g, background.b, 1);
    // NanoVG fills concave shapes through the stencil, so leftovers there would spoil the new
    // frame.
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Takes the logical size, so drawing uses view coordinates and the viewport scales them to
    // pixels.
    nvgBeginFrame(nvg_, static_cast<float>(width_), static_cast<float>(height_), pixelRatio_);
}

void Canvas::end() {
    // NanoVG queues its draw calls until here; reading back earlier would miss them.
    nvgEndFrame(nvg_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    pixels_.assign(static_cast<std::size_t>(pixelWidth_) * static_cast<std::size_t>(pixelHeight_), Rgba{});
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pixelWidth_, pixelHeight_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    // OpenGL's rows run bottom up; the picture's run top down.
    const auto rowLength = static_cast<std::ptrdiff_t>(pixelWidth_);
    // Swaps rows from the outside in: with 5 rows, 0 with 4 and 1 with 3, while row 2 stays.
    for (int row = 0; row < pixelHeight_ / 2; ++row) {
        std::swap_ranges(pixels_.begin() + row * rowLength, pixels_.begin() + (row + 1) * rowLength,
                         pixels_.begin() + (pixelHeight_ - 1 - row) * rowLength);
    }
}

// Takes logical coordinates. Floor keeps points just outside out: -0.2 at ratio 2 becomes pixel
// -1, where a plain cast would give 0.
Rgba Canvas::at(float x, float y) const {
    return pixel(static_cast<int>(std::floor(x * pixelRatio_)),
                 static_cast<int>(std::floor(y * pixelRatio_)));
}

// Gives a default Rgba outside the picture or before the first end().
Rgba Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_ || pixels_.empty()) {
        return {};
    }
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelWidth_) +
                   static_cast<std::size_t>(x)];
}

std::string Canvas::save(const std::string& name) const {
    std::filesystem::create_directories("ui-shots");
    const std::string path = "ui-shots/" + name + ".png";
    stbi_write_png(path.c_str(), pixelWidth_, pixelHeight_, 4, pixels_.data(), pixelWidth_ * 4);
    return path;
}

// Reads the bound frame buffer directly, with y counted from the top: at height 100, y 0 is
// OpenGL's row 99. Shapes NanoVG still has queued do not show.
Rgba readPixel(int x, int y, int height) {
    Rgba value;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &value);
    return value;
}

bool canvasDraws() noexcept {
    return true;
}

} // namespace kit::ui::test
