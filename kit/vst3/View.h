#pragma once

#include "kit/vst3/Vst3Extra.h"

#include <atomic>
#include <clap/ext/gui.h>
#include <cstdint>
#include <optional>
#include <string>
#include <travesty/view.h>

namespace kit::vst3 {

class Component;

/// The editor as a VST3 plug-in view over the CLAP plug-in's gui. The gui is made on the first call that
/// needs it, since hosts ask for sizes before they attach; it is put in the host's window when attached,
/// taken out and destroyed when removed, and made again should the view be attached once more.
///
/// Sizes go both ways: the host's on_size becomes adjust_size and set_size; the plug-in's request_resize
/// becomes the frame's resize_view, during which the host calls on_size. [main-thread]
class View {
public:
    /// With one reference, holding one on the component.
    explicit View(Component& component);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    /// The object pointer that the host holds.
    [[nodiscard]] void* object() noexcept { return &viewFace_; }
    /// The component is terminating: the gui goes now, the view stays until the host lets go.
    void componentGone() noexcept;
    /// Asks the host's frame for this size; true when it agreed.
    bool askFrameToResize(std::uint32_t width, std::uint32_t height) noexcept;

private:
    friend struct ViewCalls;

    /// The gui, made for this window API (or for the platform's own when null, unless one exists) as needed;
    /// null when the plug-in has none or refuses.
    const clap_plugin_gui* ensureGui(const char* api) noexcept;
    void destroyGui() noexcept;
    const clap_plugin_gui* gui() const noexcept;
    const clap_plugin* plugin() const noexcept;
    bool requested(std::uint32_t width, std::uint32_t height) const noexcept {
        return width == requestedWidth_ && height == requestedHeight_;
    }

    Face<View> viewFace_;
    Face<View> scaleFace_;
    std::atomic<std::uint32_t> references_{1};
    Component* component_;
    v3_plugin_frame** frame_ = nullptr; ///< not held: the frame outlives the view
    const char* api_ = nullptr;         ///< the API the gui was made for, or null while there is none
    bool attached_ = false;
    bool inResize_ = false; ///< inside the frame's resize_view for the plug-in's own request
    std::uint32_t requestedWidth_ = 0;
    std::uint32_t requestedHeight_ = 0;
    std::optional<v3_view_rect> hostRect_; ///< the host's latest size, kept for the next attach
};

/// The CLAP window API for a VST3 platform type, or null.
const char* clapWindowApi(const char* platformType) noexcept;

} // namespace kit::vst3
