#pragma once

#include "kit/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testhost {

/// Paths travel as UTF-8 text (command line, CLAP's init); Windows wants them as UTF-16, which
/// std::filesystem::path does when it is built from char8_t.
std::filesystem::path pathFromUtf8(std::string_view text);
std::string pathToUtf8(const std::filesystem::path& path);

/// [main-thread] The whole file, or "cannot read FILE".
kit::Result<std::vector<std::uint8_t>> readBytes(const std::filesystem::path& path);
/// [main-thread] Replaces the file, or "cannot write FILE".
kit::Result<void> writeBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

} // namespace testhost
