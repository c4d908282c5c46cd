/*
 * Checks the built-in distortion curves: their raw transfer functions against computed points, the
 * 4097-point tables made from them, and the make-up gains kept with the tables. A transfer
 * function gives its formula as it stands, while tableFromFunction shifts it so that input 0 gives
 * 0 and scales its peak to 1; libraryCurve hands out the finished table with its gains. The last
 * tests cover reading, where lookupCurve and autoGainDb interpolate in simple ramps, so that a
 * result can be read as a position.
 */
#include "tests/varlok/chain/CurveTestFiles.h"
#include "varlok/chain/curves/CurvePair.h"
#include "varlok/chain/curves/CurveTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace qov::varlok {
namespace {

// These numbers are positions in the library, so inserting or reordering curves moves them. The
// row tables below depend on the same order.
constexpr std::uint64_t softKnee = 0;
constexpr std::uint64_t arc = 2;
constexpr std::uint64_t bounce = 17;
constexpr std::uint64_t halfRect = 22;
constexpr std::uint64_t fullRect = 23;
constexpr std::uint64_t softHalf = 25;
constexpr std::uint64_t tubeLean = 28;
constexpr std::uint64_t crossover = 29;
constexpr std::uint64_t oneBit = 31;
constexpr std::uint64_t bitCrush3 = 32;
constexpr std::uint64_t brokenLadder = 40;

/// x_i of the tables: -1 at 0, 0 at 2048, 1 at 4096.
double inputAt(std::size_t i) {
    return static_cast<double>(i) / 2048 - 1;
}

CurveValues identity() {
    return testing::identityValues();
}

TEST(CurveLibrary, ListsFortyOneNamedCurvesInFourFamilies) {
    const auto library = curveLibrary();
    ASSERT_EQ(library.size(), libraryCurveCount);
    struct Row {
        std::size_t index;
        const char* name;
        CurveFamily family;
    };
    // The first and last index of each family pin the blocks: Clip 0 to 11, Fold 12 to 21, Rectify
    // 22 to 30 and Crush 31 to 40.
    constexpr Row rows[]{{0, "Soft Knee", CurveFamily::Clip},     {11, "Gabber Wall", CurveFamily::Clip},
                         {12, "Fold Once", CurveFamily::Fold},    {21, "Wrap Tight", CurveFamily::Fold},
                         {22, "Half Rect", CurveFamily::Rectify}, {30, "Half Fold", CurveFamily::Rectify},
                         {31, "1 Bit", CurveFamily::Crush},       {40, "Broken Ladder", CurveFamily::Crush}};
    for (const Row& row : rows) {
        EXPECT_EQ(library[row.index].name, row.name);
        EXPECT_EQ(library[row.index].family, row.family) << row.name;
    }
    EXPECT_EQ(library[0].description, "A gentle tanh: rounds the peaks, warm. Start here.");
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < library.size(); ++i) {
        names.insert(library[i].name);
        EXPECT_FALSE(library[i].description.empty()) << i;
        // The families come in blocks: the editor lists them in choice order.
        if (i > 0) {
            EXPECT_GE(library[i].family, library[i - 1].family) << i;
        }
    }
    EXPECT_EQ(names.size(), libraryCurveCount);

    EXPECT_EQ(curveFamilyName(CurveFamily::Clip), "Clip");
    EXPECT_EQ(curveFamilyName(CurveFamily::Fold), "Fold");
    EXPECT_EQ(curveFamilyName(CurveFamily::Rectify), "Rectify");
    EXPECT_EQ(curveFamilyName(CurveFamily::Crush), "Crush");
    EXPECT_EQ(curveFamilyName(static_cast<CurveFamily>(7)), "");
}

