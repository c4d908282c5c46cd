/*
 * Measures the fast float functions against the double versions of the standard library and pins
 * down their results at the edges. A table of scans names for each function the range, the kind of
 * error and the bound; one test walks the table and also compares the Float4 version with the
 * float version bit by bit. The other tests check exact values at special inputs, the absence of
 * denormal results, and the symmetry and limits of tanhFast.
 */
#include "kit/dsp/FastMath.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace kit::dsp {
namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

/// Half the spacing of floats around `value`: how far any float result may lie from it.
double halfUlp(double value) {
    // Near 100 the floats lie 2^-17 apart, so this gives 2^-18, about 3.8e-6. The sign is dropped
    // first so that nextafter towards infinity moves away from zero for negative values too.
    const float f = std::abs(static_cast<float>(value));
    return 0.5 * static_cast<double>(std::nextafter(f, infinity) - f);
}

double sinTurnsExact(double t) {
    // Whole turns come off before the multiplication, so the rounding of pi is not multiplied by
    // thousands of turns: 9999.75 becomes -0.25, whose sine is -1.
    return std::sin(2 * std::numbers::pi * (t - std::nearbyint(t)));
}
double cosTurnsExact(double t) {
    return std::cos(2 * std::numbers::pi * (t - std::nearbyint(t)));
}

// Relative suits results that span many magnitudes. AbsoluteBeyondRounding forgives the half step
// that rounding to float costs anyway, which near log2(1e30), about 99.7, is some 25 times the
// stated bound.
enum class Measure { Relative, Absolute, AbsoluteBeyondRounding };

struct Scan {
    const char* name;
    // Plain function pointers. The lambdas in the table capture nothing and so convert to them,
    // and their parameter type picks the float or the Float4 overload.
    float (*fast)(float);
    Float4 (*fast4)(Float4);
    double (*exact)(double);
    double from, to;
    // Spaces the points by equal ratios instead of equal steps. Needs `from` above 0, since the
    // points are from * (to / from)^u.
    bool logSpaced;
    Measure measure;
    double bound;
};

// The bounds stated beside each function in FastMath.h.
const Scan scans[]{
    {"exp2Fast", [](float x) { return exp2Fast(x); }, [](Float4 x) { return exp2Fast(x); },
     [](double x) { return std::exp2(x); }, -126, 127, false, Measure::Relative, 1.5e-7},
    {"log2Fast", [](float x) { return log2Fast(x); }, [](Float4 x) { return log2Fast(x); },
     [](double x) { return std::log2(x); }, 1e-30, 1e30, true, Measure::AbsoluteBeyondRounding, 1.5e-7},
    {"log2Fast within 2^+-8", [](float x) { return log2Fast(x); }, [](Float4 x) { return log2Fast(x); },
     [](double x) { return std::log2(x); }, 1.0 / 256, 256, true, Measure::Absolute, 4e-7},
    {"dbToGain", [](float x) { return dbToGain(x); }, [](Float4 x) { return dbToGain(x); },
     [](double x) { return std::pow(10.0, x / 20); }, -200, 200, false, Measure::Relative, 1.5e-7},
    {"sinTurns", [](float x) { return sinTurns(x); }, [](Float4 x) { return sinTurns(x); }, sinTurnsExact, -1,
     1, false, Measure::Absolute, 1e-6},
    {"sinTurns far", [](float x) { return sinTurns(x); }, [](Float4 x) { return sinTurns(x); }, sinTurnsExact,
     -1e4, 1e4, false, Measure::Absolute, 1e-6},
    {"cosTurns", [](float x) { return cosTurns(x); }, [](Float4 x) { return cosTurns(x); }, cosTurnsExact, -1,
     1, false, Measure::Absolute, 1e-6},
    {"cosTurns far", [](float x) { return cosTurns(x); }, [](Float4 x) { return cosTurns(x); }, cosTurnsExact,
     -1e4, 1e4, false, Measure::Absolute, 1e-6},
    {"tanhFast", [](float x) { return tanhFast(x); }, [](Float4 x) { return tanhFast(x); },
     [](double x) { return std::tanh(x); }, -12, 12, false, Measure::Absolute, 1.5e-7},
    {"tanhFast quiet", [](float x) { return tanhFast(x); }, [](Float4 x) { return tanhFast(x); },
     [](double x) { return std::tanh(x); }, -0.5, 0.5, false, Measure::Relative, 4e-7},
};

