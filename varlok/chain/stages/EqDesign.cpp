/*
 * Turns EQ settings into biquad coefficients and computes the response in dB that they give. The
 * designs hold the frequency to a usable range and divide everything by a0, so the response can
 * take the leading denominator term as 1. eqResponseDb applies the same designs to a whole EQ and
 * adds up the results. Nothing is kept between calls.
 */
#include "varlok/chain/stages/EqDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace qov::varlok {

namespace {

double designHz(double hz, double sampleRateHz) noexcept {
    // At 44100 Hz the upper end is 19845 Hz, so a 20000 Hz cut lands there. Staying below half the
    // rate keeps sin(w0), and with it alpha, above 0.
    return std::clamp(hz, 1.0, designMaxFraction * sampleRateHz);
}

BiquadCoefficients normalised(double b0, double b1, double b2, double a0, double a1, double a2) noexcept {
    return {.b0 = b0 / a0, .b1 = b1 / a0, .b2 = b2 / a0, .a1 = a1 / a0, .a2 = a2 / a0};
}

} // namespace

BiquadCoefficients designBand(std::int32_t shape, double hz, double gainDb, double q,
                              double sampleRateHz) noexcept {
    const bool usable = std::isfinite(hz) && std::isfinite(gainDb) && std::isfinite(q) && q > 0 &&
                        std::isfinite(sampleRateHz) && sampleRateHz > 0;
    if (!usable) {
        return {};
    }
    const double w0 = 2 * std::numbers::pi * designHz(hz, sampleRateHz) / sampleRateHz;
    const double cosW = std::cos(w0);
    const double alpha = std::sin(w0) / (2 * q);
    // The square root of the linear gain: a bell reaches a * a at its centre, so 6 dB gives 1.413
    // here and 1.995 there. At 0 dB it is 1, and numerator and denominator of bells and shelves
    // are equal.
    const double a = std::pow(10.0, gainDb / 40);
    const double shelf = 2 * std::sqrt(a) * alpha;
    switch (shape) {
    case EqBell:
        return normalised(1 + alpha * a, -2 * cosW, 1 - alpha * a, 1 + alpha / a, -2 * cosW, 1 - alpha / a);
    case EqLowShelf:
        return normalised(a * ((a + 1) - (a - 1) * cosW + shelf), 2 * a * ((a - 1) - (a + 1) * cosW),
                          a * ((a + 1) - (a - 1) * cosW - shelf), (a + 1) + (a - 1) * cosW + shelf,
                          -2 * ((a - 1) + (a + 1) * cosW), (a + 1) + (a - 1) * cosW - shelf);
    case EqHighShelf:
        return normalised(a * ((a + 1) + (a - 1) * cosW + shelf), -2 * a * ((a - 1) + (a + 1) * cosW),
                          a * ((a + 1) + (a - 1) * cosW - shelf), (a + 1) - (a - 1) * cosW + shelf,
                          2 * ((a - 1) - (a + 1) * cosW), (a + 1) - (a - 1) * cosW - shelf);
    case EqNotch:
        return normalised(1, -2 * cosW, 1, 1 + alpha, -2 * cosW, 1 - alpha);
    default:
        return {};
    }
}

BiquadCoefficients designCutStage(std::int32_t kind, double hz, int stage, int stageCount,
                                  double sampleRateHz) noexcept {
    const bool usable = std::isfinite(hz) && std::isfinite(sampleRateHz) && sampleRateHz > 0 &&
                        stageCount > 0 && stage >= 0 && stage < stageCount;
    if (!usable) {
        return {};
    }
    // Two sections get Q 0.541 and 1.307. The gain of a section at its design frequency equals its
    // Q, and the product, 0.707, is the -3 dB point of the whole cut, so a section fits only with
    // the others of the same stageCount.
    const double q = 1 / (2 * std::cos((2 * stage + 1) * std::numbers::pi / (4 * stageCount)));
    const double w0 = 2 * std::numbers::pi * designHz(hz, sampleRateHz) / sampleRateHz;
    const double cosW = std::cos(w0);
    const double alpha = std::sin(w0) / (2 * q);
    if (kind == EqLowCutKind) {
        return normalised((1 + cosW) / 2, -(1 + cosW), (1 + cosW) / 2, 1 + alpha, -2 * cosW, 1 - alpha);
    }
    return normalised((1 - cosW) / 2, 1 - cosW, (1 - cosW) / 2, 1 + alpha, -2 * cosW, 1 - alpha);
}

int cutStageCount(std::int32_t slope) noexcept {
    // A slope of -1 gives 1 section and 7 gives 4. The result must not exceed the four sections
    // that EqCut holds.
    return slope <= EqSlope12Db ? 1 : slope == EqSlope24Db ? 2 : 4;
}

double biquadResponseDb(const BiquadCoefficients& c, double hz, double sampleRateHz) noexcept {
    const double w = 2 * std::numbers::pi * hz / sampleRateHz;
    const std::complex<double> z1 = std::polar(1.0, -w); // e^-jw
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    // The centre of a notch can come out as 0, where log10 would give minus infinity.
    return 20 * std::log10(std::max(1e-12, std::abs(h)));
}

double eqResponseDb(const EqSettings& settings, double hz, double sampleRateHz) noexcept {
    double db = 0;
    const auto addCut = [&](const EqCutSettings& cut, std::int32_t kind) {
        if (cut.on) {
            const int count = cutStageCount(cut.slope);
            for (int stage = 0; stage < count; ++stage) {
                // Sections in series multiply, so their dB add up: a 24 dB cut at its own
                // frequency sums -5.33 and 2.32 to -3.01.
                db += biquadResponseDb(designCutStage(kind, cut.hz, stage, count, sampleRateHz), hz,
                                       sampleRateHz);
            }
        }
    };
    addCut(settings.lowCut, EqLowCutKind);
    addCut(settings.highCut, EqHighCutKind);
    for (const EqBandSettings& band : settings.bands) {
        if (band.on) {
            db += biquadResponseDb(designBand(band.shape, band.hz, band.gainDb, band.q, sampleRateHz), hz,
                                   sampleRateHz);
        }
    }
    return db;
}

} // namespace qov::varlok
