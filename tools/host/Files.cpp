/*
 * Converts paths to and from UTF-8 and moves whole files to and from memory, with a failed open or
 * write returned as an error that names the path.
 */
#include "tools/host/Files.h"

#include <fstream>
#include <iterator>

namespace testhost {

std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string pathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

kit::Result<std::vector<std::uint8_t>> readBytes(const std::filesystem::path& path) {
    std::error_code error;
    std::ifstream file;
    // The error_code overload answers false for a missing file instead of throwing; a directory is
    // turned away here too, so neither is opened.
    if (std::filesystem::is_regular_file(path, error)) {
        file.open(path, std::ios::binary);
    }
    if (!file.is_open()) {
        return kit::failure("cannot read " + pathToUtf8(path));
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        return kit::failure("cannot read " + pathToUtf8(path));
    }
    return bytes;
}

kit::Result<void> writeBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk shows up in the one check below, as does a failed
    // open.
    file.close();
    if (!file) {
        return kit::failure("cannot write " + pathToUtf8(path));
    }
    return {};
}

} // namespace testhost
