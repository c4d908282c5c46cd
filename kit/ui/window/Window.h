#pragma once

#include "kit/Geometry.h"
#include "kit/ui/BrowserState.h"
#include "kit/ui/View.h"

#include <cstdint>
#include <memory>
#include <nanovg.h>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <pugl/pugl.h>
}

namespace kit {
class Plugin;
}

namespace kit::ui {

struct DropSupport;
struct ButtonWatch;

/// [main-thread] The editor as the host sees it: a pugl child window in the host's window with an OpenGL 3.3
/// core context, NanoVG with the embedded fonts, and the View that it fills, draws once a frame and feeds
/// with input. It keeps what must outlive a rebuild of the tree: the preset browser's state, the values the
/// redraw test compares, the frame pacing figures and the screenshot switches.
///
/// Everything runs on the host's main thread: the CLAP gui calls, the host timer (idle) and the window's
/// events. A resize or rebuild asked for while an event or a widget's callback is being handled waits until
/// it returns, so no widget is deleted under its own handler.
class Window {
public:
    Window(Plugin& plugin, double scale);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// The logical size times the zoom, rounded.
    [[nodiscard]] std::uint32_t pixelWidth() const;
    [[nodiscard]] std::uint32_t pixelHeight() const;
    /// A resizable editor is kept at least its minimum size; a fixed one at its one size.
    void adjustSize(std::uint32_t& width, std::uint32_t& height) const;
    /// False for a size that adjustSize would change. A new size is told to the plug-in and rebuilds the
    /// tree.
    bool setSize(std::uint32_t width, std::uint32_t height);
    /// The zoom; the tree stays, as its logical size does.
    void setScale(double scale);
    /// Realizes the window inside the host's (an HWND); false when that fails.
    bool setParent(void* parent);
    void show();
    void hide();
    /// The 16 ms host timer: window events, a pending file dialog, a rebuild, and a redraw when needed.
    void idle();

    [[nodiscard]] View& view() noexcept { return view_; }
    [[nodiscard]] BrowserState& browserState() noexcept { return browserState_; }
    [[nodiscard]] double scale() const noexcept { return scale_; }
    [[nodiscard]] bool realized() const noexcept { return realized_; }
    /// Null before realize, after unrealize and without usable OpenGL.
    [[nodiscard]] NVGcontext* nanoVg() const noexcept { return nanovg_; }
    /// The native window (an HWND), or null before realize.
    [[nodiscard]] void* nativeWindow() const;
    [[nodiscard]] std::uint32_t frameCount() const noexcept { return frameCount_; }
    [[nodiscard]] std::uint32_t divider() const noexcept { return pacing_.divider; }

private:
    /// The frame pacing: a smoothed frame cost decides whether animations redraw every tick or every second.
    struct Pacing {
        double averageCost = 0;
        bool measured = false;
        std::uint32_t divider = 1;
        void addFrame(double cost);
    };

    static PuglStatus onPuglEvent(PuglView* view, const PuglEvent* event);
    void handleEvent(const PuglEvent& event);
    void rebuild();
    void drawFrame();
    void writeShots();
    void screenshot(const std::string& path);
    void exportLogo(const std::string& basePath);
    void acceptFiles();
    void realize();
    void unrealize();
    void keyPress(const PuglKeyEvent& key);
    void leftPress(Point at, Modifiers modifiers, double now);
    void leftRelease();
    void rightRelease(Point at, Modifiers modifiers);
    /// An entry, a menu, help mode or a widget that wants the editing keys is open: keys must come here.
    [[nodiscard]] bool wantsKeyboard() const;
    void releaseFocusWhenIdle();
    void buttonLost();
    void applySize(std::uint32_t width, std::uint32_t height);
    /// Runs a handler; on leaving the outermost one, a size asked for meanwhile is applied.
    template <class Body> void handling(Body&& body);
    [[nodiscard]] bool parametersChanged() const;
    [[nodiscard]] Point toUnits(double x, double y) const;

    Plugin& plugin_;
    View view_;
    double scale_;
    PuglWorld* world_ = nullptr;
    PuglView* puglView_ = nullptr;
    NVGcontext* nanovg_ = nullptr;
    bool realized_ = false;
    double lastFrameTime_ = 0;
    double lastPressTime_ = -1;
    Point lastPressPoint_;
    std::uint32_t frameCount_ = 0;
    std::uint32_t tickCount_ = 0;
    Pacing pacing_;
    double secondStart_ = 0;
    std::uint32_t framesThisSecond_ = 0;
    std::uint32_t busiestSecond_ = 0;
    std::uint32_t menuFrames_ = 0;
    std::uint32_t helpFrames_ = 0;
    std::uint32_t editFrames_ = 0;
    std::uint32_t browserFrames_ = 0;
    std::int32_t resizedFrames_ = -1;
    std::int32_t layoutFrames_ = -1;
    std::int32_t dropFrames_ = -1;
    std::uint32_t generation_ = 0;
    bool logoExported_ = false;
    std::optional<std::string> shotFramesDir_;
    bool dirty_ = true;
    bool resizing_ = false;
    Point gripOffset_;
    bool focused_ = false; ///< the window took the keyboard; forgotten when the focus goes elsewhere
    std::vector<double> cachedValues_;
    BrowserState browserState_;
    DropSupport* dropSupport_ = nullptr;
    ButtonWatch* buttonWatch_ = nullptr;
    bool inDialog_ = false;
    /// How deep the window is inside event handlers and widget callbacks.
    int handlingDepth_ = 0;
    struct PixelSize {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };
    std::optional<PixelSize> pendingSize_;
    /// Cleared by the destructor: a modal dialog that returns into a deleted window finds out here.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace kit::ui
