/*
 * Pins down how a parameter definition turns values into text, typed text into values, and values
 * into positions from 0 to 1 and back. The constants describe parameters with different units,
 * ranges and scales, and the tests run tables of cases over them. ParamStore holds one value for
 * each definition in its table and applies the same limits and rounding when a value is set, so
 * its tests reuse the constants.
 */
#include "kit/ParamDef.h"

#include "kit/ParamStore.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kit {
namespace {

constexpr std::array<std::string_view, 3> shapeNames{"Sine", "Soft Saw", "Square"};

// With minusInfinity set, the minimum itself is shown as "-inf dB" and "-INF" is read as -60,
// while -59.9 still appears as a number.
constexpr ParamDef gainDb{.id = 0,
                          .key = "gain",
                          .name = "Gain",
                          .unit = ParamUnit::Decibels,
                          .minimum = -60,
                          .maximum = 12,
                          .defaultValue = 0,
                          .minusInfinity = true};
constexpr ParamDef cutoffHz{.id = 1,
                            .key = "cutoff",
                            .name = "Cutoff",
                            .unit = ParamUnit::Hertz,
                            .minimum = 20,
                            .maximum = 20000,
                            .defaultValue = 1000,
                            .logarithmic = true};
constexpr ParamDef releaseMs{.id = 2,
                             .key = "release",
                             .name = "Release",
                             .unit = ParamUnit::Milliseconds,
                             .minimum = 1,
                             .maximum = 5000,
                             .defaultValue = 100};
// The range reaches far below 1, where whole numbers would show 0, so such values are expected
// with two decimals.
constexpr ParamDef rateHz{.id = 8,
                          .key = "rate",
                          .name = "Rate",
                          .unit = ParamUnit::Hertz,
                          .minimum = 0.01,
                          .maximum = 20,
                          .defaultValue = 0.5,
                          .logarithmic = true};
constexpr ParamDef attackMs{.id = 9,
                            .key = "attack",
                            .name = "Attack",
                            .unit = ParamUnit::Milliseconds,
                            .minimum = 0,
                            .maximum = 100,
                            .defaultValue = 0.3};
constexpr ParamDef pan{
    .id = 3, .key = "pan", .name = "Pan", .unit = ParamUnit::Pan, .minimum = -100, .maximum = 100};
constexpr ParamDef power{.id = 4, .key = "power", .name = "Power", .unit = ParamUnit::OnOff};
// The range goes up to 5 but there are only three names, so 3, 4 and 5 have none and 4 is shown as
// "4".
constexpr ParamDef shape{.id = 5,
                         .key = "shape",
                         .name = "Shape",
                         .unit = ParamUnit::Choice,
                         .minimum = 0,
                         .maximum = 5,
                         .choices = shapeNames};
// The minimum is left to ParamDef's own default; that 25 normalizes to 0.25 below relies on it
// being 0.
constexpr ParamDef mix{.id = 6, .key = "mix", .name = "Mix", .unit = ParamUnit::Percent, .maximum = 100};
// The maximum is left to ParamDef's own default, which the "inf" row below expects to be 1.
constexpr ParamDef amount{
    .id = 7, .key = "amount", .name = "Amount", .unit = ParamUnit::Plain, .minimum = -1};

TEST(ParamDef, ShowsValuesInTheirUnit) {
    struct Row {
        const ParamDef& def;
        double value;
        const char* text;
    };
    // The rounded number decides the form: -0.04 becomes zero and loses its sign, 999.5 becomes
    // 1000 and moves to kHz, and 0.996 becomes a plain 1. A value outside the range is clamped
    // first, so 99 shows the maximum. 0.125 is an exact tie in binary and goes to the even digit,
    // 0.12.
    const Row rows[]{
        {gainDb, -60, "-inf dB"},
        {gainDb, -59.9, "-59.9 dB"},
        {gainDb, 0.04, "0.0 dB"},
        {gainDb, -0.04, "0.0 dB"},
        {gainDb, 0.05, "+0.1 dB"},
        {gainDb, 99, "+12.0 dB"},
        {cutoffHz, 999.4, "999 Hz"},
        {cutoffHz, 999.5, "1.00 kHz"},
        {cutoffHz, 12340, "12.34 kHz"},
        {releaseMs, 250, "250 ms"},
        {releaseMs, 2500, "2.50 s"},
        {rateHz, 0.5, "0.50 Hz"},
        {rateHz, 0.02, "0.02 Hz"},
        {rateHz, 0.994, "0.99 Hz"},
        {rateHz, 0.996, "1 Hz"},
        {rateHz, 1, "1 Hz"},
        {rateHz, 12, "12 Hz"},
        {attackMs, 0.3, "0.30 ms"},
        {attackMs, 0.002, "0 ms"}, // two decimals would show 0.00, which reads as 0
        {attackMs, 0.006, "0.01 ms"},
        {attackMs, 1, "1 ms"},
        {pan, 0.4, "C"},
        {pan, -30, "L30"},
        {pan, 30, "R30"},
        {power, 1, "On"},
        {power, 0, "Off"},
        {shape, 2, "Square"},
        {shape, 4, "4"},
        {mix, 50, "50 %"},
        {amount, 0.125, "0.12"},
        {amount, -0.5, "-0.50"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.def.toText(row.value), row.text) << row.def.key << " " << row.value;
    }
}

TEST(ParamDef, ReadsWhatUsersType) {
    struct Row {
        const ParamDef& def;
        const char* text{};
        std::optional<double> value;
    };
    // Case, extra spaces and a missing unit are accepted, and a prefix or larger unit scales the
    // number: 1.5 kHz is 1500. Numbers beyond the range land on its nearer end, as 7.6 does on 5
    // and infinity on 1, but "nan" is refused. Words count only where the unit knows them, so
    // "off" means nothing to shape.
    const Row rows[]{
        {cutoffHz, "1.5 kHz", 1500},
        {releaseMs, "2s", 2000},
        {releaseMs, "250 ms", 250},
        {pan, "L 30", -30},
        {pan, "r12", 12},
        {pan, "c", 0},
        {pan, "lx", std::nullopt},
        {gainDb, "-INF", -60},
        {gainDb, "3dB", 3},
        {gainDb, "+6", 6},
        {power, " Off ", 0},
        {power, "On", 1},
        {power, "yes", std::nullopt},
        {shape, "soft  saw", 1},
        {shape, "2", 2},
        {shape, "off", std::nullopt},
        {shape, "7.6", 5},
        {amount, "", std::nullopt},
        {amount, "nan", std::nullopt},
        {amount, "inf", 1},
        {amount, "-inf", -1},
        {amount, "0x0.8p0", 0.5},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.def.fromText(row.text), row.value) << row.def.key << " '" << row.text << "'";
    }
}

