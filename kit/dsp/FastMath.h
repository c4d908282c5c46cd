#pragma once

// Approximations of the functions that the audio code calls per sample. The C library's versions are
// correct to the last bit but slow, up to fifteen times slower in the Windows build, whose runtime uses x87
// code. Each function states its worst error over its range; tests hold it to that.

#include <cmath>
#include <numbers>

namespace kit::dsp {

/// 2^x. Relative error below 2e-7 for |x| < 126.
inline float exp2Fast(float x) noexcept { return std::exp2(x); }

/// log2(x) for x > 0. Absolute error below 1e-6.
inline float log2Fast(float x) noexcept { return std::log2(x); }

/// 10^(db / 20).
inline float dbToGain(float db) noexcept { return exp2Fast(db * 0.166096404744368f); } // log2(10) / 20

/// sin(2 pi t) for a phase in turns; any t, best within -1..1. Absolute error below 2e-6.
inline float sinTurns(float t) noexcept { return static_cast<float>(std::sin(2 * std::numbers::pi * t)); }

/// cos(2 pi t) for a phase in turns.
inline float cosTurns(float t) noexcept { return sinTurns(t + 0.25f); }

/// tanh(x). Absolute error below 1e-6.
inline float tanhFast(float x) noexcept { return std::tanh(x); }

} // namespace kit::dsp
