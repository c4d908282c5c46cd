#pragma once

// The filter designs of the EQ and the magnitude response built from them. Pure functions: the audio
// thread designs its sections with them, the editor draws the EQ curve with them on the main thread.

#include "varlok/chain/stages/Biquad.h"
#include "varlok/chain/stages/EqSettings.h"

#include <cstdint>

namespace qov::varlok {

/// Which side a cut removes.
enum EqCutKind : std::int32_t { EqLowCutKind = 0, EqHighCutKind = 1 };

/// Every design keeps its frequency within 1 Hz .. this fraction of the sample rate.
inline constexpr double designMaxFraction = 0.45;

/// One band from the second-order designs of the audio-EQ cookbook (R. Bristow-Johnson): a peaking bell, the
/// low and high shelves (slope set by Q), or a notch that ignores the gain. Any other shape, and settings
/// that are not numbers or a Q that is not positive, give the identity.
BiquadCoefficients designBand(std::int32_t shape, double hz, double gainDb, double q,
                              double sampleRateHz) noexcept;

/// Section `stage` of a Butterworth cut of order 2 * `stageCount`: the cookbook's high-pass (low cut) or
/// low-pass (high cut) at `hz`, with the Q that places this section's poles on the Butterworth circle.
BiquadCoefficients designCutStage(std::int32_t kind, double hz, int stage, int stageCount,
                                  double sampleRateHz) noexcept;

/// Sections in a cut of the given slope: 1, 2 or 4; slopes outside the list take the nearest.
int cutStageCount(std::int32_t slope) noexcept;

/// [any thread] 20 log10 |H(e^jw)| of one section at `hz`, floored at -240 dB.
double biquadResponseDb(const BiquadCoefficients& coefficients, double hz, double sampleRateHz) noexcept;

/// [main-thread] The magnitude in dB of a whole EQ at `hz`, as it sounds once every glide has arrived: the
/// cuts and bands that are on, each designed from the settings as they stand (the frequencies not held to
/// 20..20000 Hz).
double eqResponseDb(const EqSettings& settings, double hz, double sampleRateHz) noexcept;

} // namespace qov::varlok
