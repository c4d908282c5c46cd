#pragma once

#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/stages/DelayLine.h"
#include "varlok/chain/stages/NoteTuning.h"

#include <cstddef>

namespace qov::varlok {

/// What the chain hands the comb filter.
struct CombSettings {
    bool on = false;
    NoteTuning tuning;
    float resonance = 0.8f; ///< 0..0.99
    bool negative = false;  ///< flips the loop's sign
    float mix = 1;          ///< 0..1
};

/// A feedback comb filter one period of the tuned note long: y = g * polarity * (y delayed) + (1 - g) * x.
/// With positive polarity it resonates at the note and all its multiples, each peak at unity gain; negative
/// polarity moves the peaks to the odd multiples of half the note, an octave lower and hollow. The line's
/// allpass is made exact at the lowest peak, so that peak sits on the note in either polarity. A soft limit
/// below 4 in the loop keeps even the highest resonance bounded.
class Comb {
public:
    /// [main-thread] Sizes both lines for one period at 20 Hz; the only allocation.
    void prepare(double sampleRateHz);

    /// [audio-thread] Takes the settings at once and starts from silence.
    void applySnap(const CombSettings& settings) noexcept;

    /// [audio-thread] Takes the settings as targets that the stage glides to.
    void apply(const CombSettings& settings) noexcept;

    /// [audio-thread] A played key; with Follow on the tuning glides to it over 10 ms.
    void noteOn(float key) noexcept;

    /// [audio-thread] In place, any count. Off and faded out, it passes the samples and costs nothing.
    void process(float* left, float* right, std::size_t count) noexcept;

    /// The frequency the loop is tuned to now (the lowest peak is half of it with negative polarity).
    [[nodiscard]] double tunedHz() const noexcept { return tunedHz_; }

private:
    void takeTargets(const CombSettings& settings) noexcept;
    void retune() noexcept;
    void clear() noexcept;
    /// `count` samples with the glides where they are.
    void filter(float* left, float* right, std::size_t count) noexcept;

    DelayLine line_;
    double sampleRateHz_ = 48000;
    double tunedHz_ = 55;
    bool cleared_ = true;
    bool negative_ = false; ///< the polarity that the lines' tuning was made for
    NoteGlide pitch_;
    SmoothedValue resonance_;
    SmoothedValue polarity_; ///< -1 or +1, crossing between them when flipped
    SmoothedValue mix_;
    SmoothedValue onWeight_;
};

} // namespace qov::varlok
