/*
 * Lays out, draws and hit-tests rows of LED keys, then gives three kinds of row their meaning:
 * parameter toggles, a choice's values and tabs. A frame's draw measures the labels and stores the
 * key rectangles and the stacked flag; presses, hovers and help queries that follow read that
 * stored layout, so they match what was last painted. KeyRow handles geometry and passes a press
 * to the virtual activate, while isOn and isSelected feed the LED and the highlight back into
 * draw. Key indices tie it together: entries, rects, label widths and a SwitchTabs' tabs all run
 * in the same order.
 */
#include "kit/ui/widgets/KeyRows.h"

#include "kit/Plugin.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kit::ui {

namespace {

constexpr float keyGap = 8;
constexpr float ledInset = 12;      // from the face's left edge to the LED's centre
constexpr float labelStart = 22;    // the label is centred between here
constexpr float labelEnd = 8;       // and this far before the face's right edge
// ledRoom + keyPadding equals labelStart + labelEnd (30), so a key without spare width has its
// label starting exactly at labelStart. Change them together.
constexpr float ledRoom = 14;       // a side-by-side key needs its label's width plus this ...
constexpr float keyPadding = 16;    // ... plus this
constexpr float stackedMinimum = 8; // a stacked key is at least this plus the padding wide
// Upper limit of the part of a side-by-side tab that switches parameters; inLedZone shortens it
// for short labels.
constexpr float ledZoneWidth = 27;
// Half of keyGap, and has to follow it if the gap changes.
constexpr float gapShare = 4; // the left half of a gap belongs to the key on its left

constexpr float ledHeight = 0.3f; // stacked: the LED's and the label's heights on the face
constexpr float labelHeight = 0.7f;

} // namespace

// --- KeyRow -----------------------------------------------------------------------------------------------

KeyRow::KeyRow(Plugin& owner, Rect bounds, std::vector<Entry> keys)
    : Widget(bounds), plugin(&owner), entries(std::move(keys)) {}

// Equal widths after taking out the gaps: 4 keys in a row 200 wide get (200 - 24) / 4 = 44 each,
// and key 2 starts 104 from the left.
Rect KeyRow::evenRect(std::size_t key) const {
    const auto n = static_cast<float>(entries.size());
    const float width = (rect.w - (n - 1) * keyGap) / n;
    return {rect.x + static_cast<float>(key) * (width + keyGap), rect.y, width, rect.h};
}

Rect KeyRow::keyRect(std::size_t key) const {
    return rects.size() == entries.size() ? rects[key] : evenRect(key);
}

// Looks at x alone and always names a key, even for a point above, below or beside the row.
// Callers that need a real hit must also test keyRect. The fallback to the last key relies on the
// row having at least one entry.
std::size_t KeyRow::keyAt(Point at) const {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Rect r = keyRect(i);
        if (r.x + r.w + gapShare >= at.x) {
            return i;
        }
    }
    return entries.size() - 1;
}

std::optional<float> KeyRow::labelInset(std::size_t key) const {
    if (rects.size() != entries.size() || labelWidths_.size() != entries.size()) {
        return std::nullopt;
    }
    // The label is centred between labelStart and labelEnd before the face's right edge.
    return labelStart + (rects[key].w - labelStart - labelEnd - labelWidths_[key]) / 2;
}

// Example with labels 30 and 50 wide: side by side they need 60 + 80 = 140. A row of 200 has 192
// available, so each key gets 26 spare and the widths are 86 and 106. A row of 120 has 112, so the
// keys stack at 46 and 66. A row of 119 has 111, too little even for that, and both keys become
// 55.5 wide.
void KeyRow::layOut(NVGcontext* context) {
    const std::size_t n = entries.size();
    labelWidths_.resize(n);
    float full = 0;
    float stackedNeed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        labelWidths_[i] = labelWidth(context, entries[i].label);
        full += labelWidths_[i] + ledRoom + keyPadding;
        stackedNeed += std::max(labelWidths_[i], stackedMinimum) + keyPadding;
    }
    const float available = rect.w - static_cast<float>(n - 1) * keyGap;
    stacked = full > available;
    const float need = stacked ? stackedNeed : full;
    rects.resize(n);
    // Reached only when stacked, since side by side is chosen only if it fits; the flag stays
    // true, so even shares are drawn stacked too.
    if (available < need) {
        for (std::size_t i = 0; i < n; ++i) {
            rects[i] = evenRect(i);
        }
        return;
    }
    // The spare width is shared equally rather than by label length, so the keys and gaps together
    // fill the row exactly.
    const float spare = (available - need) / static_cast<float>(n);
    float x = rect.x;
    for (std::size_t i = 0; i < n; ++i) {
        const float content = stacked ? std::max(labelWidths_[i], stackedMinimum) : labelWidths_[i] + ledRoom;
        const float width = content + keyPadding + spare;
        rects[i] = {x, rect.y, width, rect.h};
        x += width + keyGap;
    }
}

