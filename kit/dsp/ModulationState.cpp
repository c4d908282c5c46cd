// The modulation's entries in the state text.

#include "kit/NumberText.h"
#include "kit/dsp/Modulation.h"

namespace kit {
namespace {

constexpr std::string_view matrixKey = "mod";
constexpr std::array<std::string_view, Modulation::lfoCount> lfoShapeKeys{"mod.lfo1", "mod.lfo2"};

} // namespace

std::string macroNameKey(std::int32_t macro) {
    return formatNumber("macro.%.0f.name", macro + 1.0);
}

std::string macroLabel(const Modulation& modulation, std::int32_t macro) {
    const std::string_view name = modulation.macroName(macro);
    return name.empty() ? formatNumber("M%.0f", macro + 1.0) : std::string(name);
}

void Modulation::saveState(std::vector<StateText>& texts) const {
    texts.push_back({std::string(matrixKey), matrix_.toText(targets_)});
    for (std::size_t i = 0; i < lfoCount; ++i) {
        texts.push_back({std::string(lfoShapeKeys[i]), lfoShapes_[i].toText()});
    }
    // An unnamed macro gets no entry; loadState clears the names first, so it comes back unnamed.
    for (std::int32_t i = 0; i < macroCount(); ++i) {
        if (!macroName(i).empty()) {
            texts.push_back({macroNameKey(i), std::string(macroName(i))});
        }
    }
}

// Everything is reset before the entries are read, so whatever the texts leave out ends at its
// default rather than keeping the previous state.
void Modulation::loadState(const std::vector<StateText>& texts) {
    matrix_.clear();
    for (std::size_t i = 0; i < lfoCount; ++i) {
        setLfoShape(i, Shape{});
    }
    for (std::string& name : macroNames_) {
        name.clear();
    }
    // Built once here, so that the search below doesn't format every key again for each entry.
    std::array<std::string, maxMacros> nameKeys;
    for (std::int32_t i = 0; i < macroCount(); ++i) {
        nameKeys[static_cast<std::size_t>(i)] = macroNameKey(i);
    }

    for (const StateText& entry : texts) {
        if (entry.key == matrixKey) {
            matrix_.parse(entry.text, targets_);
        } else if (entry.key == lfoShapeKeys[0] || entry.key == lfoShapeKeys[1]) {
            Shape shape;
            // A shape text that fails to parse leaves the default shape set above.
            if (shape.parse(entry.text)) {
                setLfoShape(entry.key.back() == '1' ? 0 : 1, shape);
            }
        } else {
            // Only existing macros are compared: with four macros, "macro.5.name" matches nothing
            // and is ignored.
            for (std::int32_t i = 0; i < macroCount(); ++i) {
                if (entry.key == nameKeys[static_cast<std::size_t>(i)]) {
                    setMacroName(i, entry.text);
                }
            }
        }
    }
    // Published once, after all entries, so the audio thread gets the finished matrix and no
    // half-loaded one.
    publishMatrix();
}

} // namespace kit
