#include "kit/ui/widgets/Knob.h"

#include "kit/Plugin.h"
#include "kit/dsp/Modulation.h"
#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Fonts.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/widgets/ModulationRing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace kit::ui {

namespace {

/// The parts of a dial that depend on its size.
struct Dial {
    float diameter; // of the arc area
    float stroke;   // the track's and the value arc's width
    float capRadius;
    float pointerWidth;
};

constexpr Dial smallDialSize{48, 3.5f, 15, 2};
constexpr Dial largeDialSize{80, 5, 26, 3};

constexpr float pi = std::numbers::pi_v<float>;
constexpr float startAngle = 3 * pi / 4; // position 0, lower left
constexpr float sweep = 3 * pi / 2;      // to position 1, lower right

constexpr float boxGap = 4; // between the dial and the value box
constexpr float boxHeight = 20;
constexpr float labelOffset = 28; // from the dial's bottom to the label's top
constexpr float minimumBoxWidth = 36;
constexpr float boxPadding = 16;
constexpr float valueSize = 12;

constexpr double dragRange = 220; // units of vertical movement across the whole range
constexpr double fineDragRange = 1400;
constexpr double wheelStep = 0.02; // of the normalised range per notch
constexpr double fineWheelStep = 0.004;

constexpr std::uint32_t trackColour = palette::line;
constexpr std::uint32_t capColour = palette::keyIdle;
constexpr std::uint32_t pointerColour = palette::brightText;
constexpr std::uint32_t labelColour = palette::mutedText;
constexpr std::uint32_t boxColour = palette::panel;

constexpr Dial dialOf(bool smallDial) noexcept {
    return smallDial ? smallDialSize : largeDialSize;
}

/// Symmetric ranges and pan draw their value arc from the middle of the dial.
bool bipolar(const ParamDef& shown) noexcept {
    return shown.unit == ParamUnit::Pan ||
           (shown.minimum < 0 && std::abs(shown.maximum + shown.minimum) < 1e-9 * shown.maximum);
}

void strokeArc(NVGcontext* context, Point centre, float radius, float from, float to, float width,
               NVGcolor colour) {
    nvgBeginPath(context);
    nvgArc(context, centre.x, centre.y, radius, from, to, NVG_CW);
    nvgLineCap(context, NVG_BUTT);
    nvgStrokeWidth(context, width);
    nvgStrokeColor(context, colour);
    nvgStroke(context);
}

} // namespace

Knob::Knob(Plugin& owner, ParamId param, Rect bounds, bool useSmallDial, std::string fixedLabel)
    : Control(owner, param, bounds), smallDial(useSmallDial), label(std::move(fixedLabel)),
      valueBoxWidth(std::min(minimumBoxWidth, bounds.w)) {}

std::string Knob::labelText() const {
    if (labelFn) {
        std::string text = labelFn();
        if (!text.empty()) {
            return text;
        }
    }
    return label.empty() ? std::string(def->name) : label;
}

// --- Interaction ------------------------------------------------------------------------------------------

void Knob::press(Point at, Modifiers modifiers) {
    (void)modifiers;
    lastPoint = at;
    carry_ = 0;
    if (!gestureOpen_) {
        plugin->beginGesture(def->id);
        gestureOpen_ = true;
    }
}

void Knob::drag(Point at, Modifiers modifiers) {
    if (!gestureOpen_) {
        return; // held after a double click: that gesture is already over
    }
    const double delta = double{lastPoint.y - at.y} / (modifiers.fine ? fineDragRange : dragRange);
    lastPoint = at;
    // Each step starts from the stored value, so dragging past an end and back turns back at once.
    const double position = def->normalize(plugin->params().value(def->id));
    double value = 0;
    if (def->stepped()) {
        const double target = std::clamp(position + carry_ + delta, 0.0, 1.0);
        value = def->denormalize(target);
        carry_ = target - def->normalize(value);
    } else {
        value = def->denormalize(position + delta);
    }
    plugin->setParam(def->id, value);
}

