/*
 * Sweeps a chain of allpasses or a short delay with a sine LFO and mixes the result with the dry
 * signal. Settings arrive as targets; process() steps the glides frame by frame while one of them
 * moves and gives run() the rest of the block once they rest. run() turns the LFO phase into a
 * coefficient or a delay through sweepTo(), then sends each frame through phase() or flange().
 * Outside applySnap(), mode and stage count change only at fade weight 0, where clear() empties
 * the memories.
 */
#include "varlok/chain/stages/Phaser.h"

#include "kit/dsp/FastMath.h"
#include "kit/dsp/NoteValue.h"
#include "varlok/chain/stages/SettingLimits.h"
#include "varlok/chain/stages/SoftKnee.h"
#include "varlok/chain/stages/ZeroNonFinite.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace qov::varlok {

namespace {

constexpr double settingGlideMs = 20;
constexpr double sweepGlideMs = 50; // centre and delay
constexpr double onGlideMs = 10;
// Matches the upper limit of delayMs in takeSettings(), as the 4 below matches the flanger's 2^2
// in run(). prepare() sizes the buffers from both, so they have to change together.
constexpr double longestDelayMs = 10;
constexpr double longestSweep = 4; // the flanger's delay at full depth, either way
constexpr float feedbackLimit = 2; // what the fed-back value stays below

double wrapTurns(double turns) noexcept {
    return turns >= 1 ? turns - std::floor(turns) : turns;
}

} // namespace

Phaser::Phaser() {
    allocate(8);
}

// The length has to be a power of two so that `& mask_` wraps an index: 8 gives mask 7, and index
// 9 lands on 1.
void Phaser::allocate(std::size_t length) {
    leftBuffer_.assign(length, 0.0f);
    rightBuffer_.assign(length, 0.0f);
    mask_ = length - 1;
    clear();
}

void Phaser::prepare(double sampleRateHz) {
    sampleRateHz_ = sampleRateHz;
    hzToTurns_ = static_cast<float>(1 / sampleRateHz);
    highestCornerHz_ = static_cast<float>(0.45 * sampleRateHz);
    samplesPerMs_ = static_cast<float>(sampleRateHz / 1000);
    // At 48 kHz this is 4 * 10 * 48 = 1920 samples, and with the 4 spare ones the buffer becomes
    // 2048 long.
    const auto longest =
        static_cast<std::size_t>(std::ceil(longestSweep * longestDelayMs * sampleRateHz / 1000));
    allocate(std::bit_ceil(longest + 4)); // the smallest power of two above longest + 3
    depth_.prepare(settingGlideMs, sampleRateHz);
    feedback_.prepare(settingGlideMs, sampleRateHz);
    centreHz_.prepare(sweepGlideMs, sampleRateHz);
    delayMs_.prepare(sweepGlideMs, sampleRateHz);
    spread_.prepare(settingGlideMs, sampleRateHz);
    mix_.prepare(settingGlideMs, sampleRateHz);
    onWeight_.prepare(onGlideMs, sampleRateHz);
}

void Phaser::takeSettings(const PhaserSettings& settings, const kit::Transport& transport) noexcept {
    on_ = settings.on;
    modeWanted_ = settings.mode == PhaserSettings::Flanger ? PhaserSettings::Flanger : PhaserSettings::Phaser;
    stagesWanted_ = std::clamp<std::size_t>(settings.stages, 4, mostStages);
    depth_.target = limitSetting(settings.depth, 0.0f, 1.0f, depth_.target);
    feedback_.target = limitSetting(settings.feedback, -0.95f, 0.95f, feedback_.target);
    centreHz_.target = limitSetting(settings.centreHz, 40.0f, 12000.0f, centreHz_.target);
    delayMs_.target = limitSetting(settings.delayMs, 0.2f, 10.0f, delayMs_.target);
    spread_.target = limitSetting(settings.spread, 0.0f, 1.0f, spread_.target);
    mix_.target = limitSetting(settings.mix, 0.0f, 1.0f, mix_.target);

    const double beats = kit::noteValueBeats(settings.rate);
    double cyclesPerSample = 0;
    if (beats > 0) {
        // The phase is the fraction of the current cycle: song position 5 with 4 beats per cycle
        // gives 1.25, so 0.25. While the transport is stopped, the phase runs on from where it
        // was.
        const double position = transport.songPosition / beats;
        if (transport.playing && std::isfinite(position)) {
            const double fraction = position - std::floor(position);
            lfoPhase_ = fraction < 1 ? fraction : 0; // a tiny negative position rounds up to 1
        }
        cyclesPerSample = transport.tempo / 60 / beats / sampleRateHz_;
    } else {
        cyclesPerSample = settings.rateHz / sampleRateHz_;
    }
    lfoIncrement_ = cyclesPerSample > 0 ? std::min(cyclesPerSample, 1.0) : 0; // also when not a number
}

