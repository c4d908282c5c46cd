/*
 * Presents a CLAP plug-in's gui to a VST3 host as a plug-in view. Host calls arrive through two
 * function tables, find the view behind the interface pointer, and are passed on to the plug-in's
 * gui extension. The gui is made on first need, often before a parent window is known, and is
 * remade if the host then attaches with another window API. The view holds a reference on its
 * component until it is destroyed or told that the component is going; after that, calls that need
 * the gui fail. Resizing runs both ways, with a flag to recognise a host's answer to the plug-in's
 * own request.
 */
#include "kit/vst3/View.h"

#include "kit/vst3/Component.h"

#include <cstring>
#include <string_view>

namespace kit::vst3 {
namespace {

/// The window API that a gui made before attachment uses: the platform's own.
const char* nativeApi() noexcept {
#ifdef _WIN32
    return CLAP_WINDOW_API_WIN32;
#elif defined(__APPLE__)
    return CLAP_WINDOW_API_COCOA;
#else
    return CLAP_WINDOW_API_X11;
#endif
}

std::uint32_t extent(std::int32_t from, std::int32_t to) noexcept {
    // The subtraction is done in 64 bits because the distance between two 32-bit coordinates can
    // overflow 32 signed bits. An empty or reversed span gives 0.
    return to > from ? static_cast<std::uint32_t>(static_cast<std::int64_t>(to) - from) : 0;
}

} // namespace

// Compares the text, not the pointer, and knows all three types on every platform; whether one can
// be used here is left to the plug-in's is_api_supported(). Null stands for an unknown type.
const char* clapWindowApi(const char* platformType) noexcept {
    if (platformType == nullptr) {
        return nullptr;
    }
    const std::string_view type(platformType);
    if (type == V3_VIEW_PLATFORM_TYPE_HWND) {
        return CLAP_WINDOW_API_WIN32;
    }
    if (type == V3_VIEW_PLATFORM_TYPE_X11) {
        return CLAP_WINDOW_API_X11;
    }
    if (type == V3_VIEW_PLATFORM_TYPE_NSVIEW) {
        return CLAP_WINDOW_API_COCOA;
    }
    return nullptr;
}

// The functions behind both tables. They are static because the host calls them as plain functions
// with the interface pointer as first argument.
struct ViewCalls {
    // Works for either face, since the constructor stores the view's address in both.
    static View& of(void* face) noexcept { return *ownerOf<View>(face); }

