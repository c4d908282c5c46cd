#pragma once

// Small files for the curve and sample tests: WAV bytes and tables to compare against.

#include "varlok/chain/curves/CurveTable.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qov::varlok::testing {

/// A 32-bit float WAV at 48 kHz; the samples are interleaved when there are two channels.
inline std::vector<std::uint8_t> floatWav(const std::vector<float>& samples, std::uint16_t channels = 1) {
    std::vector<std::uint8_t> bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    };
    const auto putId = [&](const char* id) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(id[i]));
        }
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 4);
    putId("RIFF");
    put(4 + 8 + 16 + 8 + dataBytes, 4);
    putId("WAVE");
    putId("fmt ");
    put(16, 4);
    put(3, 2); // IEEE float
    put(channels, 2);
    put(48000, 4);
    put(48000u * 4 * channels, 4);
    put(4u * channels, 2);
    put(32, 2);
    putId("data");
    put(dataBytes, 4);
    for (const float sample : samples) {
        put(std::bit_cast<std::uint32_t>(sample), 4);
    }
    return bytes;
}

inline std::vector<std::uint8_t> floatWav(std::initializer_list<float> samples, std::uint16_t channels = 1) {
    return floatWav(std::vector<float>(samples), channels);
}

/// y = x_i, the table of the straight line.
inline CurveValues identityValues() {
    CurveValues y{};
    for (std::size_t i = 0; i < curvePoints; ++i) {
        y[i] = static_cast<float>(i) / 2048 - 1;
    }
    return y;
}

} // namespace qov::varlok::testing