void Knob::release() {
    if (gestureOpen_) {
        gestureOpen_ = false;
        plugin->endGesture(def->id);
    }
}

void Knob::doubleClick(Point at, Modifiers modifiers) {
    (void)at, (void)modifiers;
    release(); // nothing should be open here: the View released the first click
    plugin->setParamWithGesture(def->id, def->defaultValue);
}

void Knob::wheel(float delta, Modifiers modifiers) {
    if (delta == 0) {
        return;
    }
    const double stored = plugin->params().value(def->id);
    const double perNotch = modifiers.fine ? fineWheelStep : wheelStep;
    if (!def->stepped()) {
        plugin->setParamWithGesture(def->id,
                                    def->denormalize(def->normalize(stored) + perNotch * double{delta}));
        return;
    }
    // Whole notches only, each at least one step; what is left of a fine-grained wheel waits.
    wheelCarry_ += delta;
    constexpr float slack = 1e-4f;
    const float notches = std::trunc(wheelCarry_ + (wheelCarry_ > 0 ? slack : -slack));
    if (notches == 0) {
        return;
    }
    wheelCarry_ -= notches;
    const double stepsPerNotch = std::max(1.0, perNotch * (def->maximum - def->minimum));
    const double steps = std::round(double{notches} * stepsPerNotch);
    plugin->setParamWithGesture(def->id, def->clamp(stored + steps));
}

bool Knob::onTextArea(Point at) const {
    const Dial dial = dialOf(smallDial);
    const float left = std::round(rect.x + rect.w / 2 - valueBoxWidth / 2);
    const float top = rect.y + dial.diameter + boxGap;
    return left <= at.x && at.x < left + std::round(valueBoxWidth) && top <= at.y && at.y < top + boxHeight;
}

std::string Knob::editText() const {
    entryText_ = plugin->paramText(*def, plugin->params().value(def->id));
    return entryText_;
}

void Knob::commitText(std::string_view text) {
    // An entry closed untouched would otherwise round the value to its shown text.
    if (text == entryText_) {
        return;
    }
    plugin->setParamFromText(def->id, text);
}

bool Knob::acceptsPayload(const DragPayload& payload) const {
    return plugin->acceptsModulationDrop(def->id, payload);
}

void Knob::dropPayload(const DragPayload& payload) {
    plugin->dropModulation(def->id, payload);
}

float Knob::livePosition() const {
    const Modulation* modulation = plugin->modulation();
    if (modulation == nullptr || !plugin->isModulated(def->id)) {
        return -1;
    }
    const std::int32_t index = modulation->targets().indexOf(def->id);
    return index < 0 ? -1.0f : modulation->knobPosition(static_cast<std::size_t>(index));
}

bool Knob::animating() const {
    // A modulated knob redraws while its position moves; one held by a steady macro lets the editor idle.
    if (plugin->isModulated(def->id) != drawnModulated_ || livePosition() != drawnLive_) {
        return true;
    }
    return labelFn && labelText() != shownLabel;
}

// --- Drawing ----------------------------------------------------------------------------------------------

