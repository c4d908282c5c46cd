#include "kit/dsp/TripleBuffer.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <thread>

namespace kit::dsp {
namespace {

TEST(TripleBuffer, ReaderSeesNothingBeforeTheFirstPublish) {
    TripleBuffer<int> buffer;
    buffer.writeSlot() = 7; // written, not yet published
    EXPECT_FALSE(buffer.hasNew());
    EXPECT_FALSE(buffer.take());
    EXPECT_EQ(buffer.readSlot(), 0);
}

TEST(TripleBuffer, ReaderTakesTheNewestAndOnlyOnce) {
    TripleBuffer<int> buffer;
    buffer.writeSlot() = 1;
    buffer.publish();
    buffer.writeSlot() = 2;
    buffer.publish();
    EXPECT_TRUE(buffer.hasNew());
    ASSERT_TRUE(buffer.take());
    EXPECT_EQ(buffer.readSlot(), 2);
    EXPECT_FALSE(buffer.hasNew());
    EXPECT_FALSE(buffer.take());
    EXPECT_EQ(buffer.readSlot(), 2);
}

// In any order of publishes and takes, the writer never fills the slot that the reader holds or the one
// that waits for it, and every take gives the value published last.
TEST(TripleBuffer, WriterAndReaderNeverShareASlot) {
    TripleBuffer<int> buffer;
    std::uint32_t noise = 1;
    int published = 0;
    const int* waiting = nullptr;
    for (int value = 1; value < 2000; ++value) {
        noise = noise * 1664525u + 1013904223u;
        const bool takeFirst = (noise >> 30) == 0;
        if (takeFirst && buffer.take()) {
            EXPECT_EQ(buffer.readSlot(), published);
            EXPECT_EQ(&buffer.readSlot(), waiting);
        }
        const int held = buffer.readSlot();
        ASSERT_NE(&buffer.writeSlot(), &buffer.readSlot()) << value;
        buffer.writeSlot() = value;
        waiting = &buffer.writeSlot();
        buffer.publish();
        published = value;
        ASSERT_NE(&buffer.writeSlot(), waiting) << "the writer took back the slot it just published";
        ASSERT_NE(&buffer.writeSlot(), &buffer.readSlot()) << value;
        EXPECT_EQ(buffer.readSlot(), held) << "the reader's value changed under it";
        if (!takeFirst && (noise >> 28) % 2 == 0) {
            ASSERT_TRUE(buffer.take());
            EXPECT_EQ(buffer.readSlot(), published);
        }
    }
}

// The editor writes records while the audio thread reads them: a torn record would mix two settings.
TEST(TripleBuffer, ReaderOnlySeesCompleteValuesAcrossThreads) {
    using Record = std::array<std::uint32_t, 64>;
    constexpr std::uint32_t last = 20000;
    TripleBuffer<Record> buffer;
    std::thread writer([&] {
        for (std::uint32_t counter = 1; counter <= last; ++counter) {
            buffer.writeSlot().fill(counter);
            buffer.publish();
        }
    });
    std::uint32_t seen = 0;
    int torn = 0, backwards = 0;
    while (seen != last) {
        if (!buffer.take()) {
            continue;
        }
        const Record& record = buffer.readSlot();
        for (std::uint32_t element : record) {
            torn += element != record[0];
        }
        backwards += record[0] <= seen;
        seen = record[0];
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
}

} // namespace
} // namespace kit::dsp
