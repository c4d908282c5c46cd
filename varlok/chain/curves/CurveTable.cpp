#include "varlok/chain/curves/CurveTable.h"

#include "varlok/chain/curves/CurveMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace qov::varlok {
namespace {

constexpr std::size_t testSineSamples = 256;
constexpr int lowestDriveDb = -36;
/// The RMS of a sine of amplitude 0.5: the test signal at 0 dB drive.
constexpr double referenceRms = 0.35355339059327373;
/// What a curve gets at a drive where its output holds no AC content.
constexpr float silentGainDb = 24;
constexpr float lowestGainDb = -60;

} // namespace

CurveTable makeCurveTable(const CurveValues& y) {
    CurveTable table;
    table.y = y;
    table.autoGainDb = computeAutoGain(y);
    return table;
}

// Each drive step sends one period of a sine of amplitude 0.5 * drive through the curve and takes the gain
// that brings the output's RMS (mean removed, so a lopsided curve's offset does not count) back to the
// input's at 0 dB drive.
AutoGainValues computeAutoGain(const CurveValues& y) {
    std::array<float, testSineSamples> sine{};
    for (std::size_t j = 0; j < testSineSamples; ++j) {
        sine[j] = static_cast<float>(std::sin((static_cast<double>(j) + 0.5) * 2 * std::numbers::pi /
                                              static_cast<double>(testSineSamples)));
    }
    AutoGainValues gainDb{};
    for (std::size_t k = 0; k < autoGainPoints; ++k) {
        const auto drive =
            static_cast<float>(std::pow(10.0, static_cast<double>(lowestDriveDb + static_cast<int>(k)) / 20));
        double sum = 0;
        double sumOfSquares = 0;
        for (const float s : sine) {
            const double v = interpolateCurve(y.data(), curvePosition(s * 0.5f * drive));
            sum += v;
            sumOfSquares += v * v;
        }
        const double mean = sum / testSineSamples;
        const double acRms = std::sqrt(std::max(0.0, sumOfSquares / testSineSamples - mean * mean));
        const double makeUpDb =
            acRms > 0 ? 20 * std::log10(referenceRms / acRms) : static_cast<double>(silentGainDb);
        gainDb[k] = std::clamp(static_cast<float>(makeUpDb), lowestGainDb, silentGainDb);
    }
    return gainDb;
}

float autoGainDb(const float* table, float driveDb) noexcept {
    if (std::isnan(driveDb)) {
        driveDb = 0;
    }
    const float position =
        std::clamp(driveDb - static_cast<float>(lowestDriveDb), 0.0f, static_cast<float>(autoGainPoints - 1));
    const std::size_t index = std::min(static_cast<std::size_t>(position), autoGainPoints - 2);
    return table[index] + (table[index + 1] - table[index]) * (position - static_cast<float>(index));
}

} // namespace qov::varlok
