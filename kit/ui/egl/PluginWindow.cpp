// Natively a plug-in has no editor window: the host finds no "clap.gui", and a zoom or size only waits in
// the state.

#include "kit/Plugin.h"

namespace kit {

const void* Plugin::editorExtension(std::string_view) noexcept {
    return nullptr;
}

void Plugin::closeEditor() {
    timerId_ = CLAP_INVALID_ID;
}

void Plugin::resizeEditorToZoom() {}

void Plugin::requestViewResize(std::uint32_t, std::uint32_t) {}

} // namespace kit
