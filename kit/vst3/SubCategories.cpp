/*
 * Turns a plug-in's CLAP feature list into the "|"-joined category text that VST3 uses. One pass
 * over the list settles the main category, and a second looks each feature up in a fixed table and
 * appends its word.
 */
#include "kit/vst3/SubCategories.h"

#include <string_view>

namespace kit::vst3 {
namespace {

struct Word {
    std::string_view feature;
    std::string_view word;
};

// CLAP's feature names and the VST3 word each one stands for.
constexpr Word words[]{
    {"drum", "Drum"},
    {"drum-machine", "Drum"},
    {"synthesizer", "Synth"},
    {"sampler", "Sampler"},
    {"analyzer", "Analyzer"},
    {"filter", "Filter"},
    {"phaser", "Modulation"},
    {"flanger", "Modulation"},
    {"chorus", "Modulation"},
    {"equalizer", "EQ"},
    {"distortion", "Distortion"},
    {"compressor", "Dynamics"},
    {"expander", "Dynamics"},
    {"gate", "Dynamics"},
    {"limiter", "Dynamics"},
    {"transient-shaper", "Dynamics"},
    {"delay", "Delay"},
    {"reverb", "Reverb"},
    {"pitch-shifter", "Pitch Shift"},
    {"restoration", "Restoration"},
    {"mastering", "Mastering"},
    {"utility", "Tools"},
    {"surround", "Surround"},
    {"ambisonic", "Ambisonics"},
};

constexpr std::size_t longest = 127;

} // namespace

std::string subCategories(const char* const* features) {
    bool instrument = false;
    // The whole list is read before any text is made, because "instrument" may stand anywhere in
    // it and yet decides the first word.
    for (const char* const* feature = features; feature != nullptr && *feature != nullptr; ++feature) {
        instrument = instrument || std::string_view(*feature) == "instrument";
    }
    std::string text = instrument ? "Instrument" : "Fx";
    for (const char* const* feature = features; feature != nullptr && *feature != nullptr; ++feature) {
        for (const Word& entry : words) {
            if (entry.feature != *feature) {
                continue;
            }
            // Bars at both ends make the search match whole words only. With "drum" and
            // "drum-machine", the second finds "|Drum|" in "|Instrument|Drum|" and adds nothing.
            const std::string joined = "|" + std::string(text) + "|";
            const std::string item = "|" + std::string(entry.word) + "|";
            // The 1 counts the joining bar. A word that would pass the limit is skipped, but a
            // later, shorter one may still fit.
            if (joined.find(item) == std::string::npos && text.size() + 1 + entry.word.size() <= longest) {
                text += "|";
                text += entry.word;
            }
        }
    }
    return text;
}

} // namespace kit::vst3
