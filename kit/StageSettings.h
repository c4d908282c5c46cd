#pragma once

namespace kit::ui {

/// How every stage view looks, kept in the plug-in object. Glow and trails travel in the state text when
/// either differs from its start value; frozen does not.
struct StageSettings {
    static constexpr float initialGlow = 0.5f;
    static constexpr float initialTrails = 0.2f;

    float glow = initialGlow;
    float trails = initialTrails;
    bool frozen = false;
};

} // namespace kit::ui