void Knob::draw(NVGcontext* context) {
    const Theme& theme = currentTheme();
    const Dial dial = dialOf(smallDial);
    const Point centre{rect.x + rect.w / 2, rect.y + dial.diameter / 2};
    const double stored = plugin->params().value(def->id);
    const auto position = static_cast<float>(def->normalize(stored));
    drawnModulated_ = plugin->isModulated(def->id);
    drawnLive_ = livePosition();

    // The dial: track, value arc, modulation ring, cap and pointer.
    const ParamDef shown = plugin->displayParam(*def);
    const float zero = bipolar(shown) ? static_cast<float>(shown.normalize(0)) : 0.0f;
    const float a0 = std::min(position, zero) * sweep + startAngle;
    const float a1 = std::max(position, zero) * sweep + startAngle;
    const float radius = dial.diameter / 2 - dial.stroke / 2;
    strokeArc(context, centre, radius, startAngle, startAngle + sweep, dial.stroke, themeColour(trackColour));
    if (a1 - a0 > 0.001f) {
        strokeArc(context, centre, radius, a0, a1, dial.stroke,
                  pressed || hovered ? themeBright() : themeColour(theme.accent));
    }
    drawModulationRing(context, *plugin, def->id, centre, radius, dial.stroke, position, startAngle, sweep,
                       payloadTarget);
    nvgBeginPath(context);
    nvgCircle(context, centre.x, centre.y, dial.capRadius);
    nvgFillColor(context, themeColour(capColour));
    nvgFill(context);
    const float angle = position * sweep + startAngle;
    const float inner = 0.3f * dial.capRadius;
    const float outer = dial.capRadius - dial.pointerWidth;
    nvgBeginPath(context);
    nvgMoveTo(context, centre.x + inner * std::cos(angle), centre.y + inner * std::sin(angle));
    nvgLineTo(context, centre.x + outer * std::cos(angle), centre.y + outer * std::sin(angle));
    nvgLineCap(context, NVG_ROUND);
    nvgStrokeWidth(context, dial.pointerWidth);
    nvgStrokeColor(context, themeColour(pointerColour));
    nvgStroke(context);

    // The value box, as wide as the widest text the value can show, so that it keeps still while dragging.
    const std::string valueText = plugin->paramText(*def, stored);
    float widest = textWidth(context, valueText, fonts::mono, valueSize);
    for (const double value : {def->minimum, def->maximum, def->defaultValue}) {
        widest = std::max(widest, textWidth(context, plugin->paramText(*def, value), fonts::mono, valueSize));
    }
    valueBoxWidth = std::min(std::max(widest + boxPadding, minimumBoxWidth), rect.w);
    const Rect box{std::round(rect.x + rect.w / 2 - valueBoxWidth / 2), rect.y + dial.diameter + boxGap,
                   std::round(valueBoxWidth), boxHeight};
    fillRoundedRect(context, box, 3, themeColour(boxColour));
    const float boxCentre = box.x + box.w / 2;
    const float boxMiddle = box.y + box.h / 2;
    if (editBuffer == nullptr) {
        drawText(context, boxCentre, boxMiddle, valueText, fonts::mono, valueSize,
                 pressed ? themeBright() : themeColour(theme.text), NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
    } else {
        strokeInnerEdge(context, box, 3, themeColour(theme.accent));
        nvgScissor(context, box.x, box.y, box.w, box.h);
        const std::string& typed = *editBuffer;
        const float typedWidth = textWidth(context, typed, fonts::mono, valueSize);
        const float tx = std::round(boxCentre - typedWidth / 2);
        const float markTop = std::round(boxMiddle - 7);
        // Untouched since it opened, the whole text is selected: the first key replaces it.
        if (editReplacing != nullptr && *editReplacing && !typed.empty()) {
            nvgBeginPath(context);
            nvgRect(context, tx - 1, markTop, typedWidth + 2, 14);
            nvgFillColor(context, themeColour(theme.dim));
            nvgFill(context);
        }
        drawText(context, tx, boxMiddle, typed, fonts::mono, valueSize, themeColour(palette::brightText),
                 NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
        nvgBeginPath(context);
        nvgRect(context, tx + typedWidth + 1, markTop, 1, 14);
        nvgFillColor(context, themeColour(theme.accent));
        nvgFill(context);
        nvgResetScissor(context);
    }

    shownLabel = labelText();
    drawLabel(context, centre.x, rect.y + dial.diameter + labelOffset, shownLabel, themeColour(labelColour),
              NVG_ALIGN_CENTER | NVG_ALIGN_TOP);
}

} // namespace kit::ui
