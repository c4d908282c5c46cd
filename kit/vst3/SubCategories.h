#pragma once

#include <string>

namespace kit::vst3 {

/// The VST3 sub-categories for a CLAP descriptor's features (a null-terminated list, which may be null):
/// the main category first ("Instrument", else "Fx"), then the other words that the features map to, in
/// the features' order and each once, joined by "|". Features without a VST3 word (such as "stereo") add
/// nothing. At most 127 characters, cut at a word.
std::string subCategories(const char* const* features);

} // namespace kit::vst3
