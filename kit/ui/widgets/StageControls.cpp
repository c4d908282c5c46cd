/*
 * Turns presses on three small buttons into changes of the shared stage settings, and draws the
 * buttons from those same settings. No step index is stored: `press` and `draw` both derive it
 * from the current value with `nearestStep`, so a value set elsewhere still shows and advances
 * sensibly. `buttonRect` is the one source of the layout for hit testing, hover and drawing. The
 * settings are held by pointer and must outlive the widget.
 */
#include "kit/ui/widgets/StageControls.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Palette.h"
#include "kit/ui/Text.h"
#include "kit/ui/glyph/Glow.h"

#include <cmath>
#include <numbers>

namespace kit::ui {

namespace {

constexpr float buttonSize = 22;
constexpr float buttonPitch = 24;
constexpr float radius = 4;
constexpr float offAlpha = 0.55f;
// Indexed by the result of `nearestStep`, so the order must match glowSteps; trailNames is tied to
// trailSteps in the same way.
constexpr std::array<const char*, 3> glowNames{"Glow Off", "Glow Soft", "Glow Bright"};
constexpr std::array<const char*, 3> trailNames{"Trails Off", "Trails Short", "Trails Long"};

// Goes on from the nearest step and wraps after the last. A trails value of 0.4 lies nearest to
// 0.2 and so becomes 0.7; the next press gives 0.
float nextStep(float value, const std::array<float, 3>& steps) {
    return steps[(StageControls::nearestStep(value, steps) + 1) % steps.size()];
}

} // namespace

// The width of 70 is two pitches of 24 plus one button of 22. Starting 76 left of the stage's
// right edge leaves a margin of 6, the same as at the top.
StageControls::StageControls(Rect stageRect, StageSettings& settings)
    : Widget({stageRect.x + stageRect.w - 76, stageRect.y + 6, 70, 22}), settings_(&settings) {}

std::size_t StageControls::nearestStep(float value, const std::array<float, 3>& steps) {
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        // The strict comparison keeps the earlier index on a tie: a glow of 0.25 is as far from 0
        // as from 0.5 and counts as Off.
        if (std::abs(value - steps[i]) < std::abs(value - steps[nearest])) {
            nearest = i;
        }
    }
    return nearest;
}

Rect StageControls::buttonRect(Button button) const {
    // The enumerator's value is the column, so reordering Button moves the buttons. A pitch of 24
    // leaves a gap of 2 between them.
    return {rect.x + static_cast<float>(button) * buttonPitch, rect.y, buttonSize, buttonSize};
}

bool StageControls::isHot(Button button) const {
    // hoverPoint_ keeps its last position after the pointer has left, so without the check of
    // `hovered` a button could stay lit.
    return hovered && buttonRect(button).contains(hoverPoint_);
}

std::optional<StageControls::Button> StageControls::buttonAt(Point at) const {
    for (const Button button : {Button::Glow, Button::Trails, Button::Freeze}) {
        if (buttonRect(button).contains(at)) {
            return button;
        }
    }
    return std::nullopt;
}

void StageControls::press(Point at, Modifiers modifiers) {
    (void)modifiers;
    const std::optional<Button> button = buttonAt(at);
    if (!button) {
        return; // between the buttons
    }
    switch (*button) {
    case Button::Glow:
        settings_->glow = nextStep(settings_->glow, glowSteps);
        break;
    case Button::Trails:
        settings_->trails = nextStep(settings_->trails, trailSteps);
        break;
    case Button::Freeze:
        settings_->frozen = !settings_->frozen;
        break;
    }
}

std::optional<Help> StageControls::help() const {
    return Help{
        "Glow, Trails, Freeze",
        "How the display looks; none of it changes the sound. Glow: how far lit lines glow - Off, Soft, "
        "Bright. Trails: how long what moved stays visible - Off, Short, Long. Each press goes one step "
        "on. Freeze holds the picture, the sound goes on."};
}