    static v3_result V3_API query(void* face, const v3_tuid iid, void** object) {
        View& view = of(face);
        if (object == nullptr) {
            return invalidArgument;
        }
        *object = nullptr;
        // The base interface resolves to viewFace_ whichever face was asked, so that a host can
        // compare these pointers to tell whether two interfaces belong to one object.
        if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_plugin_view_iid)) {
            *object = &view.viewFace_;
        } else if (v3_tuid_match(iid, v3_plugin_view_content_scale_iid)) {
            *object = &view.scaleFace_;
        } else {
            return noInterface;
        }
        view.references_.fetch_add(1, std::memory_order_relaxed);
        return resultOk;
    }

    static std::uint32_t V3_API addRef(void* face) {
        return of(face).references_.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    static std::uint32_t V3_API release(void* face) {
        View* view = &of(face);
        // The release half publishes this thread's writes and the acquire half lets the last owner
        // see everyone's before deleting. The count is returned from the local because the view
        // may be gone by then.
        const std::uint32_t left = view->references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            delete view;
        }
        return left;
    }

    static v3_result V3_API isPlatformTypeSupported(void* face, const char* type) {
        const clap_plugin_gui* gui = of(face).gui();
        const char* api = clapWindowApi(type);
        return gui != nullptr && api != nullptr && gui->is_api_supported(of(face).plugin(), api, false)
                   ? resultTrue
                   : resultFalse;
    }

    static v3_result V3_API attached(void* face, void* parent, const char* type) {
        View& view = of(face);
        const char* api = clapWindowApi(type);
        if (parent == nullptr) {
            return invalidArgument;
        }
        const clap_plugin_gui* clapGui = view.gui();
        const bool supported =
            clapGui != nullptr && api != nullptr && clapGui->is_api_supported(view.plugin(), api, false);
        // A second attached() without a removed() between fails here, before ensureGui() could
        // tear down the gui in use.
        const clap_plugin_gui* ready = view.attached_ || !supported ? nullptr : view.ensureGui(api);
        if (ready == nullptr) {
            return resultFalse;
        }
        const clap_plugin* plugin = view.plugin();
        const clap_plugin_gui& gui = *ready;
        clap_window window{};
        window.api = api;
        // An X11 window is a number that the host passes inside the pointer, so it is converted
        // back; the other APIs pass a real pointer or handle.
        if (std::strcmp(api, CLAP_WINDOW_API_X11) == 0) {
            window.x11 = static_cast<clap_xwnd>(reinterpret_cast<std::uintptr_t>(parent));
        } else {
            window.ptr = parent;
        }
        if (!gui.set_parent(plugin, &window)) {
            return resultFalse;
        }
        // The host may have called onSize() before attaching, and a gui remade for this API would
        // not know that size, so it is applied again. It is only a wish: if the plug-in refuses
        // it, attaching still succeeds.
        if (view.hostRect_ && gui.can_resize(plugin)) {
            std::uint32_t width = extent(view.hostRect_->left, view.hostRect_->right);
            std::uint32_t height = extent(view.hostRect_->top, view.hostRect_->bottom);
            if (width > 0 && height > 0 && gui.adjust_size(plugin, &width, &height)) {
                gui.set_size(plugin, width, height);
            }
        }
        gui.show(plugin);
        view.attached_ = true;
        return resultOk;
    }

    /// False when it was not attached (a gui made for its sizes goes all the same).
    static v3_result V3_API removed(void* face) {
        View& view = of(face);
        // Read before the state is cleared below. gui() is null once the component has gone, and
        // the result is then false too.
        const bool wasAttached = view.attached_ && view.gui() != nullptr;
        if (wasAttached) {
            view.gui()->hide(view.plugin());
        }
        view.attached_ = false;
        view.destroyGui(); // takes the window out of the host's
        if (view.component_ != nullptr) {
            view.component_->dropMenu();
        }
        return wasAttached ? resultOk : resultFalse;
    }

    static v3_result V3_API onWheel(void*, float) { return resultFalse; }
    static v3_result V3_API onKey(void*, std::int16_t, std::int16_t, std::int16_t) { return resultFalse; }

    static v3_result V3_API getSize(void* face, v3_view_rect* rect) {
        View& view = of(face);
        if (rect == nullptr) {
            return invalidArgument;
        }
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        // Hosts may ask for the size before attaching, so the gui is made here if need be; null
        // accepts whichever API it already has.
        const clap_plugin_gui* gui = view.ensureGui(nullptr);
        if (gui == nullptr || !gui->get_size(view.plugin(), &width, &height)) {
            return resultFalse;
        }
        *rect = {0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
        return resultOk;
    }

    static v3_result V3_API onSize(void* face, v3_view_rect* rect) {
        View& view = of(face);
        if (rect == nullptr || rect->right < rect->left || rect->bottom < rect->top) {
            return invalidArgument;
        }
        // Stored before anything can fail, so that attached() can still apply it later.
        view.hostRect_ = *rect;
        const clap_plugin_gui* ready = view.ensureGui(nullptr);
        if (ready == nullptr) {
            return resultFalse;
        }
        const clap_plugin* plugin = view.plugin();
        const clap_plugin_gui& gui = *ready;
        std::uint32_t width = extent(rect->left, rect->right);
        std::uint32_t height = extent(rect->top, rect->bottom);
        // resize_view() may call back here before askFrameToResize() has returned. Passing the
        // same size on would re-enter the plug-in; a different size from the host still goes
        // through below.
        if (view.inResize_ && view.requested(width, height)) {
            return resultOk; // the plug-in asked for this size and takes it itself
        }
        if (!gui.can_resize(plugin)) {
            // A gui of fixed size ignores the new rectangle, and the host is not given an error
            // for it.
            return resultOk;
        }
        // adjust_size() changes width and height in place to a size that the plug-in can take, so
        // it has to come before set_size().
        if (!gui.adjust_size(plugin, &width, &height) || !gui.set_size(plugin, width, height)) {
            return resultFalse;
        }
        return resultOk;
    }

    static v3_result V3_API onFocus(void* face, v3_bool state) {
        View& view = of(face);
        if (state == 0 && view.component_ != nullptr) {
            view.component_->dropMenu();
        }
        return resultOk;
    }

    static v3_result V3_API setFrame(void* face, v3_plugin_frame** frame) {
        View& view = of(face);
        view.frame_ = frame;
#ifndef _WIN32
        if (view.component_ != nullptr) {
            v3_run_loop** loop = nullptr;
            // The host's run loop is an optional interface of the frame. The query hands over a
            // reference, dropped again after useFrameRunLoop(), so the component needs its own if
            // it keeps the loop.
            if (frame != nullptr && v3_cpp_obj_query_interface(frame, v3_run_loop_iid, &loop) == resultOk &&
                loop != nullptr) {
                view.component_->useFrameRunLoop(loop);
                v3_cpp_obj_unref(loop);
            } else {
                // With no frame, or one without a run loop, the component is told to stop using
                // the earlier loop.
                view.component_->useFrameRunLoop(nullptr);
            }
        }
#endif
        return resultOk;
    }

    static v3_result V3_API canResize(void* face) {
        View& view = of(face);
        const clap_plugin_gui* gui = view.ensureGui(nullptr);
        return gui != nullptr && gui->can_resize(view.plugin()) ? resultTrue : resultFalse;
    }

    static v3_result V3_API checkSizeConstraint(void* face, v3_view_rect* rect) {
        View& view = of(face);
        if (rect == nullptr || rect->right < rect->left || rect->bottom < rect->top) {
            return invalidArgument;
        }
        const clap_plugin_gui* ready = view.ensureGui(nullptr);
        if (ready == nullptr) {
            return resultFalse;
        }
        const clap_plugin* plugin = view.plugin();
        const clap_plugin_gui& gui = *ready;
        std::uint32_t width = extent(rect->left, rect->right);
        std::uint32_t height = extent(rect->top, rect->bottom);
        // A fixed-size gui answers with its current size instead of an adjusted one. For an 800 by
        // 600 gui, the rectangle 10, 10, 500, 400 comes back as 10, 10, 810, 610: the top left
        // corner stays and the other moves.
        const bool fits = gui.can_resize(plugin) ? gui.adjust_size(plugin, &width, &height)
                                                 : gui.get_size(plugin, &width, &height);
        if (!fits) {
            return resultFalse;
        }
        rect->right = rect->left + static_cast<std::int32_t>(width);
        rect->bottom = rect->top + static_cast<std::int32_t>(height);
        return resultOk;
    }

    static v3_result V3_API setContentScale(void* face, float factor) {
        View& view = of(face);
        // Written as a negation so that NaN, which fails every comparison, is refused as well.
        if (!(factor > 0)) {
            return invalidArgument;
        }
        const clap_plugin_gui* gui = view.ensureGui(nullptr);
        return gui != nullptr && gui->set_scale(view.plugin(), factor) ? resultOk : resultFalse;
    }

    // Shared by both tables, so either face counts references on the same view.
    static constexpr v3_funknown unknown{query, addRef, release};
};

