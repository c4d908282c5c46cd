#include "kit/FileData.h"

#include <fstream>
#include <ios>
#include <system_error>

namespace kit {
namespace {

constexpr std::uintmax_t bytesPerMiB = 1024u * 1024u;

/// The last component of the path as UTF-8. On Windows the path is wide, and its narrow `string()` would be
/// the ANSI code page; conversion of unpaired surrogates can throw, which a caller must never see.
std::optional<std::string> utf8FileName(const std::filesystem::path& path) noexcept {
    try {
        const std::u8string name = path.filename().u8string();
        return std::string(reinterpret_cast<const char*>(name.data()), name.size());
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

Result<FileData> readFile(const std::filesystem::path& path) {
    const std::string cannotRead = "cannot read the file";
    // The size comes first so that an oversized file is refused without reading a byte of it.
    std::error_code error;
    const std::uintmax_t sizeBytes = std::filesystem::file_size(path, error);
    if (error) {
        return failure(cannotRead);
    }
    if (sizeBytes > maxKeptFileBytes) {
        return failure("too large to keep in the project (" + std::to_string(maxKeptFileBytes / bytesPerMiB) +
                       " MB at most)");
    }
    std::optional<std::string> name = utf8FileName(path);
    if (!name) {
        return failure(cannotRead);
    }
    try {
        FileData file{.name = std::move(*name), .bytes = std::vector<std::uint8_t>(sizeBytes)};
        std::ifstream stream(path, std::ios::binary);
        if (!stream) {
            return failure(cannotRead);
        }
        // Exactly the size asked for: a file that grew since then is not read past it.
        const auto wanted = static_cast<std::streamsize>(sizeBytes);
        if (wanted > 0) {
            stream.read(reinterpret_cast<char*>(file.bytes.data()), wanted);
            if (stream.gcount() != wanted) {
                return failure(cannotRead);
            }
        }
        return file;
    } catch (...) {
        return failure(cannotRead);
    }
}

std::string fileToText(const FileData& file) {
    std::string text;
    text.reserve(file.name.size() + 1 + (file.bytes.size() + 2) / 3 * 4);
    for (const char c : file.name) {
        if (c != '\n' && c != '\r' && c != '|') {
            text += c;
        }
    }
    text += '|';
    text += base64Encode(file.bytes);
    return text;
}

std::optional<FileData> fileFromText(std::string_view text) {
    const std::size_t bar = text.find('|');
    if (text.empty() || bar == std::string_view::npos) {
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> bytes = base64Decode(text.substr(bar + 1));
    if (!bytes) {
        return std::nullopt;
    }
    return FileData{.name = std::string(text.substr(0, bar)), .bytes = std::move(*bytes)};
}

} // namespace kit
