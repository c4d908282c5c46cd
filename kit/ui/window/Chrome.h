#pragma once

#include "kit/Geometry.h"
#include "kit/ui/BrowserState.h"

namespace kit {
class Plugin;
}

namespace kit::ui {

class View;

// The widgets that the window adds around the product's own at every rebuild: the header above everything,
// the preset bar in it, and the preset browser over everything (the last two only for a plug-in with
// factory presets).

void addHeader(View& view, Plugin& plugin, Rect rect);
void addPresetBar(View& view, Plugin& plugin, BrowserState& browser, Rect rect);
void addPresetBrowser(View& view, Plugin& plugin, BrowserState& browser, Rect rect);

} // namespace kit::ui
