#pragma once

#include "kit/dsp/ScopeBuffer.h"

#include <cstdint>

namespace kit::ui {

/// [main-thread] Hands every scope column written since `readPos` to `take` (index, column), oldest first,
/// and answers the count of columns written when the reading began, the next `readPos`.
///
/// Only the newest columnCount - 1 columns are read: the writer may be filling the slot of the one before.
/// Each column is checked against the writer's counter again after its copy and dropped when the writer
/// has meanwhile come round to its slot.
template <class Take>
std::uint64_t readNewColumns(const ScopeBuffer& scope, std::uint64_t readPos, Take&& take) {
    constexpr std::uint64_t readable = ScopeBuffer::columnCount - 1;
    const std::uint64_t written = scope.columnsWritten();
    // Early on fewer columns exist than the ring holds: start at the first, never below it.
    const std::uint64_t oldest = written > readable ? written - readable : 0;
    for (std::uint64_t k = readPos > oldest ? readPos : oldest; k < written; ++k) {
        const ScopeBuffer::Column column = scope.column(k);
        if (scope.columnsWritten() - k > readable) {
            continue; // overwritten during the copy
        }
        take(k, column);
    }
    return written;
}

} // namespace kit::ui
