// The window's frame, its pacing and the screenshot switches.

#include "kit/Plugin.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Offscreen.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Png.h"
#include "kit/ui/gl/Gl.h"
#include "kit/ui/glyph/Draw.h"
#include "kit/ui/glyph/LogoSvg.h"
#include "kit/ui/window/Window.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace kit::ui {
namespace {

// The time step for the first frame, and for every frame while a frame sequence is recorded, so
// that recorded animations do not depend on how long the pictures take to write.
constexpr double fixedFrameSeconds = 1.0 / 60;
constexpr std::uint32_t shotFrame = 75;
constexpr std::int32_t secondLayoutShot = 40;

// An unset variable and an empty one both mean that no picture is wanted.
const char* shotPath(const char* variable) {
    const char* path = std::getenv(variable);
    return path != nullptr && path[0] != '\0' ? path : nullptr;
}

// Four bytes a pixel, with the bottom row first as OpenGL reads them. A pack alignment of 1 means
// that rows follow each other without padding.
std::vector<std::uint8_t> readPixels(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::string frameFile(const std::string& folder, std::uint32_t frame) {
    std::string number = std::to_string(frame);
    // Frame 42 becomes frame-00042.png, so names sort in frame order; numbers of six digits or
    // more are left as they are.
    if (number.size() < 5) {
        number.insert(0, 5 - number.size(), '0');
    }
    return folder + "/frame-" + number + ".png";
}

/// Counts consecutive frames in a state; answers whether this frame is the one to shoot.
bool countFrames(std::uint32_t& frames, bool on, std::uint32_t shootAt) {
    // Leaving the state resets the count, so each new opening is shot once; staying in it counts
    // past shootAt and does not shoot again.
    frames = on ? frames + 1 : 0;
    return frames == shootAt;
}

} // namespace

void Window::Pacing::addFrame(double cost) {
    // The first cost is taken whole, later ones with a weight of a tenth. From an average of 2 ms,
    // frames of 12 ms give 3, 3.9, 4.71, 5.44 and 6.1 ms: the fifth sets the divider to 2, and it
    // returns to 1 only below 3 ms.
    averageCost = measured ? averageCost + 0.1 * (cost - averageCost) : cost;
    measured = true;
    // Two thresholds, so that the rate does not flicker between the two.
    if (averageCost > 0.006) {
        divider = 2;
    } else if (averageCost < 0.003) {
        divider = 1;
    }
}

void Window::drawFrame() {
    // Cleared before any drawing, so that a request made during the frame survives it and brings
    // another one.
    dirty_ = false;
    const auto definitions = plugin_.params().definitions();
    // The values are noted before the view draws: a parameter that changes during the frame then
    // differs from its cached value and is noticed by the next comparison.
    for (std::size_t i = 0; i < definitions.size() && i < cachedValues_.size(); ++i) {
        cachedValues_[i] = plugin_.params().value(definitions[i].id);
    }
    const double now = puglGetTime(world_);
    const double dt = lastFrameTime_ > 0 && !shotFramesDir_ ? now - lastFrameTime_ : fixedFrameSeconds;
    lastFrameTime_ = now;
    if (now - secondStart_ >= 1) {
        secondStart_ = now;
        framesThisSecond_ = 0;
    }
    ++framesThisSecond_;
    busiestSecond_ = std::max(busiestSecond_, framesThisSecond_);
    // Set ahead of everything that draws, because themeColour and currentTheme take their colours
    // from it.
    setCurrentTheme(plugin_.theme());
    // Done at most once per window, at the first frame with a drawing context. It opens NanoVG
    // frames of its own, which do not nest, so it has to come before nvgBeginFrame below.
    if (nanovg_ != nullptr && !logoExported_) {
        logoExported_ = true;
        if (const char* base = shotPath("KIT_SHOT_LOGO")) {
            exportLogo(base);
        }
    }
    if (nanovg_ != nullptr) {
        view_.prepare(nanovg_, static_cast<float>(scale_), dt);
    }
    const auto width = static_cast<GLsizei>(pixelWidth());
    const auto height = static_cast<GLsizei>(pixelHeight());
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (nanovg_ == nullptr) {
        return; // no drawing context: the window stays black
    }
    const float w = view_.width();
    const float h = view_.height();
    // Drawing is in logical units and the last argument is pixels per unit: at a zoom of 1.5, a
    // view 400 units wide fills 600 pixels.
    nvgBeginFrame(nanovg_, w, h, static_cast<float>(scale_));
    view_.draw(nanovg_, dt);
    if (plugin_.resizable()) {
        nvgBeginPath(nanovg_);
        // Three diagonals that start 4, 8 and 12 units from the corner, all inside the 16 unit
        // square that leftPress treats as the grip.
        for (int i = 1; i <= 3; ++i) {
            const auto step = static_cast<float>(4 * i);
            nvgMoveTo(nanovg_, w - step, h - 2);
            nvgLineTo(nanovg_, w - 2, h - step);
        }
        nvgStrokeWidth(nanovg_, 1);
        nvgStrokeColor(nanovg_, themeColour(palette::grip));
        nvgStroke(nanovg_);
    }
    nvgEndFrame(nanovg_);
    // Measured before writeShots, so that reading pixels and writing files do not count as frame
    // cost and slow the animations.
    pacing_.addFrame(puglGetTime(world_) - now);
    writeShots();
}

void Window::writeShots() {
    ++frameCount_;
    if (frameCount_ == shotFrame) {
        if (const char* path = shotPath("KIT_SHOT")) {
            screenshot(path);
        }
    }
    if (shotFramesDir_) {
        screenshot(frameFile(*shotFramesDir_, frameCount_));
    }
    const auto shootAtSecond = [this](std::uint32_t& frames, bool on, const char* variable) {
        // The second frame in a row is shot, not the first.
        if (countFrames(frames, on, 2)) {
            if (const char* path = shotPath(variable)) {
                screenshot(path);
            }
        }
    };
    shootAtSecond(menuFrames_, view_.menuOpen(), "KIT_SHOT_MENU");
    shootAtSecond(helpFrames_, view_.helpMode(), "KIT_SHOT_HELP");
    shootAtSecond(editFrames_, view_.textEntryOpen(), "KIT_SHOT_EDIT");
    shootAtSecond(browserFrames_, browserState_.open, "KIT_SHOT_BROWSER");
    // The counters since an event stop once their last picture is taken.
    const auto since = [this](std::int32_t& frames, std::int32_t last, const char* variable, bool alsoFirst) {
        // A negative counter is idle. One set to 0 runs from the next frame: the layout counter
        // shoots at 1 and at 40, then returns to -1.
        if (frames < 0) {
            return;
        }
        ++frames;
        if (frames == last || (alsoFirst && frames == 1)) {
            if (const char* path = shotPath(variable)) {
                screenshot(path);
            }
        }
        if (frames >= last) {
            frames = -1;
        }
    };
    since(resizedFrames_, 1, "KIT_SHOT_RESIZED", true);
    since(layoutFrames_, secondLayoutShot, "KIT_SHOT_LAYOUT", true);
    since(dropFrames_, 1, "KIT_SHOT_DROP", true);
}

void Window::screenshot(const std::string& path) {
    const auto width = static_cast<int>(pixelWidth());
    const auto height = static_cast<int>(pixelHeight());
    std::vector<std::uint8_t> pixels = readPixels(width, height);
    writePng(path, width, height, pixels);
}

void Window::exportLogo(const std::string& basePath) {
    const std::span<const glyph::Command> logo = plugin_.logo();
    if (logo.empty()) {
        return;
    }
    const std::uint32_t accent = plugin_.theme().accent;
    // Written before the layer is tried, so the SVG exists even when the offscreen layer cannot be
    // made.
    writeFile(basePath + ".svg", glyph::logoSvg(logo, accent));

    constexpr int size = 256;
    Offscreen layer;
    if (!layer.begin(nanovg_, size, size)) {
        return;
    }
    // The first pass keeps a transparent background; the second fills the panel colour behind the
    // logo.
    for (const bool dark : {false, true}) {
        layer.bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        nvgBeginFrame(nanovg_, size, size, 1);
        if (dark) {
            nvgBeginPath(nanovg_);
            nvgRect(nanovg_, 0, 0, size, size);
            nvgFillColor(nanovg_, themeColour(palette::panel));
            nvgFill(nanovg_);
        }
        glyph::drawLogo(nanovg_, logo, themeColour(currentTheme().accent));
        // NanoVG queues its shapes until the frame ends, so the pixels are read after this and
        // while the layer is still bound.
        nvgEndFrame(nanovg_);
        std::vector<std::uint8_t> pixels = readPixels(size, size);
        layer.unbind();
        // NanoVG blends with premultiplied alpha; a PNG holds straight colour.
        unpremultiply(pixels);
        writePng(basePath + (dark ? "-dark.png" : ".png"), size, size, pixels);
    }
    layer.destroy();
}

} // namespace kit::ui
