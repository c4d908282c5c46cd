// What the instrument's module tells the host: its descriptor, its logo and how to create it.

#include "kit/ClapExtra.h"
#include "varlok/instrument/Varlok.h"

#include <array>
#include <clap/plugin-features.h>

namespace qov {
namespace {

// CLAP hosts read this list up to the null pointer, so the null must stay last.
const char* features[]{CLAP_PLUGIN_FEATURE_INSTRUMENT,  CLAP_PLUGIN_FEATURE_DRUM,
                       CLAP_PLUGIN_FEATURE_SYNTHESIZER, CLAP_PLUGIN_FEATURE_DISTORTION,
                       CLAP_PLUGIN_FEATURE_STEREO,      nullptr};

// Hosts recognise a CLAP plugin by its id, so changing the id would leave saved songs looking for
// the old one. The host reads this through a pointer, which static storage keeps valid while the
// module is loaded.
const clap_plugin_descriptor descriptor{
    .clap_version = KIT_CLAP_VERSION_INIT,
    .id = "com.zentu.varlok",
    .name = "Varlok",
    .vendor = "Zentu",
    .url = "https://zentu.example",
    .manual_url = "",
    .support_url = "",
    .version = "0.9.0",
    .description = "Plays hardtekk, hardcore and gabber kicks into a distortion chain",
    .features = features,
};

using kit::glyph::Command;
using kit::glyph::CommandKind;

/// A kick's wave: a swing that grows and settles.
constexpr std::array<Command, 6> logo{{
    {CommandKind::Move, 0.08f, 0.50f},
    {CommandKind::Cubic, 0.16f, 0.50f, 0.09f, 0.06f, 0.15f, 0.06f},
    {CommandKind::Cubic, 0.28f, 0.50f, 0.17f, 0.94f, 0.27f, 0.94f},
    {CommandKind::Cubic, 0.46f, 0.50f, 0.30f, 0.12f, 0.44f, 0.12f},
    {CommandKind::Cubic, 0.68f, 0.50f, 0.48f, 0.82f, 0.66f, 0.82f},
    {CommandKind::Cubic, 0.92f, 0.50f, 0.71f, 0.30f, 0.89f, 0.30f},
}};

} // namespace

// The descriptor has internal linkage; this function is how code outside this file can reach it.
const clap_plugin_descriptor& instrumentDescriptor() {
    return descriptor;
}

} // namespace qov

const kit::ProductInfo& kit::product() {
    // Built on the first call and then shared, so the returned reference stays valid between
    // calls.
    static const ProductInfo info{
        .descriptor = &qov::instrumentDescriptor(),
        .create = [](const clap_host* host) -> Plugin* {
            // Theme, logo and kind are set before the pointer is handed out. Nothing here keeps or
            // deletes the plugin, so that falls to the caller.
            auto* plugin = new qov::Varlok(host);
            plugin->setTheme(ui::findTheme("ambro"));
            plugin->setLogo(qov::logo);
            plugin->setKind(PluginKind::Instrument);
            return plugin;
        },
    };
    return info;
}
