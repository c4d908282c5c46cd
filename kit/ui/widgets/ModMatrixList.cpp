/*
 * Lists the entries of the modulation matrix and edits them by pointer and wheel. Drawing and hit
 * testing both get their rows from shownRows, which rebuilds them from the matrix on each call, so
 * what is seen and what is hit agree. A press on a bar keeps a copy of its row, which drag uses
 * until release. Each edit ends with publishMatrix. The public entry points deal with a missing
 * modulation engine; amountOf, remove and drawRow rely on that and use the pointer unchecked.
 */
#include "kit/ui/widgets/ModMatrixList.h"

#include "kit/NumberText.h"
#include "kit/Plugin.h"
#include "kit/dsp/Modulation.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace kit::ui {
namespace {

constexpr float cornerRadius = 3;
constexpr float keyWidth = 24; // the remove key
constexpr float curveWidth = 40;
constexpr float gap = 8;
constexpr float amountTextWidth = 44; // between the bar and the curve key
constexpr float barWidth = 80;
constexpr float sourceWidth = 76; // the source label is clipped to the row's first units
constexpr float targetLeft = 80;
constexpr float textInset = 8;
// The space from the bar to the curve key is amountTextWidth + gap = 52, so text ending 36 after
// the bar leaves 16 units free before the key.
constexpr float amountTextRight = 36; // the amount text ends this far after the bar
constexpr float trackTick = 8;
constexpr float amountHeight = 4;
constexpr float nameSize = 12;
constexpr double wheelStep = 0.01;
constexpr double fineWheelStep = 0.002;

constexpr std::array<std::string_view, modCurveCount> curveLabels{"Lin", "Exp", "Log", "S"};

void fillRect(NVGcontext* context, float x, float y, float w, float h, NVGcolor colour) {
    nvgBeginPath(context);
    nvgRect(context, x, y, w, h);
    nvgFillColor(context, colour);
    nvgFill(context);
}

/// Removes entry `index` of the first `count` in use: the later ones move up and the freed last one is
/// cleared. Answers the new count.
template <class Entries> std::size_t eraseAt(Entries& entries, std::size_t count, std::uint64_t index) {
    const auto at = [&entries](std::uint64_t i) { return entries.begin() + static_cast<std::ptrdiff_t>(i); };
    // Needs index < count, which also means count is at least 1. With 4 in use and index 1,
    // entries 2 and 3 move to 1 and 2, entry 3 is cleared and the answer is 3. For the last entry
    // the moved range is empty.
    std::move(at(index + 1), at(count), at(index));
    entries[count - 1] = {};
    return count - 1;
}

/// Draws with the clip narrowed to a box; the state is restored after.
template <class Body> void clipped(NVGcontext* context, Rect box, Body&& body) {
    nvgSave(context);
    // A narrow list can ask for a negative width: in a row 280 wide the target name's box comes to
    // -8. It is held at 0, which hides the text.
    nvgIntersectScissor(context, box.x, box.y, std::max(0.0f, box.w), std::max(0.0f, box.h));
    body();
    nvgRestore(context);
}

} // namespace

// The modulation pointer is fetched once and may be null. The plugin is kept by reference, so it
// must outlive the list.
ModMatrixList::ModMatrixList(Plugin& plugin, Rect bounds)
    : Widget(bounds), plugin_(plugin), modulation_(plugin.modulation()) {}

ModMatrixList::~ModMatrixList() = default;

// --- Rows -------------------------------------------------------------------------------------------------

std::uint64_t ModMatrixList::entryCount() const {
    if (modulation_ == nullptr) {
        return 0;
    }
    const ModMatrix& matrix = modulation_->matrix();
    return matrix.activeRoutes().size() + matrix.activeLinks().size();
}

std::uint64_t ModMatrixList::fittingRows() const {
    std::uint64_t n = 0;
    // The last row needs its height but not the space after it. A list 100 high fits 3 rows,
    // ending at 24, 52 and 80; a fourth would end at 108.
    while (rect.y + rowPitch * static_cast<float>(n) + rowHeight <= rect.y + rect.h) {
        ++n;
    }
    return n;
}

