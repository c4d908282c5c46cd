/*
 * Keeps the CLAP parameters in the plug-in's order, with two indexes of (id, position) pairs for
 * binary search by either id. rebuild() fills all three, the find methods search them, and the
 * static conversions need nothing but an entry. The indexes hold positions, not pointers, so they
 * survive the growth of entries_; a pointer that a lookup handed out does not survive the next
 * rebuild().
 */
#include "kit/vst3/ParamMap.h"

#include "kit/ClapExtra.h"

#include <algorithm>
#include <cmath>

namespace kit::vst3 {
namespace {

template <class Key>
const ParamEntry* find(const std::vector<std::pair<Key, std::uint32_t>>& index, Key key,
                       const std::vector<ParamEntry>& entries) noexcept {
    const auto found = std::lower_bound(index.begin(), index.end(), key,
                                        [](const auto& pair, Key wanted) { return pair.first < wanted; });
    // lower_bound stops at the first id not below the key, so the equality test is what tells a
    // hit from the next larger id.
    return found != index.end() && found->first == key ? &entries[found->second] : nullptr;
}

} // namespace

void ParamMap::rebuild(const clap_plugin* plugin, const clap_plugin_params* params) {
    entries_.clear();
    byVstId_.clear();
    byClapId_.clear();
    if (plugin == nullptr || params == nullptr || params->count == nullptr || params->get_info == nullptr) {
        return;
    }
    const std::uint32_t count = params->count(plugin);
    for (std::uint32_t index = 0; index < count; ++index) {
        ParamEntry entry;
        if (!params->get_info(plugin, index, &entry.info)) {
            continue;
        }
        // Ends the name inside its array whatever the plug-in wrote there.
        entry.info.name[sizeof entry.info.name - 1] = '\0';
        entry.vstId = entry.info.id & 0x7FFFFFFFu;
        const double range = entry.info.max_value - entry.info.min_value;
        // The upper limit keeps the rounded range within an int32. Outside these limits steps
        // stays 0 and the parameter counts as continuous.
        if ((entry.info.flags & (CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM)) != 0 && range >= 1 &&
            range < 1e9) {
            entry.steps = static_cast<std::int32_t>(std::lround(range));
        }
        // Two CLAP ids that differ only in bit 31 would meet in one VST3 id: the first keeps it.
        if (findVst(entry.vstId) != nullptr) {
            continue;
        }
        const auto position = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back(entry);
        // Inserting in sorted place, rather than sorting at the end, lets the duplicate test above
        // search the index on the next pass.
        byVstId_.insert(std::upper_bound(byVstId_.begin(), byVstId_.end(), std::pair(entry.vstId, position)),
                        {entry.vstId, position});
        byClapId_.insert(
            std::upper_bound(byClapId_.begin(), byClapId_.end(), std::pair(entry.info.id, position)),
            {entry.info.id, position});
    }
}

const ParamEntry* ParamMap::findVst(v3_param_id id) const noexcept {
    return find(byVstId_, id, entries_);
}

const ParamEntry* ParamMap::findClap(clap_id id) const noexcept {
    return find(byClapId_, id, entries_);
}

double ParamMap::toNormalised(const ParamEntry& entry, double plain) noexcept {
    const double minimum = entry.info.min_value;
    const double range = entry.info.max_value - minimum;
    // Written as a negation so that a NaN range is caught too; an empty range would otherwise
    // divide by zero.
    if (!(range > 0) || std::isnan(plain)) {
        return 0;
    }
    if (entry.steps > 0) {
        // With minimum 2 and 4 steps, a plain 4.6 rounds to step 3 and becomes 0.75.
        const double step = std::clamp(std::round(plain - minimum), 0.0, static_cast<double>(entry.steps));
        return step / entry.steps;
    }
    return std::clamp((plain - minimum) / range, 0.0, 1.0);
}

double ParamMap::toPlain(const ParamEntry& entry, double normalised) noexcept {
    const double minimum = entry.info.min_value;
    const double range = entry.info.max_value - minimum;
    const double n = std::isnan(normalised) ? 0.0 : std::clamp(normalised, 0.0, 1.0);
    if (!(range > 0)) {
        return minimum;
    }
    if (entry.steps > 0) {
        // Four steps make five values, each with a fifth of the range: 0.75 * 5 = 3.75 gives step
        // 3 again. The min() is for n = 1, which would give step 5.
        return minimum + std::min(static_cast<double>(entry.steps), std::floor(n * (entry.steps + 1)));
    }
    // Rounding in minimum + n * range could land just past the maximum.
    return std::clamp(minimum + n * range, minimum, entry.info.max_value);
}

void ParamMap::fill(const ParamEntry& entry, v3_param_info& out) noexcept {
    const std::uint32_t flags = entry.info.flags;
    std::int32_t vstFlags = 0;
    // A hidden parameter loses its automatable flag; the list, wrap-around and bypass flags below
    // are still added.
    if ((flags & CLAP_PARAM_IS_HIDDEN) != 0) {
        vstFlags = V3_PARAM_IS_HIDDEN | V3_PARAM_READ_ONLY; // VST3 hides only what it may not change
    } else {
        if ((flags & CLAP_PARAM_IS_AUTOMATABLE) != 0) {
            vstFlags |= V3_PARAM_CAN_AUTOMATE;
        }
        if ((flags & CLAP_PARAM_IS_READONLY) != 0) {
            vstFlags |= V3_PARAM_READ_ONLY;
        }
    }
    if ((flags & CLAP_PARAM_IS_ENUM) != 0 && entry.steps > 0) {
        vstFlags |= V3_PARAM_IS_LIST;
    }
    if ((flags & CLAP_PARAM_IS_PERIODIC) != 0) {
        vstFlags |= V3_PARAM_WRAP_AROUND;
    }
    if ((flags & CLAP_PARAM_IS_BYPASS) != 0) {
        vstFlags |= V3_PARAM_IS_BYPASS;
    }
    out.param_id = entry.vstId;
    out.step_count = entry.steps;
    out.default_normalised_value = toNormalised(entry, entry.info.default_value);
    out.unit_id = 0; // the root unit
    out.flags = vstFlags;
}

} // namespace kit::vst3
