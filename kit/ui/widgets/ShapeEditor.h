#pragma once

#include "kit/StageSettings.h"
#include "kit/ui/Widget.h"
#include "kit/ui/widgets/ShapeAccess.h"

#include <cstdint>
#include <optional>

namespace kit::ui {

/// [main-thread] Edits a shape by hand. In Curve mode: drag a point, press elsewhere for a new one (dragged
/// at once), double-click a point to remove it, drag a segment's ring up or down to bend it, double-click a
/// ring to straighten it; with freehand drawing on, a drag draws the curve. In Steps mode a drag paints the
/// steps it crosses. The shape is read afresh through the access every frame; nothing is copied.
///
/// Shape x and y run 0..1 left to right and bottom to top over the rect.
class ShapeEditor : public Widget {
public:
    /// The pointer must move this much of the width before a freehand stroke adds a point, so that even a
    /// slow stroke across the whole width stays within the shape's points.
    static constexpr float freehandStep = 1.0f / 120;
    /// How near a point or ring the pointer must be to take it, in editor units.
    static constexpr float hitDistance = 9;

    ShapeEditor(Rect bounds, ShapeAccess access, const StageSettings& settings);

    void draw(NVGcontext* context) override;
    [[nodiscard]] std::optional<Help> help() const override;
    void press(Point at, Modifiers modifiers) override;
    void drag(Point at, Modifiers modifiers) override;
    void release() override;
    void doubleClick(Point at, Modifiers modifiers) override;
    void hover(Point at) override { hoverPoint_ = at; }

private:
    enum class DragMode : std::uint8_t { None, MovePoint, Bend, Freehand, Paint };

    [[nodiscard]] Shape& shape() const { return access_.shape(); }
    /// The pointer in shape units, limited to 0..1.
    [[nodiscard]] Point toShape(Point at) const;
    [[nodiscard]] Point toScreen(float sx, float sy) const;
    [[nodiscard]] std::optional<std::size_t> pointAt(Point at) const;
    /// The segment whose ring (at its middle x, on the shape) is under the pointer.
    [[nodiscard]] std::optional<std::size_t> ringAt(Point at) const;
    /// Paints the step under the pointer; a continuing drag also paints the steps it passed over since the
    /// last one, at the heights along its way.
    void paint(Point at, bool continuing);
    /// The outline as one open path, left to right.
    void outline(NVGcontext* context, bool closeAlongTop) const;

    ShapeAccess access_;
    const StageSettings* settings_;
    DragMode dragMode_ = DragMode::None;
    std::size_t dragIndex_ = 0;
    float dragStartY_ = 0;
    float dragStartTension_ = 0;
    float lastDrawX_ = 0;
    Point lastPaint_; // shape units
    Point hoverPoint_;
};

} // namespace kit::ui
