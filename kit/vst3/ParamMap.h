#pragma once

#include <clap/ext/params.h>
#include <cstdint>
#include <travesty/edit_controller.h>
#include <utility>
#include <vector>

namespace kit::vst3 {

/// One CLAP parameter as VST3 sees it.
struct ParamEntry {
    clap_param_info info{};
    v3_param_id vstId = 0;  ///< the CLAP id with bit 31 cleared: VST3 keeps that bit for the host
    std::int32_t steps = 0; ///< max - min for a stepped parameter, else 0
};

/// The CLAP plug-in's parameters with VST3's ids, normalisation and info. Rebuilt on the main thread while
/// no block runs; read by the audio thread without locks.
class ParamMap {
public:
    /// [main-thread] Empty without the extension.
    void rebuild(const clap_plugin* plugin, const clap_plugin_params* params);

    [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
    [[nodiscard]] const ParamEntry* at(std::size_t index) const noexcept {
        return index < entries_.size() ? &entries_[index] : nullptr;
    }
    /// Null for an unknown id. [any-thread]
    [[nodiscard]] const ParamEntry* findVst(v3_param_id id) const noexcept;
    [[nodiscard]] const ParamEntry* findClap(clap_id id) const noexcept;

    /// Linear over the range; a stepped value is counted in steps, as VST3 counts them.
    static double toNormalised(const ParamEntry& entry, double plain) noexcept;
    /// The inverse; a stepped value is min + min(steps, floor(n * (steps + 1))), VST3's own rule.
    static double toPlain(const ParamEntry& entry, double normalised) noexcept;
    /// Everything of the info but the texts, which the caller writes as UTF-16.
    static void fill(const ParamEntry& entry, v3_param_info& out) noexcept;

private:
    std::vector<ParamEntry> entries_;
    std::vector<std::pair<v3_param_id, std::uint32_t>> byVstId_; // sorted
    std::vector<std::pair<clap_id, std::uint32_t>> byClapId_;    // sorted
};

} // namespace kit::vst3
