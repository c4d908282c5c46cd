/*
 * Brings a CLAP module up in a fixed order: open the library, find its entry, check it, run init,
 * fetch the factory. A failure at any step returns early, and the destructor of the half-built
 * Module undoes what had succeeded. The descriptor lookups rely on the factory pointers that load
 * has checked.
 */
#include "tools/host/Module.h"

#include "tools/host/Files.h"

#include <filesystem>

namespace testhost {
namespace {

std::string versionText(const clap_version& version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.revision);
}

} // namespace

kit::Result<std::unique_ptr<Module>> Module::load(std::string_view pathUtf8) {
    std::error_code error;
    const std::filesystem::path given = pathFromUtf8(pathUtf8);
    if (!std::filesystem::is_regular_file(given, error)) {
        return kit::failure("cannot find the module " + std::string(pathUtf8));
    }
    // dlopen searches the library path for a bare name, so hand it an absolute one.
    const std::filesystem::path absolute = std::filesystem::absolute(given, error);

    std::unique_ptr<Module> module(new Module());
    // If the absolute path cannot be worked out, the given one is used. The loader, init and the
    // error messages then share this one string.
    module->path_ = pathToUtf8(error ? given : absolute);
    auto library = Library::open(module->path_);
    if (!library) {
        return kit::failure(library.error());
    }
    module->library_ = std::move(*library);

    module->entry_ = static_cast<const clap_plugin_entry*>(module->library_.symbol("clap_entry"));
    const std::string& path = module->path_;
    if (module->entry_ == nullptr) {
        return kit::failure(path + " has no clap_entry");
    }
    const clap_plugin_entry& entry = *module->entry_;
    // Checking all three functions here lets later calls, the destructor's deinit included, go
    // without null tests.
    if (entry.clap_version.major != 1 || entry.init == nullptr || entry.deinit == nullptr ||
        entry.get_factory == nullptr) {
        return kit::failure(path + " is built for CLAP " + versionText(entry.clap_version));
    }
    if (!entry.init(path.c_str())) {
        return kit::failure("the init of " + path + " failed");
    }
    // Set before the factory is checked, so that a module without a usable factory still gets its
    // deinit.
    module->initialised_ = true;
    module->factory_ = static_cast<const clap_plugin_factory*>(entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (module->factory_ == nullptr || module->factory_->get_plugin_count == nullptr ||
        module->factory_->get_plugin_descriptor == nullptr || module->factory_->create_plugin == nullptr) {
        return kit::failure(path + " has no plug-in factory");
    }
    return module;
}

// The entry lives inside the library, so deinit must run first; library_ unloads only after this
// body, when the members are destroyed.
Module::~Module() {
    if (initialised_) {
        entry_->deinit();
    }
}

std::vector<const clap_plugin_descriptor*> Module::descriptors() const {
    std::vector<const clap_plugin_descriptor*> found;
    const std::uint32_t count = factory_->get_plugin_count(factory_);
    for (std::uint32_t index = 0; index < count; ++index) {
        // With skipped nulls the result can be shorter than the count, so a position in it is not
        // always a factory index.
        if (const clap_plugin_descriptor* descriptor = factory_->get_plugin_descriptor(factory_, index)) {
            found.push_back(descriptor);
        }
    }
    return found;
}

const clap_plugin_descriptor* Module::find(std::string_view pluginId) const {
    for (const clap_plugin_descriptor* descriptor : descriptors()) {
        if (descriptor->id != nullptr && pluginId == descriptor->id) {
            return descriptor;
        }
    }
    return nullptr;
}

} // namespace testhost
