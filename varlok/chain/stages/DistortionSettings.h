#pragma once

#include <array>
#include <cstdint>

namespace qov::varlok {

/// How a distortion stage treats the stereo signal, numbered as its parameter counts them.
enum StereoMode : std::int32_t {
    StereoLinked = 0, ///< left and right each through the curve
    StereoMid = 1,    ///< only the mid; the side stays clean
    StereoSide = 2,   ///< only the side; the mid stays clean
    StereoMidSide = 3 ///< mid and side each through the curve
};

/// One distortion stage's settings, as the chain reads them from its parameters.
struct DistoStageSettings {
    bool on = false;
    float driveDb = 0;
    float bias = 0;  ///< -1..1
    float morph = 0; ///< 0 (curve A) .. 1 (curve B)
    bool autoGain = true;
    float trimDb = 0;
    std::int32_t stereoMode = StereoLinked;
};

/// One band's switch and its drive added to both stages.
struct DistoBandSettings {
    bool on = true;
    float driveDb = 0;
};

/// Everything the distortion takes from the parameters.
struct DistortionSettings {
    std::array<DistoStageSettings, 2> stage{};
    std::uint64_t bands = 1; ///< 1..3
    float splitLowHz = 150;
    float splitHighHz = 2500;
    std::array<DistoBandSettings, 3> band{}; ///< low band first; with two bands the upper one is band[1]
    std::uint64_t factor = 1;                ///< live oversampling: 1, 2, 4, 8 or 16
    std::uint64_t renderFactor = 1;          ///< while rendering offline; 1 is "Same"
    std::uint64_t latencyFactor = 16;        ///< the factor whose latency every factor is padded to
};

} // namespace qov::varlok
