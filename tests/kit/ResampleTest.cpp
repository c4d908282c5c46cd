#include "kit/Resample.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace kit {
namespace {

TEST(BesselI0, MatchesTabulatedValues) {
    struct Row {
        double x, expected;
    };
    // Abramowitz and Stegun, table 9.8; I0 is even.
    constexpr Row rows[]{{0, 1},
                         {1, 1.2660658777520082},
                         {-1, 1.2660658777520082},
                         {2, 2.2795853023360673},
                         {5, 27.239871823604442},
                         {9, 1093.5883545113746},
                         {10, 2815.7166284662544}};
    for (const Row& row : rows) {
        EXPECT_NEAR(besselI0(row.x), row.expected, 1e-14 * row.expected) << row.x;
    }
}

TEST(SincKernelTable, IsOneAtZeroAndCrossesZeroAtWholeArguments) {
    const std::span<const float> table = sincKernelTable();
    ASSERT_EQ(table.size(), 16386u);
    EXPECT_EQ(table[0], 1.0f);
    for (std::size_t crossing = 1; crossing < 32; ++crossing) {
        EXPECT_NEAR(table[crossing * 512], 0, 1e-7) << crossing;
        EXPECT_GT(std::abs(table[crossing * 512 - 256]), 1e-6) << "between crossings " << crossing;
    }
    EXPECT_EQ(table[16384], 0.0f); // the window ends at 32
    EXPECT_EQ(table[16385], 0.0f);
    EXPECT_EQ(sincKernelTable().data(), table.data()) << "built once";
}

SampleData stereoSample(double rateHz, std::vector<float> left) {
    SampleData data{.rate = rateHz, .left = std::move(left), .right = {}};
    data.right = data.left;
    std::ranges::reverse(data.right);
    return data;
}

TEST(Resample, ReturnsACopyForEqualOrUnusableRates) {
    const SampleData data = stereoSample(44100, {0.1f, -0.2f, 0.3f, 0.7f});
    for (const double targetHz : {44100.0, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity()}) {
        const SampleData out = resample(data, targetHz);
        EXPECT_EQ(out.rate, 44100) << targetHz;
        EXPECT_EQ(out.left, data.left) << targetHz;
        EXPECT_EQ(out.right, data.right) << targetHz;
    }
    const SampleData rateless{.rate = 0, .left = {0.5f}, .right = {}};
    const SampleData out = resample(rateless, 48000);
    EXPECT_EQ(out.rate, 0);
    EXPECT_EQ(out.left, rateless.left);
}

TEST(Resample, LengthIsTheRatioRoundedUp) {
    struct Row {
        double fromHz, toHz;
        std::size_t inLength, outLength;
    };
    constexpr Row rows[]{{48000, 96000, 5, 10},     {48000, 72000, 3, 5}, {44100, 48000, 1000, 1089},
                         {48000, 44100, 1000, 919}, {96000, 48000, 3, 2}, {48000, 96000, 0, 0}};
    for (const Row& row : rows) {
        const SampleData mono{
            .rate = row.fromHz, .left = std::vector<float>(row.inLength, 0.25f), .right = {}};
        const SampleData monoOut = resample(mono, row.toHz);
        EXPECT_EQ(monoOut.rate, row.toHz);
        EXPECT_EQ(monoOut.left.size(), row.outLength) << row.fromHz << " to " << row.toHz;
        EXPECT_TRUE(monoOut.right.empty()) << "mono stays mono";

        const SampleData stereoOut = resample(stereoSample(row.fromHz, mono.left), row.toHz);
        EXPECT_EQ(stereoOut.left.size(), row.outLength);
        EXPECT_EQ(stereoOut.right.size(), row.outLength);
    }
}

// Tolerance, from the kernel's design: a Kaiser window of beta 9 gives about 90 dB of stop band
// (beta = 0.1102 (A - 8.7)), so pass-band ripple and stop-band leakage stay near 3e-5. Linear interpolation
// in a table of step h = 1/512 errs by at most h^2 / 8 x max|sinc''| = (1/512)^2 / 8 x pi^2 / 3 = 1.6e-6 a
// tap, at most 1.1e-4 over the 70 taps of the narrowest kernel; float rounding adds under 1e-5. 3e-4 is twice
// that sum, yet a table read without interpolation (h / 2 x max|sinc'| a tap) already errs by about 2e-3.
constexpr double tolerance = 3e-4;

struct Tone {
    double fromHz, toHz, toneHz;
};

/// Output samples far enough from both ends that the kernel (16 / (0.46 x the lower rate) seconds a side) is
/// not cut off by the start or the end of the input.
template <class Check> void forEachInnerSample(const Tone& tone, std::size_t inLength, Check check) {
    const double halfWidthS = 16 / (0.46 * std::min(tone.fromHz, tone.toHz)) + 1 / tone.toHz;
    const double durationS = static_cast<double>(inLength - 1) / tone.fromHz;
    SampleData in{.rate = tone.fromHz, .left = {}, .right = {}};
    for (std::size_t i = 0; i < inLength; ++i) {
        const double timeS = static_cast<double>(i) / tone.fromHz;
        in.left.push_back(static_cast<float>(std::sin(2 * std::numbers::pi * tone.toneHz * timeS)));
        in.right.push_back(-in.left.back());
    }
    const SampleData out = resample(in, tone.toHz);
    std::size_t checked = 0;
    for (std::size_t i = 0; i < out.left.size(); ++i) {
        const double timeS = static_cast<double>(i) / tone.toHz;
        if (timeS > halfWidthS && timeS < durationS - halfWidthS) {
            check(timeS, out.left[i], out.right[i]);
            ++checked;
        }
    }
    EXPECT_GT(checked, out.left.size() / 2);
}

TEST(Resample, KeepsATonesFrequencyAndLevel) {
    constexpr Tone rows[]{{44100, 48000, 1000}, {48000, 44100, 1000},  {48000, 96000, 5000},
                          {22050, 48000, 5000}, {96000, 44100, 15000}, {44100, 192000, 17000}};
    for (const Tone& row : rows) {
        double worstError = 0;
        forEachInnerSample(row, 4096, [&](double timeS, float left, float right) {
            const double ideal = std::sin(2 * std::numbers::pi * row.toneHz * timeS);
            worstError =
                std::max({worstError, std::abs(double{left} - ideal), std::abs(double{right} + ideal)});
        });
        EXPECT_LT(worstError, tolerance) << row.toneHz << " Hz from " << row.fromHz << " to " << row.toHz;
    }
}

TEST(Resample, RemovesTonesAboveTheNewNyquistFrequency) {
    // Left in, these would fold back as loud tones at 18 kHz and 4.1 kHz.
    constexpr Tone rows[]{{96000, 48000, 30000}, {96000, 44100, 40000}};
    for (const Tone& row : rows) {
        double peak = 0;
        forEachInnerSample(row, 4096, [&](double, float left, float right) {
            peak = std::max({peak, double{std::abs(left)}, double{std::abs(right)}});
        });
        EXPECT_LT(peak, tolerance) << row.toneHz << " Hz from " << row.fromHz << " to " << row.toHz;
    }
}

} // namespace
} // namespace kit
