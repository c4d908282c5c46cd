/*
 * Runs the editor inside the host's window: a tree of widgets in view_, measured in units, shown
 * in a pugl window whose pixels are units times scale_. The host's timer drives idle, which
 * handles events, opens a requested file dialog, rebuilds the tree when the plug-in's view
 * generation changes and posts a redraw when one is due. Pugl events, file drops and lost buttons
 * go through handling, which counts its depth so that a resize asked for by a widget waits until
 * no handler runs. setParent has to succeed before the window can be shown or take files.
 */
#include "kit/ui/window/Window.h"

#include "kit/NumberText.h"
#include "kit/Plugin.h"
#include "kit/ui/Credit.h"
#include "kit/ui/win32/Native.h"
#include "kit/ui/window/Chrome.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

extern "C" {
#include <pugl/gl.h>
}

namespace kit::ui {
namespace {

// Descriptor fields may be null, which a std::string cannot be built from.
std::string text(const char* value) {
    return value != nullptr ? value : "";
}

// Rounds to the nearest pixel, halves upwards: 33 units at a scale of 1.5 are 49.5 and give 50.
std::uint32_t toPixels(float units, double scale) {
    return static_cast<std::uint32_t>(std::lround(static_cast<double>(units) * scale));
}

} // namespace

// Builds the widget tree, then a pugl view that is set up but not yet realized; setParent does
// that. All hints have to be set before then, as the native window and its OpenGL context are made
// from them.
Window::Window(Plugin& plugin, double scale)
    : plugin_(plugin), view_(plugin.viewSize().width, plugin.viewSize().height), scale_(scale) {
    const clap_plugin_descriptor& descriptor = plugin.descriptor();
    view_.setHelpCard(text(descriptor.name), plugin.description(), text(descriptor.version),
                      creditLine(text(descriptor.vendor)));
    // NaN equals nothing, so parametersChanged reports a change for as long as an entry has not
    // been given a real value.
    cachedValues_.assign(plugin.params().size(), std::numeric_limits<double>::quiet_NaN());
    if (const char* folder = std::getenv("KIT_SHOT_FRAMES")) {
        shotFramesDir_ = folder;
    }
    rebuild();

    world_ = puglNewWorld(PUGL_MODULE, 0);
    if (world_ == nullptr) {
        return; // setParent then fails, and the host is told
    }
    puglView_ = puglNewView(world_);
    if (puglView_ == nullptr) {
        return;
    }
    // onPuglEvent gets back to this object through the handle.
    puglSetHandle(puglView_, this);
    puglSetBackend(puglView_, puglGlBackend());
    puglSetEventFunc(puglView_, &Window::onPuglEvent);
    puglSetWindowTitle(puglView_, descriptor.name != nullptr ? descriptor.name : "");
    const auto width = static_cast<PuglSpan>(pixelWidth());
    const auto height = static_cast<PuglSpan>(pixelHeight());
    puglSetSizeHint(puglView_, PUGL_DEFAULT_SIZE, width, height);
    puglSetSize(puglView_, width, height);
    // The editor draws its own grip: the native window itself is not resizable.
    puglSetViewHint(puglView_, PUGL_RESIZABLE, PUGL_FALSE);
    puglSetViewHint(puglView_, PUGL_DOUBLE_BUFFER, PUGL_TRUE);
    // No waiting for the vertical sync: a swap that waits would hold up the thread the host calls
    // us on.
    puglSetViewHint(puglView_, PUGL_SWAP_INTERVAL, 0);
    // NanoVG fills concave shapes and paths with holes by way of the stencil buffer.
    puglSetViewHint(puglView_, PUGL_STENCIL_BITS, 8);
    puglSetViewHint(puglView_, PUGL_CONTEXT_VERSION_MAJOR, 3);
    puglSetViewHint(puglView_, PUGL_CONTEXT_VERSION_MINOR, 3);
    puglSetViewHint(puglView_, PUGL_USE_COMPAT_PROFILE, PUGL_FALSE);
}

Window::~Window() {
    // An open entry commits and a widget that holds the pointer ends its gesture: the host sees every
    // gesture end. The plug-in's members still exist (CLAP destroy closes the editor first).
    handling([&] {
        view_.clear(view_.width(), view_.height());
        plugin_.endAllEdits();
    });
    // A size still waiting for a handler to end has no tree left to apply to.
    pendingSize_.reset();
    *alive_ = false;
    if (std::getenv("KIT_SHOT") != nullptr) {
        const std::string line = "   frames: " + std::to_string(busiestSecond_) +
                                 " in the busiest second, a frame every " + std::to_string(pacing_.divider) +
                                 " tick(s), " + formatNumber("%.2f", pacing_.averageCost * 1000) +
                                 " ms each\n";
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
    // Both are subclasses of the native window, so they come off while it still exists.
    removeDropSupport(std::exchange(dropSupport_, nullptr));
    removeButtonWatch(std::exchange(buttonWatch_, nullptr));
    // Only a focus that is really ours is handed back; otherwise closing the editor would pull it
    // away from another window.
    if (focused_ && holdsKeyboardFocus(nativeWindow())) {
        handFocusToParent(nativeWindow());
    }
    focused_ = false;
    if (puglView_ != nullptr) {
        // Sends the unrealize event, which deletes the layers and NanoVG while the OpenGL context exists.
        puglFreeView(puglView_);
    }
    if (world_ != nullptr) {
        puglFreeWorld(world_);
    }
}

// --- Size and placement -----------------------------------------------------------------------------------

std::uint32_t Window::pixelWidth() const {
    return toPixels(view_.width(), scale_);
}

std::uint32_t Window::pixelHeight() const {
    return toPixels(view_.height(), scale_);
}

// A window that is not resizable answers with its present size, whatever was asked. Otherwise each
// side is raised to its minimum and has no upper limit: with a minimum of 600 x 400 units at a
// scale of 1.5, 800 x 700 pixels become 900 x 700.
void Window::adjustSize(std::uint32_t& width, std::uint32_t& height) const {
    if (!plugin_.resizable()) {
        width = pixelWidth();
        height = pixelHeight();
        return;
    }
    const ViewSize minimum = plugin_.minimumViewSize();
    width = std::max(width, toPixels(minimum.width, scale_));
    height = std::max(height, toPixels(minimum.height, scale_));
}

// Takes a size only if adjustSize leaves it as it is. True can also mean that the size is stored
// and applied when the outermost handler ends.
bool Window::setSize(std::uint32_t width, std::uint32_t height) {
    std::uint32_t adjustedWidth = width;
    std::uint32_t adjustedHeight = height;
    adjustSize(adjustedWidth, adjustedHeight);
    if (adjustedWidth != width || adjustedHeight != height) {
        return false;
    }
    if (handlingDepth_ > 0) {
        // The tree is rebuilt once the handler that asked returns: its widget must not go under it.
        pendingSize_ = PixelSize{width, height};
        return true;
    }
    applySize(width, height);
    return true;
}

void Window::applySize(std::uint32_t width, std::uint32_t height) {
    if (width == pixelWidth() && height == pixelHeight()) {
        return;
    }
    // Back from pixels to units: 900 pixels at a scale of 1.5 are 600 units.
    const ViewSize units{static_cast<float>(width / scale_), static_cast<float>(height / scale_)};
    // The plug-in and the view both get the new size before rebuild, which lays the widgets out
    // from the view's width and height.
    plugin_.setViewSize(units);
    view_.clear(units.width, units.height);
    rebuild();
    dirty_ = true;
    resizedFrames_ = 0;
    if (puglView_ != nullptr) {
        puglSetSize(puglView_, width, height);
    }
}

// The size in units stays, so the tree is kept and only the pixels change.
void Window::setScale(double scale) {
    scale_ = scale;
    dirty_ = true;
    if (puglView_ != nullptr) {
        puglSetSize(puglView_, pixelWidth(), pixelHeight());
    }
}

// Creates the native window as a child of the host's. It fails when the constructor got no pugl
// view and when the window is already realized.
bool Window::setParent(void* parent) {
    if (puglView_ == nullptr || realized_) {
        return false;
    }
    puglSetParentWindow(puglView_, reinterpret_cast<PuglNativeView>(parent));
    if (puglRealize(puglView_) != PUGL_SUCCESS) {
        return false;
    }
    realized_ = true;
    // This and the button watch need the native window, which exists only after puglRealize.
    acceptFiles();
    buttonWatch_ = installButtonWatch(nativeWindow(), [this] { buttonLost(); });
    return true;
}

void Window::show() {
    if (realized_) {
        puglShow(puglView_);
    }
}

void Window::hide() {
    if (realized_) {
        puglHide(puglView_);
    }
}

void* Window::nativeWindow() const {
    return puglView_ != nullptr ? reinterpret_cast<void*>(puglGetNativeView(puglView_)) : nullptr;
}

// --- Idle step and rebuild --------------------------------------------------------------------------------

void Window::idle() {
    // Ticks that arrive from inside the dialog's loop, or from inside a handler, do nothing.
    if (inDialog_ || handlingDepth_ > 0) {
        return;
    }
    if (realized_) {
        // A timeout of 0 handles the events that are waiting and returns at once.
        puglUpdate(world_, 0);
    }
    if (std::optional<FileRequest> request = view_.takeFileRequest(); request && realized_) {
        // The dialog runs its own message loop, in which the host's timer goes on ticking; the
        // flag makes those ticks return at the top.
        inDialog_ = true;
        // A copy of its own, since the member is gone if the host closes the editor while the
        // dialog is up. It is checked before anything of this object is touched.
        const std::shared_ptr<bool> alive = alive_;
        const std::optional<std::filesystem::path> chosen = openFileDialog(nativeWindow(), request->filter);
        if (!*alive) {
            return; // the editor was closed while the dialog was up
        }
        inDialog_ = false;
        if (chosen) {
            handling([&] {
                // The callback's parameter changes are put between beginEdit and endAllEdits, as
                // with dropped files.
                plugin_.beginEdit();
                if (request->callback) {
                    request->callback(*chosen);
                }
                plugin_.endAllEdits();
            });
            dirty_ = true;
        }
    }
    ++tickCount_;
    if (plugin_.viewGeneration() != generation_) {
        view_.clear(view_.width(), view_.height());
        rebuild();
        dirty_ = true;
        layoutFrames_ = 0;
    }
    if (!realized_ || !puglGetVisible(puglView_)) {
        return;
    }
    // Animation alone redraws only on every divider-th tick, with a divider of 2 on every second
    // one. The other reasons below do not wait for it.
    const bool animate = view_.animating() && tickCount_ % pacing_.divider == 0;
    if (dirty_ || shotFramesDir_ || animate || parametersChanged()) {
        puglPostRedisplay(puglView_);
    }
}

// Compares the plug-in's present values with cachedValues_. The second bound is there because the
// cache got its length once, in the constructor.
bool Window::parametersChanged() const {
    const auto definitions = plugin_.params().definitions();
    for (std::size_t i = 0; i < definitions.size() && i < cachedValues_.size(); ++i) {
        const double value = plugin_.params().value(definitions[i].id);
        // A NaN on either side differs from everything, itself included.
        if (!(value == cachedValues_[i])) {
            return true;
        }
    }
    return false;
}

// Only adds widgets, so the view has to be empty: callers clear it first, and in the constructor
// it is new.
void Window::rebuild() {
    // Noted before the widgets are built: if buildView itself moves the generation on, the next
    // idle step sees the difference and rebuilds again.
    generation_ = plugin_.viewGeneration();
    const float w = view_.width();
    const float h = view_.height();
    const bool presets = !plugin_.factoryPresets().empty();
    addHeader(view_, plugin_, {0, 0, w, 48});
    if (presets) {
        // Leaves 128 units free at the right: at a width of 900 the bar is 540 wide and runs from
        // 232 to 772.
        addPresetBar(view_, plugin_, browserState_, {232, 8, w - 360, 32});
    }
    plugin_.buildView(view_);
    if (presets) {
        // Last, so that the open browser lies over everything.
        addPresetBrowser(view_, plugin_, browserState_, {16, 48, w - 32, h - 64});
    }
}

// --- Files ------------------------------------------------------------------------------------------------

void Window::acceptFiles() {
    removeDropSupport(std::exchange(dropSupport_, nullptr));
    DropCallbacks callbacks;
    callbacks.over = [this](double x, double y, std::span<const std::filesystem::path> paths) {
        dirty_ = true;
        return view_.fileDragOver(toUnits(x, y), paths);
    };
    callbacks.leave = [this] {
        dirty_ = true;
        view_.clearFileTarget();
    };
    callbacks.drop = [this](double x, double y, std::span<const std::filesystem::path> paths) {
        // Stays false if the body throws, since handling swallows the exception; the files then
        // count as not taken.
        bool taken = false;
        handling([&] {
            plugin_.beginEdit();
            dirty_ = true;
            taken = view_.dropFiles(toUnits(x, y), paths);
            plugin_.endAllEdits();
        });
        if (taken) {
            dropFrames_ = 0;
        }
        return taken;
    };
    dropSupport_ = installDropSupport(nativeWindow(), std::move(callbacks));
}

// --- Handlers ---------------------------------------------------------------------------------------------

template <class Body> void Window::handling(Body&& body) {
    ++handlingDepth_;
    try {
        body();
    } catch (...) {
        // Out of memory in a handler: the event is lost, the editor stays.
    }
    --handlingDepth_;
    if (handlingDepth_ == 0 && pendingSize_) {
        // Emptied before it is applied, because applySize resizes the native window, which may
        // send events that come through here again.
        const PixelSize size = *std::exchange(pendingSize_, std::nullopt);
        applySize(size.width, size.height);
    }
}

PuglStatus Window::onPuglEvent(PuglView* view, const PuglEvent* event) {
    auto* self = static_cast<Window*>(puglGetHandle(view));
    if (self != nullptr && event != nullptr) {
        self->handling([&] { self->handleEvent(*event); });
    }
    return PUGL_SUCCESS;
}

// The watch calls this on every move without the left button, so it acts only when a press is
// still being followed: a widget holds the pointer, something is being dragged, or the grip is in
// use. It then ends that press like an ordinary release.
void Window::buttonLost() {
    if (view_.captured() != nullptr || view_.payload() || resizing_) {
        handling([&] {
            dirty_ = true;
            leftRelease();
        });
    }
}

// The inverse of toPixels without the rounding: pixel 75 at a scale of 1.5 is unit 50.
Point Window::toUnits(double x, double y) const {
    return {static_cast<float>(x / scale_), static_cast<float>(y / scale_)};
}

} // namespace kit::ui