std::uint64_t ModMatrixList::firstShown() const {
    const std::uint64_t count = entryCount();
    const std::uint64_t fitting = fittingRows();
    // The stored position is limited on reading, so removing entries needs no correction
    // elsewhere. With 10 entries, 3 fitting and first_ at 9, the answer is 7. The comparison comes
    // before the subtraction because the counts are unsigned.
    return std::min(first_, count > fitting ? count - fitting : 0);
}

std::vector<ModMatrixList::Row> ModMatrixList::shownRows() const {
    std::vector<Row> rows;
    if (modulation_ == nullptr) {
        return rows;
    }
    const std::uint64_t routes = modulation_->matrix().activeRoutes().size();
    const std::uint64_t count = entryCount();
    const std::uint64_t first = firstShown();
    // firstShown never exceeds the entry count, so this subtraction cannot wrap.
    const std::uint64_t shown = std::min(fittingRows(), count - first);
    // The parts are laid out from the right edge inwards, which leaves the names whatever width
    // remains. In a list 400 wide at x 0, the remove key starts at 376, the curve key at 328 and
    // the bar at 196.
    const float r = rect.x + rect.w - keyWidth;
    for (std::uint64_t k = 0; k < shown; ++k) {
        const std::uint64_t entry = first + k;
        const float y = rect.y + rowPitch * static_cast<float>(k);
        Row row;
        // Links follow the routes in one numbering: with 3 routes, entry 4 is link 1.
        row.isLink = entry >= routes;
        row.index = row.isLink ? entry - routes : entry;
        row.row = {rect.x, y, rect.w, rowHeight};
        row.remove = {r, y, keyWidth, rowHeight};
        row.curve = {r - gap - curveWidth, y, curveWidth, rowHeight};
        row.bar = {r - gap - curveWidth - gap - amountTextWidth - barWidth, y, barWidth, rowHeight};
        rows.push_back(row);
    }
    return rows;
}

// A point in the 4-unit space between two rows belongs to neither and finds nothing.
std::optional<ModMatrixList::Row> ModMatrixList::rowAt(Point at) const {
    for (const Row& row : shownRows()) {
        if (row.row.contains(at)) {
            return row;
        }
    }
    return std::nullopt;
}

// Guards the use of a row's index, since a dragged row is held from one call to the next while the
// matrix may shrink.
bool ModMatrixList::exists(const Row& row) const {
    if (modulation_ == nullptr) {
        return false;
    }
    const ModMatrix& matrix = modulation_->matrix();
    return row.index < (row.isLink ? matrix.activeLinks().size() : matrix.activeRoutes().size());
}

float ModMatrixList::amountOf(const Row& row) const {
    const ModMatrix& matrix = modulation_->matrix();
    return row.isLink ? matrix.links[row.index].to : matrix.routes[row.index].amount;
}

// --- Edits ------------------------------------------------------------------------------------------------

void ModMatrixList::setAmount(const Row& row, double value) {
    if (!exists(row)) {
        return; // the matrix changed underneath
    }
    const auto amount = static_cast<float>(std::clamp(value, -1.0, 1.0));
    ModMatrix& matrix = modulation_->matrix();
    if (row.isLink) {
        MacroLink& link = matrix.links[row.index];
        link.to = amount;
        // The other end of the link is brought into the same range whenever the amount is set, so
        // both ends are within -1..1 when published.
        link.from = std::clamp(link.from, -1.0f, 1.0f);
    } else {
        matrix.routes[row.index].amount = amount;
    }
    modulation_->publishMatrix();
}

// Has no check of its own: press calls exists first, and eraseAt depends on that. The stored count
// must be updated before publishing, or the cleared entry would still count as active.
void ModMatrixList::remove(const Row& row) {
    ModMatrix& matrix = modulation_->matrix();
    if (row.isLink) {
        matrix.linkCount = eraseAt(matrix.links, matrix.activeLinks().size(), row.index);
    } else {
        matrix.routeCount = eraseAt(matrix.routes, matrix.activeRoutes().size(), row.index);
    }
    modulation_->publishMatrix();
}

