#pragma once

// The effect in-process behind a host record that offers nothing, and a synthetic kick to play through it.

#include "kit/Process.h"
#include "tests/varlok/SilentHost.h"
#include "varlok/effect/VarlokFx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace qov::testing {

/// The plug-in is allocated in one piece, as the factory does: it is too large for a thread's stack.
inline std::unique_ptr<VarlokFx> makeEffect() {
    return std::make_unique<VarlokFx>(silentHost());
}

/// What came out of a render, after the latency.
struct RenderStats {
    bool finite = true;
    double rmsDb = -300;
    double peak = 0;
};

inline constexpr double sampleRateHz = 48000;
inline constexpr double tempoBpm = 150;

/// A kick on every beat: a sine that drops from 200 Hz to 50 Hz within a few tens of milliseconds and fades
/// out over the beat, peaking at -2 dBFS.
inline std::vector<float> kickTrack(std::size_t frames) {
    const auto beatFrames = static_cast<std::size_t>(sampleRateHz * 60 / tempoBpm);
    std::vector<float> track(frames);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i % beatFrames) / sampleRateHz;
        if (i % beatFrames == 0) {
            phase = 0;
        }
        const double hz = 50 + 150 * std::exp(-t / 0.03);
        phase += 2 * std::numbers::pi * hz / sampleRateHz;
        track[i] = static_cast<float>(0.8 * std::exp(-t / 0.12) * std::sin(phase));
    }
    return track;
}

/// Plays the kick track through the effect as the host would while the song runs: pieces of 480 frames, a
/// note-on (F1) at every kick for the presets that take their hits from the notes.
inline RenderStats renderKicks(VarlokFx& fx, double seconds) {
    fx.activate(sampleRateHz);
    const auto frames = static_cast<std::size_t>(seconds * sampleRateHz);
    const auto beatFrames = static_cast<std::size_t>(sampleRateHz * 60 / tempoBpm);
    const std::vector<float> input = kickTrack(frames);
    std::vector<float> left(frames), right(frames);
    constexpr std::size_t piece = 480;
    for (std::size_t start = 0; start < frames; start += piece) {
        const std::size_t n = std::min(piece, frames - start);
        std::vector<kit::NoteEvent> notes;
        for (std::size_t beat = (start + beatFrames - 1) / beatFrames * beatFrames; beat < start + n;
             beat += beatFrames) {
            notes.push_back(
                {.time = static_cast<std::uint32_t>(beat - start), .on = true, .key = 29, .velocity = 1});
        }
        kit::ProcessContext context;
        context.inLeft = input.data() + start;
        context.inRight = input.data() + start;
        context.outLeft = left.data() + start;
        context.outRight = right.data() + start;
        context.frames = static_cast<std::uint32_t>(n);
        context.transport = {.playing = true,
                             .tempo = tempoBpm,
                             .songPosition = static_cast<double>(start) * tempoBpm / (60 * sampleRateHz)};
        context.notes = notes.data();
        context.noteCount = notes.size();
        fx.process(context);
    }

    RenderStats stats;
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = fx.latency(); i < frames; ++i) {
        for (const float out : {left[i], right[i]}) {
            const auto sample = static_cast<double>(out);
            stats.finite = stats.finite && std::isfinite(sample);
            stats.peak = std::max(stats.peak, std::abs(sample));
            sum += sample * sample;
            ++count;
        }
    }
    if (count > 0 && sum > 0) {
        stats.rmsDb = 10 * std::log10(sum / static_cast<double>(count));
    }
    return stats;
}

/// The limiter's ceiling at its default of -0.3 dB, which no preset and no dice roll changes.
inline const double ceilingGain = std::pow(10.0, -0.3 / 20);

/// The most the limiter lets out: its ceiling, held as a float, may round up by a part in ten million.
inline const double highestPeak = ceilingGain * (1 + 1e-6);

} // namespace qov::testing
