/*
 * Creates the window's own widgets in the view, so that Window::rebuild needs none of their
 * headers; the BrowserState is passed in by reference and belongs to the caller.
 */
#include "kit/ui/window/Chrome.h"

#include "kit/ui/View.h"
#include "kit/ui/widgets/Header.h"
#include "kit/ui/widgets/PresetBar.h"
#include "kit/ui/widgets/PresetBrowser.h"

namespace kit::ui {

void addHeader(View& view, Plugin& plugin, Rect rect) {
    view.add<Header>(plugin, view, rect);
}

void addPresetBar(View& view, Plugin& plugin, BrowserState& browser, Rect rect) {
    view.add<PresetBar>(plugin, view, rect, browser);
}

void addPresetBrowser(View& view, Plugin& plugin, BrowserState& browser, Rect rect) {
    view.add<PresetBrowser>(plugin, view, rect, browser);
}

} // namespace kit::ui
