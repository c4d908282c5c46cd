/*
 * Turns presses on a row of keys into plug-in calls and draws the row again from the plug-in's
 * state. Pressing, drawing and the text area test all take their places from the same static
 * layout, so what is shown is what is hit. Text entry is started through the view, and commitText
 * passes the result to the plug-in as a save. The bar itself remembers just the pointer and a
 * failed save; the browser's open flag is shared through BrowserState.
 */
#include "kit/ui/widgets/PresetBar.h"

#include "kit/Plugin.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/View.h"

#include <cstdint>
#include <vector>

namespace kit::ui {

namespace {

constexpr float gap = 8;
constexpr float arrowWidth = 28;
constexpr float keyWidth = 52;
constexpr float abWidth = 40;
constexpr float mutateWidth = 64;
constexpr float fieldRadius = 3;
constexpr float textInset = 8;
constexpr float textSize = 12;
constexpr std::uint32_t errorRed = palette::errorText;

constexpr std::string_view helpBody =
    "The arrows step through the presets, the name opens the browser. Save asks for a name. Undo and Redo go "
    "through every change. A/B switches between two settings to compare, Copy puts the one playing into the "
    "other.";
constexpr std::string_view randomHelp = " Dice makes a new setting, Mutate changes the one playing a little.";

} // namespace

PresetBar::PresetBar(Plugin& plugin, View& view, Rect bounds, BrowserState& browser)
    : Widget(bounds), plugin_(plugin), view_(view), browser_(&browser) {}

// Widths on the right are fixed and the name field takes what is left. For a bar at x 0, 600 wide,
// without Dice and Mutate: Copy starts at 548, A/B at 500, Redo at 440, Undo at 380 and Save at
// 320, so the next arrow covers 284 to 312 and the name 36 to 276.
PresetBar::Layout PresetBar::layout(Rect bar, bool withRandom) noexcept {
    Layout places;
    float right = bar.x + bar.w; // keys are laid from the right edge leftwards
    const auto take = [&right, &bar](float width) {
        const Rect key{right - width, bar.y, width, bar.h};
        right = key.x - gap;
        return key;
    };
    // The calls to take run from right to left, so their order is the reverse of the order on
    // screen.
    if (withRandom) {
        places.mutate = take(mutateWidth);
        places.dice = take(keyWidth);
    }
    places.copy = take(keyWidth);
    places.ab = take(abWidth);
    places.redo = take(keyWidth);
    places.undo = take(keyWidth);
    places.save = take(keyWidth);
    const float s = places.save.x;
    places.previous = {bar.x, bar.y, arrowWidth, bar.h};
    // The literals follow from the constants: 36 is arrowWidth plus gap, and 44 adds one more gap.
    // They must change with them.
    places.name = {bar.x + 36, bar.y, s - 44 - (bar.x + 36), bar.h};
    places.next = {s - 36, bar.y, arrowWidth, bar.h};
    return places;
}

// --- Input ------------------------------------------------------------------------------------------------

void PresetBar::press(Point at, Modifiers) {
    // Cleared before the hit test, so a press anywhere on the bar takes the failure message away.
    saveFailed_ = false;
    // Read once for both the layout and the branches below, so the Dice and Mutate branches match
    // the places that were laid out.
    const bool withRandom = plugin_.canRandomize();
    const Layout places = layout(rect, withRandom);
    if (places.previous.contains(at)) {
        step(-1);
    } else if (places.next.contains(at)) {
        step(+1);
    } else if (places.save.contains(at)) {
        view_.beginTextEntry(*this);
    } else if (places.undo.contains(at)) {
        plugin_.undo();
    } else if (places.redo.contains(at)) {
        plugin_.redo();
    } else if (places.ab.contains(at)) {
        plugin_.switchAB();
    } else if (places.copy.contains(at)) {
        plugin_.copyToOther();
    } else if (withRandom && places.dice.contains(at)) {
        plugin_.diceSetting();
    } else if (withRandom && places.mutate.contains(at)) {
        plugin_.mutateSetting();
    } else if (places.name.contains(at) && view_.textWidget() != this) {
        // While this widget is being edited, a press in the field does not get here, so placing
        // the pointer in the text leaves the browser as it is.
        browser_->open = !browser_->open;
    }
}

void PresetBar::step(int direction) {
    const std::vector<std::string> names = plugin_.presetNames();
    const auto n = static_cast<std::ptrdiff_t>(names.size());
    if (n == 0) {
        return;
    }
    // Without a current preset, forwards starts at the first and backwards at the last.
    const std::string current = plugin_.presetName();
    // The loop below adds direction before it reads a name. With five presets, forwards from -1
    // gives 0, and backwards from 0 gives -1, which wraps to 4.
    std::ptrdiff_t i = direction > 0 ? -1 : 0;
    bool found = false;
    // Stops at the first entry of the current name; i keeps its starting value when there is none.
    for (std::ptrdiff_t k = 0; k < n && !found; ++k) {
        found = names[static_cast<std::size_t>(k)] == current;
        i = found ? k : i;
    }
    // Going round the list once, a preset that cannot be loaded is passed over rather than holding every
    // later step at itself, and so is another entry of the current name (a user preset named like a factory
    // one), which would load the same preset again.
    bool others = false;
    for (std::ptrdiff_t t = 1; t <= n; ++t) {
        // In C++ the remainder takes the sign of the dividend, hence the second one: with n = 5,
        // -1 % 5 is -1, plus 5 is 4. The sum never goes below -n, so the index stays within 0 to n
        // - 1.
        const std::string& name = names[static_cast<std::size_t>(((i + t * direction) % n + n) % n)];
        if (found && name == current) {
            continue;
        }
        others = true;
        if (plugin_.loadPreset(name)) {
            return;
        }
    }
    // When there were other names but none could be loaded, the current preset is left alone
    // instead of being loaded again.
    if (found && !others) {
        plugin_.loadPreset(current); // the only preset: stepping loads it again
    }
}

// The field counts as text just while this bar is the view's text widget; otherwise it acts as a
// button for the browser.
bool PresetBar::onTextArea(Point at) const {
    return view_.textWidget() == this && layout(rect, plugin_.canRandomize()).name.contains(at);
}

std::string PresetBar::editText() const {
    return plugin_.presetName();
}

void PresetBar::commitText(std::string_view text) {
    saveFailed_ = !plugin_.savePreset(text);
    // Kept so that drawName can tell when the current preset has changed since the failure. On
    // success it has no effect, because saveFailed_ is checked first.
    nameAtFailure_ = plugin_.presetName();
}

std::optional<Help> PresetBar::help() const {
    std::string body(helpBody);
    if (plugin_.canRandomize()) {
        body += randomHelp;
    }
    return Help{"Presets", std::move(body)};
}

// --- Drawing ----------------------------------------------------------------------------------------------

void PresetBar::draw(NVGcontext* context) {
    const bool withRandom = plugin_.canRandomize();
    const Layout places = layout(rect, withRandom);
    drawKey(context, places.previous, "<", false, hot(places.previous));
    drawKey(context, places.next, ">", false, hot(places.next));
    drawKey(context, places.save, "Save", false, hot(places.save));
    drawKey(context, places.undo, "Undo", false, hot(places.undo));
    drawKey(context, places.redo, "Redo", false, hot(places.redo));
    // The label gives the direction of the copy, from the setting that is playing to the other
    // one.
    drawKey(context, places.copy, plugin_.onB() ? "B>A" : "A>B", false, hot(places.copy));
    if (withRandom) {
        drawKey(context, places.dice, "Dice", false, hot(places.dice));
        drawKey(context, places.mutate, "Mutate", false, hot(places.mutate));
    }
    drawAB(context, places.ab);
    drawName(context, places.name);
}

// One key with two labels, each a quarter of the key's width from the centre: 10 units either side
// for a key 40 wide. The whole key switches, whichever letter is pressed.
void PresetBar::drawAB(NVGcontext* context, Rect key) const {
    drawPanel(context, key, themeColour(hot(key) ? palette::keyHot : palette::keyIdle));
    const Rect face = faceRect(key);
    const float centre = face.x + face.w / 2;
    const float middle = face.y + face.h / 2;
    const NVGcolor active = themeColour(currentTheme().text);
    const NVGcolor other = themeColour(palette::mutedText);
    constexpr int align = NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE;
    drawLabel(context, centre - key.w / 4, middle, "A", plugin_.onB() ? other : active, align);
    drawLabel(context, centre + key.w / 4, middle, "B", plugin_.onB() ? active : other, align);
}

void PresetBar::drawName(NVGcontext* context, Rect field) const {
    const Theme& theme = currentTheme();
    const bool editing = editBuffer != nullptr;
    nvgSave(context);
    // A long name is cut at the field's edge. The save and restore around the method keep this
    // scissor from reaching whatever is drawn next.
    nvgScissor(context, field.x, field.y, field.w, field.h);
    fillRoundedRect(context, field, fieldRadius, themeColour(palette::panel));
    if (editing || browser_->open) {
        strokeInnerEdge(context, field, fieldRadius, themeColour(editing ? theme.accent : palette::grip));
    }
    const float x = field.x + textInset;
    const float middle = field.y + field.h / 2;
    constexpr int align = NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE;
    if (editing) {
        const float width = drawText(context, x, middle, *editBuffer, fonts::mono, textSize,
                                     themeColour(palette::brightText), align);
        nvgBeginPath(context);
        // The text cursor, one unit after the text, using the width that drawText returned; an
        // empty buffer still shows it at the left.
        nvgRect(context, x + width + 1, middle - 6, 1, 12);
        nvgFillColor(context, themeColour(theme.accent));
        nvgFill(context);
    } else {
        const std::string& name = plugin_.presetName();
        // The message lasts while the name is the one noted in commitText, so loading another
        // preset by any route brings the name back without a press here.
        if (saveFailed_ && name == nameAtFailure_) {
            drawText(context, x, middle, "Not saved", fonts::mono, textSize, themeColour(errorRed), align);
        } else if (name.empty()) {
            drawText(context, x, middle, "No preset", fonts::mono, textSize, themeColour(palette::mutedText),
                     align);
        } else {
            drawText(context, x, middle, name, fonts::mono, textSize, themeColour(theme.text), align);
        }
        // The triangle points the way the browser would go: down to open it, up to close it.
        const float cx = field.x + field.w - 12;
        // y grows downwards, so with 2 the flat side lies above the middle and the point below it;
        // -2 swaps them.
        const float tip = browser_->open ? -2.0f : 2.0f;
        nvgBeginPath(context);
        nvgMoveTo(context, cx - 4, middle - tip);
        nvgLineTo(context, cx + 4, middle - tip);
        nvgLineTo(context, cx, middle + tip);
        nvgClosePath(context);
        nvgFillColor(context, themeColour(hot(field) ? palette::brightText : palette::mutedText));
        nvgFill(context);
    }
    nvgRestore(context);
}

} // namespace kit::ui
