/*
 * Filters the stored presets and lays them out in columns that scroll sideways, one whole column
 * at a time. refresh fills entries_ when the browser opens, and listing builds filtered rows from
 * it afresh for each frame and each input. Chip widths need a drawing context, so draw lays the
 * chips out and leaves them in chips_, where input finds them and from which currentGeometry
 * derives the top of the list. Search, category, favourites filter, scroll and the open flag live
 * in the shared BrowserState, so they are not lost when the overlay closes.
 */
#include "kit/ui/widgets/PresetBrowser.h"

#include "kit/NumberText.h"
#include "kit/Plugin.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/View.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit::ui {

namespace {

constexpr float inset = 16;
constexpr float rowHeight = 24;
constexpr float minColumnWidth = 184;
constexpr float chipHeight = 24;
constexpr float chipGap = 8;
// From the top of one line of chips to the next: chipHeight plus chipGap.
constexpr float chipLine = 32;
constexpr float favouritesExtra = 17; // room for the star
constexpr float starZone = 24;        // a row's first units: the star
constexpr float textSize = 12;

constexpr std::string_view helpBody =
    "A click loads a preset at once, the star beside it makes it a favourite. Search finds names and "
    "categories, the chips show one category or the favourites. The wheel scrolls, Up and Down step "
    "through, Escape closes.";

/// The ten-point star of the favourites, with a halo when filled; an empty star is grey.
void drawStar(NVGcontext* context, Point centre, NVGcolor colour, bool filled) {
    constexpr float outer = 5.5f;
    constexpr float inner = 2.475f;
    constexpr float halo = 11.5f;
    if (filled) {
        NVGcolor faint = colour;
        // Scales the alpha it was given, so the half-strength star of a hovered row also gets a
        // half-strength halo.
        faint.a *= 0.45f;
        NVGcolor clear = colour;
        // Same colour with no alpha, so the gradient fades out without shifting towards another
        // hue.
        clear.a = 0;
        nvgBeginPath(context);
        nvgCircle(context, centre.x, centre.y, halo);
        nvgFillPaint(context, nvgRadialGradient(context, centre.x, centre.y, inner, halo, faint, clear));
        nvgFill(context);
    }
    nvgBeginPath(context);
    for (int i = 0; i < 10; ++i) {
        // Steps of 36 degrees starting at -90, which is straight up because y grows downwards.
        // Even steps are the five tips and odd ones the notches between them.
        const float angle =
            static_cast<float>(i) * std::numbers::pi_v<float> / 5 - std::numbers::pi_v<float> / 2;
        const float radius = i % 2 == 0 ? outer : inner;
        const float x = centre.x + radius * std::cos(angle);
        const float y = centre.y + radius * std::sin(angle);
        if (i == 0) {
            nvgMoveTo(context, x, y);
        } else {
            nvgLineTo(context, x, y);
        }
    }
    nvgClosePath(context);
    nvgFillColor(context, filled ? colour : themeColour(palette::grip));
    nvgFill(context);
}

} // namespace

PresetBrowser::PresetBrowser(Plugin& plugin, View& view, Rect bounds, BrowserState& state)
    : Widget(bounds), plugin_(plugin), view_(view), state_(&state) {}

// --- Layout -----------------------------------------------------------------------------------------------

PresetBrowser::Geometry PresetBrowser::geometry(Rect rect, float chipsBottom) noexcept {
    Geometry places;
    places.left = rect.x + inset;
    places.width = rect.w - 2 * inset;
    const float searchWidth = std::min(320.0f, places.width / 2);
    places.search = {places.left, rect.y + 16, searchWidth, 32};
    places.close = {places.left + places.width - 64, rect.y + 16, 64, 32};
    places.count = {places.left + searchWidth + 16, rect.y + 32};
    // chipsBottom is a position in the window, not a height. One line of chips ends at rect.y +
    // 80, so it gives the same listTop as no chips, rect.y + 96; a second line ends at rect.y +
    // 112 and moves it to rect.y + 128.
    places.listTop = std::max(rect.y + 80, chipsBottom) + 16;
    places.listBottom = rect.y + rect.h - 16;
    // A list from 96 to 464 holds 368 / 24 = 15.3, so 15 rows. The minimum of 1 matters beyond
    // looks: other methods divide by this number.
    places.rowsPerColumn =
        std::max(1, static_cast<std::int32_t>(std::floor((places.listBottom - places.listTop) / rowHeight)));
    const auto columns = static_cast<std::int32_t>(std::floor(places.width / minColumnWidth));
    // An inner width of 668 gives 3 columns of about 222.7. Below two columns it is 1, even when
    // minColumnWidth does not fit, which also keeps the division below away from zero.
    places.columns = columns < 2 ? 1 : columns;
    places.columnWidth = places.width / static_cast<float>(places.columns);
    return places;
}

