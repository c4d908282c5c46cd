// What the host sees of the editor: the CLAP "clap.gui" and "clap.timer-support" extensions, and the
// members of Plugin that touch the window.

#include "kit/Plugin.h"
#include "kit/ui/window/Window.h"

#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>
#include <cstring>
#include <memory>
#include <utility>

namespace kit {

// The functions behind the two CLAP tables. Each finds its Plugin from the host's pointer and
// looks up window_ afresh, since there is no window before create or after destroy. They are
// noexcept, so an exception that got out would end the process: the calls that catch one report
// false instead, or just drop it when there is no result.
struct EditorCallbacks {
    // About 62 ticks a second, each of which runs one Window::idle.
    static constexpr std::uint32_t timerPeriodMs = 16;

    static Plugin& self(const clap_plugin* plugin) { return *Plugin::from(plugin); }
    static ui::Window* window(const clap_plugin* plugin) { return self(plugin).window_; }

    // Only a Win32 window embedded in the host's is supported; a floating one is refused.
    static bool isApiSupported(const clap_plugin*, const char* api, bool floating) noexcept {
        return api != nullptr && std::strcmp(api, CLAP_WINDOW_API_WIN32) == 0 && !floating;
    }

    static bool preferredApi(const clap_plugin*, const char** api, bool* floating) noexcept {
        if (api != nullptr) {
            *api = CLAP_WINDOW_API_WIN32;
        }
        if (floating != nullptr) {
            *floating = false;
        }
        return true;
    }

    // Builds the new window completely before the old one is replaced. If the constructor throws,
    // the old window and its timer stay as they were and the host gets false.
    static bool create(const clap_plugin* plugin, const char* api, bool floating) noexcept {
        if (!isApiSupported(plugin, api, floating)) {
            return false;
        }
        try {
            Plugin& p = self(plugin);
            auto fresh = std::make_unique<ui::Window>(p, p.uiScale_);
            // The old window goes once the new one is in place.
            delete std::exchange(p.window_, fresh.release());
            // One timer for however many creates.
            const auto* timers = p.hostExtension<clap_host_timer_support>(CLAP_EXT_TIMER_SUPPORT);
            // closeEditor resets the id, so the next create registers again. Create does not fail
            // when the host has no timer support or refuses the timer.
            if (p.timerId_ == CLAP_INVALID_ID && timers != nullptr && timers->register_timer != nullptr) {
                clap_id id = CLAP_INVALID_ID;
                if (timers->register_timer(p.host_, timerPeriodMs, &id)) {
                    // Stored only on success, so that a refused registration is tried again at the
                    // next create.
                    p.timerId_ = id;
                }
            }
            return true;
        } catch (...) {
            return false;
        }
    }

    // Without an open editor closeEditor finds no timer and no window, and does nothing.
    static void destroy(const clap_plugin* plugin) noexcept {
        try {
            self(plugin).closeEditor();
        } catch (...) {
        }
    }

    static bool setScale(const clap_plugin*, double) noexcept {
        return false; // the zoom is the plug-in's own
    }

    static bool getSize(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height) noexcept {
        const ui::Window* w = window(plugin);
        if (w == nullptr || width == nullptr || height == nullptr) {
            return false;
        }
        *width = w->pixelWidth();
        *height = w->pixelHeight();
        return true;
    }

    // Asks the plug-in and not the window, so it can be answered before create.
    static bool canResize(const clap_plugin* plugin) noexcept {
        try {
            return self(plugin).resizable();
        } catch (...) {
            return false;
        }
    }

    // Width and height change independently, so the ratio fields carry no meaning and are zero.
    static bool resizeHints(const clap_plugin* plugin, clap_gui_resize_hints* hints) noexcept {
        if (hints == nullptr || !canResize(plugin)) {
            return false;
        }
        *hints = {.can_resize_horizontally = true,
                  .can_resize_vertically = true,
                  .preserve_aspect_ratio = false,
                  .aspect_ratio_width = 0,
                  .aspect_ratio_height = 0};
        return true;
    }

    // Rewrites the host's proposal in place to the nearest size the window accepts; true also when
    // nothing had to change.
    static bool adjustSize(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height) noexcept {
        const ui::Window* w = window(plugin);
        if (w == nullptr || width == nullptr || height == nullptr) {
            return false;
        }
        try {
            w->adjustSize(*width, *height);
            return true;
        } catch (...) {
            return false;
        }
    }

