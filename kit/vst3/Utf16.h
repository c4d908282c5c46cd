#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit::vst3 {

/// UTF-8 into a terminated UTF-16 field of `capacity` units, cut short where it does not fit (never inside a
/// surrogate pair). Bytes that are not UTF-8 become U+FFFD.
void toUtf16(std::string_view utf8, std::int16_t* out, std::size_t capacity) noexcept;

/// A terminated UTF-16 text of at most `capacity` units as UTF-8; a lone surrogate becomes U+FFFD.
std::string fromUtf16(const std::int16_t* text, std::size_t capacity);

/// Copies into a terminated byte field, cut short where it does not fit.
void copyText(std::string_view text, char* out, std::size_t capacity) noexcept;

} // namespace kit::vst3
