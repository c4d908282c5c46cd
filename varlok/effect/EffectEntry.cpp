// What the effect's module tells the host: its descriptor, its logo and how to create it.

#include "kit/ClapExtra.h"
#include "varlok/effect/VarlokFx.h"

#include <array>
#include <clap/plugin-features.h>

namespace qov {
namespace {

const char* features[]{CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_DISTORTION,
                       CLAP_PLUGIN_FEATURE_STEREO, nullptr};

const clap_plugin_descriptor descriptor{
    .clap_version = KIT_CLAP_VERSION_INIT,
    .id = "com.zentu.varlok-fx",
    .name = "Varlok FX",
    .vendor = "Zentu",
    .url = "https://zentu.example",
    .manual_url = "",
    .support_url = "",
    .version = "0.9.0",
    .description = "Distorts kicks for hardtekk, hardcore and gabber",
    .features = features,
};

using kit::glyph::Command;
using kit::glyph::CommandKind;

/// A wave clipped flat at the top and at the bottom, with a short gap in the bottom flat.
constexpr std::array<Command, 9> logo{{
    {CommandKind::Move, 0.08f, 0.50f},
    {CommandKind::Cubic, 0.20f, 0.24f, 0.11f, 0.36f, 0.15f, 0.24f},
    {CommandKind::Line, 0.38f, 0.24f},
    {CommandKind::Cubic, 0.50f, 0.50f, 0.43f, 0.24f, 0.47f, 0.36f},
    {CommandKind::Cubic, 0.62f, 0.76f, 0.53f, 0.64f, 0.57f, 0.76f},
    {CommandKind::Line, 0.67f, 0.76f},
    {CommandKind::Move, 0.75f, 0.76f},
    {CommandKind::Line, 0.80f, 0.76f},
    {CommandKind::Cubic, 0.92f, 0.50f, 0.85f, 0.76f, 0.89f, 0.64f},
}};

} // namespace

const clap_plugin_descriptor& effectDescriptor() {
    return descriptor;
}

} // namespace qov

const kit::ProductInfo& kit::product() {
    static const ProductInfo info{
        .descriptor = &qov::effectDescriptor(),
        .create = [](const clap_host* host) -> Plugin* {
            auto* plugin = new qov::VarlokFx(host);
            plugin->setTheme(ui::findTheme("ambro"));
            plugin->setLogo(qov::logo);
            plugin->setKind(PluginKind::EffectWithNotes);
            return plugin;
        },
    };
    return info;
}