// Depends on chips_, so within draw it has to come after layoutChips; called earlier it would
// place the list under the previous frame's chips.
PresetBrowser::Geometry PresetBrowser::currentGeometry() const noexcept {
    float chipsBottom = 0;
    for (const Chip& chip : chips_) {
        chipsBottom = std::max(chipsBottom, chip.rect.y + chip.rect.h);
    }
    return geometry(rect, chipsBottom);
}

Rect PresetBrowser::rowRect(const Geometry& places, std::size_t index) const noexcept {
    const auto perColumn = static_cast<std::size_t>(places.rowsPerColumn);
    // The subtraction is done in signed numbers because columns scrolled off to the left come out
    // negative.
    const auto column = static_cast<float>(static_cast<std::int64_t>(index / perColumn) - state_->scroll);
    const auto line = static_cast<float>(index % perColumn);
    return {places.left + places.columnWidth * column, places.listTop + rowHeight * line,
            places.columnWidth - 8, rowHeight};
}

// Builds the rows that drawing, pressing, scrolling and the arrow keys share. Spacers depend on
// rowsPerColumn, so pass the value of the geometry that is also given to rowRect, or indices and
// places no longer agree.
PresetBrowser::Listing PresetBrowser::listing(std::int32_t rowsPerColumn) const {
    Listing list;
    // While the field is being edited its buffer is used, so the list narrows with each keystroke,
    // before commitText stores the search.
    const std::string& search = editBuffer != nullptr ? *editBuffer : state_->search;
    list.entries = filterPresets(
        entries_, {.search = search, .category = state_->category, .favouritesOnly = state_->favourites});
    // With one category chosen, a heading would just repeat the selected chip.
    const bool grouped = state_->category.empty();
    const auto perColumn = static_cast<std::size_t>(rowsPerColumn);
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const PresetEntry& entry = list.entries[i];
        // Compares neighbours, so a heading appears wherever the category changes; entries of one
        // category have to be adjacent to share a single heading.
        if (grouped && (i == 0 || entry.category != list.entries[i - 1].category)) {
            // A heading never ends a column: it moves to the top of the next one.
            if (perColumn > 1 && list.rows.size() % perColumn == perColumn - 1) {
                // With 15 rows per column, a heading due at index 14 or 29 is pushed to 15 or 30.
                // With one row per column every place is the last, so the check above leaves
                // spacers out.
                list.rows.push_back({});
            }
            list.rows.push_back({.label = entry.category});
        }
        // The pointer goes into list.entries, which must not grow or be reordered from here on.
        // Moving the listing keeps it valid, as a moved vector hands over its storage.
        list.rows.push_back({.label = entry.name, .entry = &entry});
    }
    return list;
}

// --- Refresh and input ------------------------------------------------------------------------------------

void PresetBrowser::readEntries() {
    entries_ = plugin_.presets().list(plugin_.factoryPresets());
}

void PresetBrowser::refresh() {
    // Acts on the change from closed to open, not on every call. press and key call this as well
    // as tick, so input that comes right after opening does not work on the list of the previous
    // opening.
    if (state_->open && !wasOpen_) {
        readEntries();
    }
    // Also runs while closed; this is what arms the next opening to read again.
    wasOpen_ = state_->open;
}

void PresetBrowser::tick(double) {
    refresh();
}

