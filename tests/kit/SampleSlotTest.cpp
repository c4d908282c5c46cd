/*
 * Follows a sample from a WAV file through decoding and resampling to the buffer a SampleSlot
 * publishes, and through the saved state back into a slot. The helpers build float WAV files byte
 * by byte, so a test controls the exact samples and the claimed rate. A slot publishes once it has
 * a host rate; takePublished() then reports whether something new arrived, and published() holds
 * the current buffer. That makes a false result as telling as a true one: it shows that the sound
 * was left alone.
 */
#include "kit/SampleSlot.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace kit {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// WAV fields are little-endian, so the low byte goes first. Bits above the lower sixteen are
// ignored.
void put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

/// A float WAV file of one channel that claims `rateHz`.
Bytes floatWav(const std::vector<float>& samples, std::uint32_t rateHz) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 4);
    Bytes out{'R', 'I', 'F', 'F'};
    // The RIFF size leaves out the first 8 bytes of the file: 4 for "WAVE", 24 for the format
    // chunk and 8 for the data header make 36. With 100 samples the data takes 400 bytes and this
    // field holds 436.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 3); // IEEE float
    put16(out, 1);
    put32(out, rateHz);
    // Bytes per second. For the 4000000000 Hz case the product wraps to 3115098112, which is well
    // defined for unsigned numbers.
    put32(out, rateHz * 4);
    put16(out, 4);
    put16(out, 32);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (const float sample : samples) {
        // Copies the float's bits unchanged, so NaN and infinity reach the file too.
        put32(out, std::bit_cast<std::uint32_t>(sample));
    }
    return out;
}

std::vector<float> sine(double hz, double rateHz, std::size_t frames) {
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        out[i] =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rateHz));
    }
    return out;
}

/// The frequency from the rising zero crossings, each placed between its two samples.
double measuredHz(const std::vector<float>& samples, double rateHz) {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double a = samples[i - 1];
        const double b = samples[i];
        // Because a is strictly negative and b is not, a - b is never zero. A sample of exactly 0
        // counts once, as the end of its crossing.
        if (a < 0 && b >= 0) {
            // With a = -1 and b = 3 the line crosses zero a quarter of the way: -1 / -4 = 0.25.
            const double at = static_cast<double>(i - 1) + a / (a - b);
            // Positions are never negative, so -1 can stand for "none yet".
            if (first < 0) {
                first = at;
            }
            last = at;
            ++crossings;
        }
    }
    // N crossings enclose N - 1 periods. At 48000 Hz, 11 crossings spread over 480 samples give 10
    // * 48000 / 480 = 1000 Hz. Fewer than two enclose no period, and the result is 0.
    return crossings < 2 ? 0 : (crossings - 1) * rateHz / (last - first);
}

class SampleSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() /
            ("sample-slot-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removes what an interrupted run may have left, so each test starts with an empty folder.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path write(const std::string& name, const Bytes& bytes) const {
        const fs::path path = folder_ / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    /// A slot at 48 kHz holding a short kick-like file, its first buffer already taken.
    void fill(SampleSlot& slot) const {
        slot.setHostRate(48000);
        ASSERT_TRUE(slot.loadFile(write("kick.wav", floatWav(kick, 48000))));
        // Taking the first buffer here means a later takePublished() reports only what the test
        // itself caused.
        ASSERT_TRUE(slot.takePublished());
    }

    // At 48000 Hz this is a tenth of a second. File rate and host rate are equal in fill(), so no
    // resampling happens and published samples can be compared exactly.
    const std::vector<float> kick = sine(55, 48000, 4800);
    fs::path folder_;
};

TEST_F(SampleSlotTest, PublishesOnlyOnceTheHostRateIsKnown) {
    SampleSlot slot("sample.main");
    // Loading works without a host rate: the file is read and kept, and publishing waits for
    // setHostRate().
    ASSERT_TRUE(slot.loadFile(write("kick.wav", floatWav(kick, 48000))));
    EXPECT_EQ(slot.file().name, "kick.wav");
    EXPECT_FALSE(slot.takePublished()) << "nothing is published before activation";

    slot.setHostRate(48000);
    ASSERT_TRUE(slot.takePublished());
    EXPECT_EQ(slot.published().rate, 48000);
    EXPECT_EQ(slot.published().left, kick);
    EXPECT_TRUE(slot.published().right.empty());

    slot.setHostRate(48000);
    EXPECT_FALSE(slot.takePublished()) << "the same rate publishes nothing new";
}