double error(Measure measure, float fast, double exact) {
    const double difference = std::abs(static_cast<double>(fast) - exact);
    switch (measure) {
    case Measure::Relative:
        // An exact result of 0 has no relative error, so the plain difference stands in and the
        // division by zero is avoided.
        return exact == 0 ? difference : difference / std::abs(exact);
    case Measure::Absolute:
        return difference;
    case Measure::AbsoluteBeyondRounding:
        // Negative when the result lies within rounding of the exact value. The scan starts its
        // worst error at 0, so such points do not count.
        return difference - halfUlp(exact);
    }
    return difference;
}

// Every function over its whole range, a few million points each; four neighbouring points go through the
// Float4 version at once, whose lanes must equal the float version to the bit.
TEST(FastMath, HoldsItsStatedErrorAcrossItsRange) {
    // A multiple of four, so the last group of lanes ends exactly on points - 1, where u is 1 and
    // the end of the range is tried as well.
    constexpr int points = 1 << 20;
    for (const Scan& scan : scans) {
        double worst = 0, worstAt = 0;
        int laneMismatches = 0;
        for (int i = 0; i < points; i += 4) {
            float x[4], lanes[4];
            for (int lane = 0; lane < 4; ++lane) {
                const double u = static_cast<double>(i + lane) / (points - 1);
                // For the range 1/256 to 256, u = 0.5 lands on 1, with as many points below it as
                // above. Equal steps would put nearly all of them above 1.
                x[lane] = static_cast<float>(scan.logSpaced ? scan.from * std::pow(scan.to / scan.from, u)
                                                            : scan.from + u * (scan.to - scan.from));
            }
            scan.fast4(Float4::load(x)).store(lanes);
            for (int lane = 0; lane < 4; ++lane) {
                const float fast = scan.fast(x[lane]);
                // Comparing bits tells 0 from -0, which == would treat as equal, and lets two
                // identical NaNs match.
                laneMismatches +=
                    std::bit_cast<std::uint32_t>(fast) != std::bit_cast<std::uint32_t>(lanes[lane]);
                // The exact function gets the rounded float and not the ideal point, so rounding
                // the input is not charged to the fast function.
                const double e = error(scan.measure, fast, scan.exact(static_cast<double>(x[lane])));
                if (!(e <= worst)) { // NaN counts as worst
                    worst = e;
                    worstAt = static_cast<double>(x[lane]);
                }
            }
        }
        EXPECT_LE(worst, scan.bound) << scan.name << " at " << worstAt;
        EXPECT_EQ(laneMismatches, 0) << scan.name;
    }
}

