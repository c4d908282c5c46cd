#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

/// A preset built into the product: a complete state text.
struct FactoryPreset {
    std::string name;
    std::string category;
    std::string state;
};

/// One row of the preset browser.
struct PresetEntry {
    std::string name;
    std::string category;
    bool favourite = false;
};

struct PresetFilter {
    std::string search;
    std::string category; ///< empty for all
    bool favouritesOnly = false;
};

/// "qov/kit" for the vendor "qov", otherwise "Zentu".
std::string brandFolder(std::string_view vendor);

/// $KIT_PRESETS, else $APPDATA/<folder>, else <temporary directory>/<folder>; then the plug-in id.
std::filesystem::path presetsDirectory(std::string_view folderName, std::string_view pluginId);

/// Printable ASCII without < > : " / \ | ? *, then trimmed of blanks and dots at both ends; may be empty.
std::string presetFileName(std::string_view name);

/// User presets ("<name>.txt") and "favourites.list" in one directory.
///
/// Files are written beside their place and renamed over it, so a failed write keeps the old file.
class PresetStore {
public:
    /// [main-thread] Reads the favourites; a missing or unreadable file gives none.
    explicit PresetStore(std::filesystem::path directory);

    [[nodiscard]] const std::filesystem::path& directory() const noexcept { return directory_; }
    [[nodiscard]] const std::set<std::string>& favourites() const noexcept { return favourites_; }

    [[nodiscard]] std::filesystem::path userPresetPath(std::string_view name) const;
    /// A listed name reads its own file as it is named; any other name the file of its cleaned name.
    [[nodiscard]] std::optional<std::string> readUserPreset(std::string_view name) const;
    /// False, before anything is opened, for a name that cleans to nothing or to a Windows device name
    /// (CON, PRN, AUX, NUL, COM1..9, LPT1..9 in any case, with or without an extension).
    bool writeUserPreset(std::string_view name, std::string_view text);
    /// Names of the regular "*.txt" files, sorted byte by byte; empty without the directory.
    [[nodiscard]] std::vector<std::string> userPresetNames() const;
    /// Reads the file again first, so two instances do not erase each other's stars, then rewrites it.
    void setFavourite(std::string_view name, bool on);
    [[nodiscard]] bool isFavourite(std::string_view name) const;
    /// The factory presets in order, then the user presets with category "User".
    [[nodiscard]] std::vector<PresetEntry> list(std::span<const FactoryPreset> factory) const;

private:
    void readFavourites();

    std::filesystem::path directory_;
    std::set<std::string> favourites_;
};

std::vector<PresetEntry> filterPresets(const std::vector<PresetEntry>& entries, const PresetFilter& filter);
/// The distinct categories in the order they first appear.
std::vector<std::string> presetCategories(const std::vector<PresetEntry>& entries);

/// Writes the bytes to a file beside `path`, then renames it over `path`. False when any step fails.
bool writeFileReplacing(const std::filesystem::path& path, std::string_view bytes);

} // namespace kit