TEST_F(SampleSlotTest, KeepsItsPitchAtEveryHostRate) {
    constexpr double fileRateHz = 44100;
    constexpr double toneHz = 1000;
    SampleSlot slot("sample.main");
    ASSERT_TRUE(slot.loadFile(write("tone.wav", floatWav(sine(toneHz, fileRateHz, 44100), 44100))));
    for (const double hostRateHz : {48000.0, 96000.0, 32000.0, 44100.0}) {
        slot.setHostRate(hostRateHz);
        ASSERT_TRUE(slot.takePublished()) << hostRateHz;
        const SampleData& published = slot.published();
        EXPECT_EQ(published.rate, hostRateHz);
        // The input lasts one second, so its length in samples must equal the host rate, give or
        // take one for rounding.
        EXPECT_NEAR(static_cast<double>(published.left.size()), hostRateHz, 1) << "one second at any rate";
        // Playing the samples without conversion would shift the tone: 44100 Hz material at 48000
        // Hz would measure about 1088 Hz.
        EXPECT_NEAR(measuredHz(published.left, hostRateHz), toneHz, 0.05) << hostRateHz;
    }
}

TEST_F(SampleSlotTest, ABadFileReturnsTheReadersMessageAndTheOldSampleKeepsSounding) {
    SampleSlot slot("sample.main");
    fill(slot);
    const std::vector<float> silence(100, 0.0f);
    struct Case {
        std::string name;
        Bytes bytes;
        std::string message;
    };
    // The rates lie just outside the usable range of 1000 to 768000 Hz or far beyond it. The long
    // file has 60001 frames at 1000 Hz, one frame more than 60 seconds.
    const Case cases[]{
        {"notes.txt", Bytes{'h', 'e', 'l', 'l', 'o'}, "not a WAV file"},
        {"one-hertz.wav", floatWav(silence, 1), "a WAV sample rate this cannot use (1 Hz)"},
        {"below.wav", floatWav(silence, 999), "a WAV sample rate this cannot use (999 Hz)"},
        {"above.wav", floatWav(silence, 768001), "a WAV sample rate this cannot use (768001 Hz)"},
        {"huge.wav", floatWav(silence, 4000000000u), "a WAV sample rate this cannot use (4000000000 Hz)"},
        {"long.wav", floatWav(std::vector<float>(60001, 0.0f), 1000),
         "too long to keep in a sample slot (60 s at most)"},
    };
    for (const Case& c : cases) {
        const Result<void> loaded = slot.loadFile(write(c.name, c.bytes));
        ASSERT_FALSE(loaded) << c.name;
        EXPECT_EQ(loaded.error(), c.message);
    }
    const Result<void> missing = slot.loadFile(folder_ / "missing.wav");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "cannot read the file");

    // The failed loads replace neither the kept file nor the published buffer.
    EXPECT_EQ(slot.file().name, "kick.wav");
    EXPECT_FALSE(slot.takePublished()) << "a refused file publishes nothing";
    EXPECT_EQ(slot.published().left, kick);

    // The edges of the range are usable.
    SampleSlot edges("sample.main");
    EXPECT_TRUE(edges.loadFile(write("low.wav", floatWav(silence, 1000))));
    EXPECT_TRUE(edges.loadFile(write("high.wav", floatWav(silence, 768000))));
    // Exactly 60 seconds is still accepted.
    EXPECT_TRUE(edges.loadFile(write("minute.wav", floatWav(std::vector<float>(60000, 0.0f), 1000))));
}

TEST_F(SampleSlotTest, SamplesThatAreNotNumbersArriveAsSilence) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> stored{0.5f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, -0.25f};
    SampleSlot slot("sample.main");
    slot.setHostRate(48000);
    ASSERT_TRUE(slot.loadFile(write("broken.wav", floatWav(stored, 48000))));
    ASSERT_TRUE(slot.takePublished());
    // NaN and both infinities become 0 while their neighbours stay exact, as no resampling takes
    // place at 48000 Hz.
    EXPECT_EQ(slot.published().left, (std::vector<float>{0.5f, 0, 0, 0, -0.25f}));

    // Resampled, one bad sample would smear over the whole kernel; zeroed first, all stays finite.
    slot.setHostRate(44100);
    ASSERT_TRUE(slot.takePublished());
    for (const float sample : slot.published().left) {
        ASSERT_TRUE(std::isfinite(sample));
    }
}