void ModMatrixList::scroll(float delta) {
    // A notch up (a positive delta) shows the entry above; smooth wheels add up to whole rows.
    scrollRest_ += delta;
    // Truncating towards zero keeps the remainder's sign in both directions: 1.2 scrolls one row
    // and leaves 0.2, -1.3 scrolls one the other way and leaves -0.3.
    const float rows = std::trunc(scrollRest_);
    scrollRest_ -= rows;
    const auto steps = static_cast<std::int64_t>(rows);
    // Steps count from the position shown, not from first_, which may lie past the end after
    // removals; otherwise the first notches up would seem to do nothing.
    const std::uint64_t first = firstShown();
    const std::uint64_t count = entryCount();
    const std::uint64_t fitting = fittingRows();
    const std::uint64_t last = count > fitting ? count - fitting : 0;
    if (steps > 0) {
        // Compared before subtracting, because an unsigned position would wrap below 0.
        first_ = first > static_cast<std::uint64_t>(steps) ? first - static_cast<std::uint64_t>(steps) : 0;
    } else if (steps < 0) {
        first_ = std::min(last, first + static_cast<std::uint64_t>(-steps));
    }
    if ((first_ == 0 && scrollRest_ > 0) || (first_ >= last && scrollRest_ < 0)) {
        scrollRest_ = 0; // no part of a notch waits beyond either end
    }
}

void ModMatrixList::press(Point at, Modifiers modifiers) {
    const std::optional<Row> row = rowAt(at);
    if (!row || !exists(*row)) {
        return;
    }
    if (row->remove.contains(at)) {
        remove(*row);
    } else if (row->curve.contains(at)) {
        if (!row->isLink) {
            std::uint8_t& curve = modulation_->matrix().routes[row->index].curve;
            // The sum is computed as an int, so even a stored 255 does not wrap before the modulo.
            // The last curve leads back to the first.
            curve = static_cast<std::uint8_t>((curve + 1) % modCurveCount);
            modulation_->publishMatrix();
        }
    } else if (row->bar.contains(at)) {
        // The copy fixes the bar's rectangle for the whole drag, so the pointer is measured
        // against the same bar even if the rows move. The press itself already sets the amount
        // through drag.
        dragged_ = *row;
        dragging_ = true;
        drag(at, modifiers);
    }
}

void ModMatrixList::drag(Point at, Modifiers) {
    if (!dragging_) {
        return;
    }
    const float half = dragged_.bar.w / 2;
    // The middle of the bar is 0 and its ends are -1 and 1: on a bar 80 wide, 60 units from its
    // left edge gives (60 - 40) / 40 = 0.5. Beyond the ends setAmount limits the value, so the
    // pointer may leave the bar.
    setAmount(dragged_, (at.x - (dragged_.bar.x + half)) / half);
}

void ModMatrixList::release() {
    dragging_ = false;
}

void ModMatrixList::wheel(float delta, Modifiers modifiers) {
    if (modulation_ == nullptr) {
        return;
    }
    // The wheel call carries no position, so the last point given to hover decides between editing
    // and scrolling.
    const std::optional<Row> row = rowAt(hoverPoint_);
    if (row && row->bar.contains(hoverPoint_)) {
        if (exists(*row)) {
            // The window wraps presses in an edit, not the wheel: each wheel edit is its own undo step.
            plugin_.beginEdit();
            const double step = modifiers.fine ? fineWheelStep : wheelStep;
            // A whole notch changes the amount by 1 %, or 0.2 % with the fine modifier.
            setAmount(*row, static_cast<double>(amountOf(*row)) + static_cast<double>(delta) * step);
            plugin_.endEdit();
        }
        return;
    }
    scroll(delta);
}

void ModMatrixList::hover(Point at) {
    hoverPoint_ = at;
}

// --- Drawing ----------------------------------------------------------------------------------------------

