#pragma once

#include "kit/ParamDef.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/chain/curves/CurvePair.h"

#include <cstddef>
#include <cstdint>

namespace kit {
class Plugin;
}

namespace qov::varlok {

class CurveSlots;

/// [main-thread] The value a parameter has in the sound now: while a route or macro link of the editor's
/// matrix moves it and the engine has placed its knob, the plain value of that position; else the stored
/// value. A product without a modulation engine always answers the stored value.
[[nodiscard]] double modulatedValue(kit::Plugin& plugin, kit::ParamId id);

/// [main-thread] The slot's drawn curve (choice 41) at x, limited to -1..1, between its table points.
[[nodiscard]] float slotCurveAt(const CurveSlots& slots, std::size_t slot, float x);

/// [main-thread] The editor's own copy of a distortion stage's curve pair, so that the stage views can
/// evaluate the curve, its drive and the stage's whole transfer at any input without touching the tables
/// the audio thread plays. The copy follows the stored curve choices and the curve slots' revision: every
/// shape and transfer call first brings it up to date, which costs a copy only when one of them changed.
///
/// A modulation route on a curve choice does not change the curve shown (the choices are read stored);
/// morph, drive, bias and trim are read as the sound has them now.
class StageCurve {
public:
    /// stage: 0 (Disto 1) or 1 (Disto 2). Both the plug-in and the slots outlive the curve.
    StageCurve(kit::Plugin& plugin, const CurveSlots& slots, int stage);

    /// Copies the tables of the stored curve choices when a choice or the slots' revision changed.
    void refresh();
    /// The stage's on switch, stored.
    [[nodiscard]] bool isOn() const;
    /// The curve itself at a curve-axis input, morphed as the sound is now, without drive.
    [[nodiscard]] float shape(float x);
    /// Where an input level lands on the curve's input axis: bias plus the drive gain times x.
    [[nodiscard]] float drive(float x) const;
    /// The whole stage: drive and bias, the curve, auto gain and trim; x itself while the stage is off.
    [[nodiscard]] float transfer(float x);

    /// What the copy was made from: -1 each before the first refresh.
    [[nodiscard]] std::int64_t curveA() const noexcept { return curveA_; }
    [[nodiscard]] std::int64_t curveB() const noexcept { return curveB_; }
    [[nodiscard]] std::int64_t revision() const noexcept { return revision_; }
    /// The copied tables: curve A, directly followed by curve B, then both auto-gain tables.
    [[nodiscard]] const CurvePair& pair() const noexcept { return pair_; }

private:
    [[nodiscard]] double stored(DistoParamOffset offset) const;
    [[nodiscard]] double modulated(DistoParamOffset offset) const;
    /// bias / 100 + 10^(driveDb / 20) * x.
    [[nodiscard]] float onAxis(float x, float driveDb) const;

    kit::Plugin* plugin_;
    const CurveSlots* slots_;
    int stage_;
    std::int64_t curveA_ = -1;
    std::int64_t curveB_ = -1;
    std::int64_t revision_ = -1;
    CurvePair pair_{}; // starts zero-filled
};

} // namespace qov::varlok
