#pragma once

#include "kit/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

/// A file kept inside the project: its name without folders (UTF-8) and its whole content.
struct FileData {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

/// Files that travel inside the project state are refused above this size before they are read.
inline constexpr std::uintmax_t maxKeptFileBytes = 20u * 1024u * 1024u;

/// [main-thread] The whole file, or "cannot read the file" / "too large to keep in the project (20 MB at
/// most)".
Result<FileData> readFile(const std::filesystem::path& path);

/// The name (without LF, CR and "|"), "|", then the bytes in Base64.
std::string fileToText(const FileData& file);
/// Nothing for an empty text, one without "|", or invalid Base64 after the first "|".
std::optional<FileData> fileFromText(std::string_view text);

/// RFC 4648 Base64: standard alphabet, "=" padding, no line breaks.
std::string base64Encode(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

} // namespace kit
