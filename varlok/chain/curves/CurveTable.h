#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qov::varlok {

inline constexpr std::size_t curvePoints = 4097;   ///< over the input range -1..1
inline constexpr std::size_t autoGainPoints = 109; ///< drive -36 .. +72 dB in 1 dB steps
inline constexpr std::size_t libraryCurveCount = 41;

using CurveValues = std::array<float, curvePoints>;
using AutoGainValues = std::array<float, autoGainPoints>;

/// A transfer curve as every curve source reaches the audio thread.
struct CurveTable {
    CurveValues y{};
    AutoGainValues autoGainDb{};
};

enum class CurveFamily : std::uint32_t { Clip, Fold, Rectify, Crush };

/// One entry of the built-in library.
struct CurveInfo {
    std::string_view name;
    CurveFamily family = CurveFamily::Clip;
    std::string_view description;
    float (*transfer)(float x) = nullptr;
};

/// The 41 library curves; the index is the curve choice.
std::span<const CurveInfo> curveLibrary();
/// "Clip", "Fold", "Rectify", "Crush"; empty for anything else.
std::string_view curveFamilyName(CurveFamily family);
/// A triangle of period 4 through the origin: v for |v| <= 1, then back towards 0 and below.
float triangleFold(float v) noexcept;
/// The sampled library curve, shifted through the origin and normalised to a peak of 1.
CurveValues tableFromFunction(std::uint64_t index);
CurveTable makeCurveTable(const CurveValues& y);
AutoGainValues computeAutoGain(const CurveValues& y);
/// [any-thread] The make-up gain in dB for a drive, interpolated in the table.
float autoGainDb(const float* table, float driveDb) noexcept;
/// [any-thread] The process-wide library table; an index beyond the library gives curve 0. The first call
/// (on the main thread, when the first chain is built) builds all of them.
const CurveTable& libraryCurve(std::uint64_t index);

} // namespace qov::varlok
