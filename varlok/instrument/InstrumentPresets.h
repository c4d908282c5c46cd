#pragma once

// The instrument's 50 factory presets: each a category template with a few changes, built in code on
// first use and kept as complete state texts.

#include "kit/PresetStore.h"
#include "kit/dsp/Shape.h"
#include "varlok/instrument/PresetRecord.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace qov::varlok {

inline constexpr std::size_t instrumentPresetCount = 50;

/// [any-thread] The presets in browser order (Hardtekk 10, Hardcore 8, Gabber 9, Hardstyle 8, Industrial 8,
/// Subtle 7), built once by whichever caller comes first and kept until the module unloads.
std::span<const kit::FactoryPreset> instrumentPresets();

/// [main-thread] Builds the list afresh: each preset's template, its changes, its state text.
[[nodiscard]] std::vector<kit::FactoryPreset> buildFactoryPresets();

/// The category templates: the baseline under the preset's name, with the category's sound and macros.
[[nodiscard]] PresetRecord hardtekkPreset(std::string name);
[[nodiscard]] PresetRecord hardcorePreset(std::string name);
[[nodiscard]] PresetRecord gabberPreset(std::string name);
[[nodiscard]] PresetRecord hardstylePreset(std::string name);
[[nodiscard]] PresetRecord industrialPreset(std::string name);
[[nodiscard]] PresetRecord subtlePreset(std::string name);

/// The macros, the same wherever a template uses them.
[[nodiscard]] MacroDef macroClick();
[[nodiscard]] MacroDef macroCrush();
[[nodiscard]] MacroDef macroDrive();
[[nodiscard]] MacroDef macroGlide();
[[nodiscard]] MacroDef macroGrit();
[[nodiscard]] MacroDef macroNoise();
[[nodiscard]] MacroDef macroOffbeat();
[[nodiscard]] MacroDef macroPitch();
[[nodiscard]] MacroDef macroPunch();
[[nodiscard]] MacroDef macroRing();
[[nodiscard]] MacroDef macroScoop();
[[nodiscard]] MacroDef macroScreech();
[[nodiscard]] MacroDef macroSub();
[[nodiscard]] MacroDef macroTail();

/// Drawn oscillator waves: a sine-like hump with a sharp spike in the middle, and a hollow woodblock tok.
[[nodiscard]] kit::Shape spikeWave();
[[nodiscard]] kit::Shape tokWave();

} // namespace qov::varlok