namespace {

// The entries are matched by position, so they must follow the interface's own order. onKey stands
// twice, for key down and key up.
const v3_plugin_view_cpp viewTable{
    ViewCalls::unknown,
    {ViewCalls::isPlatformTypeSupported, ViewCalls::attached, ViewCalls::removed, ViewCalls::onWheel,
     ViewCalls::onKey, ViewCalls::onKey, ViewCalls::getSize, ViewCalls::onSize, ViewCalls::onFocus,
     ViewCalls::setFrame, ViewCalls::canResize, ViewCalls::checkSizeConstraint},
};

const v3_plugin_view_content_scale_cpp scaleTable{
    ViewCalls::unknown,
    {ViewCalls::setContentScale},
};

} // namespace

View::View(Component& component)
    : viewFace_{&viewTable, this}, scaleFace_{&scaleTable, this}, component_(&component) {
    // Keeps the component alive while the view can call it; the matching release is in the
    // destructor or in componentGone(), whichever comes first.
    component.addRef();
}

View::~View() {
    // The gui goes first, since destroying it needs the plug-in that component_ leads to. The
    // release comes last because it may end the component. After componentGone() there is nothing
    // left to undo.
    destroyGui();
    if (component_ != nullptr) {
        component_->viewRemoved(this);
        component_->useFrameRunLoop(nullptr);
        component_->release();
    }
}

