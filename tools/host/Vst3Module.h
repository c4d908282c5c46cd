#pragma once

#include "kit/Result.h"
#include "tools/host/Library.h"

#include <memory>
#include <string>
#include <string_view>
#include <travesty/factory.h>
#include <vector>

namespace testhost {

/// One class that a VST3 factory lists, from its second class info.
struct Vst3Class {
    v3_tuid classId{};
    std::string category;
    std::string name;
    std::string subCategories;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
    std::int32_t cardinality = 0;
    std::uint32_t classFlags = 0;
};

/// A plug-in module reached through its VST3 entry points, as a VST3 host reaches it: loading calls InitDll
/// (Windows) or ModuleEntry (elsewhere) and takes the factory from GetPluginFactory; destruction gives the
/// factory back and calls ExitDll or ModuleExit. Every instance made from it must be gone first.
class Vst3Module {
public:
    /// [main-thread] A bundle's folder or the binary itself. Errors: "cannot find the module FILE",
    /// "cannot load FILE: <reason>", "FILE has no GetPluginFactory", "FILE has no module entry", "the module
    /// entry of FILE failed", "FILE gave no factory".
    static kit::Result<std::unique_ptr<Vst3Module>> load(std::string_view pathUtf8);

    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;
    ~Vst3Module();

    [[nodiscard]] v3_plugin_factory** factory() const noexcept { return factory_; }
    [[nodiscard]] const std::vector<Vst3Class>& classes() const noexcept { return classes_; }
    [[nodiscard]] const v3_factory_info& info() const noexcept { return info_; }
    /// Another symbol that the module exports, or null.
    [[nodiscard]] const void* symbol(const char* name) const { return library_.symbol(name); }
    /// The class with that name, or null.
    [[nodiscard]] const Vst3Class* find(std::string_view name) const;

private:
    Vst3Module() = default;

    Library library_;
    bool entered_ = false;
    v3_plugin_factory** factory_ = nullptr;
    v3_factory_info info_{};
    std::vector<Vst3Class> classes_;
};

/// A class id as hosts print it ("24290512-6bf1-5cef-8aaa-fa82777da52e"), read from this platform's memory
/// order, in which Windows swaps the first three groups' bytes.
std::string classIdText(const v3_tuid classId);

/// The binary inside a VST3 bundle for this platform: NAME.vst3/Contents/x86_64-win/NAME.vst3 on Windows,
/// NAME.vst3/Contents/x86_64-linux/NAME.so elsewhere.
std::string vst3Binary(std::string_view bundleUtf8);

} // namespace testhost
