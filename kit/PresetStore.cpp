#include "kit/PresetStore.h"

#include "kit/NumberText.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <system_error>

namespace kit {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view presetExtension = ".txt";
constexpr std::string_view favouritesFileName = "favourites.list";
constexpr std::string_view userCategory = "User";

/// Names reach the file system as UTF-8 whatever the system's code page, so non-ASCII folders work on
/// Windows.
fs::path pathFromUtf8(std::string_view text) {
    std::u8string utf8;
    utf8.reserve(text.size());
    for (const char c : text) {
        utf8.push_back(static_cast<char8_t>(c));
    }
    return fs::path(utf8);
}

/// Nothing when the name cannot be told in UTF-8 (a Windows name with a lone surrogate).
std::optional<std::string> utf8FromPath(const fs::path& path) {
    try {
        const std::u8string utf8 = path.u8string();
        std::string text;
        text.reserve(utf8.size());
        for (const char8_t c : utf8) {
            text.push_back(static_cast<char>(c));
        }
        return text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// The variable's value as a path; nothing when it is unset or empty. Windows keeps the environment in
/// UTF-16, so it is read wide: a narrow read would garble a user name outside the code page.
std::optional<fs::path> environmentPath(std::string_view name) {
#ifdef _WIN32
    const std::wstring wideName(name.begin(), name.end()); // the names are ASCII
    const wchar_t* value = _wgetenv(wideName.c_str());
#else
    const std::string narrowName(name);
    const char* value = std::getenv(narrowName.c_str());
#endif
    if (value == nullptr || *value == 0) {
        return std::nullopt;
    }
    return fs::path(value);
}

/// The whole file as bytes; nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        return std::nullopt;
    }
    std::string bytes;
    char chunk[16384];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        return std::nullopt; // e.g. a directory, which opens on Linux but cannot be read
    }
    return bytes;
}

/// A name beside `path` that no other writer picks: a counter for this process, the clock for the others.
fs::path temporarySibling(const fs::path& path) {
    static std::atomic<std::uint64_t> counter{0};
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::uint64_t serial = counter.fetch_add(1, std::memory_order_relaxed);
    // A leading "~" keeps Windows from taking "CON.txt.<n>.tmp" for a device.
    fs::path name = "~";
    name += path.filename();
    name += "." + std::to_string(ticks) + "-" + std::to_string(serial) + ".tmp";
    return path.parent_path() / name;
}

/// The file of a preset named `fileName` as it stands.
fs::path presetFile(const fs::path& directory, std::string_view fileName) {
    return directory / pathFromUtf8(std::string(fileName) + std::string(presetExtension));
}

/// The names Windows keeps for devices, whatever the case and the extension: "con.txt" opens the console.
bool isDeviceName(std::string_view name) {
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') {
        stem.remove_suffix(1); // "NUL .txt" is the device too
    }
    const std::string lowered = lowerAscii(stem);
    if (lowered == "con" || lowered == "prn" || lowered == "aux" || lowered == "nul") {
        return true;
    }
    return lowered.size() == 4 && (lowered.starts_with("com") || lowered.starts_with("lpt")) &&
           lowered[3] >= '1' && lowered[3] <= '9';
}

/// A cleaned name that can be a preset's file: not empty (".txt" is never written, so it is nobody's
/// preset) and no Windows device.
bool isPresetFileName(std::string_view fileName) {
    return !fileName.empty() && !isDeviceName(fileName);
}

bool containsFolded(std::string_view text, std::string_view foldedNeedle) {
    return lowerAscii(text).find(foldedNeedle) != std::string::npos;
}

} // namespace

std::string brandFolder(std::string_view vendor) {
    return vendor == "qov" ? "qov/kit" : "Zentu";
}

fs::path presetsDirectory(std::string_view folderName, std::string_view pluginId) {
    fs::path root;
    if (std::optional<fs::path> presets = environmentPath("KIT_PRESETS")) {
        root = std::move(*presets);
    } else {
        if (std::optional<fs::path> appData = environmentPath("APPDATA")) {
            root = std::move(*appData);
        } else {
            std::error_code error;
            root = fs::temp_directory_path(error);
        }
        // One directory level per "/"-separated part, so "qov/kit" nests the same way on every system.
        while (!folderName.empty()) {
            const std::size_t slash = folderName.find('/');
            const std::string_view part = folderName.substr(0, slash);
            if (!part.empty()) {
                root /= pathFromUtf8(part);
            }
            folderName = slash == std::string_view::npos ? std::string_view{} : folderName.substr(slash + 1);
        }
    }
    return root / pathFromUtf8(pluginId);
}

std::string presetFileName(std::string_view name) {
    constexpr std::string_view forbidden = "<>:\"/\\|?*";
    std::string kept;
    for (const char c : name) {
        if (c >= 0x20 && c <= 0x7E && forbidden.find(c) == std::string_view::npos) {
            kept.push_back(c);
        }
    }
    const auto isBlankOrDot = [](char c) { return c == ' ' || c == '.'; };
    while (!kept.empty() && isBlankOrDot(kept.back())) {
        kept.pop_back();
    }
    const auto firstKept = std::ranges::find_if_not(kept, isBlankOrDot);
    kept.erase(kept.begin(), firstKept);
    return kept;
}

