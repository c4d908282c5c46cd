#include "kit/Plugin.h"

#include <cstring>

namespace kit {

const clap_plugin* createPlugin(const ProductInfo& info, const clap_host* host,
                                const char* pluginId) noexcept {
    if (pluginId == nullptr || info.descriptor == nullptr ||
        std::strcmp(pluginId, info.descriptor->id) != 0) {
        return nullptr;
    }
    try {
        const Plugin* plugin = info.create(host);
        return plugin != nullptr ? plugin->clapPlugin() : nullptr;
    } catch (...) {
        return nullptr; // the product's allocation was freed as its constructor unwound
    }
}

} // namespace kit
