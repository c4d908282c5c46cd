#pragma once

#include "kit/ParamDef.h"
#include "kit/ui/widgets/ChoiceDisplay.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace qov::varlok {

class CurveSlots;
struct ViewState;

/// [main-thread] The value box of a curve slot's curve parameter: the arrows step through the curves, the
/// middle lists them by family, and a dropped curve file or WAV loads into the slot. At its right it names
/// the curve's family, the file's name or "no file".
///
/// A load that failed shows its error in place of the curve's name, in the error colour, until the slot's
/// curve next changes (another choice, a drawing, a file, or a state, undo or A/B that replaces what the
/// slot holds); the help card carries the whole text, however little of it the box has room for.
class CurveChooser : public kit::ui::ChoiceDisplay {
public:
    /// stage 0 or 1, b false for curve A and true for curve B.
    CurveChooser(kit::Plugin& owner, kit::ui::View& menuView, CurveSlots& curveSlots, ViewState& viewState,
                 int stageIndex, bool curveB, kit::ui::Rect bounds);

    /// Every frame: an error whose curve has since changed is dropped for good.
    void tick(double dt) override;
    void draw(NVGcontext* context) override;
    [[nodiscard]] std::optional<kit::ui::Help> help() const override;
    [[nodiscard]] bool acceptsFiles(std::span<const std::filesystem::path> paths) const override;
    void dropFiles(std::span<const std::filesystem::path> paths) override;

    /// The slot, 2 x stage + b.
    [[nodiscard]] std::size_t slotIndex() const noexcept;
    /// The text at the box's right: the family of a library curve, the file's name or "no file", nothing for
    /// the drawn curve, and nothing while an error stands in the name's place.
    [[nodiscard]] std::string sideText() const;
    /// The load error shown, or empty.
    [[nodiscard]] const std::string& shownError() const;

    CurveSlots* slots; ///< not owned
    ViewState* state;  ///< not owned
    int stage;
    bool b;

private:
    /// The kept error still speaks of the slot as it is: neither its curve choice nor its content moved.
    [[nodiscard]] bool errorStands() const;
    void dropStaleError();
};

/// The curve parameter of a stage's curve A (b 0) or B (b 1): `disto1_curve_a` ... `disto2_curve_b`.
[[nodiscard]] kit::ParamId curveParamOf(int stage, int b);

/// [main-thread] Loads a picked or dropped file into the slot of a stage's curve b (0 A, 1 B) and leaves
/// the answer for its chooser: no error after a success, else the error, kept for the curve the slot has.
void loadIntoSlot(kit::Plugin& plugin, CurveSlots& slots, ViewState& state, int stage, int b,
                  const std::filesystem::path& path);

} // namespace qov::varlok
