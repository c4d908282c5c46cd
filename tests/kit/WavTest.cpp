/*
 * Feeds readWav small WAV files built in memory and checks the samples, the rate or the exact
 * error text that come back. The byte helpers write little-endian values, WavBuilder strings
 * chunks together in the order its methods are called, and bytes() puts the RIFF header in front
 * of them. That order matters, because some tests place the sound before its format or repeat a
 * chunk on purpose. The tests go from refused files through sample scaling, channel choice and
 * chunk walking to files that are cut short or have a byte changed.
 */
#include "kit/Wav.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string_view>

namespace kit {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, whatever the byte order of the machine running the test: 0x1234 goes out as 34
// 12.
void put16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first, and put16 orders the bytes within each half, so 0x12345678 becomes 78 56 34 12.
void put32(Bytes& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

Bytes floatBytes(float value) {
    Bytes out;
    put32(out, std::bit_cast<std::uint32_t>(value));
    return out;
}

// The 64 bits go out as two 32-bit words, low word first, which gives the eight bytes in
// little-endian order.
Bytes doubleBytes(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    Bytes out;
    put32(out, static_cast<std::uint32_t>(bits & 0xFFFFFFFF));
    put32(out, static_cast<std::uint32_t>(bits >> 32));
    return out;
}

/// Little-endian 16-bit samples, as a PCM data chunk holds them.
Bytes pcm16(std::initializer_list<std::int16_t> samples) {
    Bytes out;
    for (const std::int16_t sample : samples) {
        // The cast keeps the two's complement bits, so -16384 is stored as 0xC000, bytes 00 C0.
        put16(out, static_cast<std::uint16_t>(sample));
    }
    return out;
}

/// A RIFF/WAVE file put together chunk by chunk.
class WavBuilder {
public:
    /// A chunk whose size field says `claimedSize` when given (a truncated file: no pad byte), else the
    /// body's.
    WavBuilder& chunk(std::string_view id, const Bytes& body, std::optional<std::uint32_t> claimedSize = {}) {
        bytes_.insert(bytes_.end(), id.begin(), id.end());
        // The size field holds the body length without the pad byte, so a three-byte body says 3
        // but takes up four bytes.
        put32(bytes_, claimedSize.value_or(static_cast<std::uint32_t>(body.size())));
        bytes_.insert(bytes_.end(), body.begin(), body.end());
        // RIFF chunks start at even offsets. Without this byte the next chunk id would sit one
        // byte early for a reader that skips the padding. A claimed size leaves it out, so that
        // the file ends exactly where the body does.
        if (!claimedSize && body.size() % 2 == 1) {
            bytes_.push_back(0);
        }
        return *this;
    }

    WavBuilder& fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rateHz, std::uint16_t bits) {
        return chunk("fmt ", fmtBody(tag, channels, rateHz, bits));
    }

    /// WAVE_FORMAT_EXTENSIBLE whose sub-format GUID starts with `subTag`.
    WavBuilder& extensible(std::uint16_t subTag, std::uint16_t channels, std::uint32_t rateHz,
                           std::uint16_t bits) {
        // The plain 16-byte body comes first, then 24 more bytes, 40 in all. The 22 written as
        // extension size counts what follows that field: two bytes of valid bits, four of channel
        // mask and sixteen of GUID.
        Bytes body = fmtBody(0xFFFE, channels, rateHz, bits);
        put16(body, 22);   // extension size
        put16(body, bits); // valid bits
        put32(body, 0x3);  // channel mask: front left, front right
        put16(body, subTag);
        const Bytes guidTail{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        body.insert(body.end(), guidTail.begin(), guidTail.end());
        return chunk("fmt ", body);
    }

    WavBuilder& data(const Bytes& samples, std::optional<std::uint32_t> claimedSize = {}) {
        return chunk("data", samples, claimedSize);
    }

    Bytes bytes() const {
        Bytes out{'R', 'I', 'F', 'F'};
        // The RIFF size counts what follows the size field: the four letters of WAVE and then the
        // chunks. A builder without chunks therefore writes 4.
        put32(out, static_cast<std::uint32_t>(bytes_.size() + 4));
        out.insert(out.end(), {'W', 'A', 'V', 'E'});
        out.insert(out.end(), bytes_.begin(), bytes_.end());
        return out;
    }

private:
    static Bytes fmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rateHz,
                         std::uint16_t bits) {
        // Bytes per frame, with the bits divided down to whole bytes: 24-bit stereo gives 2 * 3 =
        // 6, and at 48000 Hz a byte rate of 288000. The odd widths used for refusals, such as 4
        // bits, give 0 here.
        const auto blockAlign = static_cast<std::uint16_t>(channels * (bits / 8));
        Bytes body;
        put16(body, tag);
        put16(body, channels);
        put32(body, rateHz);
        put32(body, rateHz * blockAlign);
        put16(body, blockAlign);
        put16(body, bits);
        return body;
    }

    Bytes bytes_;
};

constexpr std::uint16_t pcm = 1;
constexpr std::uint16_t ieeeFloat = 3;

TEST(ReadWav, RefusesWhatItCannotRead) {
    // Two valid samples, so that a row using them is refused for its format or chunk order and not
    // for lack of sound.
    const Bytes someSound = pcm16({1, 2});
    struct Row {
        Bytes bytes;
        std::string_view message;
    };
    // The first three rows fail on the twelve-byte header: one byte short, then a wrong first or
    // second tag. The next group lacks a usable format ahead of the sound; a format that comes
    // after the data counts as missing, and so does one of 14 bytes, two short of the plain body.
    // The last group has both chunks but unusable numbers. The extensible row with 0x55 shows that
    // the sub-format decides, not the outer tag.
    const Row rows[]{
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, "not a WAV file"},
        {{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a WAV file"},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a WAV file"},
        {WavBuilder().bytes(), "a WAV file without its format or its sound"},
        {WavBuilder().fmt(pcm, 1, 48000, 16).bytes(), "a WAV file without its format or its sound"},
        {WavBuilder().data(someSound).bytes(), "a WAV file without its format or its sound"},
        {WavBuilder().data(someSound).fmt(pcm, 1, 48000, 16).bytes(),
         "a WAV file without its format or its sound"},
        {WavBuilder().chunk("fmt ", Bytes(14)).data(someSound).bytes(),
         "a WAV file without its format or its sound"},
        {WavBuilder().chunk("LIST", {}, 0xFFFFFFFF).bytes(), "a WAV file without its format or its sound"},
        {WavBuilder().fmt(pcm, 1, 48000, 12).data(someSound).bytes(),
         "a WAV format this cannot read (12 bit)"},
        {WavBuilder().fmt(pcm, 1, 48000, 0).data(someSound).bytes(), "a WAV format this cannot read (0 bit)"},
        {WavBuilder().fmt(ieeeFloat, 1, 48000, 16).data(someSound).bytes(),
         "a WAV format this cannot read (16 bit float)"},
        {WavBuilder().fmt(2, 1, 48000, 4).data(someSound).bytes(),
         "a WAV format this cannot read (4 bit, compressed)"},
        {WavBuilder().extensible(0x55, 2, 48000, 16).data(someSound).bytes(),
         "a WAV format this cannot read (16 bit, compressed)"},
        {WavBuilder().fmt(pcm, 0, 48000, 16).data(someSound).bytes(), "a WAV file without channels or rate"},
        {WavBuilder().fmt(pcm, 1, 0, 16).data(someSound).bytes(), "a WAV file without channels or rate"},
    };
    for (const Row& row : rows) {
        const Result<SampleData> wav = readWav(row.bytes);
        // Stops the test here if a file was accepted, before the next line asks a successful
        // result for its error.
        ASSERT_FALSE(wav.has_value()) << row.message;
        EXPECT_EQ(wav.error(), row.message);
    }
}

TEST(ReadWav, ScalesEachSampleFormat) {
    struct Row {
        std::uint16_t tag, bits;
        Bytes stored;
        float expected;
    };
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // Eight-bit samples are unsigned around 128, so 0xFF gives (255 - 128) / 128. The wider
    // integers are signed and divided by 2^(bits - 1): FF FF FF in 24 bits must extend its sign to
    // -1 and give -1 / 8388608. A double too large for float turns into infinity of the same sign.
    const Row rows[]{
        {pcm, 8, {0x00}, -1.0f},
        {pcm, 8, {0x80}, 0.0f},
        {pcm, 8, {0xFF}, 127.0f / 128},
        {pcm, 16, {0x00, 0x80}, -1.0f},
        {pcm, 16, {0x00, 0x40}, 0.5f},
        {pcm, 16, {0xFF, 0x7F}, 32767.0f / 32768},
        {pcm, 24, {0x00, 0x00, 0x80}, -1.0f},
        {pcm, 24, {0xFF, 0xFF, 0xFF}, -1.0f / 8388608},
        {pcm, 24, {0x00, 0x00, 0x40}, 0.5f},
        {pcm, 32, {0x00, 0x00, 0x00, 0x80}, -1.0f},
        {pcm, 32, {0x01, 0x00, 0x00, 0x00}, 0x1p-31f},
        {ieeeFloat, 32, floatBytes(0.25f), 0.25f},
        {ieeeFloat, 32, floatBytes(1.5f), 1.5f}, // float is taken as stored, beyond 1 too
        {ieeeFloat, 64, doubleBytes(-0.75), -0.75f},
        {ieeeFloat, 64, doubleBytes(1e300), infinity},
        {ieeeFloat, 64, doubleBytes(-1e300), -infinity},
    };
    for (const Row& row : rows) {
        const Result<SampleData> wav =
            readWav(WavBuilder().fmt(row.tag, 1, 44100, row.bits).data(row.stored).bytes());
        ASSERT_TRUE(wav.has_value()) << wav.error();
        // The one-byte and three-byte samples are followed by a pad byte, which must not be
        // counted as sound.
        ASSERT_EQ(wav->left.size(), 1u) << row.bits << " bit";
        // Exact comparison is fine, because each expected value is a float without rounding: a
        // fraction over a power of two, or an infinity.
        EXPECT_EQ(wav->left[0], row.expected) << row.tag << " " << row.bits << " bit";
        EXPECT_EQ(wav->rate, 44100);
    }
}

TEST(ReadWav, TakesTheFirstTwoChannels) {
    struct Row {
        std::uint16_t channels;
        std::vector<float> left, right;
    };
    // Frame k holds 1024 * (10 k + c + 1) in channel c.
    const Row rows[]{
        {1, {1 / 32.0f, 11 / 32.0f}, {}},
        {2, {1 / 32.0f, 11 / 32.0f}, {2 / 32.0f, 12 / 32.0f}},
        {3, {1 / 32.0f, 11 / 32.0f}, {2 / 32.0f, 12 / 32.0f}},
    };
    for (const Row& row : rows) {
        Bytes samples;
        for (int frame = 0; frame < 2; ++frame) {
            for (int channel = 0; channel < row.channels; ++channel) {
                // Frame 1, channel 0 stores 1024 * 11 = 11264, and 11264 / 32768 = 11/32. A third
                // channel would show as 3/32 and 13/32, which stand in neither expected list.
                put16(samples, static_cast<std::uint16_t>(1024 * (10 * frame + channel + 1)));
            }
        }
        const Result<SampleData> wav =
            readWav(WavBuilder().fmt(pcm, row.channels, 96000, 16).data(samples).bytes());
        ASSERT_TRUE(wav.has_value()) << wav.error();
        EXPECT_EQ(wav->rate, 96000);
        EXPECT_EQ(wav->left, row.left) << row.channels << " channels";
        EXPECT_EQ(wav->right, row.right) << row.channels << " channels";
    }
}

TEST(ReadWav, ReadsTheExtensibleFormatLikeThePlainOne) {
    // Two stereo frames of three-byte samples: 0x400000 and 0xC00000, then 0x7FFFFF and 0x000001.
    const Bytes pcm24{0x00, 0x00, 0x40, 0x00, 0x00, 0xC0, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00};
    const Bytes float32 = [] {
        Bytes out;
        for (const float value : {0.5f, -0.25f, 2.0f, 0.0f}) {
            const Bytes one = floatBytes(value);
            out.insert(out.end(), one.begin(), one.end());
        }
        return out;
    }();
    struct Row {
        std::uint16_t tag, bits;
        // A reference, so the vectors have to outlive the rows; both are locals of the test.
        const Bytes& samples;
    };
    for (const Row& row : {Row{pcm, 24, pcm24}, Row{ieeeFloat, 32, float32}}) {
        const Result<SampleData> plain =
            readWav(WavBuilder().fmt(row.tag, 2, 48000, row.bits).data(row.samples).bytes());
        // Same tag, width and bytes as the plain file, with the tag now in the sub-format, so both
        // readings have to agree sample by sample.
        const Result<SampleData> extended =
            readWav(WavBuilder().extensible(row.tag, 2, 48000, row.bits).data(row.samples).bytes());
        ASSERT_TRUE(plain.has_value()) << plain.error();
        ASSERT_TRUE(extended.has_value()) << extended.error();
        EXPECT_EQ(extended->rate, 48000);
        EXPECT_EQ(extended->left, plain->left) << row.bits << " bit";
        EXPECT_EQ(extended->right, plain->right) << row.bits << " bit";
        EXPECT_EQ(extended->left.size(), 2u);
    }
    // Agreement alone would also hold if both forms were read wrongly in the same way, so one case
    // is checked against known values.
    const Result<SampleData> wav = readWav(WavBuilder().extensible(pcm, 2, 48000, 24).data(pcm24).bytes());
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->left, (std::vector<float>{0.5f, 8388607.0f / 8388608}));
    EXPECT_EQ(wav->right, (std::vector<float>{-0.5f, 1.0f / 8388608}));
}

