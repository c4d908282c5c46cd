/*
 * Checks how readFile loads a file into memory and how fileToText and fileFromText turn the result
 * into one line of text and back. The readFile tests share a fixture that makes a new folder
 * before each test, fills it with files of a predictable byte pattern and deletes it afterwards.
 * The text form is the name, a bar and the bytes in Base64; it touches no disk, so its tests use
 * no fixture.
 */
#include "kit/FileData.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace kit {
namespace {

/// A folder of its own under the system's temporary directory, removed afterwards.
class ReadFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The ticks back up the random number, because the standard allows random_device to repeat
        // its sequence from run to run.
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        folder_ = std::filesystem::temp_directory_path() /
                  ("kit-readfile-" + std::to_string(std::random_device{}()) + "-" + std::to_string(ticks));
        // create_directories returns false for a folder that already exists, so a clash of names
        // stops the test before it mixes its files with others.
        ASSERT_TRUE(std::filesystem::create_directories(folder_));
    }

    void TearDown() override {
        // With an error code, remove_all reports a failed deletion there instead of throwing, and
        // the test's result stays as it was.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    /// A file of `sizeBytes` bytes, each byte its position times 7 (mod 256).
    std::filesystem::path write(const std::filesystem::path& name, std::size_t sizeBytes) {
        std::vector<char> content(sizeBytes);
        for (std::size_t i = 0; i < sizeBytes; ++i) {
            // The product is formed before the mask: position 37 gives 259, which is stored as 3.
            content[i] = static_cast<char>(i * 7 & 0xFF);
        }
        const std::filesystem::path path = folder_ / name;
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before a caller reads it.
        std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(sizeBytes));
        return path;
    }

    std::filesystem::path folder_;
};

TEST_F(ReadFile, KeepsTwentyMebibytesAndRefusesOneByteMore) {
    constexpr std::size_t limitBytes = 20'971'520;

    const Result<FileData> atLimit = readFile(write("limit.wav", limitBytes));
    ASSERT_TRUE(atLimit.has_value()) << atLimit.error();
    ASSERT_EQ(atLimit->bytes.size(), limitBytes);
    EXPECT_EQ(atLimit->bytes[1], 7);
    // The limit is a multiple of 256, so the last position counts as 255, and 255 x 7 = 1785
    // leaves 249.
    EXPECT_EQ(atLimit->bytes[limitBytes - 1], static_cast<std::uint8_t>((limitBytes - 1) * 7 & 0xFF));

    const Result<FileData> over = readFile(write("over.wav", limitBytes + 1));
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), "too large to keep in the project (20 MB at most)");
}

TEST_F(ReadFile, NamesTheFileInUtf8WithoutItsFolders) {
    // An ofstream creates no folders, so this one must exist before write puts a file in it.
    std::filesystem::create_directory(folder_ / "sub");
    const Result<FileData> file = readFile(write(std::filesystem::path(u8"sub/Kick \u00e9 909.wav"), 3));
    ASSERT_TRUE(file.has_value()) << file.error();
    // C3 A9 is U+00E9 in UTF-8; spelled as bytes, the expected name does not depend on the
    // platform's own path encoding.
    EXPECT_EQ(file->name, "Kick \xC3\xA9 909.wav");
    EXPECT_EQ(file->bytes, (std::vector<std::uint8_t>{0, 7, 14}));

    const Result<FileData> empty = readFile(write("empty.zentucurve", 0));
    ASSERT_TRUE(empty.has_value()) << empty.error();
    EXPECT_EQ(empty->name, "empty.zentucurve");
    EXPECT_TRUE(empty->bytes.empty());
}

TEST_F(ReadFile, CannotReadWhatIsNotAFile) {
    // A folder exists but has no content to read, so it must give the same error as a missing
    // path.
    for (const std::filesystem::path& path : {folder_ / "missing.wav", folder_}) {
        const Result<FileData> file = readFile(path);
        ASSERT_FALSE(file.has_value()) << path;
        EXPECT_EQ(file.error(), "cannot read the file") << path;
    }
}

TEST(FileText, DropsSeparatorsFromTheNameAndReadsItBack) {
    const FileData file{.name = "a|b\r\nc.wav", .bytes = {0, 1, 2, 255}};
    const std::string text = fileToText(file);
    // The bytes 0, 1, 2 become AAEC, and the single 255 left over becomes /w with two padding
    // signs.
    EXPECT_EQ(text, "abc.wav|AAEC/w==");

    const std::optional<FileData> back = fileFromText(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, "abc.wav");
    EXPECT_EQ(back->bytes, file.bytes);
}

TEST(FileText, SplitsAtTheFirstBarAndRefusesBadBytes) {
    struct Row {
        const char* text;
        std::optional<std::string> name; // nothing when the text is refused
        std::string_view bytes;
    };
    // Zg= lacks a padding sign. In the fourth row the first bar ends the name, so Zm9v|Zg== is
    // left as the bytes, and a bar is no Base64 character.
    const Row rows[]{
        {"", std::nullopt, ""},
        {"kick.wav", std::nullopt, ""},
        {"a|Zg=", std::nullopt, ""},
        {"a|Zm9v|Zg==", std::nullopt, ""},
        {"|", "", ""},
        {"x.wav|", "x.wav", ""},
        {"|Zm9v", "", "foo"},
    };
    for (const Row& row : rows) {
        const std::optional<FileData> file = fileFromText(row.text);
        ASSERT_EQ(file.has_value(), row.name.has_value()) << row.text;
        if (file) {
            EXPECT_EQ(file->name, *row.name) << row.text;
            EXPECT_EQ(std::string(file->bytes.begin(), file->bytes.end()), row.bytes) << row.text;
        }
    }
}

} // namespace
} // namespace kit
