#include "kit/FileData.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Base64, MatchesTheStandardsVectorsBothWays) {
    struct Row {
        std::string_view plain, encoded;
    };
    constexpr Row rows[]{{"", ""},
                         {"f", "Zg=="},
                         {"fo", "Zm8="},
                         {"foo", "Zm9v"},
                         {"foob", "Zm9vYg=="},
                         {"fooba", "Zm9vYmE="},
                         {"foobar", "Zm9vYmFy"}};
    for (const Row& row : rows) {
        EXPECT_EQ(base64Encode(bytesOf(row.plain)), row.encoded);
        EXPECT_EQ(base64Decode(row.encoded), bytesOf(row.plain)) << row.encoded;
    }
}

TEST(Base64, RoundTripsEveryByteValueAtEachPadding) {
    for (const std::size_t sizeBytes : {256u, 257u, 258u}) {
        std::vector<std::uint8_t> bytes(sizeBytes);
        for (std::size_t i = 0; i < sizeBytes; ++i) {
            bytes[i] = static_cast<std::uint8_t>(i & 0xFF);
        }
        const std::string text = base64Encode(bytes);
        EXPECT_EQ(text.size(), (sizeBytes + 2) / 3 * 4) << "no line breaks";
        EXPECT_EQ(base64Decode(text), bytes) << sizeBytes;
    }
}

TEST(Base64, RefusesMalformedTexts) {
    constexpr std::string_view rows[]{
        "Zg",        // not a multiple of four
        "Zm9vY",     // ditto
        "Zg==Zm9v",  // padding before the last group
        "Zm9v====",  // a group of padding alone
        "Z===",      // three "="
        "Zg=v",      // "=" not at the very end
        "Zm9v!A==",  // outside the alphabet
        "Zm9v\nYg=", // no line breaks
        "Zm-v",      // the URL-safe alphabet is not this one
    };
    for (const std::string_view text : rows) {
        EXPECT_FALSE(base64Decode(text).has_value()) << text;
    }
}

} // namespace
} // namespace kit
