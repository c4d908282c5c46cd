/*
 * Shows one modulation source or macro as a key with an LED and offers it as a drag payload. The
 * constructor chosen fixes which of the two it is. labelNow and activeNow read the live state,
 * tick stores it in label_ and active_, and draw and dragPayload use the stored values. animating
 * compares live with stored, so it answers true until a tick has caught up.
 */
#include "kit/ui/widgets/ModSourceKey.h"

#include "kit/NumberText.h"
#include "kit/Plugin.h"
#include "kit/dsp/Modulation.h"
#include "kit/dsp/ModulationParams.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/widgets/KeyRows.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kit::ui {
namespace {

/// What the macro keys' payload index counts from.
constexpr std::int32_t firstMacroPayload = 100;
/// A key narrower than its label plus this stacks the LED above the label.
constexpr float besideRoom = 30;

constexpr std::array<std::string_view, modSourceCount> sourceTitles{"LFO 1", "LFO 2", "Envelope", "Velocity",
                                                                    "Note"};
constexpr std::string_view lfoHelp =
    "A wave that moves a knob up and down, locked to the song's tempo or free. "
    "Drag it onto a knob to modulate that knob; its LED blinks with the wave.";
constexpr std::array<std::string_view, modSourceCount> sourceHelp{
    lfoHelp,
    lfoHelp,
    "Follows the input's level: louder pushes the knob further. Drag it onto a knob, so a hit drives more or "
    "opens a filter.",
    "How hard the last note was played. Drag it onto a knob so harder notes sound harder.",
    "Which note was played, around middle C: higher notes push the knob up, lower ones down. Drag it onto a "
    "knob to follow the key.",
};
constexpr std::string_view macroHelp =
    "Drag it onto a knob to link that knob to the macro: turning the macro up moves the knob's sound "
    "within a range (set it in the Mod list). One macro can move many knobs at once.";

// Source numbers come from the caller unchecked; this must pass before one indexes the source
// tables.
bool validSource(std::int32_t number) {
    return number >= 0 && number < static_cast<std::int32_t>(modSourceCount);
}

} // namespace

ModSourceKey::ModSourceKey(Plugin& plugin, Rect bounds, Source source)
    : Widget(bounds), plugin_(plugin), modulation_(plugin.modulation()), source_(source.number) {
    label_ = labelNow();
    active_ = activeNow();
}

// source_ keeps its default of 0 here, which is itself a valid source, so isSource_ must be tested
// before source_ is used.
ModSourceKey::ModSourceKey(Plugin& plugin, Rect bounds, Macro macro)
    : Widget(bounds), plugin_(plugin), modulation_(plugin.modulation()), isSource_(false),
      macro_(macro.index) {
    label_ = labelNow();
    active_ = activeNow();
}

ModSourceKey::~ModSourceKey() = default;

// An invalid source, or a macro without a modulation engine, gets an empty label.
std::string ModSourceKey::labelNow() const {
    if (isSource_) {
        return validSource(source_) ? std::string(modSourceLabels[static_cast<std::size_t>(source_)]) : "";
    }
    return modulation_ != nullptr ? macroLabel(*modulation_, macro_) : "";
}

bool ModSourceKey::activeNow() const {
    if (modulation_ == nullptr) {
        return false;
    }
    if (isSource_) {
        return validSource(source_) && modulation_->sources()[static_cast<std::size_t>(source_)] > 0.5f;
    }
    // The range test comes first, so that a negative or too large index never becomes the id of
    // some unrelated parameter.
    if (macro_ < 0 || macro_ >= modulation_->macroCount()) {
        return false;
    }
    // Macro parameters are found by offset, so their ids must be consecutive: macro index 2 reads
    // the id two after Macro1, counted from the first modulation id.
    return plugin_.params().value(modulation_->firstModId() + Macro1 + static_cast<ParamId>(macro_)) > 0;
}

void ModSourceKey::tick(double) {
    active_ = activeNow();
    if (!isSource_) {
        label_ = labelNow(); // a state load may have renamed the macro
    }
}

bool ModSourceKey::animating() const {
    // Source labels come from a fixed table and cannot change, so only a macro's label is
    // compared.
    return activeNow() != active_ || (!isSource_ && labelNow() != label_);
}

void ModSourceKey::draw(NVGcontext* context) {
    if (modulation_ == nullptr) {
        return;
    }
    const bool lit = hovered || pressed;
    // Every key measures against the widest source label, so that a row of keys stacks alike.
    const float widest = std::max(labelWidth(context, modSourceLabels[0]), labelWidth(context, label_));
    // The label goes under the LED when the face is too narrow for both side by side: with a
    // widest label of 35 units, that is any face under 65. A macro label wider than the first
    // source's raises the limit for its own key.
    drawLedKey(context, rect, label_, themeColour(lit ? palette::brightText : palette::mutedText), active_,
               lit, faceRect(rect).w < widest + besideRoom);
}

std::optional<Help> ModSourceKey::help() const {
    if (modulation_ == nullptr) {
        return std::nullopt;
    }
    if (isSource_) {
        if (!validSource(source_)) {
            return std::nullopt;
        }
        const auto i = static_cast<std::size_t>(source_);
        return Help{std::string(sourceTitles[i]), std::string(sourceHelp[i])};
    }
    // Macros are indexed from 0 but shown from 1, so index 0 reads "Macro 1", followed by a colon
    // and its name if it has one.
    std::string title = formatNumber("Macro %.0f", macro_ + 1.0);
    if (const std::string_view name = modulation_->macroName(macro_); !name.empty()) {
        title += ": ";
        title += name;
    }
    return Help{std::move(title), std::string(macroHelp)};
}

std::optional<DragPayload> ModSourceKey::dragPayload() const {
    if (modulation_ == nullptr || (isSource_ && !validSource(source_))) {
        return std::nullopt;
    }
    // One number carries both kinds: source 2 is sent as 2 and macro 2 as 102. Source numbers must
    // therefore stay below 100.
    return DragPayload{"modulation", isSource_ ? source_ : firstMacroPayload + macro_, label_};
}

} // namespace kit::ui
