/*
 * Drives the reading, writing and escaping of the "kit-state 1" text format against the small
 * parameter table from TestProduct.h. Reading puts known keys into a ParamStore, clamped to their
 * range, and collects unknown numbers and "text." lines in two lists. Writing has to give exact
 * numbers whatever the C locale is, and escaping has to fit a whole state on one line.
 */
#include "kit/StateText.h"

#include "TestProduct.h"

#include <clocale>
#include <gtest/gtest.h>

namespace kit::testing {
namespace {

// Each test gets a fresh store at its defaults, so a line that was skipped shows up as the default
// value.
struct StateReading : ::testing::Test {
    ParamStore params{testParams};
    std::vector<StateValue> values;
    std::vector<StateText> texts;
    bool read(std::string_view text) { return readState(text, params, values, &texts); }
};

TEST_F(StateReading, AcceptsOnlyItsHeader) {
    struct Row {
        const char* text;
        bool accepted;
    };
    // Only the leading "kit-state 1" decides: "kit-state 1x" and "kit-state 12" pass, while a 2 or
    // nothing after the space fails.
    const Row rows[]{{"kit-state 1", true},       {"kit-state 1\n", true},
                     {"kit-state 1\n\n\n", true}, {"kit-state 1x\n", true},
                     {"kit-state 12", true},      {"kit-state 2\n", false},
                     {"kit-state ", false},       {"", false}};
    for (const Row& row : rows) {
        // A planted entry tells the two outcomes apart: an accepted text empties the list, a
        // refused one leaves it.
        values = {{"untouched", 1}};
        EXPECT_EQ(read(row.text), row.accepted) << row.text;
        EXPECT_EQ(values.empty(), row.accepted) << "a refused text leaves even the values list alone";
        EXPECT_EQ(params.value(Level), -6);
    }
}

TEST_F(StateReading, ReadsLinesAsTheyCome) {
    // Later lines win and bad ones are passed over: delay=5000 becomes the maximum 1000, and the
    // nan after it changes nothing. Unlike Snapshot::parse, this reader drops the CR at the end of
    // a text.
    ASSERT_TRUE(read("kit-state 1\r\n"
                     "level=3dB\r\n"
                     "shape=+2\n"
                     "power=0\n"
                     "delay=5000\n"
                     "delay=nan\n"
                     "power=0x1\n"
                     "=7\n"
                     "no equals sign\n"
                     "zoom=inf\n"
                     "text.=empty key\n"
                     "text.sample=a=b\r\n"));
    EXPECT_EQ(params.value(Level), 3) << "a number followed by a unit";
    EXPECT_EQ(params.value(Shape), 0) << "a leading plus is no number";
    EXPECT_EQ(params.value(Power), 0) << "hexadecimal reads as its leading 0";
    EXPECT_EQ(params.value(Delay), 1000) << "clamped, and the NaN line skipped";
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].key, "");
    EXPECT_EQ(values[0].value, 7);
    EXPECT_EQ(values[1].key, "zoom");
    EXPECT_TRUE(std::isinf(values[1].value));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].key, "");
    EXPECT_EQ(texts[1].key, "sample");
    EXPECT_EQ(texts[1].text, "a=b");
}

TEST(StateWriting, WritesEveryNumberSoItReadsBackExactly) {
    ParamStore params(testParams);
    params.setValue(Level, 0.1);
    // 0.2f widened to double is not 0.2, so all 17 digits are needed to get the same bits back,
    // while 0.5 stays short.
    std::string text = writeState(params, {{"ui.zoom", 0.5}, {"x", static_cast<double>(0.2f)}}, {{"k", "v"}});
    EXPECT_EQ(text, "kit-state 1\nlevel=0.10000000000000001\nshape=0\npower=1\ndelay=0\n"
                    "ui.zoom=0.5\nx=0.20000000298023224\ntext.k=v\n");
}

TEST(StateWriting, IgnoresTheHostsLocale) {
    // Copied at once, because a later setlocale call may overwrite the string that the returned
    // pointer refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    bool comma = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE", "German_Germany.1252", "German"}) {
        // Stops at the first name the system knows, as the names differ between platforms.
        if (!comma && std::setlocale(LC_ALL, name) != nullptr) {
            comma = true;
        }
    }
    ParamStore params(testParams);
    params.setValue(Level, -1.5);
    std::string text;
    appendStateNumber(text, "v", 1234.5);
    std::vector<StateValue> values;
    const bool read = readState("kit-state 1\nlevel=2.25\n", params, values, nullptr);
    const std::string shown = testParams[Level].toText(-1.5);
    // Restored before any check or skip, so that no exit from here leaves the comma locale to
    // later tests.
    std::setlocale(LC_ALL, saved.c_str());
    if (!comma) {
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    }
    EXPECT_EQ(text, "v=1234.5\n");
    EXPECT_TRUE(read);
    EXPECT_EQ(params.value(Level), 2.25);
    EXPECT_EQ(shown, "-1.5 dB");
}

TEST(StateEscaping, KeepsAWholeStateOnOneLine) {
    // Holds a real LF and also a backslash followed by n in "\n.wav"; unescaping must not turn the
    // second into a line break.
    const std::string inner = "kit-state 1\r\nlevel=1\ntext.path=C:\\kicks\\n.wav\n";
    const std::string escaped = escapeText(inner);
    EXPECT_EQ(escaped.find('\n'), std::string::npos);
    EXPECT_EQ(escaped.find('\r'), std::string::npos);
    // CR is not kept through the round trip, so the expected text loses the one it has.
    std::string withoutCr = inner;
    withoutCr.erase(withoutCr.find('\r'), 1);
    EXPECT_EQ(unescapeText(escaped), withoutCr);
    // A lone backslash at the end starts no escape and stays.
    EXPECT_EQ(unescapeText("end\\"), "end\\");
}

} // namespace
} // namespace kit::testing
