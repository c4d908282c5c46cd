// A rough host's state streams: reads and writes that move a byte at a time, streams that break part-way,
// and a host that runs in a decimal-comma locale. The state comes back whole or the load says no.

#include "tests/stress/CommaLocale.h"
#include "tests/stress/HostRig.h"

#include <clap/ext/state.h>
#include <gtest/gtest.h>

namespace stress {
namespace {

/// A host's output stream that takes at most `perWrite` bytes a call and, once `breakAfter` bytes are in,
/// answers `brokenAnswer` (an error, or 0: no progress).
struct WriteStream {
    // Holds every byte taken so far; its size is what breakAfter is measured against.
    std::string bytes;
    std::size_t perWrite = 1;
    // The largest size means that the stream never breaks, so a test that only wants small writes
    // leaves this alone.
    std::size_t breakAfter = std::numeric_limits<std::size_t>::max();
    std::int64_t brokenAnswer = -1;

    // The returned stream points back at this object through ctx, so the object has to stay in
    // place and outlive every save made through the stream.
    [[nodiscard]] clap_ostream stream() {
        return {.ctx = this,
                .write = [](const clap_ostream* s, const void* data, std::uint64_t size) -> std::int64_t {
                    auto& self = *static_cast<WriteStream*>(s->ctx);
                    // Tested before any byte is taken, so the break falls exactly at the limit.
                    // With perWrite 7 and breakAfter 100, and at least 7 bytes offered each time,
                    // fourteen calls take 98 bytes, the fifteenth takes 2 and the sixteenth gets
                    // brokenAnswer.
                    if (self.bytes.size() >= self.breakAfter) {
                        return self.brokenAnswer;
                    }
                    // The subtraction cannot wrap below zero, as the check above has already
                    // returned once the size reaches breakAfter.
                    const std::size_t n = std::min<std::size_t>(
                        {static_cast<std::size_t>(size), self.perWrite, self.breakAfter - self.bytes.size()});
                    self.bytes.append(static_cast<const char*>(data), n);
                    return static_cast<std::int64_t>(n);
                }};
    }
};

// Reaches the plug-in's own save function, so that a test can hand it a stream of its own. The
// extension has to exist, as the pointer is dereferenced unchecked.
const clap_plugin_state& stateOf(testhost::Instance& instance) {
    return *instance.extension<clap_plugin_state>(CLAP_EXT_STATE);
}

/// A setting away from the defaults in every kind of value: parameters, texts, the editor's entries.
std::vector<std::uint8_t> aSetting(testhost::Instance& instance) {
    // The instance's parameters change here, but the lines appended further down reach it only
    // when the caller loads the returned bytes.
    testhost::EventList edits;
    edits.paramValue(0, 0, -3.25); // input gain
    edits.paramValue(0, 55, 17.5); // Disto 1 drive
    edits.paramValue(0, 57, 12);   // Disto 1 curve B
    instance.flushParams(edits);
    const std::vector<std::uint8_t> saved = instance.saveState().value();
    std::string state(saved.begin(), saved.end());
    // Appended as they are, so the saved text has to end with a line break for ui.zoom to start a
    // line of its own.
    state += "ui.zoom=1.25\nui.glow=1\ntext.kit.preset=Köln Ünïcode\n";
    return {state.begin(), state.end()};
}

TEST(RoughHost, StatesMoveAByteAtATimeBothWays) {
    for (const Product& product : products) {
        auto source = load(product);
        ASSERT_TRUE(source);
        ASSERT_TRUE(source->instance->loadState(aSetting(*source->instance)));
        // Saved anew, so that both sides of the comparisons below are written by the plug-in
        // itself, without the hand-made lines of aSetting.
        const auto whole = source->instance->saveState();
        ASSERT_TRUE(whole);
        const std::string expected(whole->begin(), whole->end());

        // perWrite keeps its default of 1, so the save has to come back with the rest of its data
        // after each single byte.
        WriteStream bytewise;
        const clap_ostream out = bytewise.stream();
        ASSERT_TRUE(stateOf(*source->instance).save(source->instance->plugin(), &out)) << product.file;
        EXPECT_EQ(bytewise.bytes, expected) << product.file;

        // A second instance, so that equal states prove what the load carried over and not what
        // the source still held.
        auto target = load(product);
        ASSERT_TRUE(target);
        ASSERT_TRUE(target->instance->loadState(*whole, {.maxBytesPerRead = 1})) << product.file;
        const auto loaded = target->instance->saveState();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(std::string(loaded->begin(), loaded->end()), expected) << product.file;
    }
}

TEST(RoughHost, ABrokenStreamFailsAndAFailedLoadChangesNothing) {
    for (const Product& product : products) {
        auto source = load(product);
        ASSERT_TRUE(source);
        ASSERT_TRUE(source->instance->loadState(aSetting(*source->instance)));
        const auto setting = source->instance->saveState();
        ASSERT_TRUE(setting);

        // Once broken, the stream gives the same answer for good, so a save that simply tried
        // again after 0 would never return.
        for (const std::int64_t answer : {std::int64_t{-1}, std::int64_t{0}}) {
            // The state has to be longer than 100 bytes; a shorter one would be in before the
            // break and the save would succeed.
            WriteStream broken{.perWrite = 7, .breakAfter = 100, .brokenAnswer = answer};
            const clap_ostream out = broken.stream();
            EXPECT_FALSE(stateOf(*source->instance).save(source->instance->plugin(), &out))
                << product.file << " answered " << answer;
        }

        auto target = load(product);
        ASSERT_TRUE(target);
        // The target still has its starting state, which differs from the setting, so even a
        // partly applied load would show.
        const auto before = target->instance->saveState();
        ASSERT_TRUE(before);
        // For a setting of 1000 bytes the cuts are 0, 5, 500 and 999. The last one is the hardest
        // to notice: a single byte is missing, and the load must still refuse.
        for (const std::size_t cut :
             {std::size_t{0}, std::size_t{5}, setting->size() / 2, setting->size() - 1}) {
            EXPECT_FALSE(target->instance->loadState(*setting, {.maxBytesPerRead = 3, .failAfterBytes = cut}))
                << product.file << " broken after " << cut;
            // One target meets all the cuts in turn and is compared with the same first save, so
            // what one load spoilt would also show in the later rounds.
            const auto after = target->instance->saveState();
            ASSERT_TRUE(after);
            EXPECT_EQ(*after, *before) << product.file << " changed by a load broken after " << cut;
        }
    }
}

TEST(RoughHost, ADecimalCommaLocaleChangesNoStateAndNoText) {
    // Both lists are filled before the comma locale begins and are indexed like products, which
    // the second loop relies on.
    std::vector<std::string> plain;
    std::vector<std::string> texts;
    for (const Product& product : products) {
        auto loaded = load(product);
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(loaded->instance->loadState(aSetting(*loaded->instance)));
        const auto saved = loaded->instance->saveState();
        ASSERT_TRUE(saved);
        plain.emplace_back(saved->begin(), saved->end());
        texts.push_back(loaded->instance->valueToText(55, 17.5).value_or("?"));
    }
    // Lives until the test ends, so the loads, saves, conversions and audio below all run under
    // it.
    const CommaLocale comma;
    if (!comma.active()) {
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    }
    for (std::size_t i = 0; i < std::size(products); ++i) {
        const Product& product = products[i];
        auto loaded = load(product);
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(loaded->instance->loadState(
            std::span(reinterpret_cast<const std::uint8_t*>(plain[i].data()), plain[i].size())));
        const auto saved = loaded->instance->saveState();
        ASSERT_TRUE(saved);
        // A number written as 17,5 instead of 17.5, or read only up to its point, would make the
        // two texts differ.
        EXPECT_EQ(std::string(saved->begin(), saved->end()), plain[i]) << product.file;
        EXPECT_EQ(loaded->instance->valueToText(55, 17.5).value_or("?"), texts[i]) << product.file;
        EXPECT_EQ(loaded->instance->textToValue(55, texts[i]), 17.5) << product.file;
        ASSERT_TRUE(loaded->instance->activate(44100, 1, 512));
        ASSERT_TRUE(loaded->instance->startProcessing());
        Player player(*loaded->instance, product, 512);
        testhost::EventList note;
        note.noteOn(0, 36, 1);
        // Only an instrument is sent the note; an effect gets no events.
        player.play(512, product.instrument ? &note : nullptr);
        player.playFor(22050, 512);
        EXPECT_TRUE(player.finite()) << product.file;
        expectStableState(*loaded->instance, product);
    }
}

} // namespace
} // namespace stress
