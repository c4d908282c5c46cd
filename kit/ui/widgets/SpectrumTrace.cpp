/*
 * Turns the newest samples of a ring into falling spectrum levels and draws them. Once a frame,
 * collect copies a window of samples, transforms it to decibels and folds the result into the
 * shown bins; drawing only reads those bins. The sample, FFT and spectrum arrays are overwritten
 * by each analysis, while the bins and the last seen write position carry over from frame to
 * frame.
 */
#include "kit/ui/widgets/SpectrumTrace.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/glyph/Glow.h"
#include "kit/ui/widgets/FrequencyAxis.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace kit::ui {

namespace {

// Must stay the power of two that gives fftSize: 2^11 = 2048.
constexpr std::size_t fftBits = 11;
constexpr std::size_t lastFftBin = SpectrumTrace::fftSize / 2 - 1;
constexpr double peakFallDbPerSecond = 36;
// One sixtieth of the 36 dB fall per second, to match the hop of a sixtieth of a second in the
// warm-up.
constexpr float warmUpDecayDb = 0.6f;
constexpr std::uint64_t longestLookBack = 47104; // the ring less room for one window and the writer

// Mirrors the lowest 11 bits: 1 becomes 1024 and 3 becomes 1536.
std::size_t bitReverse(std::size_t value) {
    std::size_t reversed = 0;
    for (std::size_t bit = 0; bit < fftBits; ++bit) {
        reversed = (reversed << 1) | ((value >> bit) & 1);
    }
    return reversed;
}

} // namespace

// The ring is kept by pointer and must outlive the trace.
SpectrumTrace::SpectrumTrace(const SampleRing& ring, int role, std::function<NVGcolor()> colour)
    : source_(&ring), role_(role), colour_(std::move(colour)) {
    for (std::size_t i = 0; i < fftSize; ++i) {
        window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                                             static_cast<double>(fftSize)));
    }
    // Half a turn of factors is enough, as each butterfly gets the other half by subtracting.
    for (std::size_t j = 0; j < twiddles_.size(); ++j) {
        const float angle =
            -2 * std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(fftSize);
        twiddles_[j] = {std::cos(angle), std::sin(angle)};
    }
    bins_.fill(floorDb);
}

void SpectrumTrace::collect(double dt) {
    const std::uint64_t written = source_->samplesWritten();
    if (!warmedUp_) {
        // Replays the last half second at a display frame's hop, so the picture does not start empty.
        warmedUp_ = true;
        const double rateHz = source_->sampleRate();
        // 48 kHz gives a hop of 800 samples. At least 1, because a hop of 0 would divide by zero
        // below and never end the loop.
        const auto hop = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::floor(rateHz / 60)));
        std::uint64_t lookBack =
            std::min(static_cast<std::uint64_t>(std::floor(std::max(rateHz, 0.0) / 2)), longestLookBack);
        // Cut to whole hops, so the replay ends one hop before the newest sample and the analysis
        // below takes the last one. At 96 kHz the 48000 samples are first limited to 47104, then
        // cut to 29 hops of 1600, which is 46400.
        lookBack -= lookBack % hop;
        for (std::uint64_t offset = lookBack; offset >= hop; offset -= hop) {
            // Skips hops from before the first sample, where the unsigned subtraction would wrap.
            if (written >= offset) {
                analyse(written - offset, warmUpDecayDb);
            }
        }
    }
    const auto decayDb = static_cast<float>(dt * peakFallDbPerSecond);
    if (written != lastWritten_) {
        lastWritten_ = written;
        // A successful analysis has already let the levels fall, so returning here keeps them from
        // falling twice in one frame. With nothing new, or a refused window, they fall below
        // instead.
        if (analyse(written, decayDb)) {
            return;
        }
    }
    decay(decayDb);
}

