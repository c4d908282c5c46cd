// The instrument's side of the in-process stress tests.

#include "tests/stress/inprocess/EditorViews.h"
#include "tests/stress/inprocess/ProductSide.h"
#include "varlok/instrument/Varlok.h"

namespace stress {
namespace {

// The cast is unchecked, so the plug-in passed in has to be a Varlok.
qov::Varlok& instrumentOf(kit::Plugin& plugin) {
    return static_cast<qov::Varlok&>(plugin);
}

} // namespace

bool isInstrument() {
    return true;
}

qov::varlok::Chain& chainOf(kit::Plugin& plugin) {
    return instrumentOf(plugin).chain();
}

kit::Result<void> loadSampleFile(kit::Plugin& plugin, const std::filesystem::path& path) {
    // Only the Main half gets the file.
    return instrumentOf(plugin).sampleSlot(qov::varlok::Half::Main).loadFile(path);
}

void drawOnProduct(kit::Plugin& plugin, int step) {
    qov::Varlok& varlok = instrumentOf(plugin);
    const auto half = step % 2 == 0 ? qov::varlok::Half::Main : qov::varlok::Half::Offbeat;
    kit::Shape& wave = varlok.wave(half);
    // Step 13 draws on Offbeat, with 0.1, 0.2 + 0.05 * 3 = 0.35 and 0.1 * 4 = 0.4. The second
    // value runs from 0.2 to 0.65 and so stays above the first.
    wave.removePointsBetween(0.1f, 0.2f + 0.05f * static_cast<float>(step % 10),
                             0.1f * static_cast<float>(step % 9));
    // Comes after the edit and names the same half, so what is published includes the new points.
    varlok.publishWave(half);
}

double readEditorViews(kit::Plugin& plugin) {
    qov::Varlok& varlok = instrumentOf(plugin);
    // Adds the instrument's own output scope to the views that both products share.
    return readChainViews(varlok.chain(), *varlok.modulation()) + latestColumn(varlok.outputScope());
}

} // namespace stress