TEST_F(SampleSlotTest, TheFileTravelsInTheStateAndComesBackTheSame) {
    SampleSlot slot("sample.main");
    std::vector<StateText> texts;
    slot.saveTexts(texts);
    EXPECT_TRUE(texts.empty()) << "an empty slot writes no entry";

    fill(slot);
    slot.saveTexts(texts);
    // saveTexts() appends to the list and does not clear it, so two calls leave two equal entries.
    slot.saveTexts(texts);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].key, "sample.main");
    EXPECT_EQ(texts[0].text.substr(0, 9), "kick.wav|");
    EXPECT_EQ(texts[0].text, texts[1].text);

    SampleSlot restored("sample.main");
    // With the rate set first, loading the texts publishes at once.
    restored.setHostRate(48000);
    restored.loadTexts(texts);
    EXPECT_EQ(restored.file().name, "kick.wav");
    EXPECT_EQ(restored.file().bytes, slot.file().bytes);
    ASSERT_TRUE(restored.takePublished());
    // The state carries the file's own bytes, so the restored slot decodes to exactly the same
    // samples.
    EXPECT_EQ(restored.published().left, kick);
}

TEST_F(SampleSlotTest, LoadingAStateTakesTheFirstGoodEntryOrEmptiesTheSlot) {
    SampleSlot source("sample.offbeat");
    fill(source);
    std::vector<StateText> saved;
    source.saveTexts(saved);
    const std::string good = saved.at(0).text;
    const std::string notWav = fileToText({.name = "odd.wav", .bytes = {'h', 'e', 'l', 'l', 'o'}});

    struct Case {
        const char* what;
        std::vector<StateText> texts;
        bool keepsFile;
        bool sounds;
        bool publishes;
    };
    // Each case starts from a slot holding the kick. The first entry with the slot's own key
    // decides alone: in the last row it is broken, and the good entry after it is not used.
    // Emptying a filled slot also publishes, since the silence has to replace the old sound. Bytes
    // that are valid Base64 but no WAV keep the file while the slot falls silent.
    const Case cases[]{
        {"no entry", {{"sample.main", good}}, false, false, true},
        {"no bar", {{"sample.offbeat", "kick.wav"}}, false, false, true},
        {"broken Base64", {{"sample.offbeat", "kick.wav|@@@"}}, false, false, true},
        {"bytes that are not a WAV", {{"sample.offbeat", notWav}}, true, false, true},
        {"the first of two, the text it holds",
         {{"sample.offbeat", good}, {"sample.offbeat", notWav}},
         true,
         true,
         false},
        {"a broken first of two",
         {{"sample.offbeat", "no bar"}, {"sample.offbeat", good}},
         false,
         false,
         true},
    };
    for (const Case& c : cases) {
        SampleSlot slot("sample.offbeat");
        fill(slot);
        slot.loadTexts(c.texts);
        // hasFile() and the published samples are checked apart, because a slot can hold a file
        // that makes no sound.
        EXPECT_EQ(slot.hasFile(), c.keepsFile) << c.what;
        EXPECT_EQ(slot.takePublished(), c.publishes) << c.what;
        EXPECT_EQ(slot.published().left.empty(), !c.sounds) << c.what;
    }

    // A slot that is already what the state says is left alone: the kick sounding it keeps sounding.
    SampleSlot other("sample.offbeat");
    fill(other);
    SampleSlot empty("sample.offbeat");
    empty.setHostRate(48000);
    // Even an empty slot publishes a buffer when it first learns the host rate; taking it here
    // keeps it out of the check below.
    ASSERT_TRUE(empty.takePublished());
    other.loadTexts(saved);
    empty.loadTexts({});
    EXPECT_FALSE(other.takePublished()) << "the same file again is not decoded or published";
    EXPECT_FALSE(empty.takePublished()) << "an empty slot that stays empty publishes nothing";
    EXPECT_EQ(other.published().left, kick);

    // A file whose bytes do not decode stays silent but keeps its name, and is saved again as it came.
    SampleSlot slot("sample.offbeat");
    slot.loadTexts({{"sample.offbeat", notWav}});
    EXPECT_EQ(slot.file().name, "odd.wav");
    EXPECT_TRUE(slot.decoded().left.empty());
    std::vector<StateText> again;
    slot.saveTexts(again);
    ASSERT_EQ(again.size(), 1u);
    // The undecodable bytes survive loading and saving unchanged, so passing through this slot
    // does not lose the user's file.
    EXPECT_EQ(again[0].text, notWav);
}

} // namespace
} // namespace kit
