/*
 * Holds one atomic value per definition and finds its slot through indexOf for reads and writes
 * alike, so unknown ids are turned away in one place.
 */
#include "kit/ParamStore.h"

#include <cmath>

namespace kit {

ParamStore::ParamStore(std::span<const ParamDef> definitions)
    : definitions_(definitions), values_(std::make_unique<std::atomic<double>[]>(definitions.size())) {
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        values_[i].store(definitions[i].defaultValue, std::memory_order_relaxed);
    }
}

// Tries the id as a position first, then searches the table. With ids 0, 1, 5, id 5 lies past the
// three entries and the search gives index 2.
std::ptrdiff_t ParamStore::indexOf(ParamId id) const noexcept {
    if (id < definitions_.size() && definitions_[id].id == id) {
        return static_cast<std::ptrdiff_t>(id);
    }
    const ParamDef* found = findParamDef(definitions_, id);
    return found == nullptr ? -1 : found - definitions_.data();
}

const ParamDef* ParamStore::definition(ParamId id) const noexcept {
    const std::ptrdiff_t index = indexOf(id);
    return index < 0 ? nullptr : &definitions_[static_cast<std::size_t>(index)];
}

double ParamStore::value(ParamId id) const noexcept {
    const std::ptrdiff_t index = indexOf(id);
    return index < 0 ? 0.0 : values_[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

bool ParamStore::setValue(ParamId id, double value) noexcept {
    const std::ptrdiff_t index = indexOf(id);
    // NaN is refused here because clamp would turn it into the minimum.
    if (index < 0 || std::isnan(value)) {
        return false;
    }
    const auto i = static_cast<std::size_t>(index);
    values_[i].store(definitions_[i].clamp(value), std::memory_order_relaxed);
    return true;
}

} // namespace kit
