/*
 * Shows and loads the curve of one distortion slot, and keeps the error of a failed load on
 * display for as long as it applies. loadIntoSlot stores the error text in ViewState together with
 * the curve choice and slot revision of that moment, so it outlives the chooser widget. The
 * chooser compares those two with the present ones: while they match, the error replaces the name,
 * the side text gives way and the help card quotes it. Once either differs, the next tick clears
 * the text.
 */
#include "varlok/views/CurveChooser.h"

#include "kit/Plugin.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/widgets/FileSlot.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/chain/curves/CurveFile.h"
#include "varlok/chain/curves/CurveSlots.h"
#include "varlok/views/CurveSlots.h"
#include "varlok/views/PageLayout.h"
#include "varlok/views/ViewState.h"

namespace qov::varlok {

namespace {

// As the display lays out its middle: the value name follows the label after this gap, in this font.
constexpr float nameGap = 8;
constexpr float nameSize = 13;

// Ends in a space because help() appends the common text directly; helpB does the same.
constexpr std::string_view helpA = "The curve the sound is bent through. ";
constexpr std::string_view helpB = "The curve Morph blends towards. ";
constexpr std::string_view helpCommon =
    "The arrows or the wheel step through the curves, a press on the name lists them by family. Drop a "
    ".zentucurve or a WAV here to bend with it (File); Draw draws your own.";

// Keeps the slot index 2 x stage + b within 0 to 3 before it is used on the arrays in ViewState.
bool isSlot(int stage, int b) {
    return stage >= 0 && stage <= 1 && b >= 0 && b <= 1;
}

} // namespace

// Relies on curve B's parameter id following curve A's directly, in both stages.
kit::ParamId curveParamOf(int stage, int b) {
    return distoStageFirstParam(stage) + DistoOffsetCurveA + static_cast<kit::ParamId>(b);
}

void loadIntoSlot(kit::Plugin& plugin, CurveSlots& slots, ViewState& state, int stage, int b,
                  const std::filesystem::path& path) {
    if (!isSlot(stage, b)) {
        return;
    }
    const kit::Result<void> answer = loadCurveFile(plugin, slots, stage, b, path);
    const std::size_t slot = curveSlotIndex(stage, b);
    if (answer) {
        // The stored choice and revision can stay as they are: with an empty text there is no
        // error to show, whether they match or not.
        state.slotText[slot].clear();
    } else {
        // A failed load left the curve as it was: the error stands until that curve changes.
        state.slotText[slot] = answer.error();
        // Both marks are read after the load attempt, so they describe the slot as the attempt
        // left it. Taken earlier, they could differ at once and hide the error.
        state.slotTextCurve[slot] = storedStep(plugin, curveParamOf(stage, b));
        state.slotTextRevision[slot] = slots.slotRevision(slot);
    }
}

// The side text callback holds this and reads members that are set only after the base class is
// constructed, so it must not run during that construction, and the chooser must stay at its
// address.
CurveChooser::CurveChooser(kit::Plugin& owner, kit::ui::View& menuView, CurveSlots& curveSlots,
                           ViewState& viewState, int stageIndex, bool curveB, kit::ui::Rect bounds)
    : ChoiceDisplay(
          owner, menuView, curveParamOf(stageIndex, curveB ? 1 : 0), bounds, curveB ? "B" : "A",
          [this] { return sideText(); },
          [&owner, param = curveParamOf(stageIndex, curveB ? 1 : 0)] { return curveMenu(owner, param); }),
      slots(&curveSlots), state(&viewState), stage(stageIndex), b(curveB) {
    // The curve may have changed while no chooser watched it (another page, a state load).
    dropStaleError();
}

std::size_t CurveChooser::slotIndex() const noexcept {
    return curveSlotIndex(stage, b ? 1 : 0);
}

void CurveChooser::tick(double dt) {
    (void)dt;
    dropStaleError();
}

// Both tests are needed: another library curve shows in the stored step, while a new file in a
// slot already set to File leaves the step alone and shows in the revision. The result says
// nothing about whether there is an error text.
bool CurveChooser::errorStands() const {
    const std::size_t slot = slotIndex();
    return storedStep(*plugin, def->id) == state->slotTextCurve[slot] &&
           slots->slotRevision(slot) == state->slotTextRevision[slot];
}

// Clearing matters beyond display: after stepping from curve 3 to 5 and back to 3 the step would
// match again, and a text merely hidden could return.
void CurveChooser::dropStaleError() {
    if (!errorStands()) {
        state->slotText[slotIndex()].clear();
    }
}

// Tests again instead of relying on the last tick, so a change since then never shows an old
// error. The static empty string gives the returned reference something lasting to refer to.
const std::string& CurveChooser::shownError() const {
    static const std::string none;
    return errorStands() ? state->slotText[slotIndex()] : none;
}

std::string CurveChooser::sideText() const {
    if (!shownError().empty()) {
        return {};
    }
    const std::int32_t choice = storedStep(*plugin, def->id);
    if (choice == static_cast<std::int32_t>(fileCurveChoice)) {
        const CurveSlot& slot = slots->slot(slotIndex());
        // A file curve is held either as text or as WAV bytes, so either one counts as a file.
        const bool hasFile = !slot.fileText.empty() || !slot.wav.bytes.empty();
        return hasFile ? slot.name : "no file";
    }
    // Choices below drawnCurveChoice are indexes into the curve library. The drawn curve passes
    // both tests and gets no side text.
    if (choice < static_cast<std::int32_t>(drawnCurveChoice)) {
        return std::string(curveFamilyName(curveLibrary()[static_cast<std::size_t>(choice)].family));
    }
    return {};
}

void CurveChooser::draw(NVGcontext* context) {
    ChoiceDisplay::draw(context);
    const std::string& error = shownError();
    if (error.empty()) {
        return;
    }
    // The error takes the curve name's place: the box's own colour over the name (inside the hover
    // outline), then the error, clipped to the middle like the name.
    const float arrow = arrowWidth();
    // With rect.x 100, width 200 and arrows of 24, the middle runs from 124 to 276. A label 10
    // wide puts the name at 142, and the cover is 134 wide.
    const kit::ui::Rect middle{rect.x + arrow, rect.y, rect.w - 2 * arrow, rect.h};
    const float nameX = label.empty() ? middle.x : middle.x + kit::ui::labelWidth(context, label) + nameGap;
    // The clip set next would also cut whatever is drawn after this widget if nvgRestore did not
    // undo it.
    nvgSave(context);
    nvgScissor(context, middle.x, middle.y, middle.w, middle.h);
    nvgBeginPath(context);
    nvgRect(context, nameX, rect.y + 1, middle.x + middle.w - nameX, rect.h - 2);
    nvgFillColor(context, kit::ui::themeColour(kit::ui::palette::panel));
    nvgFill(context);
    kit::ui::drawText(context, nameX, rect.y + rect.h / 2, error, kit::ui::fonts::monoMedium, nameSize,
                      kit::ui::themeColour(kit::ui::palette::errorText), NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    nvgRestore(context);
}

std::optional<kit::ui::Help> CurveChooser::help() const {
    std::string body;
    if (const std::string& error = shownError(); !error.empty()) {
        body = "Not loaded: " + error + ". ";
    }
    body += b ? helpB : helpA;
    body += helpCommon;
    return kit::ui::Help{b ? "Curve B" : "Curve A", std::move(body)};
}

// Two or more files are refused outright, as a slot holds one curve.
bool CurveChooser::acceptsFiles(std::span<const std::filesystem::path> paths) const {
    return paths.size() == 1 && kit::ui::extensionMatches(paths.front(), curveFileFilter.second);
}

// Takes the same way as the "Load" button, so a file that fails to load leaves its error in this
// box.
void CurveChooser::dropFiles(std::span<const std::filesystem::path> paths) {
    if (!paths.empty()) {
        loadIntoSlot(*plugin, *slots, *state, stage, b ? 1 : 0, paths.front());
    }
}

} // namespace qov::varlok