void Phaser::apply(const PhaserSettings& settings, const kit::Transport& transport) noexcept {
    takeSettings(settings, transport);
}

void Phaser::applySnap(const PhaserSettings& settings, const kit::Transport& transport) noexcept {
    takeSettings(settings, transport);
    modeNow_ = modeWanted_;
    stagesNow_ = stagesWanted_;
    for (SmoothedValue* glide : {&depth_, &feedback_, &centreHz_, &delayMs_, &spread_, &mix_}) {
        glide->jump(glide->target);
    }
    // takeSettings() leaves the weight alone because process() sets its target; the jump here
    // skips the fade.
    onWeight_.jump(on_ ? 1.0f : 0.0f);
    clear();
}

void Phaser::clear() noexcept {
    states_.fill(Float4());
    feedbackMemory_ = Float4();
    std::fill(leftBuffer_.begin(), leftBuffer_.end(), 0.0f);
    std::fill(rightBuffer_.begin(), rightBuffer_.end(), 0.0f);
    writeIndex_ = 0;
    cleared_ = true;
}

bool Phaser::gliding() const noexcept {
    return !(depth_.settled() && feedback_.settled() && centreHz_.settled() && delayMs_.settled() &&
             spread_.settled() && mix_.settled() && onWeight_.settled());
}

Phaser::Frame Phaser::frame() const noexcept {
    return {.depth = depth_.current,
            .feedback = feedback_.current,
            .centreHz = centreHz_.current,
            .delayMs = delayMs_.current,
            .spread = spread_.current,
            .wet = onWeight_.current * mix_.current};
}

kit::dsp::Float4 Phaser::sweepTo(Float4 sweep, const Frame& frame) const noexcept {
    if (modeNow_ == PhaserSettings::Flanger) {
        // The cubic reads one sample newer and two older than the whole delay. The limit of 2
        // keeps the newest at least 1 back, already written, and mask_ - 2 keeps the oldest at
        // most mask_ back, inside the ring.
        return min(max(Float4(frame.delayMs) * sweep * Float4(samplesPerMs_), Float4(2.0f)),
                   Float4(static_cast<float>(mask_ - 2)));
    }
    const Float4 cornerHz = min(max(Float4(frame.centreHz) * sweep, Float4(20.0f)), Float4(highestCornerHz_));
    // a = (t - 1) / (t + 1) with t = tan(pi fc / rate), written with the double angle so that it needs no
    // tangent: (sin - cos) / (sin + cos) = -cos(2 theta) / (1 + sin(2 theta)).
    const Float4 turns = cornerHz * Float4(hzToTurns_);
    // The corner stays below half a turn, where the sine is positive, so the divisor cannot reach
    // 0. The coefficient is 0 at a quarter of the rate and about 0.73 at the upper limit of 0.45.
    return (Float4() - kit::dsp::cosTurns(turns)) / (Float4(1.0f) + kit::dsp::sinTurns(turns));
}

kit::dsp::Float4 Phaser::phase(Float4 x, Float4 a, float feedback) noexcept {
    // The memory holds the previous frame's output, which puts one sample of delay into the
    // feedback loop.
    Float4 v = x + Float4(feedback) * feedbackMemory_;
    for (std::size_t k = 0; k < stagesNow_; ++k) {
        // Each stage is the allpass (a + z^-1) / (1 + a z^-1) with a single memory. The memory's
        // update needs both the old v and y, so v is replaced last.
        const Float4 y = a * v + states_[k];
        states_[k] = v - a * y;
        v = y;
    }
    return v;
}

float Phaser::flangeChannel(std::vector<float>& buffer, float in, float delay) const noexcept {
    const auto whole = static_cast<std::size_t>(delay);
    const float t = delay - static_cast<float>(whole);
    // This may wrap below zero, and the mask brings it back: 1 - 3 = -2, which `& 7` turns into 6.
    const std::size_t back = writeIndex_ - whole;
    const float y0 = buffer[(back + 1) & mask_];
    const float y1 = buffer[back & mask_];
    const float y2 = buffer[(back - 1) & mask_];
    const float y3 = buffer[(back - 2) & mask_];
    buffer[writeIndex_] = in;
    // Catmull-Rom through y1 (at t = 0) and y2 (at t = 1).
    const float c1 = (y2 - y0) * 0.5f;
    const float c2 = y0 - 2.5f * y1 + 2 * y2 - y3 * 0.5f;
    const float c3 = 1.5f * (y1 - y2) + (y3 - y0) * 0.5f;
    return ((c3 * t + c2) * t + c1) * t + y1;
}