std::optional<Help> PresetBrowser::help() const {
    if (!state_->open) {
        return std::nullopt;
    }
    return Help{"Preset browser", std::string(helpBody)};
}

void PresetBrowser::press(Point at, Modifiers) {
    refresh();
    if (!state_->open) {
        return;
    }
    // Uses the chips of the last frame, which are the ones on screen when the press comes.
    const Geometry places = currentGeometry();
    if (places.search.contains(at)) {
        view_.beginTextEntry(*this);
        return;
    }
    if (places.close.contains(at)) {
        state_->open = false;
        return;
    }
    for (const Chip& chip : chips_) {
        if (chip.rect.contains(at)) {
            // The favourites chip is a switch of its own and combines with the category; the other
            // chips replace the category, and All sets it to empty.
            if (chip.favourites) {
                state_->favourites = !state_->favourites;
            } else {
                state_->category = chip.category;
            }
            // A changed filter may leave fewer columns than the old scroll position, which would
            // show an empty list.
            state_->scroll = 0;
            return;
        }
    }
    const Listing list = listing(places.rowsPerColumn);
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
        const Rect row = rowRect(places, i);
        const PresetEntry* entry = list.rows[i].entry;
        // Rows of columns that are scrolled out still have a rectangle, beside the list, and must
        // not take a press.
        const bool inList = row.x >= places.left && row.x + row.w <= places.left + places.width;
        if (entry == nullptr || !inList || !row.contains(at)) {
            continue;
        }
        if (at.x < row.x + starZone) {
            // entry points into the local listing, not into entries_, so reading the entries again
            // on the next line does not pull it away.
            plugin_.presets().setFavourite(entry->name, !entry->favourite);
            readEntries(); // the marks as the favourites file now holds them
        } else {
            plugin_.loadPreset(entry->name);
        }
        return;
    }
}

void PresetBrowser::wheel(float delta, Modifiers) {
    const Geometry places = currentGeometry();
    const auto rows = static_cast<std::int32_t>(listing(places.rowsPerColumn).rows.size());
    // Rounds up, so a partly filled column counts: 31 rows at 15 per column make (31 + 14) / 15 =
    // 3 columns. With 2 shown, the last scroll position is 1; when everything fits it is 0.
    const std::int32_t usedColumns = (rows + places.rowsPerColumn - 1) / places.rowsPerColumn;
    const std::int32_t last = std::max(0, usedColumns - places.columns);
    // The size of delta is ignored: one wheel event moves the list by one column.
    const std::int32_t scroll = delta > 0 ? state_->scroll - 1 : state_->scroll + 1;
    state_->scroll = std::clamp(scroll, 0, last);
}

void PresetBrowser::commitText(std::string_view text) {
    state_->search = text;
    state_->scroll = 0;
}

void PresetBrowser::key(KeyCommand command) {
    refresh();
    // Handled before the list is built, so closing works even when no preset matches.
    if (command == KeyCommand::Cancel) {
        state_->open = false;
        return;
    }
    if (command != KeyCommand::Up && command != KeyCommand::Down) {
        return;
    }
    const Geometry places = currentGeometry();
    const Listing list = listing(places.rowsPerColumn);
    // Headings and spacers are left out here, so a step goes from preset to preset however many
    // rows lie between them.
    std::vector<std::size_t> presetRows; // indices of the rows that show a preset
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
        if (list.rows[i].entry != nullptr) {
            presetRows.push_back(i);
        }
    }
    if (presetRows.empty()) {
        return;
    }
    std::optional<std::size_t> current;
    for (std::size_t k = 0; k < presetRows.size(); ++k) {
        if (list.rows[presetRows[k]].entry->name == plugin_.presetName()) {
            current = k;
        }
    }
    const bool up = command == KeyCommand::Up;
    // The start when the current preset is not in the filtered list: Up takes the last one shown,
    // Down the first.
    std::size_t k = up ? presetRows.size() - 1 : 0;
    if (current) {
        // Stops at both ends instead of wrapping as the preset bar's arrows do. The test for 0
        // comes before the subtraction because the index is unsigned and would wrap to a huge
        // value.
        k = up ? (*current == 0 ? 0 : *current - 1) : std::min(*current + 1, presetRows.size() - 1);
    }
    const std::size_t row = presetRows[k];
    plugin_.loadPreset(list.rows[row].entry->name);

    // Scrolls by the least that shows the loaded preset. With 3 columns shown from scroll 0, a
    // preset in column 4 gives 4 - 3 + 1 = 2, so its column becomes the rightmost; one to the left
    // becomes the leftmost.
    const auto column = static_cast<std::int32_t>(row / static_cast<std::size_t>(places.rowsPerColumn));
    if (column < state_->scroll) {
        state_->scroll = column;
    } else if (column >= state_->scroll + places.columns) {
        state_->scroll = column - places.columns + 1;
    }
}