// Stays true after the input stops until the last level has reached the floor; decay stops at
// exactly floorDb, so the comparison does come to an end.
bool SpectrumTrace::hasActivity() const {
    return source_->samplesWritten() != lastWritten_ ||
           std::any_of(bins_.begin(), bins_.end(), [](float level) { return level > floorDb; });
}

bool SpectrumTrace::analyse(std::uint64_t end, float decayDb) {
    if (end < fftSize) {
        return false;
    }
    const std::uint64_t start = end - fftSize;
    for (std::size_t i = 0; i < fftSize; ++i) {
        samples_[i] = source_->sample(start + i);
    }
    // Checked after the copy, since the writer goes on meanwhile. The oldest sample copied is
    // fftSize before `end`, so it is lost once the writer is more than capacity - fftSize past
    // `end`. The bins are still untouched here.
    if (source_->samplesWritten() - end > SampleRing::capacity - fftSize) {
        return false; // the writer came round to the copied samples
    }
    transform();
    takeBins(decayDb);
    return true;
}

// An FFT in place: the samples go in at bit-reversed places, so the results come out in order of
// frequency.
void SpectrumTrace::transform() {
    for (std::size_t i = 0; i < fftSize; ++i) {
        fftBuffer_[bitReverse(i)] = {window_[i] * samples_[i], 0};
    }
    for (std::size_t size = 2; size <= fftSize; size *= 2) {
        const std::size_t half = size / 2;
        // The factors are stored for the full size, so smaller blocks skip through them: a block
        // of 8 uses every 256th.
        const std::size_t stride = fftSize / size;
        for (std::size_t first = 0; first < fftSize; first += size) {
            for (std::size_t j = 0; j < half; ++j) {
                const std::complex<float> odd = twiddles_[j * stride] * fftBuffer_[first + j + half];
                // The difference must be written first, because the next line overwrites the value
                // that both need.
                fftBuffer_[first + j + half] = fftBuffer_[first + j] - odd;
                fftBuffer_[first + j] += odd;
            }
        }
    }
    // The Hann window halves a sine's peak, and a real sine puts half its amplitude in each half.
    constexpr float fullScale = 4.0f / static_cast<float>(fftSize);
    for (std::size_t k = 0; k <= lastFftBin; ++k) {
        // A full-scale sine centred on a bin has a magnitude of 512, which scales to 1 and so 0
        // dB. The lower limit keeps silence at -120 dB instead of minus infinity.
        spectrum_[k] = 20 * std::log10(std::max(1e-6f, std::abs(fftBuffer_[k]) * fullScale));
    }
}

void SpectrumTrace::takeBins(float decayDb) {
    const double binHz = source_->sampleRate() / static_cast<double>(fftSize);
    // Written as a negation so that a rate that is not a number is caught as well as zero.
    if (!(binHz > 0)) {
        decay(decayDb);
        return;
    }
    const auto fftBin = [binHz](double hz) {
        return std::min(static_cast<std::size_t>(std::floor(hz / binHz)), lastFftBin);
    };
    for (std::size_t i = 0; i < binCount; ++i) {
        const double lo = axisLowHz * std::pow(axisRatio, static_cast<double>(i) / binCount);
        const double hi = axisLowHz * std::pow(axisRatio, static_cast<double>(i + 1) / binCount);
        float value = floorDb;
        if (binHz > hi - lo) {
            // Narrower than an FFT bin: read between the two nearest.
            const double position = std::min((lo + hi) / 2 / binHz, static_cast<double>(lastFftBin));
            // Kept one below the last bin so that below + 1 exists; at the very top t becomes 1
            // and reads the last bin. Position 10.25 reads a quarter of the way from bin 10 to bin
            // 11.
            const std::size_t below = std::min(static_cast<std::size_t>(position), lastFftBin - 1);
            const auto t = static_cast<float>(position - static_cast<double>(below));
            value = std::max(value, spectrum_[below] + (spectrum_[below + 1] - spectrum_[below]) * t);
        } else {
            // Wider: the loudest FFT bin it spans. Above the Nyquist frequency of a slow rate the span
            // ends at the last FFT bin.
            for (std::size_t k = fftBin(lo); k <= fftBin(hi); ++k) {
                value = std::max(value, spectrum_[k]);
            }
        }
        // Rises at once and falls slowly: from -20 dB with a decay of 0.6, a new -30 shows -20.6,
        // while a new -10 shows -10.
        bins_[i] = std::max(bins_[i] - decayDb, value);
    }
}

