#pragma once

// Dice and Mutate for the instrument: a new kick and distortion inside musically safe ranges, or a small
// nudge of the current sound. The same seed always gives the same result.

#include "kit/Plugin.h"

#include <cstdint>

namespace qov::varlok {

/// [main-thread] Dice: rolls the kick mode, split, offbeat offset, both halves' synth and envelope, both
/// Distos, the sub boost and the feedback, and switches Ring, Comb, Phaser and Gate off and the limiter on.
/// Everything else (sources, keys, samples, EQs, modulation, texts) stays. Writes through `setParam`.
void randomizeInstrument(kit::Plugin& plugin, std::uint32_t seed);

/// [main-thread] Mutate: nudges both halves' pitch, envelope, drive and level, and both Distos' drive,
/// morph and bias, from their stored values, each a little either way.
void mutateInstrument(kit::Plugin& plugin, std::uint32_t seed);

} // namespace qov::varlok
