#pragma once

#include "kit/ui/Widget.h"

#include <array>
#include <atomic>
#include <string>

namespace kit::ui {

/// [main-thread] A segmented stereo peak meter: two columns that show a peak at once and fall at 24 dB a
/// second, a hold segment that stays 1.5 seconds before it falls at the same rate, and the held peak as a
/// number. The audio thread raises each channel's peak word; every frame the meter takes it with one atomic
/// exchange against 0, so no peak is lost, at worst it shows one frame late.
class Meter : public Widget {
public:
    /// Where the segments go, shared by the meters and the scale between them.
    struct Layout {
        int segments = 24;
        float segmentSize = 4; ///< the height of one segment; segments are 2 units apart
        /// Compact: a 4-unit top margin, the number below the column and no label. Otherwise a 14-unit top
        /// margin holding the number, and the label below.
        bool compact = false;

        /// The layout with its segments as high as fit in that height, and at least 1 unit high.
        [[nodiscard]] static Layout fit(Layout layout, float height) noexcept;
        [[nodiscard]] float top() const noexcept { return compact ? 4.0f : 14.0f; }
        /// The height of one column of segments.
        [[nodiscard]] float columnHeight() const noexcept;
        /// The margins and the columns.
        [[nodiscard]] float panelHeight() const noexcept { return columnHeight() + top() + 4; }
        /// With room for the label.
        [[nodiscard]] float meterHeight() const noexcept { return panelHeight() + 14; }
    };

    /// One channel's read-out. The peak word is the chain's: the linear peak since it was last taken.
    struct Channel {
        std::atomic<float>* peak = nullptr;
        float level = -60;   ///< dB, what the bar shows
        float hold = -60;    ///< dB, the held peak
        double holdTime = 0; ///< seconds since the hold was last raised
    };

    /// The peak words are not owned and must outlive the meter; a null one reads as silence.
    Meter(Rect bounds, std::string name, std::atomic<float>* leftPeak, std::atomic<float>* rightPeak,
          Layout segments);

    void draw(NVGcontext* context) override;
    void tick(double dt) override;
    [[nodiscard]] bool animating() const override;
    [[nodiscard]] std::optional<Help> help() const override;
    [[nodiscard]] bool takesPointer() const override { return false; }

    std::string label;
    std::array<Channel, 2> channels; ///< left, right
    Layout layout;
};

} // namespace kit::ui
