#pragma once

#include "kit/dsp/Modulation.h"
#include "varlok/instrument/InstrumentParamIds.h"

#include <array>
#include <cstdint>

namespace qov::varlok {

/// The kick's parameters as last read through the modulation, for KickParamReader. Within a piece of a host
/// block only what the routes and links move can change: reading those again says whether the kick's
/// settings need building again, which every factory preset's macro links would otherwise ask for every
/// 32 frames.
///
/// [audio-thread]
class KickParamCache {
public:
    /// Reads every kick parameter.
    void readAll(const kit::Modulation& modulation) noexcept {
        modulation_ = &modulation;
        modulation.readValues(firstKickParam, values_);
        matrixRevision_ = modulation.matrixRevision();
    }

    /// Reads again the kick parameters that the modulation moves (all of them when its matrix changed);
    /// true when any value differs from the last read.
    bool readMoved(const kit::Modulation& modulation) noexcept {
        if (modulation.matrixRevision() != matrixRevision_) {
            const std::array<double, kickParamCount> before = values_;
            readAll(modulation);
            return !(before == values_);
        }
        bool changed = false;
        for (const kit::ParamId id : modulation.movedIds()) {
            if (id >= firstKickParam && id < firstKickParam + kickParamCount) {
                const double value = modulation.value(id);
                double& kept = values_[id - firstKickParam];
                changed = changed || !(value == kept);
                kept = value;
            }
        }
        return changed;
    }

    /// The value as last read; any other id straight through the modulation (0 before the first read).
    [[nodiscard]] double value(kit::ParamId id) const noexcept {
        if (id >= firstKickParam && id < firstKickParam + kickParamCount) {
            return values_[id - firstKickParam];
        }
        return modulation_ != nullptr ? modulation_->value(id) : 0.0;
    }

private:
    const kit::Modulation* modulation_ = nullptr;
    std::array<double, kickParamCount> values_{};
    std::uint64_t matrixRevision_ = 0;
};

} // namespace qov::varlok
