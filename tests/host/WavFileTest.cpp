/*
 * Writes stereo audio as a float WAV file and reads it back, expecting equal samples and the same
 * rate.
 */
#include "tools/host/WavFile.h"

#include "tests/host/ModulePath.h"
#include "tools/host/Files.h"

#include <gtest/gtest.h>
#include <limits>

namespace testhost {
namespace {

TEST(WavFile, FloatSamplesComeBackExactly) {
    Stereo audio(5);
    // The smallest denormal would be lost if tiny values were flushed to zero; 1.5 and -2 would
    // change if samples were clipped.
    audio.left = {0.0f, 1.0f, -1.0f, 0.25f, std::numeric_limits<float>::denorm_min()};
    audio.right = {1.5f, -2.0f, 1e-7f, -0.0f, 0.125f};

    TempFolder folder;
    // The literal is split because the c that follows would otherwise be read as another hex digit
    // of the escape.
    const std::string file = folder.file("r\xC3\xBC"
                                         "ckkopplung \xE2\x86\x92 1.wav"); // not ASCII on purpose
    ASSERT_TRUE(writeWav(pathFromUtf8(file), audio, 44100));
    auto read = readWavFile(pathFromUtf8(file));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->sampleRateHz, 44100);
    EXPECT_EQ(read->audio.left, audio.left);
    EXPECT_EQ(read->audio.right, audio.right);

    // An empty take is still a valid file.
    const std::vector<std::uint8_t> empty = floatWavBytes(Stereo(), 48000);
    auto decoded = kit::readWav(empty);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_TRUE(decoded->left.empty());
    EXPECT_EQ(decoded->rate, 48000);
}

} // namespace
} // namespace testhost
