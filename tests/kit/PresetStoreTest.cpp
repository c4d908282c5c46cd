/*
 * Tests presets on disk, from cleaning a name to filtering the finished list, mostly with real
 * files. PresetFiles gives each test a folder of its own, and ScopedVariable swaps the environment
 * variables that choose the presets directory. Small byte-level helpers work beside the store, so
 * tests can inspect what it wrote and hand it files it did not make. Several tests open another
 * store on the same folder to see what really reached the disk.
 */
#include "kit/PresetStore.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace kit {
namespace {
namespace fs = std::filesystem;

// Going through char8_t marks the bytes as UTF-8. A path made from plain char would be read in the
// system's code page on Windows.
fs::path utf8Path(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

void writeBytes(const fs::path& path, std::string_view bytes) {
    // Binary mode keeps line ends as given; text mode would turn \n into \r\n on Windows.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // ASSERT returns only from this helper, so the calling test goes on after a failure.
    ASSERT_TRUE(out.good()) << path;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The file is opened at its end, so tellg gives the size. It gives -1 when the file could not
    // be opened; that becomes 0 and the result is an empty string.
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Lists every entry, folders and stray files too, so a comparison with it also proves that nothing
// else is there. Directory order is unspecified, hence the sort.
std::vector<std::string> fileNames(const fs::path& directory) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::ranges::sort(names);
    return names;
}

/// Sets an environment variable, or removes it for nothing, and restores the old value at the end.
class ScopedVariable {
public:
    // Copies the name character by character into the native type, which is right for ASCII names
    // only.
    ScopedVariable(std::string_view name, const std::optional<fs::path>& value)
        : name_(name.begin(), name.end()) {
        // The old value is copied before the variable changes, since the pointer refers to the
        // environment's own storage, which a change may invalidate.
        if (const Native::value_type* old = get()) {
            old_ = old;
        }
        set(value ? value->native() : Native{});
    }
    // No old value turns into an empty string, which set() takes as a request to remove the
    // variable.
    ~ScopedVariable() { set(old_.value_or(Native{})); }
    // A copy would restore the old value a second time, possibly in the middle of another scope.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    using Native = fs::path::string_type;
#ifdef _WIN32
    const Native::value_type* get() const {
        return _wgetenv(name_.c_str());
    }
    void set(const Native& value) const {
        _wputenv_s(name_.c_str(), value.c_str());
    } // empty removes it
#else
    const Native::value_type* get() const {
        return std::getenv(name_.c_str());
    }
    void set(const Native& value) const {
        // Here setenv would keep an empty variable, so removal needs its own call to match the
        // Windows branch.
        value.empty() ? unsetenv(name_.c_str()) : setenv(name_.c_str(), value.c_str(), 1);
    }
#endif
    Native name_;
    std::optional<Native> old_;
};

/// A directory of its own for each test, removed afterwards.
class PresetFiles : public testing::Test {
protected:
    PresetFiles() {
        // The clock ticks keep repeated runs of one test out of each other's folders.
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        root_ = fs::temp_directory_path() / ("kit-presets-" + test + "-" + std::to_string(ticks));
        fs::create_directories(root_);
    }
    ~PresetFiles() override {
        std::error_code ignored;
        // Runs in the destructor, so the folder also goes when an ASSERT ends the test early.
        fs::remove_all(root_, ignored);
    }

    fs::path root_;
};

TEST(PresetNames, CleansNamesForTheFileSystem) {
    struct Row {
        std::string_view name;
        std::string_view file;
    };
    // Reserved characters, control characters and non-ASCII bytes are dropped without a
    // replacement; spaces and dots are then missing at both ends but kept inside. So " Kick/Punch:
    // Hard.. " loses "/" and ":" and is trimmed to "KickPunch Hard". The split literal stops the
    // hex escape from swallowing the "be" that follows, as both letters are hex digits.
    constexpr Row rows[]{
        {" Kick/Punch: Hard.. ", "KickPunch Hard"},
        {"a<b>c:d\"e/f\\g|h?i*j", "abcdefghij"},
        {"Snare?", "Snare"},
        {". . ..", ""},
        {"", ""},
        {"\xC3\x9C"
         "ber Kick",
         "ber Kick"},
        {"tab\there\x7F", "tabhere"},
        {"..a.b ~ c..", "a.b ~ c"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(presetFileName(row.name), row.file) << row.name;
    }
}

TEST(PresetNames, BrandFolderIsZentuUnlessTheVendorIsExactlyQov) {
    // The match is by exact bytes: other case, a trailing space or an empty vendor gets the common
    // folder. The special one is two levels deep.
    EXPECT_EQ(brandFolder("qov"), "qov/kit");
    EXPECT_EQ(brandFolder("Zentu"), "Zentu");
    EXPECT_EQ(brandFolder("QOV"), "Zentu");
    EXPECT_EQ(brandFolder("qov "), "Zentu");
    EXPECT_EQ(brandFolder(""), "Zentu");
}

TEST_F(PresetFiles, DirectoryComesFromTheEnvironment) {
    {
        // With both variables set KIT_PRESETS wins, and the brand folder is left out of the path.
        // Each block restores the environment at its end, before the next one sets its own.
        const ScopedVariable presets("KIT_PRESETS", root_ / "mine");
        const ScopedVariable appData("APPDATA", root_ / "roaming");
        EXPECT_EQ(presetsDirectory("Zentu", "com.zentu.varlok"), root_ / "mine" / "com.zentu.varlok");
    }
    {
        const ScopedVariable presets("KIT_PRESETS", std::nullopt);
        const ScopedVariable appData("APPDATA", root_ / "roaming");
        EXPECT_EQ(presetsDirectory("Zentu", "com.zentu.varlok"),
                  root_ / "roaming" / "Zentu" / "com.zentu.varlok");
        // The slash in the brand makes two nested folders.
        EXPECT_EQ(presetsDirectory("qov/kit", "id"), root_ / "roaming" / "qov" / "kit" / "id");
    }
    {
        const ScopedVariable presets("KIT_PRESETS", std::nullopt);
        const ScopedVariable appData("APPDATA", std::nullopt);
        // With neither variable set, the system's temporary folder stands in for the application
        // data folder.
        EXPECT_EQ(presetsDirectory("Zentu", "id"), fs::temp_directory_path() / "Zentu" / "id");
    }
}

TEST_F(PresetFiles, WorksUnderANonAsciiFolder) {
    const fs::path appData = root_ / utf8Path("Pr\xC3\xBC"
                                              "fung \xCE\xBA \xE6\x97\xA5");
    const ScopedVariable presets("KIT_PRESETS", std::nullopt);
    const ScopedVariable variable("APPDATA", appData);
    const fs::path directory = presetsDirectory("Zentu", "com.zentu.varlok");
    EXPECT_EQ(directory, appData / "Zentu" / "com.zentu.varlok");

    PresetStore store(directory);
    ASSERT_TRUE(store.writeUserPreset("Deep", "kit-state 1\n"));
    store.setFavourite("Deep", true);
    EXPECT_TRUE(fs::exists(appData / "Zentu" / "com.zentu.varlok" / "Deep.txt"));

    // A fresh store has seen none of the calls above, so its answers have to come from the files.
    const PresetStore again(directory);
    EXPECT_EQ(again.userPresetNames(), std::vector<std::string>{"Deep"});
    EXPECT_EQ(again.readUserPreset("Deep"), "kit-state 1\n");
    EXPECT_TRUE(again.isFavourite("Deep"));
}

TEST_F(PresetFiles, UserPresetsAreWrittenAndReadAsBytes) {
    const fs::path directory = root_ / "a" / "b";
    PresetStore store(directory);
    EXPECT_EQ(store.readUserPreset("Kick"), std::nullopt);

    // The explicit length carries the string past the NUL, where a plain C string would end.
    // Together with the mixed line ends this shows any text-mode handling on the way.
    const std::string text = std::string("kit-state 1\r\ngain=1\n\0\x1A"
                                         "end",
                                         22);
    ASSERT_TRUE(store.writeUserPreset("Kick?", text)) << "creates the missing directories";
    // Writing, reading and the path all clean the name, so "Kick?" and "Kick" are one preset.
    EXPECT_EQ(store.userPresetPath("Kick?"), directory / "Kick.txt");
    EXPECT_EQ(fs::file_size(directory / "Kick.txt"), text.size()) << "no newline translation";
    EXPECT_EQ(store.readUserPreset("Kick"), text);

    ASSERT_TRUE(store.writeUserPreset("Kick", "kit-state 1\n"));
    EXPECT_EQ(store.readUserPreset("Kick?"), "kit-state 1\n") << "replaces the old file";
    EXPECT_EQ(fileNames(directory), std::vector<std::string>{"Kick.txt"}) << "no temporary file is left";

    // This name cleans to nothing, so there is no file to write or read, and the folder stays as
    // it was.
    EXPECT_FALSE(store.writeUserPreset(" ?. ", "kit-state 1\n"));
    EXPECT_EQ(store.readUserPreset(" ?. "), std::nullopt);
    EXPECT_EQ(fileNames(directory), std::vector<std::string>{"Kick.txt"});
}

TEST_F(PresetFiles, ListsOnlyTxtFilesSortedByByte) {
    // Made before the files exist: the names listed below must be read from the folder after
    // construction.
    PresetStore store(root_);
    EXPECT_TRUE(PresetStore(root_ / "missing").userPresetNames().empty());

    for (const char* name :
         {"b.txt", "a.txt", "B kick.txt", "upper.TXT", "notes", "old.txt.bak", "\xCE\xBA\xE6\x97\xA5.txt"}) {
        writeBytes(root_ / utf8Path(name), "kit-state 1\n");
    }
    fs::create_directory(root_ / "sub");
    writeBytes(root_ / "sub" / "inner.txt", "kit-state 1\n");
    fs::create_directory(root_ / "folder.txt"); // no preset

    // Byte order puts "B" (0x42) before "a" (0x61) and UTF-8 lead bytes after all ASCII. The
    // extension must be exactly ".txt", so "upper.TXT" and "old.txt.bak" are left out, and
    // subfolders are not entered.
    EXPECT_EQ(store.userPresetNames(), (std::vector<std::string>{"B kick", "a", "b", "\xCE\xBA\xE6\x97\xA5"}))
        << "names are UTF-8";
}

TEST_F(PresetFiles, AListedPresetLoadsFromItsOwnFile) {
    // Made outside the editor, with characters that cleaning a name drops; beside them the files that
    // the cleaned names would read.
    std::vector<std::string> made{"Caf\xC3\xA9 Kick", "Caf Kick"};
#ifndef _WIN32
    made.insert(made.end(), {"A?B", "AB"}); // no Windows file name holds a "?"
#endif
    for (const std::string& name : made) {
        // Each file holds its own name, so reading the wrong one shows at once.
        writeBytes(root_ / utf8Path(name + ".txt"), "kit-state 1\nfrom=" + name + "\n");
    }
    PresetStore store(root_);
    for (const std::string& name : store.userPresetNames()) {
        EXPECT_EQ(store.readUserPreset(name), "kit-state 1\nfrom=" + name + "\n") << name;
    }
    // Guards the loop above, which would pass without checking anything on an empty list.
    EXPECT_EQ(store.userPresetNames().size(), made.size());
    EXPECT_EQ(store.readUserPreset("Kick?"), std::nullopt) << "a name listed nowhere reads its cleaned file";
}

TEST_F(PresetFiles, WindowsDeviceNamesAreNeverOpened) {
    const fs::path directory = root_ / "presets";
    PresetStore store(directory);
    // Case does not matter, and neither does anything from the first dot on: "nul.txt" and "NUL
    // .kick" still count as NUL. The refusal holds on every platform, as nothing here depends on
    // the system.
    for (const char* device :
         {"CON", "con", "Prn", "AUX", "nul.txt", "NUL .kick", "COM1", "com9.x", "LPT1", "lpt9"}) {
        EXPECT_FALSE(store.writeUserPreset(device, "kit-state 1\n")) << device;
        EXPECT_EQ(store.readUserPreset(device), std::nullopt) << device;
    }
    EXPECT_FALSE(fs::exists(directory)) << "nothing was even made";
    // Near misses stay usable: a longer word, two digits, the digit 0, or a device name followed
    // by a space and more text.
    for (const char* fine : {"Console", "COM10", "LPT0", "Nully", "Aux Kick"}) {
        EXPECT_TRUE(store.writeUserPreset(fine, "kit-state 1\n")) << fine;
    }
    EXPECT_EQ(store.userPresetNames().size(), 5u);
}

TEST_F(PresetFiles, ReadsFavouritesWithAnyLineEnds) {
    EXPECT_TRUE(PresetStore(root_).favourites().empty()) << "no file, no favourites";

    // Mixes both line ends, blank lines of either kind and a last line without an end. Blank lines
    // give no entry, and the \r is not part of a name.
    writeBytes(root_ / "favourites.list", "Kick\r\n\r\n\nSnare\n\r\nHat");
    const PresetStore store(root_);
    EXPECT_EQ(store.favourites(), (std::set<std::string>{"Hat", "Kick", "Snare"}));
    EXPECT_TRUE(store.isFavourite("Hat"));
    EXPECT_FALSE(store.isFavourite("Kick\r"));
}

TEST_F(PresetFiles, FavouritesAreRewrittenSortedAtOnce) {
    PresetStore store(root_ / "new");
    store.setFavourite("b", true);
    store.setFavourite("a", true);
    // Starring a name twice leaves one line, and the file is sorted whatever the order of the
    // calls.
    store.setFavourite("b", true);
    EXPECT_EQ(readBytes(root_ / "new" / "favourites.list"), "a\nb\n");
    store.setFavourite("a", false);
    // Removing a star that was never set changes nothing.
    store.setFavourite("never", false);
    EXPECT_EQ(readBytes(root_ / "new" / "favourites.list"), "b\n");
    store.setFavourite("two\nlines", true);
    EXPECT_EQ(readBytes(root_ / "new" / "favourites.list"), "b\n")
        << "a name that cannot be one line is refused";
    EXPECT_FALSE(store.isFavourite("two\nlines"));
    EXPECT_EQ(fileNames(root_ / "new"), std::vector<std::string>{"favourites.list"});
}

TEST_F(PresetFiles, TwoInstancesKeepEachOthersStars) {
    PresetStore first(root_);
    PresetStore second(root_);
    first.setFavourite("Kick", true);
    second.setFavourite("Snare", true);
    first.setFavourite("Hat", true);
    // Each change has to build on the file, not on what the instance remembers. The file goes from
    // Kick to Kick and Snare, then to Hat, Kick and Snare, and ends as Hat and Snare. Had the
    // second store written only its own view, the first store's stars would be lost.
    second.setFavourite("Kick", false);

    EXPECT_EQ(PresetStore(root_).favourites(), (std::set<std::string>{"Hat", "Snare"}));
    EXPECT_EQ(second.favourites(), (std::set<std::string>{"Hat", "Snare"}));
}

TEST_F(PresetFiles, ListsFactoryThenUserPresetsWithOneSetOfStars) {
    PresetStore store(root_);
    ASSERT_TRUE(store.writeUserPreset("Thump", "kit-state 1\n"));
    ASSERT_TRUE(store.writeUserPreset("Mine", "kit-state 1\n"));
    store.setFavourite("Thump", true);
    const std::array factory{FactoryPreset{"Thump", "Kicks", "kit-state 1\n"},
                             FactoryPreset{"Boom", "Kicks", "kit-state 1\n"},
                             FactoryPreset{"Crack", "Snares", "kit-state 1\n"}};

    const std::vector<PresetEntry> entries = store.list(factory);
    ASSERT_EQ(entries.size(), 5u);
    // Factory presets keep the order given and user presets follow sorted by name. A star belongs
    // to a name, so both presets called "Thump" show it.
    const std::array<std::tuple<std::string, std::string, bool>, 5> expected{{{"Thump", "Kicks", true},
                                                                              {"Boom", "Kicks", false},
                                                                              {"Crack", "Snares", false},
                                                                              {"Mine", "User", false},
                                                                              {"Thump", "User", true}}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(std::tie(entries[i].name, entries[i].category, entries[i].favourite), expected[i]) << i;
    }
}

// Keeps the order, so the filter test also checks that filtering does not rearrange entries.
std::vector<std::string> namesOf(const std::vector<PresetEntry>& entries) {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const PresetEntry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

TEST(PresetFilter, MatchesSearchCategoryAndStars) {
    const std::vector<PresetEntry> entries{{"Thump", "Kicks", false},
                                           {"Boom", "Kicks", true},
                                           {"Crack", "Snares", false},
                                           {"KICK it", "User", true},
                                           {"Air", "User", false}};
    struct Row {
        PresetFilter filter;
        std::vector<std::string> names;
    };
    // The search ignores case and looks in both name and category: "kIcK" finds "Thump" and "Boom"
    // through "Kicks", and "KICK it" through its name. The category filter compares exactly, so
    // "kicks" finds nothing. Conditions combine, and an empty filter lets everything through.
    const Row rows[]{
        {{}, {"Thump", "Boom", "Crack", "KICK it", "Air"}},
        {{.search = "kIcK"}, {"Thump", "Boom", "KICK it"}},
        {{.search = "ACK"}, {"Crack"}},
        {{.search = "user"}, {"KICK it", "Air"}},
        {{.category = "Kicks"}, {"Thump", "Boom"}},
        {{.category = "kicks"}, {}},
        {{.favouritesOnly = true}, {"Boom", "KICK it"}},
        {{.search = "kick", .category = "User", .favouritesOnly = true}, {"KICK it"}},
        {{.search = "zzz"}, {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(namesOf(filterPresets(entries, row.filter)), row.names)
            << row.filter.search << "|" << row.filter.category;
    }
    // Each category appears once, in both examples in the order of its first entry.
    EXPECT_EQ(presetCategories(entries), (std::vector<std::string>{"Kicks", "Snares", "User"}));
    EXPECT_EQ(presetCategories({{"a", "one"}, {"b", "two"}, {"c", "one"}, {"d", "User"}}),
              (std::vector<std::string>{"one", "two", "User"}));
}

TEST_F(PresetFiles, AFailedWriteKeepsWhatWasThere) {
    const fs::path target = root_ / "Kick.txt";
    fs::create_directory(target);
    // A folder with something in it cannot be replaced by a file, which makes the write fail
    // without relying on permissions.
    writeBytes(target / "inside", "old");

    EXPECT_FALSE(writeFileReplacing(target, "new"));
    EXPECT_FALSE(PresetStore(root_).writeUserPreset("Kick", "kit-state 1\n"));
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(readBytes(target / "inside"), "old");
    EXPECT_EQ(fileNames(root_), std::vector<std::string>{"Kick.txt"}) << "the temporary files are removed";

    // This function does not create missing folders; writeUserPreset does that before it writes.
    EXPECT_FALSE(writeFileReplacing(root_ / "missing" / "Kick.txt", "new"));
    writeBytes(root_ / "plain", "old");
    EXPECT_FALSE(PresetStore(root_ / "plain").writeUserPreset("Kick", "new"))
        << "a file stands where the folder goes";
    EXPECT_EQ(readBytes(root_ / "plain"), "old");
}

} // namespace
} // namespace kit
