/*
 * Decodes a WAV file held in memory into one or two channels of floats. readWav walks the chunks
 * up to the first "data" chunk, keeping the last usable "fmt " chunk on the way, then refuses
 * formats it cannot convert. After that it steps through the sound frame by frame, and
 * wavSampleToFloat converts each sample. The byte readers and hasId check no bounds, so their
 * callers must make sure of the length first.
 */
#include "kit/Wav.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
namespace {

// The bytes are untrusted: every number is assembled byte by byte from a checked position, never read
// through a cast pointer, so neither alignment nor the host's byte order matters.
std::uint16_t readU16(const std::uint8_t* at) noexcept {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::uint32_t readU32(const std::uint8_t* at) noexcept {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

std::uint64_t readU64(const std::uint8_t* at) noexcept {
    return std::uint64_t{readU32(at)} | std::uint64_t{readU32(at + 4)} << 32;
}

bool hasId(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view id) noexcept {
    return std::equal(id.begin(), id.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char a, std::uint8_t b) { return static_cast<unsigned char>(a) == b; });
}

constexpr std::uint16_t formatPcm = 1;
constexpr std::uint16_t formatFloat = 3;
constexpr std::uint16_t formatExtensible = 0xFFFE;

struct Format {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t rateHz = 0;
    std::uint16_t bits = 0;
};

// An extensible tag that readWav could not replace, because the chunk was too short, ends in the
// default case and is refused.
bool isReadable(const Format& format) noexcept {
    switch (format.tag) {
    case formatPcm:
        return format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32;
    case formatFloat:
        return format.bits == 32 || format.bits == 64;
    default:
        return false;
    }
}

// Any tag other than PCM or float is called compressed, as in "(4 bit, compressed)".
std::string unreadableMessage(const Format& format) {
    const char* tail = format.tag == formatPcm ? "" : format.tag == formatFloat ? " float" : ", compressed";
    return "a WAV format this cannot read (" + std::to_string(format.bits) + " bit" + tail + ")";
}

} // namespace

Result<SampleData> readWav(std::span<const std::uint8_t> bytes) {
    // The size test comes first because both hasId calls read up to byte 12. The length stored in
    // bytes 4 to 7 is not used; the span's own size sets the limits.
    if (bytes.size() < 12 || !hasId(bytes, 0, "RIFF") || !hasId(bytes, 8, "WAVE")) {
        return failure("not a WAV file");
    }

    std::optional<Format> format;
    std::optional<std::span<const std::uint8_t>> sound;
    // Offsets stay within size + 1, so even a chunk that claims nearly 4 GiB cannot make them wrap.
    std::size_t offset = 12;
    // `offset` never exceeds the size here, so the subtraction cannot wrap. Fewer than 8 bytes
    // left cannot hold a chunk header and end the walk.
    while (bytes.size() - offset >= 8) {
        const std::size_t bodyAt = offset + 8;
        // A chunk that claims more than is left is cut to what is there, so a truncated file still
        // yields its leading frames.
        const std::size_t length = std::min<std::size_t>(readU32(&bytes[offset + 4]), bytes.size() - bodyAt);
        const std::uint8_t* body = bytes.data() + bodyAt;
        // The fields read below end at byte 16 of the body. A shorter format chunk is passed over
        // like an unknown one.
        if (hasId(bytes, offset, "fmt ") && length >= 16) {
            Format read{.tag = readU16(body),
                        .channels = readU16(body + 2),
                        .rateHz = readU32(body + 4),
                        .bits = readU16(body + 14)};
            // The extensible header names the real format in the first two bytes of its sub-format GUID.
            if (read.tag == formatExtensible && length >= 26) {
                read.tag = readU16(body + 24);
            }
            format = read;
        } else if (hasId(bytes, offset, "data")) {
            sound = bytes.subspan(bodyAt, length);
            // A format chunk that follows the sound is therefore not seen, and the file is refused
            // below.
            break;
        }
        offset = bodyAt + length + (length & 1); // chunks are padded to even lengths
        // An odd chunk that ends exactly at the end of the bytes has no pad byte, which puts
        // `offset` one past the size; the loop's subtraction would then wrap.
        if (offset > bytes.size()) {
            break;
        }
    }

    if (!format || !sound) {
        return failure("a WAV file without its format or its sound");
    }
    if (!isReadable(*format)) {
        return failure(unreadableMessage(*format));
    }
    if (format->channels == 0 || format->rateHz == 0) {
        return failure("a WAV file without channels or rate");
    }

    const unsigned bytesPerSample = format->bits / 8u;
    // The checks above leave at least 8 bits and one channel, so this is never zero as a divisor.
    // With 16-bit stereo it is 2 * 2 = 4, and 10 bytes of sound make 2 frames.
    const std::size_t frameBytes = std::size_t{bytesPerSample} * format->channels;
    const std::size_t frames = sound->size() / frameBytes; // a trailing part frame is dropped
    const bool isFloat = format->tag == formatFloat;
    const bool stereo = format->channels >= 2;

    SampleData data;
    data.rate = format->rateHz;
    data.left.reserve(frames);
    data.right.reserve(stereo ? frames : 0);
    for (std::size_t offsetInSound = 0; offsetInSound + frameBytes <= sound->size();
         offsetInSound += frameBytes) {
        // The step is a whole frame, so channels after the second are skipped.
        const std::uint8_t* frame = sound->data() + offsetInSound;
        data.left.push_back(wavSampleToFloat(frame, isFloat, bytesPerSample));
        if (stereo) {
            data.right.push_back(wavSampleToFloat(frame + bytesPerSample, isFloat, bytesPerSample));
        }
    }
    return data;
}

float wavSampleToFloat(const std::uint8_t* sample, bool isFloat, unsigned bytesPerSample) noexcept {
    if (isFloat) {
        if (bytesPerSample == 4) {
            return std::bit_cast<float>(readU32(sample));
        }
        if (bytesPerSample == 8) {
            const double value = std::bit_cast<double>(readU64(sample));
            // Beyond float's range the conversion is undefined in C++; IEEE rounding would give infinity.
            if (std::abs(value) > double{std::numeric_limits<float>::max()}) {
                constexpr float infinity = std::numeric_limits<float>::infinity();
                return value > 0 ? infinity : -infinity;
            }
            // NaN also gets here, since it fails the comparison above, and stays NaN.
            return static_cast<float>(value);
        }
        return 0;
    }
    switch (bytesPerSample) {
    case 1:
        // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives 0.9921875.
        return static_cast<float>(sample[0] - 128) / 128.0f;
    case 2:
        return static_cast<float>(static_cast<std::int16_t>(readU16(sample))) / 32768.0f;
    case 3: {
        std::uint32_t raw =
            std::uint32_t{sample[0]} | std::uint32_t{sample[1]} << 8 | std::uint32_t{sample[2]} << 16;
        // Bytes 00 00 80 make 0x800000, which extends to 0xFF800000, or -8388608, and so gives -1.
        if (raw & 0x800000u) {
            raw |= 0xFF000000u; // sign-extend the 24-bit value
        }
        return static_cast<float>(static_cast<std::int32_t>(raw)) / 8388608.0f;
    }
    case 4:
        // The lowest value gives -1; the highest, 2147483647, rounds to exactly 1 as a float.
        return static_cast<float>(static_cast<std::int32_t>(readU32(sample)) / 2147483648.0);
    default:
        return 0;
    }
}

} // namespace kit
