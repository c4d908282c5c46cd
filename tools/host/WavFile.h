#pragma once

#include "kit/Result.h"
#include "kit/Wav.h"
#include "tools/host/Stereo.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testhost {

/// A stereo WAV file of 32-bit float samples (format 3, with the fact chunk that non-PCM formats carry).
std::vector<std::uint8_t> floatWavBytes(const Stereo& audio, std::uint32_t sampleRateHz);
kit::Result<void> writeWav(const std::filesystem::path& path, const Stereo& audio,
                           std::uint32_t sampleRateHz);

/// Any WAV that kit::readWav reads; a one-channel file comes back with both channels alike.
struct WavAudio {
    Stereo audio;
    double sampleRateHz = 0;
};
kit::Result<WavAudio> readWavFile(const std::filesystem::path& path);

} // namespace testhost
