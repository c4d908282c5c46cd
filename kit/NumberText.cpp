#include "kit/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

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
        case 'f': conversion.style = std::chars_format::fixed; break;
        case 'g': conversion.style = std::chars_format::general; break;
        case 'e': conversion.style = std::chars_format::scientific; break;
        default: return std::nullopt;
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
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, conversion.style, conversion.precision);
    if (error != std::errc{}) {
        return;
    }
    if (conversion.plus && !std::signbit(value)) {
        out += '+';
    }
    out.append(digits.data(), end);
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
    double magnitude = 0;
    const char* end = nullptr;
    const bool hex = body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X');
    if (hex) {
        const auto result = std::from_chars(body.data() + 2, body.data() + body.size(), magnitude,
                                            std::chars_format::hex);
        end = result.ec == std::errc{} || result.ec == std::errc::result_out_of_range ? result.ptr : body.data() + 1;
        if (end == body.data() + 1) {
            magnitude = 0; // "0x" without hex digits reads as the single zero
        }
    } else {
        const auto result = std::from_chars(body.data(), body.data() + body.size(), magnitude);
        if (result.ec == std::errc::invalid_argument) {
            return std::nullopt;
        }
        end = result.ptr;
        if (result.ec == std::errc::result_out_of_range) {
            // strtod answers +-HUGE_VAL for overflow and a tiny value or zero for underflow.
            const bool tiny = [&] {
                const std::string_view digits(body.data(), static_cast<std::size_t>(end - body.data()));
                const std::size_t exponent = digits.find_first_of("eE");
                return exponent != std::string_view::npos && exponent + 1 < digits.size() &&
                       digits[exponent + 1] == '-';
            }();
            magnitude = tiny ? 0.0 : HUGE_VAL;
        }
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

} // namespace kit