// --- Drawing ----------------------------------------------------------------------------------------------

void PresetBrowser::layoutChips(NVGcontext* context, const Geometry& places) {
    chips_.clear();
    // Starts with an empty category, the All chip; the categories follow and Favourites comes
    // last.
    std::vector<Chip> chips{{.category = {}}};
    for (std::string& category : presetCategories(entries_)) {
        chips.push_back({.category = std::move(category)});
    }
    chips.push_back({.favourites = true});
    float x = places.left;
    // The search field ends at rect.y + 48, so the chips begin 8 below it.
    float y = rect.y + 56;
    bool firstOfLine = true;
    for (Chip& chip : chips) {
        // For a category chip the label views the chip's own string, so it has to be used before
        // the chip is moved into chips_ below.
        const std::string_view label = chip.favourites         ? "Favourites"
                                       : chip.category.empty() ? "All"
                                                               : std::string_view(chip.category);
        const float width = labelWidth(context, label) + 24 + (chip.favourites ? favouritesExtra : 0);
        // The first chip stays on the first line even when it is wider than the line; wrapping it
        // would leave that line empty.
        if (!firstOfLine && x + width > places.left + places.width) {
            x = places.left;
            y += chipLine;
        }
        chip.rect = {x, y, width, chipHeight};
        x += width + chipGap;
        firstOfLine = false;
        chips_.push_back(std::move(chip));
    }
}