TEST(CurveLibrary, TransferFunctionsFollowTheirFormulas) {
    // One point of every curve, worked out from its formula in double precision.
    struct Row {
        float x;
        double expected;
    };
    // Row i belongs to library curve i, so a new curve needs its row at the same position. The
    // values are those before shifting and scaling: row 0 is tanh(2 * 0.5) = 0.7616, and row 28,
    // "Tube Lean", gives tanh(0.6) = 0.5370 at input 0, where its table holds 0.
    constexpr Row rows[libraryCurveCount]{
        {0.5f, 0.761594156},
        {0.5f, 0.9140625},
        {0.1f, 0.463647609},
        {0.25f, 0.555570256},
        {1.0f, 0.950212932},
        {0.75f, 0.880797078},
        {1 / 3.0f, 0.757858283},
        {0.2f, 0.593115909},
        {-0.1f, -0.550671036},
        {0.25f, 0.5},
        {-0.1f, -0.6},
        {0.05f, 0.537049567},
        {0.75f, 0.5},
        {0.625f, -0.5},
        {-0.3f, 0.4},
        {0.5f, 0.707106774},
        {0.1f, 0.891006557},
        {0.5f, 0.680887698},
        {0.5f, -1.0},
        {0.5f, 0.5},
        {0.75f, -0.5},
        {0.3f, -0.5},
        {-0.5f, 0.0},
        {-0.5f, 0.5},
        {-0.5f, 0.905148254},
        {0.5f, 0.502268741},
        {-0.5f, 0.25},
        {-1.0f, -0.316801889},
        {0.0f, 0.537049567},
        {0.5f, 0.35},
        {0.5f, 0.5},
        {-0.01f, -1.0},
        {0.3f, 0.25},
        {0.3f, 0.25},
        {0.3f, 0.3125},
        {0.3f, 0.296875},
        {0.5f, 0.4},
        {0.3f, 1 / 3.0},
        {0.01f, 3.0 / 255},
        {0.3f, 0.2},
        {1.0f, 1.02695},
    };
    const auto library = curveLibrary();
    for (std::size_t i = 0; i < libraryCurveCount; ++i) {
        EXPECT_NEAR(library[i].transfer(rows[i].x), rows[i].expected, 2e-6) << library[i].name;
    }
}

TEST(CurveLibrary, TriangleFoldHasPeriodFour) {
    struct Row {
        float v, expected;
    };
    // The fold rises from -1 to 1, falls from 1 to 3 and then repeats: 1.5 gives 2 - 1.5 = 0.5,
    // and both 5 and -3 land on 1 after a step of 4.
    constexpr Row rows[]{{0, 0},  {0.5f, 0.5f}, {1, 1}, {1.5f, 0.5f},   {2, 0},
                         {3, -1}, {4, 0},       {5, 1}, {-1.5f, -0.5f}, {-3, 1}};
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(triangleFold(row.v), row.expected) << row.v;
    }
}

TEST(CurveLibrary, EveryTablePassesThroughZeroWithPeakOne) {
    for (std::uint64_t index = 0; index < libraryCurveCount; ++index) {
        const CurveTable& table = libraryCurve(index);
        EXPECT_EQ(table.y[2048], 0.0f) << index;
        float peak = 0;
        for (const float value : table.y) {
            // This has to come before the peak is updated: std::max keeps its first argument when
            // the second is NaN, so a NaN in the table would not show in the peak.
            ASSERT_TRUE(std::isfinite(value)) << index;
            peak = std::max(peak, std::abs(value));
        }
        EXPECT_EQ(peak, 1.0f) << index;
        for (const float gainDb : table.autoGainDb) {
            // Written as one positive condition so that a NaN gain, for which both comparisons are
            // false, fails as well.
            EXPECT_TRUE(gainDb >= -60 && gainDb <= 24) << index;
        }
        EXPECT_EQ(table.y, tableFromFunction(index)) << index;
    }
}