PresetStore::PresetStore(fs::path directory) : directory_(std::move(directory)) {
    readFavourites();
}

void PresetStore::readFavourites() {
    const fs::path path = directory_ / pathFromUtf8(favouritesFileName);
    const std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes) {
        std::error_code error;
        if (!fs::exists(path, error) && !error) {
            favourites_.clear(); // nobody has starred anything (or the list was removed)
        }
        return; // an unreadable list keeps what this instance knew
    }
    std::set<std::string> names;
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            names.emplace(line);
        }
    }
    favourites_ = std::move(names);
}

fs::path PresetStore::userPresetPath(std::string_view name) const {
    return presetFile(directory_, presetFileName(name));
}

std::optional<std::string> PresetStore::readUserPreset(std::string_view name) const {
    // A listed preset is read from the very file it was listed from: one made outside the editor may hold
    // characters ("Café Kick", "A?B") that cleaning would drop. Only listed names are taken as they are,
    // so no name can reach outside the directory.
    if (std::ranges::binary_search(userPresetNames(), name, std::less<>{})) {
        return readWholeFile(presetFile(directory_, name));
    }
    const std::string fileName = presetFileName(name);
    if (!isPresetFileName(fileName)) {
        return std::nullopt;
    }
    return readWholeFile(presetFile(directory_, fileName));
}

bool PresetStore::writeUserPreset(std::string_view name, std::string_view text) {
    const std::string fileName = presetFileName(name);
    if (!isPresetFileName(fileName)) {
        return false; // nothing is opened: on Windows "CON.txt" would be the console
    }
    std::error_code ignored;
    fs::create_directories(directory_, ignored);
    return writeFileReplacing(presetFile(directory_, fileName), text);
}

std::vector<std::string> PresetStore::userPresetNames() const {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator entry(directory_, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const fs::path& path = entry->path();
        std::error_code notRegular;
        if (utf8FromPath(path.extension()) != presetExtension || !entry->is_regular_file(notRegular)) {
            continue; // a folder named "x.txt" is no preset
        }
        if (std::optional<std::string> name = utf8FromPath(path.stem())) {
            names.push_back(std::move(*name));
        }
    }
    std::ranges::sort(names);
    return names;
}

void PresetStore::setFavourite(std::string_view name, bool on) {
    // The list holds one name per line: a name that is empty or spans lines could not be read back.
    if (name.empty() || name.find_first_of("\r\n") != std::string_view::npos) {
        return;
    }
    readFavourites();
    if (on) {
        favourites_.emplace(name);
    } else {
        favourites_.erase(std::string(name));
    }
    std::string bytes;
    for (const std::string& favourite : favourites_) {
        bytes.append(favourite).push_back('\n');
    }
    std::error_code ignored;
    fs::create_directories(directory_, ignored);
    writeFileReplacing(directory_ / pathFromUtf8(favouritesFileName), bytes);
}

bool PresetStore::isFavourite(std::string_view name) const {
    return favourites_.contains(std::string(name));
}

std::vector<PresetEntry> PresetStore::list(std::span<const FactoryPreset> factory) const {
    std::vector<PresetEntry> entries;
    entries.reserve(factory.size());
    for (const FactoryPreset& preset : factory) {
        entries.push_back(
            {.name = preset.name, .category = preset.category, .favourite = isFavourite(preset.name)});
    }
    for (std::string& name : userPresetNames()) {
        const bool favourite = isFavourite(name);
        entries.push_back(
            {.name = std::move(name), .category = std::string(userCategory), .favourite = favourite});
    }
    return entries;
}

std::vector<PresetEntry> filterPresets(const std::vector<PresetEntry>& entries, const PresetFilter& filter) {
    const std::string search = lowerAscii(filter.search);
    std::vector<PresetEntry> kept;
    for (const PresetEntry& entry : entries) {
        const bool found =
            search.empty() || containsFolded(entry.name, search) || containsFolded(entry.category, search);
        const bool inCategory = filter.category.empty() || filter.category == entry.category;
        const bool starred = !filter.favouritesOnly || entry.favourite;
        if (found && inCategory && starred) {
            kept.push_back(entry);
        }
    }
    return kept;
}

std::vector<std::string> presetCategories(const std::vector<PresetEntry>& entries) {
    std::vector<std::string> categories;
    for (const PresetEntry& entry : entries) {
        if (std::ranges::find(categories, entry.category) == categories.end()) {
            categories.push_back(entry.category);
        }
    }
    return categories;
}

bool writeFileReplacing(const fs::path& path, std::string_view bytes) {
    const fs::path temporary = temporarySibling(path);
    std::error_code error;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.is_open()) {
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (out.fail()) {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

} // namespace kit
