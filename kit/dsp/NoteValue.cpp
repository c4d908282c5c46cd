/*
 * Splits a rate index into halvings of the whole note and a plain, dotted or triplet kind to get
 * its length in beats.
 */
#include "kit/dsp/NoteValue.h"

namespace kit {

double noteValueBeats(std::int32_t index) {
    if (index < 1 || index > 18) {
        return 0;
    }
    // Index 12, "1/8T": 11 / 3 gives 3 halvings and kind 2, so 4 / 8 = 0.5 beats becomes 1/3.
    const std::int32_t halvings = (index - 1) / 3;
    const std::int32_t kind = (index - 1) - 3 * halvings; // 0 plain, 1 dotted, 2 triplet
    const double plainBeats = 4.0 / static_cast<double>(1 << halvings);
    if (kind == 1) {
        return plainBeats * 1.5;
    }
    return kind == 2 ? plainBeats * 2.0 / 3.0 : plainBeats;
}

} // namespace kit
