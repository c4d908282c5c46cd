#pragma once

#include <cmath>

namespace qov::varlok {

/// A setting that glides to its target: each step moves it by (target - current) * coefficient, and it lands
/// on the target once the distance is below 0.0001 or a step no longer changes it (in float a step can
/// round to nothing long before that, which would leave the value short of its target for ever).
struct SmoothedValue {
    static constexpr float arrival = 0.0001f;

    float coefficient = 1;
    float current = 0;
    float target = 0;

    /// The coefficient that glides over `timeMs` at `sampleRateHz`: 1 - exp(-1000 / (ms * rate)).
    static float coefficientFor(double timeMs, double sampleRateHz) noexcept {
        return static_cast<float>(1.0 - std::exp(-1000.0 / (timeMs * sampleRateHz)));
    }

    void prepare(double timeMs, double sampleRateHz) noexcept {
        coefficient = coefficientFor(timeMs, sampleRateHz);
    }
    void jump(float value) noexcept { current = target = value; }
    [[nodiscard]] bool settled() const noexcept { return current == target; }

    /// One step; returns the new current value.
    float step() noexcept {
        if (current != target) {
            const float next = current + (target - current) * coefficient;
            current = (std::abs(target - next) < arrival || next == current) ? target : next;
        }
        return current;
    }
};

} // namespace qov::varlok
