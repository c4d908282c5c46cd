#pragma once

#include <expected>
#include <string>

namespace kit {

/// A result that a user may see fail: the value, or a short message such as "cannot read the file".
template <class T> using Result = std::expected<T, std::string>;

/// Builds the failing side of any `Result`.
inline std::unexpected<std::string> failure(std::string message) {
    return std::unexpected(std::move(message));
}

} // namespace kit
