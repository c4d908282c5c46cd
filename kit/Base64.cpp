/*
 * Turns bytes into padded Base64 text and back, three bytes to four characters at a time. The
 * decoder's table is built from the encoder's alphabet at compile time, so the two directions
 * cannot drift apart. Empty input gives empty output both ways; a wrong length or a foreign
 * character makes decoding return nothing.
 */
#include "kit/FileData.h"

#include <array>

namespace kit {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t notInAlphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> decodeTable = [] {
    std::array<std::uint8_t, 256> table{};
    // 0xFF cannot clash with a real entry, as those stop at 63.
    table.fill(notInAlphabet);
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return table;
}();

std::uint8_t sextet(char c) {
    return decodeTable[static_cast<unsigned char>(c)];
}

} // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group =
            std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += alphabet[group >> 6 & 63];
        text += alphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: the single byte 0x4D splits into 19 and 16, giving
        // "TQ==".
        const std::uint32_t group =
            std::uint32_t{bytes[i]} << 16 | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0u);
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += rest == 2 ? alphabet[group >> 6 & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool lastGroup = i + 4 == text.size();
        // "=" may stand only as the last one or two characters of the whole text.
        const bool pad3 = lastGroup && text[i + 3] == '=';
        const bool pad2 = pad3 && text[i + 2] == '=';
        // An "=" in any other place is looked up like a normal character and rejected, as the
        // alphabet lacks it.
        const std::size_t kept = pad2 ? 2 : pad3 ? 3 : 4;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint8_t value = 0;
            if (k < kept) {
                value = sextet(text[i + k]);
                if (value == notInAlphabet) {
                    return std::nullopt;
                }
            }
            // Padding shifts in zeros, so the kept bytes sit at the same bit positions in every
            // group.
            group = group << 6 | value;
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (kept >= 3) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 8 & 0xFF));
        }
        if (kept == 4) {
            bytes.push_back(static_cast<std::uint8_t>(group & 0xFF));
        }
    }
    return bytes;
}

} // namespace kit
