/*
 * Places two widgets in one rect: the toggle hangs from the top edge and the knob stands on the
 * bottom edge, so spare height becomes the gap between them.
 */
#include "kit/ui/widgets/ToggledKnob.h"

#include "kit/ui/View.h"
#include "kit/ui/widgets/KeyRows.h"
#include "kit/ui/widgets/Knob.h"

namespace kit::ui {

namespace {
constexpr float toggleHeight = 32;
}

std::pair<Knob*, Toggle*> addToggledKnob(View& view, Plugin& plugin, ParamId knobParam, ParamId toggleParam,
                                         Rect rect) {
    Toggle& toggle = view.add<Toggle>(plugin, toggleParam, Rect{rect.x, rect.y, rect.w, toggleHeight});
    // A rect lower than this height plus toggleHeight makes the two overlap.
    const float knobHeight = Knob::columnHeight(true);
    Knob& knob =
        view.add<Knob>(plugin, knobParam, Rect{rect.x, rect.y + rect.h - knobHeight, rect.w, knobHeight});
    return {&knob, &toggle};
}

} // namespace kit::ui