    // Window::setSize refuses a size that adjustSize would have altered, so the host has to pass a
    // size that went through adjustSize.
    static bool setSize(const clap_plugin* plugin, std::uint32_t width, std::uint32_t height) noexcept {
        ui::Window* w = window(plugin);
        try {
            return w != nullptr && w->setSize(width, height);
        } catch (...) {
            return false;
        }
    }

    // Works once per window: Window::setParent refuses when the native window has already been
    // created.
    static bool setParent(const clap_plugin* plugin, const clap_window* parent) noexcept {
        ui::Window* w = window(plugin);
        try {
            return w != nullptr && parent != nullptr && w->setParent(parent->win32);
        } catch (...) {
            return false;
        }
    }

    // This and suggestTitle concern floating windows, which create refuses.
    static bool setTransient(const clap_plugin*, const clap_window*) noexcept { return false; }

    static void suggestTitle(const clap_plugin*, const char*) noexcept {}

    static bool show(const clap_plugin* plugin) noexcept {
        if (ui::Window* w = window(plugin)) {
            w->show();
        }
        return true;
    }

    static bool hide(const clap_plugin* plugin) noexcept {
        if (ui::Window* w = window(plugin)) {
            w->hide();
        }
        return true;
    }

    // The id is not looked at, as the plug-in registers a single timer. An exception costs this
    // one tick; the next runs as usual.
    static void onTimer(const clap_plugin* plugin, clap_id) noexcept {
        // The editor may be closed from inside its own idle step (in the dialog's loop): nothing here
        // touches it afterwards.
        if (ui::Window* w = window(plugin)) {
            try {
                w->idle();
            } catch (...) {
            }
        }
    }

    // The order has to be that of the members of clap_plugin_gui. getSize and adjustSize, or show
    // and hide, have the same signature, so the compiler would not notice a swap.
    static constexpr clap_plugin_gui gui{isApiSupported, preferredApi, create,       destroy,    setScale,
                                         getSize,        canResize,    resizeHints,  adjustSize, setSize,
                                         setParent,      setTransient, suggestTitle, show,       hide};
    static constexpr clap_plugin_timer_support timerSupport{onTimer};
};

// The tables are static, so the pointers stay valid for as long as the module is loaded. Null
// tells the caller that the id is not one of the editor's.
const void* Plugin::editorExtension(std::string_view id) noexcept {
    if (id == CLAP_EXT_GUI) {
        return &EditorCallbacks::gui;
    }
    if (id == CLAP_EXT_TIMER_SUPPORT) {
        return &EditorCallbacks::timerSupport;
    }
    return nullptr;
}

// Stops the ticks before the window goes. The id is reset even when the host offers no way to
// unregister.
void Plugin::closeEditor() {
    if (timerId_ != CLAP_INVALID_ID) {
        const auto* timers = hostExtension<clap_host_timer_support>(CLAP_EXT_TIMER_SUPPORT);
        if (timers != nullptr && timers->unregister_timer != nullptr) {
            timers->unregister_timer(host_, timerId_);
        }
    }
    timerId_ = CLAP_INVALID_ID;
    // window_ is null before the destructor runs, so a host call that arrives while the window is
    // torn down finds no window.
    delete std::exchange(window_, nullptr);
}

// The scale is set first, because the pixel size asked of the host is computed from it: 800 x 500
// units at a zoom of 1.5 ask for 1200 x 750.
void Plugin::resizeEditorToZoom() {
    if (window_ == nullptr) {
        return;
    }
    window_->setScale(uiScale_);
    if (const auto* gui = hostExtension<clap_host_gui>(CLAP_EXT_GUI); gui != nullptr && gui->request_resize) {
        gui->request_resize(host_, window_->pixelWidth(), window_->pixelHeight());
    }
}

// Adjusts the request first, so that the setSize at the end, which takes only sizes that need no
// adjusting, can accept it.
void Plugin::requestViewResize(std::uint32_t width, std::uint32_t height) {
    if (window_ == nullptr) {
        return;
    }
    window_->adjustSize(width, height);
    const auto* gui = hostExtension<clap_host_gui>(CLAP_EXT_GUI);
    // The host may call back into the editor from request_resize and even close it, hence the
    // second look at window_. If the host has already set this size, setSize changes nothing.
    if (gui != nullptr && gui->request_resize != nullptr && gui->request_resize(host_, width, height) &&
        window_ != nullptr) {
        window_->setSize(width, height);
    }
}

} // namespace kit
