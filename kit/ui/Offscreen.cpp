#include "kit/ui/Offscreen.h"

#include "kit/ui/gl/Gl.h"

#include <nanovg_gl.h>
#include <nanovg_gl_utils.h>
#include <utility>

namespace kit::ui {

namespace {

/// The frame buffer that was bound when a layer operation first ran: the window's own. Read once and kept
/// for the process, so that a layer bound while another is bound still finds its way back.
GLuint defaultFramebuffer() {
    static const GLuint framebuffer = [] {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        return static_cast<GLuint>(bound);
    }();
    return framebuffer;
}

} // namespace

Offscreen::Offscreen(Offscreen&& other) noexcept
    : framebuffer_(std::exchange(other.framebuffer_, nullptr)), width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

Offscreen& Offscreen::operator=(Offscreen&& other) noexcept {
    std::swap(framebuffer_, other.framebuffer_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    return *this;
}

bool Offscreen::begin(NVGcontext* context, int width, int height) {
    const GLuint window = defaultFramebuffer();
    if (framebuffer_ != nullptr && width == width_ && height == height_) {
        return true;
    }
    destroy();
    // The image is stored upside down, as OpenGL fills it, and flipped when NanoVG draws it.
    framebuffer_ = nvgluCreateFramebuffer(context, width, height, NVG_IMAGE_FLIPY);
    if (framebuffer_ == nullptr) {
        return false;
    }
    width_ = width;
    height_ = height;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_->fbo);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, window);
    return true;
}

void Offscreen::bind() const {
    const GLuint window = defaultFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_ != nullptr ? framebuffer_->fbo : window);
    glViewport(0, 0, width_, height_);
}

void Offscreen::unbind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer());
}

int Offscreen::image() const noexcept {
    return framebuffer_ != nullptr ? framebuffer_->image : 0;
}

void Offscreen::destroy() {
    if (framebuffer_ != nullptr) {
        nvgluDeleteFramebuffer(framebuffer_);
        framebuffer_ = nullptr;
    }
    width_ = 0;
    height_ = 0;
}

} // namespace kit::ui
