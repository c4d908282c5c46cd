#pragma once

#include "kit/Result.h"
#include "tools/host/Library.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testhost {

/// A plug-in module reached only through its exported `clap_entry`, as a DAW reaches it. Loading calls
/// the entry's init with the module's path and fetches the plug-in factory; destruction calls deinit and
/// unloads the library. Every instance made from it must be gone first.
class Module {
public:
    /// [main-thread] Errors: "cannot find the module FILE", "cannot load FILE: <reason>", "FILE has no
    /// clap_entry", "FILE is built for CLAP x.y.z", "the init of FILE failed", "FILE has no plug-in factory".
    static kit::Result<std::unique_ptr<Module>> load(std::string_view pathUtf8);

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module();

    /// The absolute path that init received.
    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    [[nodiscard]] const clap_plugin_entry& entry() const noexcept { return *entry_; }
    [[nodiscard]] const clap_plugin_factory& factory() const noexcept { return *factory_; }
    /// Every descriptor that the factory lists, in its order; null entries are skipped.
    [[nodiscard]] std::vector<const clap_plugin_descriptor*> descriptors() const;
    /// The descriptor with that id, or null.
    [[nodiscard]] const clap_plugin_descriptor* find(std::string_view pluginId) const;

private:
    Module() = default;

    std::string path_;
    Library library_;
    const clap_plugin_entry* entry_ = nullptr;
    const clap_plugin_factory* factory_ = nullptr;
    bool initialised_ = false;
};

} // namespace testhost