kit::dsp::Float4 Phaser::flange(Float4 x, Float4 delays, float feedback) noexcept {
    float delay[4], in[4];
    delays.store(delay);
    (x + Float4(feedback) * feedbackMemory_).store(in);
    return {flangeChannel(leftBuffer_, in[0], delay[0]), flangeChannel(rightBuffer_, in[1], delay[1]), 0, 0};
}

template <std::int32_t mode>
void Phaser::run(float* left, float* right, std::size_t count, const Frame& frame) noexcept {
    // Has to come before the loop: the allpasses and the feedback are recursive, so a NaN that got
    // in would keep circulating.
    zeroNonFinite(left, right, count);
    const double spreadTurns = 0.5 * static_cast<double>(frame.spread);
    // 2^(3 depth s) sweeps the corner three octaves either way, 2^(2 depth s) the delay two.
    const Float4 octaves(mode == PhaserSettings::Flanger ? 2 * frame.depth : 3 * frame.depth);
    const Float4 wet(frame.wet);
    // The LFO and what it sweeps for two frames at once: left and right of frame i in lanes 0 and 1, of
    // frame i + 1 in lanes 2 and 3.
    for (std::size_t i = 0; i < count; i += 2) {
        const bool pair = i + 1 < count;
        const double p0 = lfoPhase_;
        const double p1 = wrapTurns(p0 + lfoIncrement_);
        // With an odd count the last pass holds one frame, so the phase moves by one increment
        // only. process() relies on this when it sends single frames during a glide.
        lfoPhase_ = pair ? wrapTurns(p1 + lfoIncrement_) : p1;
        const Float4 turns(static_cast<float>(p0), static_cast<float>(wrapTurns(p0 + spreadTurns)),
                           static_cast<float>(p1), static_cast<float>(wrapTurns(p1 + spreadTurns)));
        float swept[6]{}; // frame i + 1 comes into lanes 0 and 1 by loading from its third float
        // At depth 1 the Phaser's factor runs from 1/8 to 8, so a centre of 1000 Hz sweeps from
        // 125 to 8000 Hz. sweepTo() picks its branch by modeNow_, which has to agree with the
        // template argument.
        sweepTo(kit::dsp::exp2Fast(octaves * kit::dsp::sinTurns(turns)), frame).store(swept);
        for (std::size_t j = i; j < i + (pair ? 2 : 1); ++j) {
            const Float4 x(left[j], right[j], 0, 0);
            const Float4 sweptNow = Float4::load(swept + 2 * (j - i));
            const Float4 y = mode == PhaserSettings::Flanger ? flange(x, sweptNow, frame.feedback)
                                                             : phase(x, sweptNow, frame.feedback);
            // With this value below 2 and the feedback within 0.95 either way, less than 1.9 is
            // added to the next input.
            feedbackMemory_ = softKneeFrame(y, feedbackLimit);
            float out[4];
            (x + (y - x) * wet).store(out);
            left[j] = out[0];
            right[j] = out[1];
            writeIndex_ = (writeIndex_ + 1) & mask_;
        }
    }
}

void Phaser::process(float* left, float* right, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i) {
        // A new mode or stage count waits until the effect has faded out, then starts from silence.
        if ((modeNow_ != modeWanted_ || stagesNow_ != stagesWanted_) && onWeight_.current == 0 &&
            onWeight_.target == 0) {
            modeNow_ = modeWanted_;
            stagesNow_ = stagesWanted_;
            clear();
        }
        const bool shapeSettled = modeNow_ == modeWanted_ && stagesNow_ == stagesWanted_;
        // While a new mode or stage count waits, the target is 0 even though the effect is on.
        // Once the weight is 0, the test above switches and the target returns to 1 in the same
        // pass.
        onWeight_.target = on_ && shapeSettled ? 1.0f : 0.0f;
        // From here on the LFO and the other glides stand still, and they resume from these
        // values.
        if (onWeight_.current == 0 && onWeight_.target == 0) {
            if (!cleared_) {
                clear();
            }
            return; // nothing moves any more in this block: the rest passes unchanged
        }
        cleared_ = false;

        const bool steady = !gliding();
        if (!steady) {
            for (SmoothedValue* glide :
                 {&depth_, &feedback_, &centreHz_, &delayMs_, &spread_, &mix_, &onWeight_}) {
                glide->step();
            }
        }
        const std::size_t n = steady ? count - i : 1; // while nothing glides, the rest of the block at once
        if (modeNow_ == PhaserSettings::Flanger) {
            run<PhaserSettings::Flanger>(left + i, right + i, n, frame());
        } else {
            run<PhaserSettings::Phaser>(left + i, right + i, n, frame());
        }
        // The loop adds the last 1 itself, so a steady run of count - i frames ends with i at
        // count.
        i += n - 1;
    }
}

} // namespace qov::varlok