// Outside their ranges the functions stay finite and give what their comments promise.
TEST(FastMath, BehavesAtTheEdges) {
    struct Row {
        const char* what;
        float result, expected;
    };
    // Too large an exponent stops at 2^127 instead of infinity, and anything below -126 drops to
    // 0. log2Fast answers -126 for zero, negative, denormal and NaN input. The far sine and cosine
    // rows use numbers whose quarter or half turn a float can still hold: from 2^21 the spacing is
    // 0.25, from 2^22 it is 0.5.
    const Row rows[]{
        {"exp2Fast(0)", exp2Fast(0), 1},
        {"exp2Fast(10)", exp2Fast(10), 1024},
        {"exp2Fast(-3)", exp2Fast(-3), 0.125f},
        {"exp2Fast(-126)", exp2Fast(-126), 0x1p-126f},
        {"exp2Fast(-126.2)", exp2Fast(-126.2f), 0},
        {"exp2Fast(-1000)", exp2Fast(-1000), 0},
        {"exp2Fast(-inf)", exp2Fast(-infinity), 0},
        {"exp2Fast(NaN)", exp2Fast(nan), 0},
        {"exp2Fast(127)", exp2Fast(127), 0x1p127f},
        {"exp2Fast(1000)", exp2Fast(1000), 0x1p127f},
        {"exp2Fast(inf)", exp2Fast(infinity), 0x1p127f},
        {"log2Fast(1)", log2Fast(1), 0},
        {"log2Fast(8)", log2Fast(8), 3},
        {"log2Fast(2^-100)", log2Fast(0x1p-100f), -100},
        {"log2Fast(0)", log2Fast(0), -126},
        {"log2Fast(-1)", log2Fast(-1), -126},
        {"log2Fast(NaN)", log2Fast(nan), -126},
        {"log2Fast(denormal)", log2Fast(0x1p-140f), -126},
        {"dbToGain(0)", dbToGain(0), 1},
        {"dbToGain(-1000)", dbToGain(-1000), 0},
        {"dbToGain(NaN)", dbToGain(nan), 0},
        {"sinTurns(0.25)", sinTurns(0.25f), 1},
        {"sinTurns(-0.25)", sinTurns(-0.25f), -1},
        {"sinTurns(0.5)", sinTurns(0.5f), 0},
        {"sinTurns(1e4 + 0.25)", sinTurns(10000.25f), 1},
        {"sinTurns(2^21 + 0.25)", sinTurns(2097152.25f), 1},
        {"sinTurns(1e30)", sinTurns(1e30f), 0},
        {"sinTurns(inf)", sinTurns(infinity), 0},
        {"sinTurns(NaN)", sinTurns(nan), 0},
        {"cosTurns(0)", cosTurns(0), 1},
        {"cosTurns(0.5)", cosTurns(0.5f), -1},
        {"cosTurns(0.25)", cosTurns(0.25f), 0},
        {"cosTurns(2^22 + 0.5)", cosTurns(4194304.5f), -1},
        {"cosTurns(3e9)", cosTurns(3e9f), 1},
        {"cosTurns(inf)", cosTurns(infinity), 1},
        {"tanhFast(0)", tanhFast(0), 0},
        {"tanhFast(9.02)", tanhFast(9.02f), 1},
        {"tanhFast(-1e30)", tanhFast(-1e30f), -1},
        {"tanhFast(inf)", tanhFast(infinity), 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.result, row.expected) << row.what;
    }
    // NaN must end on one of the two limits; which one is left open.
    EXPECT_EQ(std::abs(tanhFast(nan)), 1);
    EXPECT_LT(dbToGain(1000), infinity);
    // 764 dB is 10^38.2, just under the ceiling of 2^127, about 1.70e38. The tolerance is under
    // one part in a million.
    EXPECT_NEAR(dbToGain(764), 1.58489319e38f, 1e32f);

    // Just below 2^-126 a result would be a denormal, which costs dearly in later arithmetic.
    for (int step = 0; step < 3 * 1024; ++step) {
        // Runs from -128 to just below -125 and so crosses the cut at -126. Each step is a
        // multiple of 1/1024, which a float holds exactly at this size.
        const float x = -128 + static_cast<float>(step) / 1024;
        const float y = exp2Fast(x);
        EXPECT_TRUE(y == 0 || y >= 0x1p-126f) << x;
    }
    for (int step = 0; step < 20 * 64; ++step) {
        // The same cut in decibels: 2^-126 is about -758.6 dB, inside this range from -760 to just
        // below -740.
        const float db = -760 + static_cast<float>(step) / 64;
        const float gain = dbToGain(db);
        EXPECT_TRUE(gain == 0 || gain >= 0x1p-126f) << db << " dB";
    }
}

// A saturator needs tanh odd (or it adds even harmonics and offset) and within +-1 everywhere.
TEST(FastMath, TanhIsOddToTheBitAndBounded) {
    // Covers 0 to just below 20, well past 9.02, where the result has reached 1.
    for (int step = 0; step < 20 * 4096; ++step) {
        const float x = static_cast<float>(step) / 4096;
        const float y = tanhFast(x);
        // At step 0 this asks for tanhFast(-0) to be -0, since the sign bit is compared too.
        // Together with the limits below, it also keeps negative input within -1 and 0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(tanhFast(-x)), std::bit_cast<std::uint32_t>(-y)) << x;
        ASSERT_LE(y, 1) << x;
        ASSERT_GE(y, 0) << x;
    }
}

} // namespace
} // namespace kit::dsp
