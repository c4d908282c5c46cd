/*
 * Checks that snapshots built by make or parse reuse a base's text strings, split a state into
 * parameter lines and keyed texts, and compare those texts. Most cases build a base first and hand
 * its address to the next call, where nullptr means nothing to share with. The expected strings
 * are exact to the byte, line ends included.
 */
#include "kit/Snapshot.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Ends in LF, so the text lines that toText appends start on a line of their own.
constexpr const char* params = "kit-state 1\ngain=0.5\n";

TEST(Snapshot, SharesEqualTextsWithTheBase) {
    const Snapshot base = Snapshot::make(params, {{"wave", "AAAA"}, {"curve", "1 2 3"}}, "Punch", nullptr);
    // One entry for each outcome: wave keeps key and text, curve differs in its last digit, and
    // other repeats wave's text under a new key.
    const Snapshot next =
        Snapshot::make(params, {{"wave", "AAAA"}, {"curve", "1 2 4"}, {"other", "AAAA"}}, "", &base);

    ASSERT_EQ(next.texts.size(), 3u);
    // Compares pointers, not characters; the checks on content dereference them.
    EXPECT_EQ(next.texts[0].text, base.texts[0].text) << "an unchanged text is the base's string";
    EXPECT_NE(next.texts[1].text, base.texts[1].text);
    EXPECT_EQ(*next.texts[1].text, "1 2 4");
    EXPECT_NE(next.texts[2].text, base.texts[0].text) << "an equal text under another key is not shared";
    EXPECT_EQ(*next.texts[2].text, "AAAA");

    const Snapshot alone = Snapshot::make(params, {{"wave", "AAAA"}}, "", nullptr);
    EXPECT_NE(alone.texts[0].text, base.texts[0].text);
}

TEST(Snapshot, ParseSplitsTextLinesFromTheParameters) {
    // A line counts as a text only with both the "text." prefix and an equals sign after it. The
    // first equals sign ends the key, so "text.wave=a=b" gives key wave and text "a=b", while
    // "text" and "text.noequals" stay with the parameters.
    const std::string full = "kit-state 1\r\n"
                             "gain=1\n"
                             "text.wave=a=b\n"
                             "text.=empty key\n"
                             "text\n"
                             "text.noequals\n"
                             "\n"
                             "text.cr=x\r\n"
                             "last";
    const Snapshot snapshot = Snapshot::parse(full, nullptr);

    // CR and the blank line survive as they came, and the unterminated "last" gains an LF.
    EXPECT_EQ(snapshot.paramsText, "kit-state 1\r\ngain=1\ntext\ntext.noequals\n\nlast\n");
    const std::vector<StateText> texts = snapshot.textList();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].key, "wave");
    EXPECT_EQ(texts[0].text, "a=b");
    EXPECT_EQ(texts[1].key, "");
    EXPECT_EQ(texts[1].text, "empty key");
    EXPECT_EQ(texts[2].key, "cr");
    EXPECT_EQ(texts[2].text, "x\r");
    EXPECT_TRUE(snapshot.presetName.empty());

    EXPECT_EQ(Snapshot::parse("kit-state 1\n", nullptr).paramsText, "kit-state 1\n")
        << "no line after the last LF";
    EXPECT_EQ(Snapshot::parse("kit-state 1\n\n", nullptr).paramsText, "kit-state 1\n\n");
}

TEST(Snapshot, TextRoundTripsAndSharesWithTheBase) {
    const Snapshot base = Snapshot::make(params, {{"wave", "QUJD"}, {"mod", ""}}, "Punch", nullptr);
    const std::string text = base.toText();
    EXPECT_EQ(text, std::string(params) + "text.wave=QUJD\ntext.mod=\n");

    const Snapshot parsed = Snapshot::parse(text, &base);
    EXPECT_EQ(parsed.paramsText, params);
    EXPECT_EQ(parsed.toText(), text);
    ASSERT_EQ(parsed.texts.size(), 2u);
    EXPECT_EQ(parsed.texts[0].text, base.texts[0].text);
    EXPECT_EQ(parsed.texts[1].text, base.texts[1].text);
}

TEST(Snapshot, SameTextsComparesKeysAndTextsInOrder) {
    const Snapshot base = Snapshot::make(params, {{"a", "one"}, {"b", "two"}}, "", nullptr);
    struct Row {
        std::vector<StateText> texts;
        bool same;
    };
    // Each refused row breaks one thing: order, a missing entry, a surplus one, a key, a text of
    // equal length.
    const Row rows[]{
        {{{"a", "one"}, {"b", "two"}}, true},
        {{{"b", "two"}, {"a", "one"}}, false},
        {{{"a", "one"}}, false},
        {{{"a", "one"}, {"b", "two"}, {"c", ""}}, false},
        {{{"a", "one"}, {"c", "two"}}, false},
        {{{"a", "one"}, {"b", "tw0"}}, false},
    };
    for (const Row& row : rows) {
        // Parameters "other" differ from the base's, so a true result also shows that sameTexts
        // ignores them.
        const Snapshot shared = Snapshot::make("other", row.texts, "", &base);
        const Snapshot unshared = Snapshot::make("other", row.texts, "", nullptr);
        EXPECT_EQ(shared.sameTexts(base), row.same) << row.texts.size();
        EXPECT_EQ(unshared.sameTexts(base), row.same) << "compared by content: " << row.texts.size();
        EXPECT_EQ(base.sameTexts(unshared), row.same);
    }
}

} // namespace
} // namespace kit