// Side by side, the label's centre lies midway between the two margins, not in the middle of the
// face: on a face 60 wide it is at (22 + 52) / 2 = 37.
void drawLedKey(NVGcontext* context, Rect rect, std::string_view label, NVGcolor ink, bool on, bool hot,
                bool stacked) {
    drawPanel(context, rect, themeColour(hot ? palette::keyHot : palette::keyIdle));
    const Rect f = faceRect(rect);
    constexpr int centred = NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE;
    if (stacked) {
        drawLed(context, {f.x + f.w / 2, f.y + ledHeight * f.h}, on);
        drawLabel(context, f.x + f.w / 2, f.y + labelHeight * f.h, label, ink, centred);
    } else {
        drawLed(context, {f.x + ledInset, f.y + f.h / 2}, on);
        const float left = f.x + labelStart;
        const float right = f.x + f.w - labelEnd;
        drawLabel(context, (left + right) / 2, f.y + f.h / 2, label, ink, centred);
    }
}

void KeyRow::draw(NVGcontext* context) {
    // Has to come first: the loop reads rects and stacked, and measuring the labels needs the
    // drawing context.
    layOut(context);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Rect r = rects[i];
        // Tests the rectangle itself rather than keyAt, so hovering over a gap highlights no key.
        const bool hot = isSelected(i) || (hovered && r.contains(hoverPoint));
        const bool on = isOn(i);
        drawLedKey(context, r, entries[i].label,
                   themeColour(hot || on ? palette::brightText : palette::mutedText), on, hot, stacked);
    }
}

std::optional<std::uint32_t> KeyRow::paramUnderPointer() const {
    const ParamDef* param = entries[keyAt(hoverPoint)].param;
    return param != nullptr ? std::optional<std::uint32_t>(param->id) : std::nullopt;
}

std::optional<Help> KeyRow::help() const {
    const ParamDef* param = entries[keyAt(hoverPoint)].param;
    if (param == nullptr) {
        return std::nullopt;
    }
    return Help{std::string(param->name), std::string(param->help)};
}

void KeyRow::press(Point at, Modifiers modifiers) {
    (void)modifiers;
    const std::size_t key = keyAt(at);
    // keyAt also answers for gaps and for points outside the row, so this test decides whether a
    // key was really hit.
    if (keyRect(key).contains(at)) {
        activate(key);
    }
}

void KeyRow::hover(Point at) {
    hoverPoint = at;
}

// --- Toggles ----------------------------------------------------------------------------------------------

namespace {

std::vector<KeyRow::Entry> toggleKeys(const Plugin& plugin, const std::vector<Toggles::Entry>& toggles) {
    std::vector<KeyRow::Entry> keys;
    keys.reserve(toggles.size());
    for (const Toggles::Entry& toggle : toggles) {
        const ParamDef* param = plugin.params().definition(toggle.param);
        keys.push_back({param, toggle.label.empty() ? std::string(param->name) : toggle.label});
    }
    return keys;
}

// The keys share one parameter and follow the order of its choices, because Choice uses a key's
// index as the parameter's value.
std::vector<KeyRow::Entry> choiceKeys(const Plugin& plugin, ParamId id) {
    const ParamDef* param = plugin.params().definition(id);
    std::vector<KeyRow::Entry> keys;
    keys.reserve(param->choices.size());
    for (const std::string_view name : param->choices) {
        keys.push_back({param, std::string(name)});
    }
    return keys;
}

// Runs while the KeyRow base is being built, before the constructor moves the tab list into its
// member, so the list is still whole here. Only a tab's first parameter goes into its entry.
std::vector<KeyRow::Entry> tabKeys(const Plugin& plugin, const std::vector<SwitchTabs::Tab>& tabs) {
    std::vector<KeyRow::Entry> keys;
    keys.reserve(tabs.size());
    for (const SwitchTabs::Tab& tab : tabs) {
        keys.push_back(
            {tab.params.empty() ? nullptr : plugin.params().definition(tab.params.front()), tab.label});
    }
    return keys;
}

// Exactly 0.5 counts as off.
bool isSet(const Plugin& plugin, ParamId id) {
    return plugin.params().value(id) > 0.5;
}

} // namespace

