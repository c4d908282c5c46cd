#pragma once

// A host record for products run in-process: it answers no extension and ignores every request.

#include "kit/ClapExtra.h"

#include <clap/host.h>

namespace qov::testing {

inline const clap_host* silentHost() {
    static const clap_host host{
        .clap_version = KIT_CLAP_VERSION_INIT,
        .host_data = nullptr,
        .name = "test",
        .vendor = "test",
        .url = "",
        .version = "1",
        .get_extension = [](const clap_host*, const char*) -> const void* { return nullptr; },
        .request_restart = [](const clap_host*) {},
        .request_process = [](const clap_host*) {},
        .request_callback = [](const clap_host*) {},
    };
    return &host;
}

} // namespace qov::testing
