#include "varlok/chain/FilterSection.h"

#include <array>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace qov::varlok {
namespace {

using Complex = std::complex<double>;

/// The response of one side of the split at `hz`: the DFT of its impulse response, long enough to have
/// died away.
Complex response(const std::vector<float>& impulseResponse, double hz, double rateHz) {
    const Complex turn = std::polar(1.0, -2 * std::numbers::pi * hz / rateHz);
    Complex phasor = 1, sum = 0;
    for (float sample : impulseResponse) {
        sum += static_cast<double>(sample) * phasor;
        phasor *= turn;
    }
    return sum;
}

/// |H|^2 of a second-order Butterworth is 1 / (1 + W^4), W the frequency warped by the bilinear transform
/// (inverted for the high-pass); a Linkwitz-Riley side is one squared.
double linkwitzRileyMagnitude(bool highPass, double hz, double crossoverHz, double rateHz) {
    const double w =
        std::tan(std::numbers::pi * hz / rateHz) / std::tan(std::numbers::pi * crossoverHz / rateHz);
    const double ratio = highPass ? 1 / w : w;
    return 1 / (1 + std::pow(ratio, 4));
}

TEST(DesignLr4, SidesSumToAnAllPassAndMeetAtMinusSixDb) {
    struct Split {
        double crossoverHz, rateHz;
    };
    // Not lower: in single precision a1 and a2 lie so close to -2 and 1 that their rounding moves the poles,
    // and by 300 Hz at 192 kHz the sum strays from 1 by more than 1e-3.
    constexpr Split splits[]{{150, 48000}, {1000, 48000}, {8000, 48000}, {1000, 192000}, {16000, 192000}};
    for (const auto& [crossoverHz, rateHz] : splits) {
        std::array<FilterSection, 4> sections;
        designLr4(sections, crossoverHz, rateHz);
        std::vector<float> low(1 << 16), high(1 << 16);
        low[0] = high[0] = 1;
        sections[0].process(low.data(), low.size());
        sections[1].process(low.data(), low.size());
        sections[2].process(high.data(), high.size());
        sections[3].process(high.data(), high.size());

        for (double ratio : {0.125, 0.5, 1.0, 2.0, 8.0}) {
            const double hz = crossoverHz * ratio;
            if (hz > 0.45 * rateHz) {
                continue;
            }
            const Complex lowResponse = response(low, hz, rateHz);
            const Complex highResponse = response(high, hz, rateHz);
            const auto where = [&] {
                return testing::Message()
                       << hz << " Hz, split at " << crossoverHz << " Hz, " << rateHz << " Hz rate";
            };
            EXPECT_NEAR(std::abs(lowResponse + highResponse), 1, 1e-3) << where();
            EXPECT_NEAR(std::abs(lowResponse), linkwitzRileyMagnitude(false, hz, crossoverHz, rateHz), 1e-4)
                << where();
            EXPECT_NEAR(std::abs(highResponse), linkwitzRileyMagnitude(true, hz, crossoverHz, rateHz), 1e-4)
                << where();
            if (ratio == 1) {
                EXPECT_NEAR(20 * std::log10(std::abs(lowResponse)), -6.02, 0.01) << where();
                EXPECT_NEAR(20 * std::log10(std::abs(highResponse)), -6.02, 0.01) << where();
            }
        }
    }
}

} // namespace
} // namespace qov::varlok
