#pragma once

// What the EQ and bass filters should measure, from theory: the analog prototypes of the second-order
// designs, carried to the sampled domain by the bilinear transform prewarped at the design frequency, and a
// measurement of the settled gain of sines.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace varlok_test {

using Complex = std::complex<double>;

/// The analog frequency variable s = j tan(pi f / rate) / tan(pi f0 / rate) that the bilinear transform maps
/// `hz` to, with `designHz` at s = j.
inline Complex warpedS(double hz, double designHz, double rateHz) {
    return {0, std::tan(std::numbers::pi * hz / rateHz) / std::tan(std::numbers::pi * designHz / rateHz)};
}

inline double db(Complex h) {
    return 20 * std::log10(std::abs(h));
}

inline double bellDb(double hz, double f0, double gainDb, double q, double rateHz) {
    const Complex s = warpedS(hz, f0, rateHz);
    const double a = std::pow(10.0, gainDb / 40);
    return db((s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0));
}

inline double lowShelfDb(double hz, double f0, double gainDb, double q, double rateHz) {
    const Complex s = warpedS(hz, f0, rateHz);
    const double a = std::pow(10.0, gainDb / 40);
    const double k = std::sqrt(a) / q;
    return db(a * (s * s + k * s + a) / (a * s * s + k * s + 1.0));
}

inline double highShelfDb(double hz, double f0, double gainDb, double q, double rateHz) {
    const Complex s = warpedS(hz, f0, rateHz);
    const double a = std::pow(10.0, gainDb / 40);
    const double k = std::sqrt(a) / q;
    return db(a * (a * s * s + k * s + 1.0) / (s * s + k * s + a));
}

inline double notchDb(double hz, double f0, double q, double rateHz) {
    const Complex s = warpedS(hz, f0, rateHz);
    return db((s * s + 1.0) / (s * s + s / q + 1.0));
}

/// A Butterworth filter of `order`: |H|^2 = 1 / (1 + W^(2 order)), W the warped frequency (inverted for a
/// high-pass).
inline double butterworthDb(bool highPass, int order, double hz, double fc, double rateHz) {
    const double w = std::abs(warpedS(hz, fc, rateHz));
    const double ratio = highPass ? 1 / w : w;
    return -10 * std::log10(1 + std::pow(ratio, 2 * order));
}

/// One side of a fourth-order Linkwitz-Riley split: a second-order Butterworth squared.
inline double linkwitzRileyDb(bool highPass, double hz, double fc, double rateHz) {
    return 2 * butterworthDb(highPass, 2, hz, fc, rateHz);
}

/// A test tone in both channels, the right one multiplied by `rightSign`.
struct ToneGain {
    double leftDb, rightDb;
};

/// Runs `process(left, right, count)` in blocks of 32 on a sine of amplitude 0.5 at a whole number of Hz for
/// `settleSeconds`, then measures the tone's amplitude in each output over the next second (a whole number
/// of cycles, so the measurement is exact) and returns it relative to the input's.
template <class Process>
ToneGain settledGain(Process&& process, int toneHz, int rateHz, double settleSeconds = 0.5,
                     float rightSign = 1) {
    const auto settle = static_cast<std::int64_t>(settleSeconds * rateHz);
    const std::int64_t total = settle + rateHz;
    double sinL = 0, cosL = 0, sinR = 0, cosR = 0;
    float left[32], right[32];
    for (std::int64_t start = 0; start < total; start += 32) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(32, total - start));
        double phases[32];
        for (std::size_t i = 0; i < count; ++i) {
            const std::int64_t n = start + static_cast<std::int64_t>(i);
            phases[i] = 2 * std::numbers::pi * static_cast<double>((toneHz * n) % rateHz) / rateHz;
            left[i] = static_cast<float>(0.5 * std::sin(phases[i]));
            right[i] = left[i] * rightSign;
        }
        process(left, right, count);
        for (std::size_t i = 0; i < count; ++i) {
            if (start + static_cast<std::int64_t>(i) >= settle) {
                sinL += static_cast<double>(left[i]) * std::sin(phases[i]);
                cosL += static_cast<double>(left[i]) * std::cos(phases[i]);
                sinR += static_cast<double>(right[i]) * std::sin(phases[i]);
                cosR += static_cast<double>(right[i]) * std::cos(phases[i]);
            }
        }
    }
    const double scale = 2.0 / rateHz / 0.5;
    const auto toDb = [&](double s, double c) {
        return 20 * std::log10(std::max(1e-15, std::hypot(s, c) * scale));
    };
    return {toDb(sinL, cosL), toDb(sinR, cosR)};
}

/// A repeatable noise of amplitude 0.5.
class Noise {
public:
    float next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(static_cast<double>(state_ >> 40) / static_cast<double>(1ull << 24) - 0.5);
    }
    /// A whole number in 1..max.
    std::size_t below(std::size_t max) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return 1 + static_cast<std::size_t>(state_ >> 33) % max;
    }

private:
    std::uint64_t state_ = 12345;
};

} // namespace varlok_test