TEST(CurveLibrary, TablesShiftAndNormaliseTheirCurves) {
    const CurveValues half = tableFromFunction(halfRect);
    EXPECT_TRUE(std::all_of(half.begin(), half.begin() + 2049, [](float v) { return v == 0; }));
    EXPECT_EQ(half[4096], 1.0f);
    const CurveValues full = tableFromFunction(fullRect);
    EXPECT_EQ(full[0], 1.0f);
    EXPECT_EQ(full[4096], 1.0f);

    // "Soft Knee" divided by its end value tanh(2).
    EXPECT_NEAR(tableFromFunction(softKnee)[3072], std::tanh(1.0) / std::tanh(2.0), 1e-6);
    // "Arc" reaches its peak at the ends, "Bounce" inside the range.
    const CurveValues arcTable = tableFromFunction(arc);
    EXPECT_EQ(arcTable[0], -1.0f);
    EXPECT_EQ(arcTable[4096], 1.0f);
    const CurveValues bounceTable = tableFromFunction(bounce);
    EXPECT_LT(bounceTable[4096], 0.9f);
    EXPECT_EQ(*std::max_element(bounceTable.begin(), bounceTable.end()), 1.0f);

    // "Soft Half" and "Tube Lean" do not pass through the origin until shifted by f(0).
    const auto softHalfOf = [](double x) { return std::log(1 + std::exp(8 * x)) / 8; };
    // The curve rises throughout, so it is farthest from f(0) at input 1, and that distance is the
    // divisor: 1.0000 - 0.0866 = 0.9134. At input -1 the table holds about -0.095.
    const double softHalfSpan = softHalfOf(1) - softHalfOf(0);
    const CurveValues softHalfTable = tableFromFunction(softHalf);
    for (const std::size_t i : {0u, 1024u, 2048u, 3000u, 4096u}) {
        EXPECT_NEAR(softHalfTable[i], (softHalfOf(inputAt(i)) - softHalfOf(0)) / softHalfSpan, 1e-5) << i;
    }
    const CurveValues lean = tableFromFunction(tubeLean);
    EXPECT_EQ(lean[2048], 0.0f);
    EXPECT_GT(std::abs(lean[0] + lean[4096]), 0.1f); // lopsided
    // After the shift the negative side is the longer one: tanh(-2.4) - tanh(0.6) = -1.5207
    // against tanh(3.6) - tanh(0.6) = 0.4615. Dividing by 1.5207 puts the left end at -1 and the
    // right end near 0.30.
    const double leanLow = std::tanh(-3 + 0.6) - std::tanh(0.6);
    const double leanHigh = std::tanh(3 + 0.6) - std::tanh(0.6);
    EXPECT_NEAR(lean[0], leanLow / std::max(std::abs(leanLow), leanHigh), 1e-5);

    const CurveValues bit = tableFromFunction(oneBit);
    EXPECT_TRUE(std::all_of(bit.begin(), bit.begin() + 2048, [](float v) { return v == -1; }));
    EXPECT_EQ(bit[2048], 0.0f);
    EXPECT_TRUE(std::all_of(bit.begin() + 2049, bit.end(), [](float v) { return v == 1; }));

    // "Broken Ladder": the same on every build, odd, and rising stair by stair despite the uneven heights.
    const CurveValues ladder = tableFromFunction(brokenLadder);
    EXPECT_EQ(ladder, tableFromFunction(brokenLadder));
    // Index 4096 - i mirrors i around the centre at 2048, as 2047 does 2049.
    for (std::size_t i = 2049; i < curvePoints; ++i) {
        EXPECT_GE(ladder[i], ladder[i - 1]) << i;
        EXPECT_EQ(ladder[4096 - i], -ladder[i]) << i;
    }
}

TEST(CurveLibrary, OutOfRangeIndicesGiveTheFirstCurve) {
    EXPECT_EQ(tableFromFunction(99), tableFromFunction(softKnee));
    // 41 is the first index past the end. Comparing addresses shows that the fallback is the
    // stored first table itself and not a copy.
    EXPECT_EQ(&libraryCurve(41), &libraryCurve(softKnee));
    EXPECT_EQ(&libraryCurve(std::numeric_limits<std::uint64_t>::max()), &libraryCurve(softKnee));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&libraryCurve(0)) % 32, 0u);
}

TEST(CurveLibrary, AutoGainBringsTheTestSineBack) {
    // The straight line passes the test sine (amplitude 0.5 * drive) unchanged up to +6 dB, so the make-up
    // gain is exactly minus the drive, limited to +24 dB.
    const AutoGainValues straight = computeAutoGain(identity());
    struct Row {
        int driveDb;
        float gainDb;
    };
    constexpr Row rows[]{{-36, 24}, {-24, 24}, {-23, 23}, {-12, 12}, {0, 0}, {6, -6}};
    for (const Row& row : rows) {
        EXPECT_NEAR(straight[static_cast<std::size_t>(row.driveDb + 36)], row.gainDb, 1e-4) << row.driveDb;
    }

    // "Soft Knee": RMS of tanh(2 * 0.5 g sin) / tanh(2) against that of the sine at 0 dB, integrated.
    const CurveTable& knee = libraryCurve(softKnee);
    // Around zero the curve has a slope of 2 / tanh(2) = 2.07. At -36 dB about 29.7 dB would be
    // needed, so the limit of 24 applies.
    EXPECT_EQ(knee.autoGainDb[0], 24.0f);
    EXPECT_NEAR(knee.autoGainDb[36], -4.546, 0.01);
    EXPECT_NEAR(knee.autoGainDb[24], 5.796, 0.01);
    // At +72 dB the output is almost a square wave of height 1, so the gain comes close to 20 *
    // log10(0.5 / sqrt(2)) = -9.031 dB.
    EXPECT_NEAR(knee.autoGainDb[108], -9.031, 0.01);

    // Silent outputs get the most make-up: the dead zone of "Crossover" swallows the sine at -36 dB, and
    // every test sample of "Bit Crush 3" rounds to 0 until the sine reaches the first step's edge near -13
    // dB.
    EXPECT_EQ(libraryCurve(crossover).autoGainDb[0], 24.0f);
    const AutoGainValues& crush = libraryCurve(bitCrush3).autoGainDb;
    // Entries 0 to 23 are the drives from -36 to -13 dB, where the sine peaks at 0.112 or less.
    // Entry 30 is -6 dB, with a peak of 0.251.
    EXPECT_TRUE(std::all_of(crush.begin(), crush.begin() + 24, [](float v) { return v == 24; }));
    EXPECT_LT(crush[30], 24.0f);

    // A flat curve has no AC content at any drive.
    const AutoGainValues flat = computeAutoGain(CurveValues{});
    EXPECT_TRUE(std::all_of(flat.begin(), flat.end(), [](float v) { return v == 24; }));
}

