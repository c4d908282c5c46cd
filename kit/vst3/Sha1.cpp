/*
 * Computes a SHA-1 digest in one pass. Bytes go one at a time into a 64-byte block, each full
 * block is folded into five 32-bit state words, and finishing pads the message and reads those
 * words out. A hasher serves one message only: finishing puts the padding through the same state,
 * and nothing sets it back.
 */
#include "kit/vst3/Sha1.h"

#include <bit>

namespace kit::vst3 {
namespace {

class Sha1 {
public:
    void add(std::uint8_t byte) noexcept {
        block_[filled_++] = byte;
        if (filled_ == block_.size()) {
            compress();
            filled_ = 0;
        }
    }

    std::array<std::uint8_t, 20> finish(std::uint64_t lengthBytes) noexcept {
        // A one bit, zeros up to 8 bytes short of a block's end, then the length in bits, big-endian.
        add(0x80);
        // The 0x80 may leave no room for the length. A 60-byte tail has filled_ at 61 here, so the
        // zeros run to 64, add() compresses and wraps to 0, and they go on to 56 in one more
        // block.
        while (filled_ != 56) {
            add(0);
        }
        const std::uint64_t lengthBits = lengthBytes * 8;
        // These eight bytes take filled_ from 56 to 64, so the last add() compresses the final
        // block and no other flush is needed.
        for (int shift = 56; shift >= 0; shift -= 8) {
            add(static_cast<std::uint8_t>(lengthBits >> shift));
        }
        std::array<std::uint8_t, 20> digest{};
        for (std::size_t i = 0; i < digest.size(); ++i) {
            // Highest byte of each word first: i = 5 takes state_[1] >> 16, the second byte of the
            // second word.
            digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
        }
        return digest;
    }

private:
    void compress() noexcept {
        std::array<std::uint32_t, 80> w{};
        for (std::size_t i = 0; i < 16; ++i) {
            w[i] = std::uint32_t{block_[4 * i]} << 24 | std::uint32_t{block_[4 * i + 1]} << 16 |
                   std::uint32_t{block_[4 * i + 2]} << 8 | std::uint32_t{block_[4 * i + 3]};
        }
        for (std::size_t i = 16; i < w.size(); ++i) {
            w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        }
        std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
        for (std::size_t i = 0; i < w.size(); ++i) {
            std::uint32_t f = 0;
            std::uint32_t k = 0;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const std::uint32_t next = std::rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = std::rotl(b, 30);
            b = a;
            a = next;
        }
        // Added to the old state rather than replacing it, which chains the blocks; the unsigned
        // sums wrap at 32 bits, as SHA-1 requires.
        state_[0] += a;
        state_[1] += b;
        state_[2] += c;
        state_[3] += d;
        state_[4] += e;
    }

    std::array<std::uint32_t, 5> state_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::array<std::uint8_t, 64> block_{};
    std::size_t filled_ = 0;
};

} // namespace

std::array<std::uint8_t, 20> sha1(std::span<const std::uint8_t> bytes) noexcept {
    Sha1 hash;
    for (const std::uint8_t byte : bytes) {
        hash.add(byte);
    }
    return hash.finish(bytes.size());
}

} // namespace kit::vst3
