#pragma once

#include <clap/plugin.h>

namespace kit {

/// The callbacks of the CLAP plug-in record and of the extensions the framework offers. None lets an
/// exception out: a failure answers false or null and leaves the plug-in as it was.
struct ClapCallbacks {
    static void install(clap_plugin& record) noexcept;
};

} // namespace kit
