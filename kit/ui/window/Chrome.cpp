#include "kit/ui/window/Chrome.h"

// The header, the preset bar and the preset browser are not written yet: until they are, the window adds
// nothing around the product's widgets.

namespace kit::ui {

void addHeader(View&, Plugin&, Rect) {}

void addPresetBar(View&, Plugin&, BrowserState&, Rect) {}

void addPresetBrowser(View&, Plugin&, BrowserState&, Rect) {}

} // namespace kit::ui
