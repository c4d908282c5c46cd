#pragma once

#include "kit/ui/widgets/Control.h"

#include <functional>
#include <string>
#include <string_view>

namespace kit::ui {

/// [main-thread] A rotary control for one continuous parameter: a dial with the value arc and the
/// modulation ring, a value box that a double click opens for typing, and a label below. Dragging up
/// raises the value, the wheel nudges it, a double click on the dial resets it, and a modulation source
/// dropped on it links that source to the parameter.
///
/// A stepped parameter (on/off, choice) shown as a knob keeps what a drag or a wheel turn has not yet made
/// into a whole step, so slow drags still step and every wheel notch moves at least one step.
class Knob : public Control {
public:
    /// The height of a knob's column: dial, value box and label with their gaps.
    [[nodiscard]] static constexpr float columnHeight(bool smallDial) noexcept {
        return smallDial ? 91 : 123;
    }

    Knob(Plugin& owner, ParamId param, Rect bounds, bool useSmallDial = true, std::string fixedLabel = {});

    void draw(NVGcontext* context) override;
    /// While modulated (the modulated position moves), or while the label function's text is not the one
    /// last drawn.
    [[nodiscard]] bool animating() const override;
    void press(Point at, Modifiers modifiers) override;
    void drag(Point at, Modifiers modifiers) override;
    void release() override;
    /// Resets to the default.
    void doubleClick(Point at, Modifiers modifiers) override;
    void wheel(float delta, Modifiers modifiers) override;
    /// Inside the value box as last drawn.
    [[nodiscard]] bool onTextArea(Point at) const override;
    [[nodiscard]] std::string editText() const override;
    /// Text that the entry began with changes nothing; text the plug-in cannot read is ignored.
    void commitText(std::string_view text) override;
    [[nodiscard]] bool acceptsPayload(const DragPayload& payload) const override;
    void dropPayload(const DragPayload& payload) override;

    /// The label function's text when it gives one, else the fixed label, else the parameter's name.
    [[nodiscard]] std::string labelText() const;

    bool smallDial;                       ///< the small dial (every knob of both products) or the large one
    std::string label;                    ///< fixed; may be empty
    std::function<std::string()> labelFn; ///< set by the owner for a label that changes at run time
    std::string shownLabel;               ///< the label drawn in the last frame
    Point lastPoint;                      ///< where the last press or drag step was
    float valueBoxWidth;                  ///< as last drawn

private:
    bool gestureOpen_ = false;      // a press began a gesture that release has not ended
    double carry_ = 0;              // stepped: the normalised movement of a drag not yet made a step
    float wheelCarry_ = 0;          // stepped: wheel notches not yet made a step
    mutable std::string entryText_; // what the last text entry began with
    float drawnLive_ = -1;          // the modulated position as last drawn; -1 before the first frame
    bool drawnModulated_ = false;   // whether the last frame drew a modulation ring

    /// Where the modulation has the knob now (0..1), or -1 when it does not move it.
    [[nodiscard]] float livePosition() const;
};

} // namespace kit::ui
