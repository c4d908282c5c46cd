#pragma once

#include "kit/StageSettings.h"
#include "kit/ui/Widget.h"

#include <array>
#include <optional>

namespace kit::ui {

/// [main-thread] The three small buttons at a stage's top right corner: Glow (Off, Soft, Bright), Trails
/// (Off, Short, Long), each press one step on, and Freeze. They change how every stage of the plug-in
/// looks, never the sound.
class StageControls : public Widget {
public:
    static constexpr std::array<float, 3> glowSteps{0, 0.5f, 1};
    static constexpr std::array<float, 3> trailSteps{0, 0.2f, 0.7f};

    enum class Button { Glow, Trails, Freeze };

    /// Placed at the top right corner of the stage's rect.
    StageControls(Rect stageRect, StageSettings& settings);

    void draw(NVGcontext* context) override;
    [[nodiscard]] std::optional<Help> help() const override;
    void press(Point at, Modifiers modifiers) override;
    void hover(Point at) override { hoverPoint_ = at; }

    /// The index of the step nearest to the value; a tie goes to the lower step.
    [[nodiscard]] static std::size_t nearestStep(float value, const std::array<float, 3>& steps);

    /// Draws a dark panel behind the buttons.
    bool backed = false;

private:
    [[nodiscard]] Rect buttonRect(Button button) const;
    [[nodiscard]] std::optional<Button> buttonAt(Point at) const;
    /// Under the pointer.
    [[nodiscard]] bool isHot(Button button) const;
    void drawGlow(NVGcontext* context, Point centre, std::size_t step) const;
    void drawTrails(NVGcontext* context, Point centre, std::size_t step) const;
    void drawFreeze(NVGcontext* context, Point centre) const;
    void drawHint(NVGcontext* context, Button button, std::size_t glow, std::size_t trails) const;

    StageSettings* settings_;
    Point hoverPoint_;
};

} // namespace kit::ui
