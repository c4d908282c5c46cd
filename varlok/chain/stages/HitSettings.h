#pragma once

#include <cstdint>

namespace qov::varlok {

/// What the chain hands the hit tools. The chain divides percent values by 100; the hit tools clamp every
/// value to its range when they take it.
struct HitSettings {
    enum Source : std::int32_t { Input = 0, Sidechain = 1, Notes = 2 };

    std::int32_t source = Input;
    float sensitivity = 0.5f; ///< 0..1: the threshold runs from -6 dB down to -60 dB

    bool dropOn = false;
    float dropPitch = 24;   ///< semitones above the hit's own pitch where the drop starts, 0..48
    float dropTimeMs = 30;  ///< 2..500
    float dropCurve = 0.5f; ///< -1..1: above 0 falls fast then slow

    bool clickOn = false;
    float clickHz = 3000;    ///< 200..12000
    float clickLengthMs = 2; ///< 1..5
    float clickNoise = 0;    ///< 0..1: 0 a pure sine, 1 band-passed noise alone
    float clickLevelDb = -12;

    bool tailOn = false;
    float tailLengthMs = 200; ///< 5..4000, used while tailBeats is 0
    double tailBeats = 0;     ///< the tail's length as a note value; 0 for Free
    float tailReleaseMs = 20; ///< 0..500

    bool operator==(const HitSettings&) const = default;
};

} // namespace qov::varlok
