/*
 * Runs readLeadingNumber over tables of texts and checks the number found, its sign and the text
 * left behind it against the answers of strtod. One table covers signs and the hexadecimal prefix,
 * the other covers sizes that a double cannot hold.
 */
#include "kit/NumberText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
namespace {

TEST(NumberText, ReadsOneSignAndHexadecimalOnlyWithItsDigits) {
    // As strtod reads them in the C locale: one sign at most, and "0x" followed by anything but a hex digit
    // or a point is the number 0.
    struct Row {
        std::string_view text;
        std::optional<double> number;
        std::string_view rest;
    };
    // In "0x-5" the number ends after the 0, so the x belongs to the rest. "-0x1p4 Hz" is minus 1
    // x 2^4, and "0x.8" is 8/16.
    const Row rows[]{{"+-5", std::nullopt, ""},      {"--5", std::nullopt, ""}, {"-+5", std::nullopt, ""},
                     {"+-inf dB", std::nullopt, ""}, {"0x-5", 0.0, "x-5"},      {"-0x+1", -0.0, "x+1"},
                     {"-0x1p4 Hz", -16.0, " Hz"},    {"+2.5e-1%", 0.25, "%"},   {"-7", -7.0, ""},
                     {"0xnan", 0.0, "xnan"},         {"-0xinf", -0.0, "xinf"},  {"0x.8", 0.5, ""}};
    for (const Row& row : rows) {
        std::string_view rest;
        const std::optional<double> number = readLeadingNumber(row.text, true, &rest);
        ASSERT_EQ(number.has_value(), row.number.has_value()) << row.text;
        if (number) {
            EXPECT_EQ(*number, *row.number) << row.text;
            // -0.0 and 0.0 compare equal, so only the sign bit shows that the minus was kept.
            EXPECT_EQ(std::signbit(*number), std::signbit(*row.number)) << row.text;
            EXPECT_EQ(rest, row.rest) << row.text;
        }
    }
}

TEST(NumberText, ReadsOutOfRangeNumbersAsInfinityOrZeroByTheirSize) {
    // strtod's answers to overflow and underflow, however the size is written.
    const std::string manyZeros(400, '0');
    struct Row {
        std::string text;
        double number;
    };
    // In the last two rows the digits and the exponent must be weighed together: 1e-402 with e500
    // is 1e98, and 1.23e402 with e-420 is 1.23e-18, although the digits alone lie outside the
    // range of a double.
    const Row rows[]{{"1" + manyZeros, HUGE_VAL},
                     {"0." + manyZeros + "1", 0.0},
                     {"-1e400", -HUGE_VAL},
                     {"1e-400", 0.0},
                     {"0x1" + manyZeros, HUGE_VAL},
                     {"0x0.0" + manyZeros + "1p4", 0.0},
                     {"0x1p99999", HUGE_VAL},
                     {"-0x1p-99999", -0.0},
                     {"0.0" + manyZeros + "1e500", 1e98},
                     {"123" + manyZeros + "e-420", 1.23e-18}};
    for (const Row& row : rows) {
        std::string_view rest;
        const std::optional<double> number = readLeadingNumber(row.text, true, &rest);
        ASSERT_TRUE(number) << row.text;
        EXPECT_DOUBLE_EQ(*number, row.number) << row.text;
        EXPECT_EQ(std::signbit(*number), std::signbit(row.number)) << row.text;
        EXPECT_TRUE(rest.empty()) << row.text;
    }
}

} // namespace
} // namespace kit