void ModMatrixList::draw(NVGcontext* context) {
    if (modulation_ == nullptr) {
        return;
    }
    if (entryCount() == 0) {
        fillRoundedRect(context, {rect.x, rect.y, rect.w, rowHeight}, cornerRadius,
                        themeColour(palette::panel));
        drawLabel(context, rect.x + rect.w / 2, rect.y + rowHeight / 2, "Drag a source onto a knob",
                  themeColour(palette::mutedText), NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
        return;
    }
    for (const Row& row : shownRows()) {
        drawRow(context, row);
    }
}

void ModMatrixList::drawRow(NVGcontext* context, const Row& row) {
    const Theme& theme = currentTheme();
    const ModMatrix& matrix = modulation_->matrix();
    const float centre = row.row.y + row.row.h / 2;
    const int leftMiddle = NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE;
    ParamId target = 0;
    std::string source;
    if (row.isLink) {
        const MacroLink& link = matrix.links[row.index];
        target = link.param;
        source = macroLabel(*modulation_, link.macro);
    } else {
        const ModRoute& route = matrix.routes[row.index];
        target = route.param;
        // Numbers outside the tables show as "?" instead of reading past their end; the curve key
        // below does the same. An unknown target parameter also shows as "?".
        source = route.source < modSourceCount ? std::string(modSourceLabels[route.source]) : "?";
    }
    const float amount = amountOf(row);

    fillRoundedRect(context, row.row, cornerRadius, themeColour(palette::panel));
    clipped(context, {row.row.x, row.row.y, sourceWidth, row.row.h}, [&] {
        drawLabel(context, row.row.x + textInset, centre, source, themeColour(theme.text), leftMiddle);
    });
    const ParamDef* definition = plugin_.params().definition(target);
    const std::string name =
        definition != nullptr ? std::string(plugin_.displayParam(*definition).name) : "?";
    // The clip starts where the source's ends, so that a round first letter keeps its overhang at any zoom.
    const float nameLeft = row.row.x + targetLeft;
    const float clipLeft = row.row.x + sourceWidth;
    clipped(context, {clipLeft, row.row.y, row.bar.x - gap - clipLeft, row.row.h}, [&] {
        drawText(context, nameLeft, centre, name, fonts::mono, nameSize, themeColour(palette::brightText),
                 leftMiddle);
    });

    const float barCentre = std::round(row.bar.y + row.bar.h / 2);
    const float barMiddle = row.bar.x + row.bar.w / 2;
    fillRect(context, row.bar.x, barCentre, row.bar.w, 1, themeColour(palette::line));
    fillRect(context, std::round(barMiddle), barCentre - trackTick / 2, 1, trackTick,
             themeColour(palette::line));

    // hoverPoint_ keeps its last value when the pointer leaves, so hovered has to be tested as
    // well.
    const bool overBar = hovered && row.bar.contains(hoverPoint_);
    // Rows are rebuilt for each draw, so the dragged one is recognised by its kind and index. It
    // stays bright while the pointer is off the bar.
    const bool beingDragged = dragging_ && dragged_.isLink == row.isLink && dragged_.index == row.index;
    const float length = row.bar.w / 2 * amount;
    // A rectangle needs its left edge and a positive width: -0.5 on a bar 80 wide gives a length
    // of -20, so it starts 20 left of the middle and is 20 wide.
    fillRect(context, length < 0 ? barMiddle + length : barMiddle, barCentre - amountHeight / 2,
             std::fabs(length), amountHeight,
             themeColour(overBar || beingDragged ? theme.bright : theme.accent));
    drawText(context, row.bar.x + row.bar.w + amountTextRight, centre,
             formatNumber("%+.0f%%", static_cast<double>(amount) * 100), fonts::mono, nameSize,
             themeColour(theme.text), NVG_ALIGN_RIGHT | NVG_ALIGN_MIDDLE);

    // Links have no curve, so their key is left out; press ignores that area for them too.
    if (!row.isLink) {
        const std::uint8_t curve = matrix.routes[row.index].curve;
        drawKey(context, row.curve, curve < modCurveCount ? curveLabels[curve] : "?", false,
                hovered && row.curve.contains(hoverPoint_));
    }
    drawKey(context, row.remove, "x", false, hovered && row.remove.contains(hoverPoint_));
}

std::optional<Help> ModMatrixList::help() const {
    if (modulation_ == nullptr) {
        return std::nullopt;
    }
    return Help{
        "Modulation",
        "Each row moves a knob by a source or a macro. Drag the bar for how far (left of the middle "
        "turns it the other way), click the curve to bend it, x removes the row. Drag LFO 1, Env or a "
        "macro onto a knob to add one."};
}

} // namespace kit::ui