void PresetBrowser::drawChips(NVGcontext* context) const {
    const Theme& theme = currentTheme();
    for (const Chip& chip : chips_) {
        const bool isHot = hot(chip.rect);
        if (!chip.favourites) {
            // All has an empty category, so it shows as selected exactly when no category is
            // chosen.
            const bool selected = state_->category == chip.category;
            drawKey(context, chip.rect, chip.category.empty() ? "All" : chip.category, selected, isHot);
            continue;
        }
        // Built from a panel, a star and a label, since the star has to sit inside the key. The
        // star's centre at 17.5 and radius of 5.5 put it between 12 and 23, and the label starts
        // at 29, which is the 12 of side padding plus favouritesExtra.
        drawPanel(context, chip.rect, themeColour(isHot ? palette::keyHot : palette::keyIdle));
        const Rect face = faceRect(chip.rect);
        const float middle = face.y + face.h / 2;
        drawStar(context, {chip.rect.x + 17.5f, middle}, themeColour(theme.accent), state_->favourites);
        drawLabel(context, chip.rect.x + 29, middle, "Favourites",
                  themeColour(state_->favourites || isHot ? palette::brightText : palette::mutedText),
                  NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    }
}

void PresetBrowser::drawSearch(NVGcontext* context, const Geometry& places) const {
    const Theme& theme = currentTheme();
    const Rect field = places.search;
    const bool editing = editBuffer != nullptr;
    strokeInnerEdge(context, field, 3, themeColour(editing ? theme.accent : palette::line));

    nvgSave(context);
    // Set after the edge is stroked, so it limits just the text and the cursor.
    nvgScissor(context, field.x, field.y, field.w, field.h);
    const float x = field.x + 8;
    const float middle = field.y + field.h / 2;
    constexpr int align = NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE;
    const std::string& text = editing ? *editBuffer : state_->search;
    // An empty field being edited takes this branch too, so it shows the cursor and not the word
    // Search.
    if (editing || !text.empty()) {
        const float width =
            drawText(context, x, middle, text, fonts::mono, textSize, themeColour(theme.text), align);
        if (editing) {
            nvgBeginPath(context);
            nvgRect(context, x + width + 1, middle - 6, 1, 12);
            nvgFillColor(context, themeColour(theme.accent));
            nvgFill(context);
        }
    } else {
        drawLabel(context, x, middle, "Search", themeColour(palette::grip), align);
    }
    nvgRestore(context);
}

void PresetBrowser::drawList(NVGcontext* context, const Geometry& places, const Listing& list) const {
    const Theme& theme = currentTheme();
    const NVGcolor muted = themeColour(palette::mutedText);
    constexpr int align = NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE;
    // Returns before nvgSave, so the save and restore below stay paired.
    if (list.entries.empty()) {
        drawLabel(context, places.left + places.width / 2, places.listTop + 24, "No preset found", muted,
                  NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
        return;
    }
    nvgSave(context);
    nvgScissor(context, places.left, places.listTop, places.width, places.listBottom - places.listTop);
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
        const Rect row = rowRect(places, i);
        // Skips the columns that are scrolled out; the scissor then cuts whatever reaches past the
        // list in the columns that remain.
        if (row.x < places.left || row.x >= places.left + places.width) {
            continue;
        }
        const float middle = row.y + row.h / 2;
        const PresetEntry* entry = list.rows[i].entry;
        if (entry == nullptr) {
            drawLabel(context, row.x + 8, middle, list.rows[i].label, muted, align);
            continue;
        }
        // Matched by name, so the mark follows the plug-in's current preset even when it was
        // loaded from the preset bar.
        const bool current = entry->name == plugin_.presetName();
        const bool isHot = hot(row);
        if (current || isHot) {
            fillRoundedRect(context, row, 3,
                            current ? themeColour(theme.accent, 0.16f) : themeColour(palette::keyIdle));
        }
        const bool overStar = hot({row.x, row.y, starZone, row.h});
        // A favourite is filled at full strength. Hovering the star of another row fills it at
        // half strength as a preview; without the hover drawStar makes it grey and ignores this
        // colour.
        drawStar(context, {row.x + 12, middle}, themeColour(theme.accent, entry->favourite ? 1.0f : 0.5f),
                 entry->favourite || overStar);
        const std::uint32_t ink = current ? theme.text : isHot ? palette::brightText : palette::mutedText;
        drawText(context, row.x + 24, middle, entry->name, fonts::mono, textSize, themeColour(ink), align);
    }
    nvgRestore(context);
}

void PresetBrowser::draw(NVGcontext* context) {
    if (!state_->open) {
        // Old chips would otherwise take presses and set the top of the list after the next
        // opening, until a frame had laid them out again.
        chips_.clear();
        return;
    }
    // Serves for left and width, which do not depend on the chips; the list's places in it are
    // provisional.
    const Geometry firstPlaces = geometry(rect, 0);
    layoutChips(context, firstPlaces);
    const Geometry places = currentGeometry(); // the list starts below the chips just laid out

    fillRoundedRect(context, rect, 4, themeColour(palette::panel));
    strokeInnerEdge(context, rect, 4, themeColour(palette::grip));

    drawChips(context);
    drawSearch(context, places);

    const Listing list = listing(places.rowsPerColumn);
    // Counts the presets that pass the filter; list.rows would also count headings and spacers.
    const std::size_t count = list.entries.size();
    const std::string countText =
        formatNumber("%.0f", static_cast<double>(count)) + (count == 1 ? " preset" : " presets");
    drawLabel(context, places.count.x, places.count.y, countText, themeColour(palette::mutedText),
              NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    drawKey(context, places.close, "Close", false, hot(places.close));

    nvgBeginPath(context);
    // The dividing line lies in the middle of the 16 units between the chips and the list.
    nvgRect(context, places.left, places.listTop - 8, places.width, 1);
    nvgFillColor(context, themeColour(palette::line));
    nvgFill(context);

    drawList(context, places, list);
}

} // namespace kit::ui