TEST(ParamDef, ValuesBelowOneReadBackFromTheirText) {
    for (const ParamDef* def : {&rateHz, &attackMs}) {
        // Values below 1 are shown with two decimals and none of these has more, so the text loses
        // nothing. A value such as 0.994 would come back as 0.99.
        for (const double value : {0.02, 0.1, 0.25, 0.5, 0.75, 0.99}) {
            const double shown = def->clamp(value);
            const std::optional<double> read = def->fromText(def->toText(shown));
            ASSERT_TRUE(read) << def->toText(shown);
            EXPECT_DOUBLE_EQ(*read, shown) << def->toText(shown);
        }
    }
}

TEST(ParamDef, NormalizesLinearlyOrLogarithmically) {
    EXPECT_DOUBLE_EQ(cutoffHz.normalize(cutoffHz.denormalize(0.37)), 0.37);
    // The middle of a logarithmic range is the geometric mean, here about 632 Hz; a linear scale
    // would give 10010 Hz.
    EXPECT_NEAR(cutoffHz.denormalize(0.5), std::sqrt(20.0 * 20000.0), 1e-9);
    EXPECT_DOUBLE_EQ(mix.normalize(25), 0.25);
    EXPECT_DOUBLE_EQ(shape.denormalize(0.5), 3); // 2.5 rounds away from zero
    // NaN is neither below nor above a limit, so plain comparisons would let it through; the
    // result must still be a number in the range.
    EXPECT_DOUBLE_EQ(mix.denormalize(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(ParamStore, ClampsRoundsAndRefusesWhatItCannotHold) {
    // In this table every id equals its position, unlike in the test after this one.
    constexpr std::array table{gainDb, cutoffHz, releaseMs, pan, power, shape};
    ParamStore store(table);
    EXPECT_EQ(store.value(shape.id), 0);
    // A value out of range is accepted and adjusted, so setValue returns true and 7.6 is kept as
    // 5. NaN and an unknown id return false.
    EXPECT_TRUE(store.setValue(shape.id, 7.6));
    EXPECT_EQ(store.value(shape.id), 5);
    EXPECT_TRUE(store.setValue(shape.id, 2.5));
    EXPECT_EQ(store.value(shape.id), 3);
    EXPECT_TRUE(store.setValue(gainDb.id, std::numeric_limits<double>::infinity()));
    EXPECT_EQ(store.value(gainDb.id), 12);
    EXPECT_FALSE(store.setValue(gainDb.id, std::numeric_limits<double>::quiet_NaN()));
    // The refused NaN must leave the earlier value in place.
    EXPECT_EQ(store.value(gainDb.id), 12);
    EXPECT_FALSE(store.setValue(99, 1));
    EXPECT_EQ(store.value(99), 0);
}

TEST(ParamStore, FindsIdsThatAreNotPositions) {
    ParamDef moved = releaseMs;
    // Id 40 sits at position 1 of a table of two, so a store that used ids as indexes would look
    // past the end.
    moved.id = 40;
    const std::array table{gainDb, moved};
    ParamStore store(table);
    EXPECT_EQ(store.value(40), 100);
    EXPECT_TRUE(store.setValue(40, 7));
    EXPECT_EQ(store.value(40), 7);
    // 1 is a position in this table but no definition's id, so looking it up must not find the
    // moved parameter.
    EXPECT_EQ(store.definition(1), nullptr);
}

} // namespace
} // namespace kit
