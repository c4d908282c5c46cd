/*
 * Converts text between UTF-8 and the fixed-size UTF-16 fields of VST3, and copies bytes into
 * fixed-size char fields. Both conversions go through single code points, and malformed input
 * becomes a replacement character instead of an error. The functions that write into a field end
 * it with a zero, and leave a null or zero-capacity field alone.
 */
#include "kit/vst3/Utf16.h"

#include <algorithm>
#include <cstring>

namespace kit::vst3 {
namespace {

constexpr char32_t replacement = 0xFFFD;

/// The code point at `at`, moving `at` past it.
char32_t nextCodePoint(std::string_view text, std::size_t& at) noexcept {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) {
        return lead;
    }
    // Sequence length from the lead byte; 0 marks a stray continuation byte or 0xC0 and 0xC1,
    // which could only start overlong forms.
    const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // The lead is already behind `at`, hence length - 1 bytes still to come. On failure only the
    // lead is used up, so the loop in toUtf16() always moves on.
    if (length == 0 || lead >= 0xF5 || at + length - 1 > text.size()) {
        return replacement;
    }
    // Keeps the lead's payload bits: for length 3 the mask is 0xFF >> 4 = 0x0F.
    char32_t point = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at]);
        // `at` stays on the offending byte, which is then decoded afresh: E2 82 41 gives one
        // U+FFFD and then "A".
        if ((next & 0xC0) != 0x80) {
            return replacement;
        }
        point = point << 6 | (next & 0x3F);
        ++at;
    }
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Refuses overlong forms, such as E0 80 80 for zero, as well as values past Unicode's end and
    // encoded surrogates.
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000)) {
        return replacement;
    }
    return point;
}

void appendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

} // namespace

void toUtf16(std::string_view utf8, std::int16_t* out, std::size_t capacity) noexcept {
    if (out == nullptr || capacity == 0) {
        return;
    }
    std::size_t written = 0;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const char32_t point = nextCodePoint(utf8, at);
        const std::size_t units = point >= 0x10000 ? 2 : 1;
        // One unit is held back for the terminator. A pair that does not fit ends the text, even
        // if one unit is still free.
        if (written + units > capacity - 1) {
            break;
        }
        if (units == 2) {
            // U+1F600 leaves 0xF600 here, which splits into 0xD83D and 0xDE00.
            const char32_t rest = point - 0x10000;
            out[written++] = static_cast<std::int16_t>(0xD800 + (rest >> 10));
            out[written++] = static_cast<std::int16_t>(0xDC00 + (rest & 0x3FF));
        } else {
            out[written++] = static_cast<std::int16_t>(point);
        }
    }
    out[written] = 0;
}

std::string fromUtf16(const std::int16_t* text, std::size_t capacity) {
    std::string out;
    if (text == nullptr) {
        return out;
    }
    for (std::size_t i = 0; i < capacity && text[i] != 0; ++i) {
        const auto unit = static_cast<std::uint16_t>(text[i]);
        char32_t point = unit;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < capacity) {
            const auto low = static_cast<std::uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                point = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                // Only the high surrogate is replaced; the unit after it is not skipped and gets
                // its own turn.
                point = replacement;
            }
        } else if (unit >= 0xD800 && unit < 0xE000) {
            // Reached by a low surrogate with no high one before it, and by a high one in the
            // field's last slot.
            point = replacement;
        }
        appendUtf8(out, point);
    }
    return out;
}

void copyText(std::string_view text, char* out, std::size_t capacity) noexcept {
    if (out == nullptr || capacity == 0) {
        return;
    }
    // Counts bytes, not characters, with one kept for the terminator: a capacity of 4 takes three
    // bytes of text.
    const std::size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

} // namespace kit::vst3
