#pragma once

// Signals and measurements for the chain's effect stages: a stage is driven as the chain drives it (both
// channels, sub-blocks of at most 32 frames) and its output measured against what theory expects.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace varlok_test {

/// amplitude * sin(2 pi hz n / rate) for n = 0 .. frames - 1.
inline std::vector<float> sineWave(double hz, double amplitude, std::size_t frames, double rateHz) {
    std::vector<float> wave(frames);
    for (std::size_t n = 0; n < frames; ++n) {
        const double turns = std::fmod(hz * static_cast<double>(n), rateHz) / rateHz;
        wave[n] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * turns));
    }
    return wave;
}

/// The component at `hz` of signal[from .. from + seconds * rate) as amplitude * e^(j phase) relative to a
/// sine that starts at n = 0. Exact when the window holds a whole number of cycles (whole Hz over whole
/// seconds); a sine through a filter H so measures amplitude * H(hz).
inline std::complex<double> toneAt(const std::vector<float>& signal, std::size_t from, double hz,
                                   double rateHz, double seconds = 1) {
    const auto frames = static_cast<std::size_t>(seconds * rateHz);
    double sinSum = 0, cosSum = 0;
    for (std::size_t n = from; n < from + frames; ++n) {
        const double turns = std::fmod(hz * static_cast<double>(n), rateHz) / rateHz;
        sinSum += static_cast<double>(signal[n]) * std::sin(2 * std::numbers::pi * turns);
        cosSum += static_cast<double>(signal[n]) * std::cos(2 * std::numbers::pi * turns);
    }
    return std::complex<double>(sinSum, cosSum) * (2.0 / static_cast<double>(frames));
}

/// Runs `stage.process` on `left` and `right` in place, in sub-blocks of `blockFrames`.
template <class Stage>
void processInBlocks(Stage& stage, std::vector<float>& left, std::vector<float>& right,
                     std::size_t blockFrames = 32) {
    for (std::size_t start = 0; start < left.size(); start += blockFrames) {
        const std::size_t count = std::min(blockFrames, left.size() - start);
        stage.process(left.data() + start, right.data() + start, count);
    }
}

/// The left output of `input` fed to both channels.
template <class Stage> std::vector<float> processMono(Stage& stage, const std::vector<float>& input) {
    std::vector<float> left = input;
    std::vector<float> right = input;
    processInBlocks(stage, left, right);
    return left;
}

} // namespace varlok_test