TEST(CurveLibrary, AutoGainLookupInterpolatesAndHoldsTheEnds) {
    AutoGainValues table{};
    for (std::size_t k = 0; k < autoGainPoints; ++k) {
        // With half the index as its value, the table shows which position was read: a drive of
        // 0.5 dB is position 36.5 and gives 18.25. NaN counts as 0 dB, and the infinities hold the
        // ends like other drives out of range.
        table[k] = static_cast<float>(k) * 0.5f;
    }
    struct Row {
        float driveDb, expected;
    };
    const Row rows[]{{-36, 0},
                     {-50, 0},
                     {72, 54},
                     {100, 54},
                     {0, 18},
                     {0.5f, 18.25f},
                     {71.5f, 53.75f},
                     {std::numeric_limits<float>::quiet_NaN(), 18},
                     {std::numeric_limits<float>::infinity(), 54},
                     {-std::numeric_limits<float>::infinity(), 0}};
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(autoGainDb(table.data(), row.driveDb), row.expected) << row.driveDb;
    }
}

TEST(CurveLookup, InterpolatesMorphsAndStaysInsideTheTable) {
    auto pair = std::make_unique<CurvePair>();
    for (std::size_t i = 0; i < curvePoints; ++i) {
        // Curve A returns its own index and curve B the negative of it, so a result shows both
        // position and blend: input 0 is index 2048, and morph 0.25 gives 2048 + (-2048 - 2048) *
        // 0.25 = 1024. A NaN input reads the centre, and a NaN morph counts as 0.
        pair->a[i] = static_cast<float>(i);
        pair->b[i] = -static_cast<float>(i);
    }
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Row {
        float x, morph, expected;
    };
    const Row rows[]{
        {1, 0, 4096},   {2, 0, 4096},   {-1, 0, 0},
        {-5, 0, 0},     {inf, 0, 4096}, {-inf, 0, 0},
        {nan, 0, 2048}, {0, 0, 2048},   {-1 + 0.5f / 2048, 0, 0.5f},
        {0, 1, -2048},  {0, 2, -2048},  {0, 0.25f, 1024},
        {0, -1, 2048},  {0, nan, 2048}, {nan, 1, -2048},
        {1, 0.5f, 0},
    };
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(lookupCurve(*pair, row.x, row.morph), row.expected)
            << row.x << " morph " << row.morph;
    }
    // With morph exactly 0 curve B is never read.
    pair->b.fill(nan);
    // In a plain blend (NaN - a) * 0 would still be NaN, so a finite result shows that B was left
    // out. Input 0.5 is index 1.5 * 2048 = 3072.
    EXPECT_FLOAT_EQ(lookupCurve(*pair, 0.5f, 0), 3072);
}

TEST(CurveLookup, PairsCarryBothTablesAndTheirAutoGain) {
    const CurveValues straight = identity();
    const CurveValues& knee = libraryCurve(softKnee).y;
    const auto pair = std::make_unique<CurvePair>(makeCurvePair(straight, knee));
    EXPECT_EQ(pair->a, straight);
    EXPECT_EQ(pair->b, knee);
    EXPECT_EQ(pair->autoGainA, computeAutoGain(straight));
    EXPECT_EQ(pair->autoGainB, libraryCurve(softKnee).autoGainDb);
}

} // namespace
} // namespace qov::varlok
