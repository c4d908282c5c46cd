/*
 * Opens a VST3 module, runs its entry function, takes its factory and copies the class list into
 * plain strings, so that later lookups need no call into the plug-in. Loading records each step it
 * completes in the object, and the destructor reads those records, so a load that stops halfway
 * undoes only what was done. The id and path helpers hold the differences between Windows and the
 * other platforms.
 */
#include "tools/host/Vst3Module.h"

#include "kit/vst3/Vst3Extra.h"
#include "tools/host/Files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace testhost {
namespace {

// The text ends at the first zero byte or at the array's end, because a value that fills its array
// has no terminator: 64 characters in an array of 64 come back as 64.
std::string field(const char* text, std::size_t capacity) {
    return std::string(text, strnlen(text, capacity));
}

} // namespace

std::string classIdText(const v3_tuid classId) {
    // The parameter is really a pointer, since array parameters decay, so the size must come from
    // this local array.
    std::uint8_t bytes[16];
    std::memcpy(bytes, classId, sizeof bytes);
#ifdef _WIN32
    // Memory bytes 12 05 29 24 become 24 29 05 12 and print as 24290512. The last eight bytes keep
    // their order.
    std::reverse(bytes, bytes + 4);
    std::reverse(bytes + 4, bytes + 6);
    std::reverse(bytes + 6, bytes + 8);
#endif
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t at = 0; at < sizeof bytes; ++at) {
        if (at == 4 || at == 6 || at == 8 || at == 10) {
            text += '-';
        }
        text += digits[bytes[at] >> 4];
        text += digits[bytes[at] & 15];
    }
    return text;
}

std::string vst3Binary(std::string_view bundleUtf8) {
    const std::filesystem::path bundle = pathFromUtf8(bundleUtf8);
    // The stem drops the extension, so Foo.vst3 gives Foo. The path is only composed here; load
    // checks that the file exists.
    const std::filesystem::path name = bundle.stem();
#ifdef _WIN32
    return pathToUtf8(bundle / "Contents" / "x86_64-win" / (name.native() + L".vst3"));
#else
    return pathToUtf8(bundle / "Contents" / "x86_64-linux" / (name.native() + ".so"));
#endif
}

kit::Result<std::unique_ptr<Vst3Module>> Vst3Module::load(std::string_view pathUtf8) {
    std::error_code error;
    std::filesystem::path path = pathFromUtf8(pathUtf8);
    if (std::filesystem::is_directory(path, error)) {
        path = pathFromUtf8(vst3Binary(pathUtf8));
    }
    if (!std::filesystem::is_regular_file(path, error)) {
        return kit::failure("cannot find the module " + std::string(pathUtf8));
    }
    const std::string file = pathToUtf8(std::filesystem::absolute(path, error));
    // From here on every early return destroys this object, and its destructor cleans up according
    // to entered_ and factory_.
    std::unique_ptr<Vst3Module> module(new Vst3Module());
    auto library = Library::open(file);
    if (!library) {
        return kit::failure(library.error());
    }
    module->library_ = std::move(*library);

    using Factory = void* (*)();
    const auto getFactory =
        reinterpret_cast<Factory>(const_cast<void*>(module->library_.symbol("GetPluginFactory")));
    if (getFactory == nullptr) {
        return kit::failure(file + " has no GetPluginFactory");
    }
#ifdef _WIN32
    // Optional on Windows.
    using Enter = bool (*)();
    if (const auto enter = reinterpret_cast<Enter>(const_cast<void*>(module->library_.symbol("InitDll")))) {
        if (!enter()) {
            return kit::failure("the module entry of " + file + " failed");
        }
        module->entered_ = true;
    }
#else
    // Mandatory elsewhere.
    using Enter = bool (*)(void*);
    const auto enter = reinterpret_cast<Enter>(const_cast<void*>(module->library_.symbol("ModuleEntry")));
    // The exit function is required before the entry function is called, so a module that was
    // entered can also be left.
    if (enter == nullptr || module->library_.symbol("ModuleExit") == nullptr) {
        return kit::failure(file + " has no module entry");
    }
    if (!enter(module->library_.handle())) {
        return kit::failure("the module entry of " + file + " failed");
    }
    // Set only after the entry function returned true; a refused entry is therefore never paired
    // with an exit call.
    module->entered_ = true;
#endif
    module->factory_ = static_cast<v3_plugin_factory**>(getFactory());
    if (module->factory_ == nullptr) {
        return kit::failure(file + " gave no factory");
    }
    // The factory points to an object whose first member is its function table, hence the double
    // pointer. Each call passes the object itself as the first argument.
    v3_plugin_factory_cpp* table = *reinterpret_cast<v3_plugin_factory_cpp**>(module->factory_);
    table->v1.get_factory_info(module->factory_, &module->info_);
    v3_plugin_factory_2** second = nullptr;
    const bool hasSecond = v3_cpp_obj_query_interface(module->factory_, v3_plugin_factory_2_iid, &second) ==
                               kit::vst3::resultOk &&
                           second != nullptr;
    const std::int32_t count = table->v1.num_classes(module->factory_);
    for (std::int32_t index = 0; index < count; ++index) {
        Vst3Class entry;
        if (hasSecond) {
            v3_class_info_2 info{};
            if (table->v2.get_class_info_2(module->factory_, index, &info) != kit::vst3::resultOk) {
                // A class whose info cannot be read is left out, so an index into classes_ may
                // differ from the factory's own index.
                continue;
            }
            std::memcpy(entry.classId, info.class_id, sizeof(v3_tuid));
            entry.category = field(info.category, sizeof info.category);
            entry.name = field(info.name, sizeof info.name);
            entry.subCategories = field(info.sub_categories, sizeof info.sub_categories);
            entry.vendor = field(info.vendor, sizeof info.vendor);
            entry.version = field(info.version, sizeof info.version);
            entry.sdkVersion = field(info.sdk_version, sizeof info.sdk_version);
            entry.cardinality = info.cardinality;
            entry.classFlags = info.class_flags;
        } else {
            v3_class_info info{};
            if (table->v1.get_class_info(module->factory_, index, &info) != kit::vst3::resultOk) {
                continue;
            }
            std::memcpy(entry.classId, info.class_id, sizeof(v3_tuid));
            entry.category = field(info.category, sizeof info.category);
            entry.name = field(info.name, sizeof info.name);
            entry.cardinality = info.cardinality;
        }
        module->classes_.push_back(entry);
    }
    if (hasSecond) {
        // A successful query adds a reference, which has to be given back here; factory_ keeps its
        // own until destruction.
        v3_cpp_obj_unref(second);
    }
    return module;
}

Vst3Module::~Vst3Module() {
    if (factory_ != nullptr) {
        // The factory's code lives in the module, so it is released before the exit function runs.
        // library_ is a member and outlives this body, which keeps the symbols below callable.
        v3_cpp_obj_unref(factory_);
    }
    if (!entered_) {
        return;
    }
#ifdef _WIN32
    if (const auto leave = reinterpret_cast<bool (*)()>(const_cast<void*>(library_.symbol("ExitDll")))) {
        leave();
    }
#else
    if (const auto leave = reinterpret_cast<bool (*)()>(const_cast<void*>(library_.symbol("ModuleExit")))) {
        leave();
    }
#endif
}

// The match is exact and the first of several equal names wins. The pointer leads into classes_
// and dies with the module.
const Vst3Class* Vst3Module::find(std::string_view name) const {
    for (const Vst3Class& entry : classes_) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace testhost