TEST(ReadWav, WalksPastOtherChunksAndTheirPadByte) {
    // -16384 / 32768 is -0.5 and 8192 / 32768 is 0.25; each row below must give exactly these two,
    // in mono at 22050 Hz.
    const Bytes samples = pcm16({-16384, 8192});
    const std::vector<float> expected{-0.5f, 0.25f};
    const Bytes rows[]{
        // An odd-length chunk before the format: one pad byte follows it.
        WavBuilder().chunk("LIST", {'a', 'b', 'c'}).fmt(pcm, 1, 22050, 16).data(samples).bytes(),
        WavBuilder().fmt(pcm, 1, 22050, 16).chunk("junk", Bytes(5, 0xEE)).data(samples).bytes(),
        // A later format replaces an earlier one.
        WavBuilder().fmt(pcm, 1, 8000, 8).fmt(pcm, 1, 22050, 16).data(samples).bytes(),
        // Nothing after the sound is read.
        WavBuilder()
            .fmt(pcm, 1, 22050, 16)
            .data(samples)
            .fmt(pcm, 2, 8000, 8)
            .chunk("LIST", {}, 0xFFFFFFFF)
            .bytes(),
    };
    for (const Bytes& bytes : rows) {
        const Result<SampleData> wav = readWav(bytes);
        ASSERT_TRUE(wav.has_value()) << wav.error();
        EXPECT_EQ(wav->rate, 22050);
        EXPECT_EQ(wav->left, expected);
        EXPECT_TRUE(wav->right.empty());
    }
}

