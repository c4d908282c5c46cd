#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testhost {

/// A module in the build folder, which holds the test programs' folder: ../NAME from the running program,
/// as UTF-8.
std::string moduleBesideTests(std::string_view name);

/// An empty folder of its own under the system's temporary folder, removed on destruction.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
    /// A file name inside, as UTF-8.
    [[nodiscard]] std::string file(std::string_view name) const;

private:
    std::filesystem::path path_;
};

} // namespace testhost
