#pragma once

#include "kit/vst3/Vst3Extra.h"

#include <clap/plugin-factory.h>
#include <travesty/factory.h>
#include <vector>

namespace kit::vst3 {

/// The module's one VST3 factory: a class for each plug-in that the CLAP factory lists, with the class id
/// made from the CLAP id. It opens the CLAP entry when first asked for and closes it when the module is left
/// with no object alive.
class Factory {
public:
    static Factory& instance() noexcept;

    /// [main-thread] Opens the CLAP entry (once) and lists the classes; false when the entry fails.
    bool open();
    /// [main-thread] Closes the CLAP entry, unless objects still live.
    void close() noexcept;
    /// The object pointer that the host holds, with a reference added.
    void* acquire() noexcept;

private:
    friend struct FactoryCalls;

    struct Entry {
        v3_tuid classId{};
        const clap_plugin_descriptor* descriptor = nullptr;
    };

    Factory() = default;
    const Entry* find(const v3_tuid classId) const noexcept;
    const Entry* at(std::int32_t index) const noexcept;

    Face<Factory> face_{nullptr, this};
    bool open_ = false;
    const clap_plugin_factory* clapFactory_ = nullptr;
    std::vector<Entry> entries_;
};

} // namespace kit::vst3