TEST(ReadWav, ReadsTheFramesATruncatedFileHolds) {
    // Five bytes of 16-bit sound: two frames and half of a third.
    const Bytes fiveBytes{0x00, 0x40, 0x00, 0xC0, 0x12};
    // The sizes near 2^32 catch position arithmetic that wraps: 0xFFFFFFFF rounded up to an even
    // length would be 0 in 32 bits.
    for (const std::uint32_t claimedBytes : {1000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        const Result<SampleData> wav =
            readWav(WavBuilder().fmt(pcm, 1, 44100, 16).data(fiveBytes, claimedBytes).bytes());
        ASSERT_TRUE(wav.has_value()) << wav.error();
        EXPECT_EQ(wav->left, (std::vector<float>{0.5f, -0.5f})) << claimedBytes;
    }
}

TEST(ReadWav, SurvivesAnyCutOrDamagedByte) {
    // 36 bytes of sound make four frames of three channels at three bytes each. The odd LIST chunk
    // in front brings a pad byte into the walk as well.
    const Bytes wav =
        WavBuilder().chunk("LIST", {'x'}).extensible(pcm, 3, 48000, 24).data(Bytes(3 * 3 * 4, 0x5A)).bytes();
    ASSERT_TRUE(readWav(wav).has_value());
    // Starts at 0, so the empty file is tried too, and stops one byte short of the whole.
    for (std::size_t size = 0; size < wav.size(); ++size) {
        const Result<SampleData> cut = readWav(std::span(wav).first(size));
        // A cut may be refused or read as a shorter sound. Either is accepted here, as long as no
        // more than the four stored frames appear.
        if (cut) {
            EXPECT_LE(cut->left.size(), 4u) << size;
        }
    }
    for (std::size_t at = 0; at < wav.size(); ++at) {
        for (const std::uint8_t damage : Bytes{0x00, 0x01, 0x7F, 0xFF}) {
            // A fresh copy each time, so damage at one position is not carried over to the next.
            Bytes damaged = wav;
            damaged[at] = damage;
            const Result<SampleData> read = readWav(damaged);
            if (read) {
                // A changed channel count may turn the file into mono, which leaves the right side
                // empty. With two or more channels both sides must have the same length.
                EXPECT_TRUE(read->right.empty() || read->right.size() == read->left.size()) << at;
            }
        }
    }
}

} // namespace
} // namespace kit
