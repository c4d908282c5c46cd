#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

/// Formats one double through a printf-style format holding at most one conversion (`%f`, `%g` or `%e`,
/// with an optional `+` flag and precision) amid literal text and `%%`. Unlike printf it ignores the
/// C locale, so a host that sets a decimal comma still gets "0.5".
std::string formatNumber(std::string_view format, double value);

/// The longest leading number of `text` as strtod reads it in the C locale: an optional sign, digits with
/// a point, an exponent, hexadecimal with "0x", "inf", "infinity" and "nan". `rest` receives what follows.
/// `allowPlus` admits a leading "+". Returns nothing when no number starts the text.
std::optional<double> readLeadingNumber(std::string_view text, bool allowPlus,
                                        std::string_view* rest = nullptr);

/// The text without white space (space, tab, LF, VT, FF, CR) and with ASCII letters lowered.
std::string foldText(std::string_view text);

/// ASCII lower case of every byte; other bytes stay.
std::string lowerAscii(std::string_view text);

/// The first `count` characters of a UTF-8 text: it is cut only where a character starts, never between
/// the bytes of one.
std::string_view firstCharacters(std::string_view text, std::size_t count) noexcept;

} // namespace kit