const clap_plugin* View::plugin() const noexcept {
    return component_ != nullptr ? component_->plugin() : nullptr;
}

const clap_plugin_gui* View::gui() const noexcept {
    return component_ != nullptr && component_->plugin() != nullptr ? component_->gui() : nullptr;
}

// Returns the gui extension with a gui made, or null. A null `api` accepts any existing gui, while
// a named one must match: a gui made by getSize() survives attached() only if both use the same
// API.
const clap_plugin_gui* View::ensureGui(const char* api) noexcept {
    const clap_plugin_gui* clapGui = gui();
    if (clapGui == nullptr) {
        return nullptr;
    }
    if (api_ != nullptr && (api == nullptr || std::strcmp(api, api_) == 0)) {
        return clapGui;
    }
    // Whatever exists was made for another API and must go before create() is called again; with
    // no gui this does nothing.
    destroyGui();
    // Made before it is attached: the platform's own API, or else the one that the plug-in prefers.
    const char* wanted = api;
    if (wanted == nullptr) {
        wanted = nativeApi();
        const char* preferred = nullptr;
        bool floating = false;
        // The preference counts only if it can be embedded. Otherwise the native API is tried all
        // the same, and create() has the last word.
        if (!clapGui->is_api_supported(plugin(), wanted, false) && clapGui->get_preferred_api != nullptr &&
            clapGui->get_preferred_api(plugin(), &preferred, &floating) && preferred != nullptr &&
            !floating) {
            wanted = preferred;
        }
    }
    if (!clapGui->create(plugin(), wanted, false)) {
        return nullptr;
    }
    // Set only after create() has succeeded, because a non-null api_ is what tells the other
    // methods that a gui exists.
    api_ = wanted;
    return clapGui;
}

void View::destroyGui() noexcept {
    if (api_ != nullptr && gui() != nullptr) {
        gui()->destroy(plugin());
    }
    // Cleared even when the plug-in can no longer be reached, so that a second call does nothing.
    api_ = nullptr;
    attached_ = false;
}

// Cuts the view off from its component while the host may still hold it. The gui is destroyed
// while the plug-in can be reached, and component_ is cleared before the release, so that nothing
// the release sets off finds the old pointer here.
void View::componentGone() noexcept {
    destroyGui();
    Component* component = component_;
    component_ = nullptr;
    frame_ = nullptr;
    if (component != nullptr) {
        component->release();
    }
}

bool View::askFrameToResize(std::uint32_t width, std::uint32_t height) noexcept {
    if (frame_ == nullptr || !attached_) {
        return false;
    }
    v3_view_rect rect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    // The flag and the size must be in place before the call, as the host may answer with onSize()
    // from inside resize_view(). An onSize() that comes after the return is treated as an ordinary
    // host resize.
    inResize_ = true;
    requestedWidth_ = width;
    requestedHeight_ = height;
    // The host knows the view by the address of its table pointer, which is why viewFace_ is
    // passed and not the view itself.
    const bool accepted = v3_cpp_obj(frame_)->resize_view(
                              frame_, reinterpret_cast<v3_plugin_view**>(&viewFace_), &rect) == resultOk;
    inResize_ = false;
    return accepted;
}

} // namespace kit::vst3
