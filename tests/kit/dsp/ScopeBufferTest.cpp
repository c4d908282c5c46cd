/*
 * Feeds stereo signals in blocks of changing length to two buffers and checks what they hold
 * afterwards. The scope's columns are compared with those of a simple model given the same blocks
 * and transport, so both must be written in step. The ring has no model: its contents are compared
 * directly with the mean of left and right at each index.
 */
#include "kit/dsp/ScopeBuffer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kit {
namespace {

/// The scope one sample at a time, as its description reads.
struct ReferenceScope {
    std::uint32_t columnLength = 48;
    // Samples in the unfinished column; it carries over between calls, so a column may span
    // several blocks.
    std::uint32_t open = 0;
    float low = 0, high = 0;
    std::vector<ScopeBuffer::Column> columns;

    void write(const float* left, const float* right, std::uint32_t n, const Transport& transport,
               double rate) {
        const double beatsPerSample = transport.tempo / (rate * 60);
        for (std::uint32_t i = 1; i <= n; ++i) {
            const float v = (left[i - 1] + right[i - 1]) * 0.5f;
            // The first sample replaces the range; otherwise the previous column's extremes would
            // leak in.
            low = open == 0 ? v : std::min(low, v);
            high = open == 0 ? v : std::max(high, v);
            if (++open == columnLength) {
                // Negative offsets are normal: with 48-sample columns, one closing at i = 4 began
                // 44 samples before this block. The cast keeps the subtraction from wrapping as
                // unsigned.
                const double start =
                    transport.songPosition + (static_cast<double>(i) - columnLength) * beatsPerSample;
                // The block that closes the column decides whether it gets a position or -1.
                columns.push_back({low, high, transport.playing ? start : -1.0});
                open = 0;
            }
        }
    }
};

TEST(ScopeBuffer, BlocksOfAnyLengthGiveTheColumnsOfOneSampleAtATime) {
    constexpr double rate = 44100; // columns of 44 samples: blocks and columns never line up
    auto scope = std::make_unique<ScopeBuffer>();
    scope->prepare(rate);
    ReferenceScope reference;
    reference.columnLength = scope->columnLength();
    ASSERT_EQ(reference.columnLength, 44u);

    std::vector<float> left(5000), right(5000);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<float>(std::sin(0.013 * static_cast<double>(i)));
        right[i] = static_cast<float>(std::cos(0.031 * static_cast<double>(i))) * 0.5f;
    }
    Transport transport{.playing = true, .tempo = 140, .songPosition = 3.25};
    std::uint32_t block = 1;
    // Lengths run 1 to 70 and start again; start advances by the old length before block changes.
    for (std::size_t start = 0; start < left.size(); start += block, block = block % 70 + 1) {
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(block, left.size() - start));
        transport.playing = (start / 1000) % 2 == 0;
        scope->write(left.data() + start, right.data() + start, n, transport);
        reference.write(left.data() + start, right.data() + start, n, transport, rate);
        // Advances only after both writes, since the position is that of the block's first sample.
        // It moves on even while stopped.
        transport.songPosition += n * transport.tempo / (rate * 60);
    }
    // 5000 samples close 113 columns; the last 28 stay open and are not counted.
    ASSERT_EQ(scope->columnsWritten(), reference.columns.size());
    for (std::size_t k = 0; k < reference.columns.size(); ++k) {
        const ScopeBuffer::Column column = scope->column(k);
        EXPECT_EQ(column.minimum, reference.columns[k].minimum) << k;
        EXPECT_EQ(column.maximum, reference.columns[k].maximum) << k;
        EXPECT_NEAR(column.beats, reference.columns[k].beats, 1e-9) << k;
    }
}

TEST(SampleRing, KeepsTheNewestMeansAcrossItsWrap) {
    auto ring = std::make_unique<SampleRing>();
    // 1000 samples more than fit, so the oldest 1000 must be overwritten.
    std::vector<float> left(SampleRing::capacity + 1000), right(left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<float>(i % 1013) * 0.001f;
        right[i] = static_cast<float>(i % 89) * -0.002f;
    }
    std::uint32_t block = 1;
    for (std::size_t start = 0; start < left.size(); start += block, block = block % 37 + 1) {
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(block, left.size() - start));
        ring->write(left.data() + start, right.data() + start, n);
    }
    ASSERT_EQ(ring->samplesWritten(), left.size());
    // Indices count from the first sample ever written, so the oldest one kept is 1000.
    for (std::size_t k = left.size() - SampleRing::capacity; k < left.size(); ++k) {
        ASSERT_EQ(ring->sample(k), (left[k] + right[k]) * 0.5f) << k;
    }
}

} // namespace
} // namespace kit
