#pragma once

// A process call over one stereo buffer: the product reads its input where it writes its output, as a host
// that processes in place hands it.

#include "kit/Process.h"

#include <cstdint>
#include <vector>

namespace qov::testing {

/// The first `frames` of the buffer, with neither notes nor a transport yet.
inline kit::ProcessContext inPlace(std::vector<float>& left, std::vector<float>& right,
                                   std::uint32_t frames) {
    kit::ProcessContext context;
    context.inLeft = left.data();
    context.inRight = right.data();
    context.outLeft = left.data();
    context.outRight = right.data();
    context.frames = frames;
    return context;
}

} // namespace qov::testing
