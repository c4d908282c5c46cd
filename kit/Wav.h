#pragma once

#include "kit/Result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kit {

/// Decoded audio. Integer formats land in -1..1; float formats are taken as stored.
struct SampleData {
    double rate = 0;
    std::vector<float> left;
    std::vector<float> right; ///< empty for a one-channel file
};

/// RIFF/WAVE PCM 8, 16, 24, 32 bit and float 32, 64 bit, plain or extensible; the first two channels.
Result<SampleData> readWav(std::span<const std::uint8_t> bytes);

/// One stored little-endian sample as float.
float wavSampleToFloat(const std::uint8_t* sample, bool isFloat, unsigned bytesPerSample) noexcept;

} // namespace kit
