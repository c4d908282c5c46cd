#include "kit/NumberText.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace kit {
namespace {

struct Conversion {
    std::size_t begin = 0; // position of '%'
    std::size_t end = 0;   // one past the conversion letter
    bool plus = false;
    int precision = 6;
    std::chars_format style = std::chars_format::fixed;
};

std::optional<Conversion> findConversion(std::string_view format) {
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        if (format[i + 1] == '%') {
            ++i;
            continue;
        }
        Conversion conversion;
        conversion.begin = i;
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == '+') {
            conversion.plus = true;
            ++j;
        }
        if (j < format.size() && format[j] == '.') {
            ++j;
            int precision = 0;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
                precision = precision * 10 + (format[j] - '0');
                ++j;
            }
            conversion.precision = precision;
        }
        if (j >= format.size()) {
            return std::nullopt;
        }
        switch (format[j]) {
        case 'f':
            conversion.style = std::chars_format::fixed;
            break;
        case 'g':
            conversion.style = std::chars_format::general;
            break;
        case 'e':
            conversion.style = std::chars_format::scientific;
            break;
        default:
            return std::nullopt;
        }
        conversion.end = j + 1;
        return conversion;
    }
    return std::nullopt;
}

void appendLiteral(std::string& out, std::string_view literal) {
    for (std::size_t i = 0; i < literal.size(); ++i) {
        out += literal[i];
        if (literal[i] == '%' && i + 1 < literal.size() && literal[i + 1] == '%') {
            ++i;
        }
    }
}

void appendNumber(std::string& out, const Conversion& conversion, double value) {
    if (std::isnan(value)) {
        out += std::signbit(value) ? "-nan" : (conversion.plus ? "+nan" : "nan");
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : (conversion.plus ? "+inf" : "inf");
        return;
    }
    std::array<char, 400> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                            conversion.style, conversion.precision);
    if (error != std::errc{}) {
        return;
    }
    if (conversion.plus && !std::signbit(value)) {
        out += '+';
    }
    out.append(digits.data(), end);
}

/// Whether a number that a double cannot hold is too small rather than too large: the sign of its order of
/// magnitude, from where its first non-zero digit stands and its exponent. In hexadecimal the order counts
/// bits, four a digit, as the exponent after "p" does.
bool belowOne(std::string_view number, bool hex) {
    const auto isDigit = [hex](char c) {
        return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
    };
    std::int64_t wholeDigits = 0;  // before the point, from the first non-zero digit on
    std::int64_t leadingZeros = 0; // after the point, before the first non-zero digit
    bool nonZero = false;
    bool afterPoint = false;
    std::size_t i = 0;
    for (; i < number.size() && (isDigit(number[i]) || number[i] == '.'); ++i) {
        if (number[i] == '.') {
            afterPoint = true;
            continue;
        }
        nonZero = nonZero || number[i] != '0';
        if (!afterPoint && nonZero) {
            ++wholeDigits;
        } else if (afterPoint && !nonZero) {
            ++leadingZeros;
        }
    }
    const std::int64_t digitOrder = wholeDigits > 0 ? wholeDigits - 1 : -(leadingZeros + 1);
    std::int64_t exponent = 0; // far beyond any double's, so it is held below a billion
    if (i + 1 < number.size()) {
        for (std::size_t j = i + 1; j < number.size(); ++j) {
            if (number[j] >= '0' && number[j] <= '9') {
                exponent = std::min<std::int64_t>(exponent * 10 + (number[j] - '0'), 1'000'000'000);
            }
        }
        if (number[i + 1] == '-') {
            exponent = -exponent;
        }
    }
    return digitOrder * (hex ? 4 : 1) + exponent < 0;
}

} // namespace

std::string formatNumber(std::string_view format, double value) {
    std::string out;
    const std::optional<Conversion> conversion = findConversion(format);
    if (!conversion) {
        appendLiteral(out, format);
        return out;
    }
    appendLiteral(out, format.substr(0, conversion->begin));
    appendNumber(out, *conversion, value);
    appendLiteral(out, format.substr(conversion->end));
    // The same 32-character buffer as the printf form would have, so texts never grow beyond it.
    if (out.size() > 31) {
        out.resize(31);
    }
    return out;
}

std::optional<double> readLeadingNumber(std::string_view text, bool allowPlus, std::string_view* rest) {
    std::size_t position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == '-' || (allowPlus && text[position] == '+'))) {
        negative = text[position] == '-';
        ++position;
    }
    const std::string_view body = text.substr(position);
    // from_chars takes a minus of its own, which strtod never reads after a sign.
    if (!body.empty() && body[0] == '-') {
        return std::nullopt;
    }
    double magnitude = 0;
    const char* end = nullptr;
    // Only a digit or a point makes "0x" hexadecimal: from_chars would take a sign, "inf" or "nan" there.
    const bool hex = body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X') &&
                     (std::isxdigit(static_cast<unsigned char>(body[2])) != 0 || body[2] == '.');
    const char* const digits = body.data() + (hex ? 2 : 0);
    const auto result = std::from_chars(digits, body.data() + body.size(), magnitude,
                                        hex ? std::chars_format::hex : std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) {
        if (!hex) {
            return std::nullopt;
        }
        magnitude = 0; // "0x." without digits reads as the single zero
        end = body.data() + 1;
    } else {
        end = result.ptr;
    }
    if (result.ec == std::errc::result_out_of_range) {
        // strtod answers +-HUGE_VAL for overflow and zero for underflow.
        const std::string_view number(digits, static_cast<std::size_t>(end - digits));
        magnitude = belowOne(number, hex) ? 0.0 : HUGE_VAL;
    }
    if (rest != nullptr) {
        *rest = text.substr(position + static_cast<std::size_t>(end - body.data()));
    }
    return negative ? -magnitude : magnitude;
}

std::string foldText(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            continue;
        }
        folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return folded;
}

std::string lowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

std::string_view firstCharacters(std::string_view text, std::size_t count) noexcept {
    const auto continues = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!continues(text[i]) && characters++ == count) {
            return text.substr(0, i);
        }
    }
    return text;
}

} // namespace kit