void SpectrumTrace::decay(float decayDb) {
    for (float& level : bins_) {
        level = std::max(level - decayDb, floorDb);
    }
}

void SpectrumTrace::path(NVGcontext* context, Rect rect, bool closed) const {
    const auto y = [rect](float level) {
        // 0 dB lies at the top edge and the floor at the bottom, so -42 dB is halfway up; louder
        // levels are held at the top.
        return rect.y + rect.h - rect.h * std::clamp((level - floorDb) / -floorDb, 0.0f, 1.0f);
    };
    const auto x = [rect](std::size_t i) {
        return rect.x + (static_cast<float>(i) + 0.5f) / static_cast<float>(binCount) * rect.w;
    };
    nvgBeginPath(context);
    if (closed) {
        nvgMoveTo(context, rect.x, rect.y + rect.h);
    } else {
        nvgMoveTo(context, rect.x + rect.w / (2 * binCount), y(bins_[0]));
    }
    // The open path has already started on bin 0, while the closed one started in the bottom
    // corner and still needs it.
    for (std::size_t i = closed ? 0 : 1; i < binCount; ++i) {
        nvgLineTo(context, x(i), y(bins_[i]));
    }
    if (closed) {
        nvgLineTo(context, rect.x + rect.w, rect.y + rect.h);
        nvgClosePath(context);
    }
}

void SpectrumTrace::drawGrid(NVGcontext* context, Rect rect) const {
    struct Line {
        double hz;
        const char* label;
    };
    constexpr Line lines[]{{100, "100"}, {1000, "1k"}, {10000, "10k"}};
    for (const Line& line : lines) {
        const float x = frequencyX(line.hz, rect);
        nvgBeginPath(context);
        nvgMoveTo(context, x, rect.y);
        nvgLineTo(context, x, rect.y + rect.h);
        nvgStrokeWidth(context, 1);
        nvgStrokeColor(context, themeColour(palette::line, palette::gridAlpha));
        nvgStroke(context);
        drawText(context, x + 4, rect.y + rect.h - 4, line.label, fonts::mono, 9, themeColour(palette::grip),
                 NVG_ALIGN_LEFT | NVG_ALIGN_BOTTOM);
    }
}

void SpectrumTrace::draw(NVGcontext* context, Rect rect, float glow) {
    const NVGcolor colour = colour_ ? colour_() : themeColour(currentTheme().accent);
    // The background role draws its grid first, beneath the fill, and uses fainter colours and
    // half the glow. Both roles build the path twice: closed for the fill, then open, so that the
    // stroke does not run along the bottom edge.
    if (role_ == 0) {
        drawGrid(context, rect);
        path(context, rect, true);
        nvgFillColor(context, nvgTransRGBAf(colour, 0.16f));
        nvgFill(context);
        path(context, rect, false);
        glowStroke(context, nvgTransRGBAf(colour, 0.8f), 1.25f, glow * 0.5f);
    } else {
        path(context, rect, true);
        nvgFillColor(context, nvgTransRGBAf(colour, 0.28f));
        nvgFill(context);
        path(context, rect, false);
        glowStroke(context, colour, 1.5f, glow);
    }
}

void SpectrumTrace::drawTrail(NVGcontext* context, Rect rect, float glow) {
    (void)context, (void)rect, (void)glow; // the spectrum leaves no trail
}

} // namespace kit::ui
