#pragma once

#include "kit/dsp/ScopeBuffer.h"
#include "kit/ui/widgets/Trace.h"

#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

namespace kit::ui {

/// [main-thread] The spectrum of a sample ring: a Hann-windowed 2048-point FFT of the newest samples, once
/// a frame, shown on 256 logarithmic bins from 20 Hz to 20 kHz whose peaks fall 36 dB a second. A full-scale
/// sine reads 0 dB; the floor is -84 dB. A new trace starts from the last half second of the ring.
class SpectrumTrace : public Trace {
public:
    static constexpr std::size_t fftSize = 2048;
    static constexpr std::size_t binCount = 256;
    static constexpr float floorDb = -84;

    /// role: 0 for the background trace, which also draws the frequency grid; 1 for the foreground.
    SpectrumTrace(const SampleRing& ring, int role, std::function<NVGcolor()> colour);

    void collect(double dt) override;
    [[nodiscard]] bool hasActivity() const override;
    void draw(NVGcontext* context, Rect rect, float glow) override;
    void drawTrail(NVGcontext* context, Rect rect, float glow) override;

    /// The shown levels in dB, from 20 Hz up.
    [[nodiscard]] const std::array<float, binCount>& bins() const noexcept { return bins_; }

private:
    /// Analyses the fftSize samples that end before sample `end`; false, with nothing changed, when the ring
    /// does not hold them or the writer overtook the copy.
    bool analyse(std::uint64_t end, float decayDb);
    void transform();
    void takeBins(float decayDb);
    void decay(float decayDb);
    /// Along the bins; closed along the bottom edge when filled.
    void path(NVGcontext* context, Rect rect, bool closed) const;
    void drawGrid(NVGcontext* context, Rect rect) const;

    const SampleRing* source_;
    int role_;
    std::function<NVGcolor()> colour_;
    std::array<float, fftSize> window_{};
    std::array<std::complex<float>, fftSize / 2> twiddles_{};
    std::array<std::complex<float>, fftSize> fftBuffer_{};
    std::array<float, fftSize> samples_{};
    // A vector: the address checker watches its end.
    std::vector<float> spectrum_ = std::vector<float>(fftSize / 2, floorDb);
    std::array<float, binCount> bins_{};
    std::uint64_t lastWritten_ = 0;
    bool warmedUp_ = false;
};

} // namespace kit::ui
