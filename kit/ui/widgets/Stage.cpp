/*
 * Shows live traces over slowly fading trails, in two passes per frame. `prepare` lets the traces
 * collect, darkens the offscreen layer and adds new trail light to it; `draw` then paints the
 * panel, that layer as an image and the live traces on top. Collecting comes before the activity
 * check and the drawing, as both use what it gathered. While frozen, `prepare` returns at once and
 * `draw` shows the data last collected.
 */
#include "kit/ui/widgets/Stage.h"

#include "kit/ui/Colour.h"
#include "kit/ui/Draw.h"
#include "kit/ui/Palette.h"
#include "kit/ui/View.h"

#include <algorithm>
#include <cmath>

namespace kit::ui {

namespace {

constexpr float radius = 4;
/// Fading waits until this much darkening has built up, so that high frame rates do not spend a pass on
/// every frame; the decay time is the same whatever the rate.
constexpr double smallestFade = 0.06;
/// Seconds of redrawing after the traces went quiet, per unit of trails.
constexpr double lingerPerTrail = 8;

} // namespace

Stage::Stage(View& view, Rect bounds, StageSettings& settings)
    : Widget(bounds), layer_(&view.nextLayer()), settings_(&settings) {}

// The light left after t seconds is exp(-t / (2 * trails)). With trails 0.2, one 60 Hz frame gives
// about 0.04, under smallestFade, and two give about 0.08, so a fade runs on every second frame.
double Stage::fadeAmount(double elapsedSeconds, float trails) {
    return trails <= 0 ? 1 : 1 - std::exp(-elapsedSeconds / (2 * static_cast<double>(trails)));
}

bool Stage::anyActivity() const {
    return std::any_of(traces_.begin(), traces_.end(),
                       [](const auto& trace) { return trace->hasActivity(); });
}

void Stage::prepare(NVGcontext* context, float scale, double dt) {
    if (settings_->frozen) {
        return; // the picture holds; the data is collected again after the thaw
    }
    const auto pixels = [scale](float size) {
        return std::max(1, static_cast<int>(std::lround(scale * size)));
    };
    if (!layer_->begin(context, pixels(rect.w), pixels(rect.h))) {
        return;
    }
    for (const auto& trace : traces_) {
        trace->collect(dt);
    }
    // Eight seconds per unit is four time constants of the decay, so about 2% of the light is left
    // when redrawing stops: trails 0.2 lingers 1.6 s.
    linger_ =
        anyActivity() ? static_cast<double>(settings_->trails) * lingerPerTrail : std::max(0.0, linger_ - dt);

    layer_->bind();
    nvgBeginFrame(context, rect.w, rect.h, scale);
    elapsed_ += dt;
    const double fade = fadeAmount(elapsed_, settings_->trails);
    // The fade must come before the new trails are added, or it would dim them in the frame that
    // draws them.
    if (fade >= smallestFade) {
        nvgGlobalCompositeOperation(context, NVG_SOURCE_OVER);
        nvgBeginPath(context);
        nvgRect(context, 0, 0, rect.w, rect.h);
        nvgFillColor(context, nvgRGBAf(0, 0, 0, static_cast<float>(fade)));
        nvgFill(context);
        elapsed_ = 0;
    }
    nvgGlobalCompositeBlendFunc(context, NVG_ONE, NVG_ONE);
    const Rect own{0, 0, rect.w, rect.h};
    for (const auto& trace : traces_) {
        trace->drawTrail(context, own, settings_->glow);
    }
    // NanoVG submits the queued shapes here, so the layer has to stay bound until after this call.
    nvgEndFrame(context);
    layer_->unbind();
}

void Stage::draw(NVGcontext* context) {
    fillRoundedRect(context, rect, radius, themeColour(palette::panel));
    if (const int image = layer_->image(); image != 0) {
        roundedRect(context, rect, radius);
        nvgFillPaint(context, nvgImagePattern(context, rect.x, rect.y, rect.w, rect.h, 0, image, 1));
        nvgFill(context);
    }
    // The restore below also ends the additive blending, which would otherwise leak into whatever
    // is drawn next.
    nvgSave(context);
    nvgIntersectScissor(context, rect.x, rect.y, rect.w, rect.h);
    nvgTranslate(context, rect.x, rect.y);
    nvgGlobalCompositeBlendFunc(context, NVG_ONE, NVG_ONE);
    const Rect own{0, 0, rect.w, rect.h};
    for (const auto& trace : traces_) {
        trace->draw(context, own, settings_->glow);
    }
    nvgRestore(context);
}

bool Stage::animating() const {
    if (settings_->frozen) {
        return false;
    }
    return linger_ > 0 || anyActivity();
}

std::optional<Help> Stage::help() const {
    return Help{"Stage", "Shows what the plugin does to the sound as it happens."};
}

} // namespace kit::ui
