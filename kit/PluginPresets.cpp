/*
 * Loads, saves and lists presets by name, drawing on the product's factory presets and the user
 * files. Loading is one edit transaction; saving writes the file before it changes the current
 * name.
 */
#include "kit/Plugin.h"

#include <algorithm>

namespace kit {

bool Plugin::loadPreset(std::string_view name) {
    std::optional<std::string> text;
    for (const FactoryPreset& preset : factoryPresets()) {
        if (preset.name == name) {
            text = preset.state; // the last preset of that name wins
        }
    }
    if (!text) {
        text = presets_.readUserPreset(name);
    }
    if (!text) {
        return false;
    }
    // Opened before readState touches the parameters, and closed below whether or not the text
    // could be read.
    beginEdit();
    std::vector<StateValue> values;
    std::vector<StateText> texts;
    const bool loaded = readState(*text, params_, values, &texts);
    if (loaded) {
        applyExtras(values, texts);
        // Set after applyExtras, so the requested name wins over one stored in the text.
        presetName_ = name;
    }
    endEdit();
    return loaded;
}

bool Plugin::savePreset(std::string_view name) {
    std::string fileName = presetFileName(name);
    // A factory preset's name always loads the factory preset: "load, tweak, Save" must give one that
    // loads back.
    if (std::ranges::any_of(factoryPresets(),
                            [&](const FactoryPreset& preset) { return preset.name == fileName; })) {
        // Saving as "Init" when a factory preset is called "Init" writes "Init (User)".
        fileName += " (User)";
    }
    if (!presets_.writeUserPreset(fileName, presetText())) {
        return false;
    }
    presetName_ = fileName;
    return true;
}

std::vector<std::string> Plugin::presetNames() const {
    std::vector<std::string> names;
    for (const FactoryPreset& preset : factoryPresets()) {
        names.push_back(preset.name);
    }
    for (std::string& name : presets_.userPresetNames()) {
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace kit