// The step picks the colour and the number of rays, while the circle's glow uses the exact
// setting, which may lie between two steps.
void StageControls::drawGlow(NVGcontext* context, Point centre, std::size_t step) const {
    const NVGcolor colour =
        step > 0 ? themeColour(currentTheme().accent) : themeColour(palette::mutedText, offAlpha);
    nvgBeginPath(context);
    nvgCircle(context, centre.x, centre.y, 3.5f);
    glowStroke(context, colour, 1.5f, settings_->glow);
    if (step == 0) {
        return;
    }
    // Four rays for Soft, eight for Bright.
    const std::size_t rays = 4 * step;
    nvgBeginPath(context);
    for (std::size_t i = 0; i < rays; ++i) {
        const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(rays);
        nvgMoveTo(context, centre.x + 6 * std::cos(angle), centre.y + 6 * std::sin(angle));
        nvgLineTo(context, centre.x + 8 * std::cos(angle), centre.y + 8 * std::sin(angle));
    }
    nvgStrokeWidth(context, 1.25f);
    nvgStrokeColor(context, colour);
    nvgStroke(context);
}

void StageControls::drawTrails(NVGcontext* context, Point centre, std::size_t step) const {
    // One dot, then a fainter, smaller one behind it for each step of trails.
    const std::uint32_t colour = step > 0 ? currentTheme().accent : palette::mutedText;
    // Step 2 draws dots at +5, 0 and -5 from the centre, with radii 2.5, 2 and 1.5 and alphas 1,
    // 0.7 and 0.4. Many more steps would drive radius and alpha below zero.
    for (std::size_t j = 0; j <= step; ++j) {
        const auto n = static_cast<float>(j);
        nvgBeginPath(context);
        nvgCircle(context, centre.x + 5 - 5 * n, centre.y, 2.5f - 0.5f * n);
        nvgFillColor(context, themeColour(colour, 1 - 0.3f * n));
        nvgFill(context);
    }
}

void StageControls::drawFreeze(NVGcontext* context, Point centre) const {
    nvgBeginPath(context);
    nvgRect(context, centre.x - 4, centre.y - 5, 3, 10);
    nvgRect(context, centre.x + 1, centre.y - 5, 3, 10);
    nvgFillColor(context, settings_->frozen ? themeColour(currentTheme().accent)
                                            : themeColour(palette::mutedText, offAlpha));
    nvgFill(context);
}

void StageControls::drawHint(NVGcontext* context, Button button, std::size_t glow, std::size_t trails) const {
    const char* text = button == Button::Glow     ? glowNames[glow]
                       : button == Button::Trails ? trailNames[trails]
                       : settings_->frozen        ? "Frozen"
                                                  : "Freeze";
    // The 16 is a padding of 8 on each side: the box ends 6 left of the buttons and the
    // right-aligned text ends 14 left of them.
    const float width = labelWidth(context, text) + 16;
    fillRoundedRect(context, {rect.x - 6 - width, rect.y, width, rect.h}, radius,
                    themeColour(palette::panel));
    drawLabel(context, rect.x - 14, rect.y + rect.h / 2, text, themeColour(palette::brightText),
              NVG_ALIGN_RIGHT | NVG_ALIGN_MIDDLE);
}

void StageControls::draw(NVGcontext* context) {
    // Both steps are worked out once, so that the icons and the hint agree within a frame.
    const std::size_t glow = nearestStep(settings_->glow, glowSteps);
    const std::size_t trails = nearestStep(settings_->trails, trailSteps);
    if (backed) {
        // These offsets undo the constructor's margin of 6: the panel reaches the stage's top and
        // right edges and stands out 2 to the left of and below the buttons.
        fillRoundedRect(context, {rect.x - 2, rect.y - 6, rect.w + 8, rect.h + 8}, radius,
                        themeColour(palette::panel));
    }
    for (const Button button : {Button::Glow, Button::Trails, Button::Freeze}) {
        const Rect face = buttonRect(button);
        fillRoundedRect(context, face, radius, themeColour(isHot(button) ? palette::keyHot : palette::panel));
        const Point centre{face.x + face.w / 2, face.y + face.h / 2};
        switch (button) {
        case Button::Glow:
            drawGlow(context, centre, glow);
            break;
        case Button::Trails:
            drawTrails(context, centre, trails);
            break;
        case Button::Freeze:
            drawFreeze(context, centre);
            break;
        }
    }
    // The hint lies to the left of the whole row whichever button is hot, so it covers none of
    // them.
    for (const Button button : {Button::Glow, Button::Trails, Button::Freeze}) {
        if (isHot(button)) {
            drawHint(context, button, glow, trails);
        }
    }
}

} // namespace kit::ui
