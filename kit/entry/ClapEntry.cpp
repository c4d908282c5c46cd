// The module's one exported symbol. Compiled into every module, beside the product that supplies
// `kit::product()`.

#include "kit/ClapExtra.h"
#include "kit/Plugin.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>
#include <cstring>

namespace {

// A constant table of captureless lambdas, which convert to the plain function pointers that CLAP
// expects. It announces one plug-in, so index 0 alone yields a descriptor.
constexpr clap_plugin_factory factory{
    [](const clap_plugin_factory*) noexcept -> std::uint32_t { return 1; },
    [](const clap_plugin_factory*, std::uint32_t index) noexcept -> const clap_plugin_descriptor* {
        return index == 0 ? kit::product().descriptor : nullptr;
    },
    [](const clap_plugin_factory*, const clap_host* host, const char* pluginId) noexcept {
        return kit::createPlugin(kit::product(), host, pluginId);
    },
};

} // namespace

// Initialisation succeeds without doing work, so there is nothing to undo at the end. The factory
// id is compared by content, after the null check that strcmp needs; an unknown id yields null.
extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry{
    KIT_CLAP_VERSION_INIT,
    [](const char*) noexcept { return true; },
    []() noexcept {},
    [](const char* factoryId) noexcept -> const void* {
        return factoryId != nullptr && std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory
                                                                                           : nullptr;
    },
};
