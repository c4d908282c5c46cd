#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

/// One note of a block, its time relative to the piece that carries it.
struct NoteEvent {
    std::uint32_t time = 0;
    bool on = false;
    std::int16_t key = 0;     ///< 0..127
    std::int16_t channel = 0; ///< 0..15
    float velocity = 0;       ///< 0..1
    std::int32_t noteId = -1; ///< the host's id, -1 when none
};

/// The song's transport as the host last told it; the defaults stand where it told nothing.
struct Transport {
    bool playing = false;
    double tempo = 120;      ///< beats per minute
    double songPosition = 0; ///< quarter-note beats
    double barStart = 0;     ///< beats
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
};

/// One piece of a block for the product, valid during its `process` call only.
struct ProcessContext {
    /// For an instrument these point into the cleared outputs.
    const float* inLeft = nullptr;
    const float* inRight = nullptr;
    float* outLeft = nullptr;
    float* outRight = nullptr;
    std::uint32_t frames = 0;
    /// Both null without a sidechain; equal for a one-channel sidechain.
    const float* sideLeft = nullptr;
    const float* sideRight = nullptr;
    Transport transport;
    const NoteEvent* notes = nullptr;
    std::size_t noteCount = 0;
};

} // namespace kit
