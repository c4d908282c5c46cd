#pragma once

#include "kit/ui/Widget.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kit {
class Plugin;
class Modulation;
} // namespace kit

namespace kit::ui {

/// [main-thread] A key for one modulation source (LFO 1, LFO 2, Env, Vel, Note) or one macro, to drag onto a
/// knob to link it. Its LED shows the source above half way, or the macro turned up. Without a modulation
/// engine it draws nothing and offers nothing.
class ModSourceKey : public Widget {
public:
    /// Tells the constructors apart: a source number 0..4, or a macro's index.
    struct Source {
        std::int32_t number = 0;
    };
    struct Macro {
        std::int32_t index = 0;
    };

    ModSourceKey(Plugin& plugin, Rect bounds, Source source);
    ModSourceKey(Plugin& plugin, Rect bounds, Macro macro);
    ~ModSourceKey() override;

    void draw(NVGcontext* context) override;
    void tick(double dt) override;
    [[nodiscard]] bool animating() const override;
    [[nodiscard]] std::optional<Help> help() const override;
    [[nodiscard]] std::optional<DragPayload> dragPayload() const override;

    [[nodiscard]] const std::string& label() const noexcept { return label_; }
    /// The LED as the last tick saw it.
    [[nodiscard]] bool active() const noexcept { return active_; }

private:
    [[nodiscard]] bool activeNow() const;
    [[nodiscard]] std::string labelNow() const;

    Plugin& plugin_;
    Modulation* modulation_;
    std::int32_t source_ = 0;
    bool isSource_ = true;
    std::int32_t macro_ = -1;
    std::string label_;
    bool active_ = false;
};

} // namespace kit::ui
