// The effect's side of the in-process stress tests.

#include "tests/stress/inprocess/EditorViews.h"
#include "tests/stress/inprocess/ProductSide.h"
#include "varlok/chain/curves/CurveFile.h"
#include "varlok/effect/VarlokFx.h"

namespace stress {
namespace {

// The cast is unchecked, so the plug-in passed in has to be a VarlokFx.
qov::VarlokFx& effectOf(kit::Plugin& plugin) {
    return static_cast<qov::VarlokFx&>(plugin);
}

} // namespace

bool isInstrument() {
    return false;
}

qov::varlok::Chain& chainOf(kit::Plugin& plugin) {
    return effectOf(plugin).chain();
}

kit::Result<void> loadSampleFile(kit::Plugin& plugin, const std::filesystem::path& path) {
    qov::VarlokFx& fx = effectOf(plugin);
    // For the effect the file is a curve that goes into the chain's curve slots, so the path
    // should name a curve and not a sound.
    return qov::varlok::loadCurveFile(fx, fx.chain().curveSlots(), 1, 0, path);
}

// Does nothing, so callers need not ask isInstrument() first.
void drawOnProduct(kit::Plugin&, int) {}

double readEditorViews(kit::Plugin& plugin) {
    qov::VarlokFx& fx = effectOf(plugin);
    return readChainViews(fx.chain(), *fx.modulation());
}

} // namespace stress
