#pragma once

// Drives the kick's parts as the instrument does: in sub-blocks of at most 32 frames, cut at random where
// a test wants to show that the cutting changes nothing.

#include "kit/Process.h"
#include "varlok/instrument/KickEngine.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace kick_test {

/// A note-on at an absolute frame.
inline kit::NoteEvent noteAt(std::uint32_t frame, std::int16_t key, float velocity = 1) {
    return {.time = frame, .on = true, .key = key, .velocity = velocity};
}

/// Sub-block lengths that add up to `frames`: all 32, or random ones of 1..32 from `seed` (seed 0: all 32).
inline std::vector<std::uint32_t> cutting(std::uint32_t frames, std::uint32_t seed) {
    std::vector<std::uint32_t> lengths;
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::uint32_t> length(1, 32);
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(frames - done, seed == 0 ? 32u : length(random));
        lengths.push_back(n);
        done += n;
    }
    return lengths;
}

/// The engine's output over `frames`, with `events` (absolute times, in order) handed to the sub-block in
/// which they fall, at times relative to it.
inline std::vector<float> renderEngine(qov::varlok::KickEngine& engine,
                                       const std::vector<kit::NoteEvent>& events, std::uint32_t frames,
                                       std::uint32_t seed = 0) {
    std::vector<float> out(frames);
    std::uint32_t start = 0;
    for (const std::uint32_t n : cutting(frames, seed)) {
        std::vector<kit::NoteEvent> block;
        for (kit::NoteEvent event : events) {
            if (event.time >= start && event.time < start + n) {
                event.time -= start;
                block.push_back(event);
            }
        }
        engine.render(block, out.data() + start, n);
        start += n;
    }
    return out;
}

/// Any part with `render(float* out, count)`, over `frames` in the given cutting.
template <class Part>
std::vector<float> renderPart(Part& part, std::uint32_t frames, std::uint32_t seed = 0) {
    std::vector<float> out(frames);
    std::uint32_t start = 0;
    for (const std::uint32_t n : cutting(frames, seed)) {
        part.render(out.data() + start, n);
        start += n;
    }
    return out;
}

} // namespace kick_test
