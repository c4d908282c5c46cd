#pragma once

#include <nanovg.h>

struct NVGLUframebuffer;

namespace kit::ui {

/// [main-thread] An off-screen layer that a widget draws into and then shows as a NanoVG image: the stages
/// keep their trails in one from frame to frame. It holds a frame buffer (or none) of a size in pixels.
///
/// The View pools its layers and deletes their frame buffers with `destroy` while the OpenGL context still
/// exists; the destructor cannot, and leaves that to it.
class Offscreen {
public:
    Offscreen() = default;
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;
    Offscreen(Offscreen&& other) noexcept;
    Offscreen& operator=(Offscreen&& other) noexcept;
    ~Offscreen() = default;

    /// Makes the frame buffer width x height pixels. One of exactly this size keeps its content and
    /// answers true at once; otherwise it is replaced by a new one cleared to opaque black. False, with the
    /// layer left empty, when the frame buffer cannot be made. The default frame buffer is bound afterwards.
    bool begin(NVGcontext* context, int width, int height);
    /// Binds the layer's frame buffer (the default one when the layer is empty) with a viewport of its size.
    void bind() const;
    /// Binds the default frame buffer.
    void unbind() const;
    /// The layer's NanoVG image; 0, which draws nothing, when it is empty.
    [[nodiscard]] int image() const noexcept;
    [[nodiscard]] int width() const noexcept { return width_; }
    [[nodiscard]] int height() const noexcept { return height_; }

    /// Deletes the frame buffer, its render buffer and its NanoVG image; the layer is then empty.
    void destroy();

private:
    NVGLUframebuffer* framebuffer_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

} // namespace kit::ui