Toggles::Toggles(Plugin& owner, Rect bounds, const std::vector<Entry>& toggles)
    : KeyRow(owner, bounds, toggleKeys(owner, toggles)) {}

bool Toggles::isOn(std::size_t key) const {
    return isSet(*plugin, entries[key].param->id);
}

void Toggles::activate(std::size_t key) {
    plugin->setParamWithGesture(entries[key].param->id, isOn(key) ? 0 : 1);
}

Toggle::Toggle(Plugin& owner, ParamId param, Rect bounds, std::string label)
    : Toggles(owner, bounds, {Entry{param, std::move(label)}}) {}

// --- Choice -----------------------------------------------------------------------------------------------

Choice::Choice(Plugin& owner, ParamId param, Rect bounds) : KeyRow(owner, bounds, choiceKeys(owner, param)) {}

bool Choice::isOn(std::size_t key) const {
    // Truncates, so a stored 1.9 lights key 1, and a value beyond the last choice lights none.
    return std::trunc(plugin->params().value(entries[key].param->id)) == static_cast<double>(key);
}

void Choice::activate(std::size_t key) {
    plugin->setParamWithGesture(entries[key].param->id, static_cast<double>(key));
}

// --- SwitchTabs -------------------------------------------------------------------------------------------

SwitchTabs::SwitchTabs(Plugin& owner, Rect bounds, std::vector<Tab> tabList,
                       std::function<bool(std::size_t)> isTabSelected,
                       std::function<void(std::size_t)> selectTab)
    : KeyRow(owner, bounds, tabKeys(owner, tabList)), tabs(std::move(tabList)),
      selected(std::move(isTabSelected)), select(std::move(selectTab)) {}

std::optional<std::uint32_t> SwitchTabs::paramUnderPointer() const {
    const Tab& tab = tabs[keyAt(hoverPoint)];
    return tab.params.empty() ? std::nullopt : std::optional<std::uint32_t>(tab.params.front());
}

// Replaces the base's parameter help with the tab's own text, so a tab without parameters has help
// as well.
std::optional<Help> SwitchTabs::help() const {
    const Tab& tab = tabs[keyAt(hoverPoint)];
    return Help{tab.label, tab.help};
}

// Uses the last layout. A label 7 wide in a key 37 wide starts at 22, so the zone ends there; a
// label 20 wide in a key 80 wide starts at 37, so the full 27 applies. Before the first layout
// there is no inset and 27 is used. Stacked keys use their upper half instead.
bool SwitchTabs::inLedZone(std::size_t key, Point at) const {
    const Rect r = keyRect(key);
    if (!r.contains(at)) {
        return false;
    }
    if (stacked) {
        return at.y < r.y + r.h / 2;
    }
    // A short label (a band's digit) reaches into the LED's 27 units: the zone stops where the label starts,
    // so that a press on the label selects the tab rather than switching it.
    const float width = std::min(ledZoneWidth, labelInset(key).value_or(ledZoneWidth));
    return at.x < r.x + width;
}

void SwitchTabs::press(Point at, Modifiers modifiers) {
    const std::size_t key = keyAt(at);
    const Tab& tab = tabs[key];
    // Gap points fail inLedZone as well and go to the base, which ignores them.
    if (tab.params.empty() || !inLedZone(key, at)) {
        KeyRow::press(at, modifiers);
        return;
    }
    // Off: the first parameter goes on. On: every parameter goes off.
    const bool wasOn = isOn(key);
    // wasOn is read before the loop because isOn would change as parameters are set. With three
    // parameters at off, on, on, the tab counts as on: the last two go off and the first is left
    // alone. The next press turns on just the first.
    for (std::size_t i = 0; i < tab.params.size(); ++i) {
        const bool wanted = i == 0 && !wasOn;
        // Skips parameters already in the wanted state, so they get no needless gesture.
        if (isSet(*plugin, tab.params[i]) != wanted) {
            plugin->setParamWithGesture(tab.params[i], wanted ? 1 : 0);
        }
    }
}

// Without parameters the LED follows the selection; otherwise one parameter that is on is enough
// to light it, whether or not the tab is selected.
bool SwitchTabs::isOn(std::size_t key) const {
    const Tab& tab = tabs[key];
    if (tab.params.empty()) {
        return selected(key);
    }
    return std::ranges::any_of(tab.params, [this](ParamId id) { return isSet(*plugin, id); });
}

// Reached through KeyRow::press, for hits outside the LED zone or on tabs without parameters. The
// callback does the selecting; no selection is stored here, and draw asks for it again through
// selected.
void SwitchTabs::activate(std::size_t key) {
    select(key);
}

} // namespace kit::ui
