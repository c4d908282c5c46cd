#pragma once

#include "kit/StageSettings.h"
#include "kit/ui/Offscreen.h"
#include "kit/ui/Widget.h"
#include "kit/ui/widgets/Trace.h"

#include <memory>
#include <utility>
#include <vector>

namespace kit::ui {

class View;

/// [main-thread] The editor's scope panel: a dark rectangle in which its traces draw, over a trail layer in
/// which what moved fades out slowly. The layer is borrowed from the view's pool, so a rebuilt page draws
/// on into the same trails. It never takes the pointer: widgets laid over it do.
class Stage : public Widget {
public:
    Stage(View& view, Rect bounds, StageSettings& settings);

    /// Makes a trace in place and appends it; traces draw in the order added.
    template <class T, class... Args> T& add(Args&&... args) {
        auto trace = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *trace;
        traces_.push_back(std::move(trace));
        return added;
    }

    void prepare(NVGcontext* context, float scale, double dt) override;
    void draw(NVGcontext* context) override;
    [[nodiscard]] bool animating() const override;
    [[nodiscard]] bool takesPointer() const override { return false; }
    [[nodiscard]] std::optional<Help> help() const override;

    /// The fade amount that has built up since the last fade, 1 without trails.
    [[nodiscard]] static double fadeAmount(double elapsedSeconds, float trails);

private:
    [[nodiscard]] bool anyActivity() const;

    Offscreen* layer_;
    StageSettings* settings_;
    std::vector<std::unique_ptr<Trace>> traces_;
    double elapsed_ = 0; // seconds since the trail layer was last faded
    double linger_ = 0;  // seconds of redrawing left after the traces went quiet
};

} // namespace kit::ui
