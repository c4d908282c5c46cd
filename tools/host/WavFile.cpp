/*
 * Builds 32-bit float WAV files in memory and reads WAV files into stereo audio. Writing goes
 * through a small byte writer that fixes the byte order, and the finished bytes are then handed to
 * the file helper. Reading leaves the parsing to kit::readWav and then makes both channels equally
 * long.
 */
#include "tools/host/WavFile.h"

#include "tools/host/Files.h"

#include <bit>
#include <cstring>
#include <string_view>

namespace testhost {
namespace {

// Appends numbers lowest byte first whatever the machine's own order: 48000 as u32 becomes 80 BB
// 00 00 in hex. It keeps only a reference, so the vector must outlive it.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    void text(std::string_view id) {
        for (char c : id) {
            bytes_.push_back(static_cast<std::uint8_t>(c));
        }
    }
    void u16(std::uint16_t value) {
        bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
        }
    }
    void f32(float value) { u32(std::bit_cast<std::uint32_t>(value)); }

private:
    std::vector<std::uint8_t>& bytes_;
};

constexpr std::uint16_t formatFloat = 3;
constexpr std::uint16_t channels = 2;
constexpr std::uint16_t bytesPerSample = 4;

} // namespace

std::vector<std::uint8_t> floatWavBytes(const Stereo& audio, std::uint32_t sampleRateHz) {
    const auto frames = static_cast<std::uint32_t>(audio.frames());
    const std::uint32_t dataBytes = frames * channels * bytesPerSample;
    constexpr std::uint32_t fmtBytes = 18; // with the empty extension size that non-PCM formats carry
    constexpr std::uint32_t factBytes = 4;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(12 + 8 + fmtBytes + 8 + factBytes + 8 + dataBytes);
    LittleEndianWriter out(bytes);
    out.text("RIFF");
    // The RIFF size leaves out its own eight-byte header. For 10 frames the data takes 80 bytes,
    // this field says 130 and the whole file has 138, the amount reserved above.
    out.u32(4 + (8 + fmtBytes) + (8 + factBytes) + (8 + dataBytes));
    out.text("WAVE");
    out.text("fmt ");
    out.u32(fmtBytes);
    out.u16(formatFloat);
    out.u16(channels);
    out.u32(sampleRateHz);
    // Bytes per second, then bytes per frame, then bits per sample: 384000, 8 and 32 at 48000 Hz.
    out.u32(sampleRateHz * channels * bytesPerSample);
    out.u16(channels * bytesPerSample);
    out.u16(bytesPerSample * 8);
    out.u16(0);
    out.text("fact");
    out.u32(factBytes);
    out.u32(frames);
    out.text("data");
    out.u32(dataBytes);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        out.f32(audio.left[frame]);
        // Where the right channel is shorter, the left sample stands in, so audio with an empty
        // right side plays on both.
        out.f32(frame < audio.right.size() ? audio.right[frame] : audio.left[frame]);
    }
    return bytes;
}

kit::Result<void> writeWav(const std::filesystem::path& path, const Stereo& audio,
                           std::uint32_t sampleRateHz) {
    return writeBytes(path, floatWavBytes(audio, sampleRateHz));
}

kit::Result<WavAudio> readWavFile(const std::filesystem::path& path) {
    auto bytes = readBytes(path);
    if (!bytes) {
        return kit::failure(bytes.error());
    }
    auto decoded = kit::readWav(*bytes);
    if (!decoded) {
        // The decoder gets only bytes, so the path is added to its message here.
        return kit::failure(pathToUtf8(path) + ": " + decoded.error());
    }
    WavAudio wav{.sampleRateHz = decoded->rate};
    wav.audio.left = std::move(decoded->left);
    // The left channel must already be in place, because a one-channel file copies it from there.
    wav.audio.right = decoded->right.empty() ? wav.audio.left : std::move(decoded->right);
    // A right channel of another length is cut or padded with silence to match the left.
    wav.audio.right.resize(wav.audio.left.size(), 0.0f);
    return wav;
}

} // namespace testhost
