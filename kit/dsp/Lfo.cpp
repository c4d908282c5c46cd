/*
 * Turns an LFO's phase into a wave value and then moves the phase on by one sub-block. Stepping
 * first overwrites phase and cycle from the song position if the LFO is locked, then reads the
 * value and advances last, so the result belongs to the sub-block's first frame. Phase and cycle
 * are the only state that moves here.
 */
#include "kit/dsp/Lfo.h"

#include "kit/dsp/FastMath.h"
#include "kit/dsp/NoteValue.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

/// A step that depends only on the seed and the cycle: the same song position gives the same step on every
/// run, and LFOs with different seeds differ. SplitMix64's finaliser over a golden-ratio scramble.
double sampleAndHold(std::uint64_t seed, std::int64_t cycle) noexcept {
    std::uint64_t z = seed * 0x9e3779b97f4a7c15ull + static_cast<std::uint64_t>(cycle);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z = z ^ (z >> 31);
    // The top 53 bits fit a double exactly, so unit stays below 1 and the result runs from -1 up
    // to, but not including, 1.
    const double unit = static_cast<double>(z >> 11) * 0x1.0p-53;
    return 2 * unit - 1;
}

double drawnValue(std::span<const float> table, double phase) noexcept {
    if (table.empty()) {
        return 0;
    }
    const std::size_t last = table.size() - 1;
    // With 5 points, phase 0.3 gives x = 1.2: a fifth of the way from point 1 to point 2.
    const double x = phase * static_cast<double>(last);
    const auto i = std::min(static_cast<std::size_t>(x), last);
    const double t = x - static_cast<double>(i);
    const double a = table[i];
    const double b = table[std::min(i + 1, last)];
    return 2 * (a + (b - a) * t) - 1;
}

} // namespace

float Lfo::value(std::int32_t wave, std::span<const float> drawn) const noexcept {
    const double ph = phase;
    switch (static_cast<LfoWave>(wave)) {
    case LfoWave::Sine:
        return dsp::sinTurns(static_cast<float>(ph));
    case LfoWave::Triangle:
        if (ph < 0.25) {
            return static_cast<float>(4 * ph);
        }
        return static_cast<float>(ph < 0.75 ? 2 - 4 * ph : 4 * ph - 4);
    case LfoWave::Saw:
        return static_cast<float>(2 * ph - 1);
    case LfoWave::Square:
        return ph < 0.5 ? 1.0f : -1.0f;
    case LfoWave::SampleHold:
        return static_cast<float>(sampleAndHold(seed, cycle));
    case LfoWave::Drawn:
        return static_cast<float>(drawnValue(drawn, ph));
    }
    return 0;
}

float Lfo::step(const LfoSettings& settings, const Transport& transport, std::uint32_t frames,
                std::span<const float> drawn) noexcept {
    const double beats = noteValueBeats(settings.rate);
    if (beats > 0 && transport.playing && !settings.retrigger) {
        const double p = transport.songPosition / beats;
        // Near 2^53 a double has no fraction left to serve as phase, and the integer cast needs a
        // bounded value.
        if (std::isfinite(p) && std::abs(p) < 9.0e15) {
            // Rounding down keeps the phase in range before the song's start: p = -0.25 gives
            // cycle -1 and phase 0.75.
            const double whole = std::floor(p);
            cycle = static_cast<std::int64_t>(whole);
            phase = p - whole;
            if (phase >= 1) { // a tiny negative position rounds up to a whole cycle
                phase = 0;
                ++cycle;
            }
        }
    }
    const float result = value(settings.wave, drawn);

    const double cyclesPerSecond = beats > 0 ? transport.tempo / 60 / beats : settings.hz;
    // At 120 BPM and one beat a cycle, 480 frames at 48000 Hz advance by 480 * 2 / 48000 = 0.02
    // cycles.
    const double advance = static_cast<double>(frames) * cyclesPerSecond / sampleRateHz;
    if (std::isfinite(advance) && advance > 0) {
        phase += advance;
        if (phase >= 1) {
            const double whole = std::floor(phase);
            cycle += static_cast<std::int64_t>(whole);
            phase -= whole;
        }
    }
    return result;
}

} // namespace kit
