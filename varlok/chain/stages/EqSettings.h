#pragma once

#include <array>
#include <cstdint>

namespace qov::varlok {

/// The shapes of an EQ band, numbered as the band's shape parameter counts them.
enum EqShape : std::int32_t { EqBell = 0, EqLowShelf = 1, EqHighShelf = 2, EqNotch = 3 };

/// The slopes of a cut, numbered as the slope parameter counts them: 12, 24 or 48 dB per octave.
enum EqSlope : std::int32_t { EqSlope12Db = 0, EqSlope24Db = 1, EqSlope48Db = 2 };

struct EqBandSettings {
    bool on = false;
    std::int32_t shape = EqBell;
    float hz = 1000;
    float gainDb = 0;
    float q = 0.707f;

    friend bool operator==(const EqBandSettings&, const EqBandSettings&) = default;
};

struct EqCutSettings {
    bool on = false;
    float hz = 1000;
    std::int32_t slope = EqSlope24Db;

    friend bool operator==(const EqCutSettings&, const EqCutSettings&) = default;
};

/// One EQ's settings: what the chain reads from the parameters, and what the editor fills to draw the curve.
/// The defaults are those of the parameters, everything off.
struct EqSettings {
    std::array<EqBandSettings, 4> bands{{{.hz = 80}, {.hz = 400}, {.hz = 2000}, {.hz = 8000}}};
    EqCutSettings lowCut{.hz = 30};
    EqCutSettings highCut{.hz = 18000};

    friend bool operator==(const EqSettings&, const EqSettings&) = default;
};

} // namespace qov::varlok
