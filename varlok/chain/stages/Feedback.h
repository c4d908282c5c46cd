#pragma once

#include "kit/dsp/Float4.h"
#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/stages/DelayLine.h"
#include "varlok/chain/stages/NoteTuning.h"

#include <cstddef>

namespace qov::varlok {

/// What the chain hands the feedback loop; fractions are 0..1.
struct FeedbackSettings {
    bool on = false;
    NoteTuning tuning;
    float amount = 0.5f; ///< how long the note rings, 0..1
    float driveDb = 0;   ///< into the loop's tanh, 0..24
    float dampingHz = 8000;
    float tone = 0; ///< -1 keeps the ringing below 1 kHz, +1 only what lies above
    float mix = 1;  ///< of the ringing added to the dry signal, which always stays whole
};

/// A resonator whose loop is exactly one period of the tuned note long: the input feeds a delay line whose
/// output is damped by a one-pole low-pass, bent by tanh and scaled by the amount before it returns to the
/// line. The line's delay is the period minus the damping filter's phase delay at the note, so the loop
/// stays in tune however dark the damping. The tanh holds the loop below the amount, so it never runs away.
/// The ringing is split at 1 kHz for the tone and added to the dry signal.
class Feedback {
public:
    /// [main-thread] Sizes both lines for one period at 20 Hz; the only allocation.
    void prepare(double sampleRateHz);

    /// [audio-thread] Takes the settings at once and starts from silence.
    void applySnap(const FeedbackSettings& settings) noexcept;

    /// [audio-thread] Takes the settings as targets that the stage glides to.
    void apply(const FeedbackSettings& settings) noexcept;

    /// [audio-thread] A played key; with Follow on the tuning glides to it over 10 ms.
    void noteOn(float key) noexcept;

    /// [audio-thread] In place, any count. Off and faded out, it passes the samples and costs nothing.
    void process(float* left, float* right, std::size_t count) noexcept;

    /// The frequency the loop is tuned to now.
    [[nodiscard]] double tunedHz() const noexcept { return tunedHz_; }

private:
    using Float4 = kit::dsp::Float4;

    /// The per-sample constants of the loop while no setting moves, in every lane.
    struct Loop {
        Float4 damping;        ///< one-pole coefficient m
        Float4 drive;          ///< gain k before the tanh
        Float4 amountPerDrive; ///< amount / k after it
        Float4 split;          ///< the 1 kHz one-pole's coefficient
        Float4 highGain;       ///< tone weights of the parts above and below 1 kHz
        Float4 lowGain;
        Float4 wet; ///< on weight * mix
    };

    /// One frame through the loop, the channels in lanes 0 and 1.
    Float4 run(Float4 x, const Loop& loop) noexcept;
    /// `count` frames with the settings where they are.
    void runFrames(float* left, float* right, std::size_t count) noexcept;
    void takeTargets(const FeedbackSettings& settings) noexcept;
    void retune() noexcept;
    void clear() noexcept;
    [[nodiscard]] bool gliding() const noexcept;
    [[nodiscard]] Loop loop() const noexcept;

    DelayLine line_;
    Float4 dampingMemory_; ///< per channel
    Float4 splitMemory_;
    double sampleRateHz_ = 48000;
    double tunedHz_ = 55;
    float dampingCoefficient_ = 0;
    float driveGain_ = 1;
    float splitCoefficient_ = 0;
    bool cleared_ = true;
    NoteGlide pitch_;
    SmoothedValue dampingHz_;
    SmoothedValue amount_;
    SmoothedValue driveDb_;
    SmoothedValue tone_;
    SmoothedValue mix_;
    SmoothedValue onWeight_;
};

} // namespace qov::varlok
