#pragma once

// What the in-process stress tests need of the one product linked into their program, beyond kit::Plugin:
// each program compiles the side of its own product.

#include "kit/Plugin.h"
#include "kit/Result.h"

#include <filesystem>

namespace qov::varlok {
class Chain;
} // namespace qov::varlok

namespace stress {

/// True in the instrument's program.
bool isInstrument();

/// The product's distortion chain.
qov::varlok::Chain& chainOf(kit::Plugin& plugin);

/// [main-thread] A WAV file as the editor loads one: into the instrument's main sample slot, into the
/// effect's curve slot 2a.
kit::Result<void> loadSampleFile(kit::Plugin& plugin, const std::filesystem::path& path);

/// [main-thread] One edit of what the editor draws on the product itself beyond the curve slots: the
/// instrument's drawn waves; nothing for the effect.
void drawOnProduct(kit::Plugin& plugin, int step);

/// [main-thread] Everything the editor reads while audio runs (meters, scopes, rings, sources, knob
/// positions), summed so that nothing of it is left unread.
double readEditorViews(kit::Plugin& plugin);

} // namespace stress
