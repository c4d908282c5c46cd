#pragma once

// What a distortion folds back: a sine of a whole number of periods in a window, distorted, keeps its
// harmonics on the bins that are multiples of its periods. When the periods and the window length share no
// factor, what folds back at the Nyquist frequency lands beside them, so the power of every other bin tells
// the aliasing. A whole number of periods needs no window function.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

namespace kit::testing {

/// The power of each bin 0 .. n / 2 of a window of n samples: a plain DFT, for any length.
inline std::vector<double> powerSpectrum(std::span<const float> window) {
    const std::size_t n = window.size();
    std::vector<double> cosines(n);
    std::vector<double> sines(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double angle = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        cosines[i] = std::cos(angle);
        sines[i] = std::sin(angle);
    }
    std::vector<double> power(n / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k) {
        double re = 0;
        double im = 0;
        for (std::size_t i = 0, turn = 0; i < n; ++i, turn = (turn + k) % n) {
            re += double{window[i]} * cosines[turn];
            im -= double{window[i]} * sines[turn];
        }
        power[k] = re * re + im * im;
    }
    return power;
}

/// The power of the bins up to `lastBin` that hold no harmonic of a tone of `periods` periods per window,
/// against the whole power, in dB.
inline double foreignPowerDb(std::span<const float> window, std::size_t periods, std::size_t lastBin) {
    const std::vector<double> power = powerSpectrum(window);
    double total = 0;
    double foreign = 0;
    for (std::size_t k = 1; k < power.size(); ++k) {
        total += power[k];
        if (k <= lastBin && k % periods != 0) {
            foreign += power[k];
        }
    }
    return 10 * std::log10(foreign / total);
}

} // namespace kit::testing
