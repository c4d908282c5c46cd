#include "varlok/instrument/KickSettings.h"

#include <algorithm>
#include <cmath>

namespace qov::varlok {

double splitBeats(std::int32_t split, float splitFreePercent) noexcept {
    switch (split) {
    case 1:
        return 0.25;
    case 2:
        return 0.75;
    case 3:
        return 0.375;
    case 4:
        return 1.0 / 3;
    case 5:
        return 2.0 / 3;
    case freeSplit:
        // A value that is not a number counts as the lowest.
        return std::isnan(splitFreePercent)
                   ? 0.01
                   : std::clamp(static_cast<double>(splitFreePercent), 1.0, 99.0) / 100;
    default:
        return 0.5;
    }
}

} // namespace qov::varlok
