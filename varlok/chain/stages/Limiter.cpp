/*
 * Delays a stereo signal while one gain, shared by both channels, is worked out from the undelayed
 * samples, then applies that gain and clamps at the ceiling. process cuts its input into
 * sub-blocks, and processBlock takes each through detection, gain, delay ring and weight in that
 * order. Two shortcuts, one detector for two alike channels and constant gains at rest, keep the
 * state in step with the full path, so that either can follow the other. Detection, gain and delay
 * keep running while the limiter is off, so switching only moves a weight. The buffers get their
 * sizes in prepare, and the processing methods work within them.
 */
#include "varlok/chain/stages/Limiter.h"

#include "kit/dsp/Float4.h"
#include "varlok/chain/stages/BlockCopy.h"
#include "varlok/chain/stages/ZeroNonFinite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace qov::varlok {

namespace {

using kit::dsp::Float4;

constexpr double lookaheadMs = 1.5;
constexpr double fastReleaseMs = 25;
constexpr double slowReleaseMs = 250;
constexpr double followerMs = 500;
constexpr double onGlideMs = 10;
// The one-pole release only creeps towards 1, but resting() compares with exactly 1. A gain closer
// to 1 than this counts as arrived.
constexpr double gainArrival = 0.000001;

// Share of the remaining distance covered per sample, so that about 63 % is covered after timeMs.
// 25 ms at 48 kHz is 1200 samples and gives about 0.00083.
double poleCoefficient(double timeMs, double sampleRateHz) noexcept {
    return 1.0 - std::exp(-1000.0 / (timeMs * sampleRateHz));
}

float finiteOrZero(float x) noexcept {
    return std::isfinite(x) ? x : 0.0f;
}

} // namespace

std::uint32_t Limiter::lookaheadSamples(double sampleRateHz) noexcept {
    const double samples = std::round(sampleRateHz * lookaheadMs / 1000);
    // A rate of zero, below zero or NaN fails the comparison and gives 1, so the smoothing ring
    // never has length 0. The cap keeps the cast in range.
    return samples >= 1 ? static_cast<std::uint32_t>(std::min(samples, 1e6)) : 1;
}

Limiter::Limiter() {
    prepare(48000);
}

void Limiter::prepare(double sampleRateHz) {
    sampleRateHz_ = sampleRateHz;
    lookahead_ = lookaheadSamples(sampleRateHz);
    // The read slot lies just after the write slot, so the delay is the ring's size less one: 72 +
    // 16 + 1 = 89 entries delay by 88 samples at 48 kHz.
    ringLeft_.assign(lookahead_ + detectorDelaySamples + 1, 0.0f);
    ringRight_.assign(ringLeft_.size(), 0.0f);
    // The average spans the look-ahead. Holding a request two samples longer keeps the average
    // fully at it for the peak's own sample and for one neighbour on each side.
    window_ = lookahead_ + 2;
    // A power of two of at least look-ahead + 3 entries, so that indices wrap with a mask.
    gains_.assign(std::bit_ceil(std::size_t{lookahead_} + 3), 1.0f);
    numbers_.assign(gains_.size(), 0);
    smoothing_.assign(lookahead_, 1.0f);
    fastReleaseCoefficient_ = poleCoefficient(fastReleaseMs, sampleRateHz);
    slowReleaseCoefficient_ = poleCoefficient(slowReleaseMs, sampleRateHz);
    followerCoefficient_ = poleCoefficient(followerMs, sampleRateHz);
    weight_.prepare(onGlideMs, sampleRateHz);
    // Must follow the new sample rate, which the release coefficient depends on. reset comes last
    // because it fills the rings at their new sizes.
    derive();
    reset();
}

void Limiter::applySettings(const LimiterSettings& settings) noexcept {
    // Returning early is sound because the derived values already match settings_: the constructor
    // derives them for the defaults, and prepare derives them again when the rate changes.
    if (settings == settings_) {
        return; // the chain hands them over every sub-block while anything is modulated
    }
    settings_ = settings;
    derive();
}

void Limiter::derive() noexcept {
    const LimiterSettings& settings = settings_;
    ceilingLinear_ = static_cast<float>(std::pow(10.0, static_cast<double>(settings.ceilingDb) / 20));
    // A release time of 0 or less gives the coefficient 1: the gain then jumps straight to the
    // lowest request in the window instead of dividing by zero.
    releaseCoefficient_ = settings.releaseMs > 0 ? poleCoefficient(settings.releaseMs, sampleRateHz_) : 1.0;
}

void Limiter::setOn(bool on) noexcept {
    on_ = on;
    // Only the target moves here; processBlock steps the weight towards it sample by sample.
    weight_.target = on ? 1.0f : 0.0f;
}

void Limiter::reset() noexcept {
    std::fill(ringLeft_.begin(), ringLeft_.end(), 0.0f);
    std::fill(ringRight_.begin(), ringRight_.end(), 0.0f);
    ringPosition_ = 0;
    for (TruePeakDetector& detector : detectors_) {
        detector.clear();
    }
    mirrored_ = true; // both hold silence
    head_ = 0;
    // With an empty queue resting() is false, so the first block after a reset goes through
    // gainsFor, which puts in the entry that restingGains relies on.
    count_ = 0;
    counter_ = 0;
    std::fill(smoothing_.begin(), smoothing_.end(), 1.0f);
    smoothingSum_ = static_cast<double>(smoothing_.size());
    smoothingPosition_ = 0;
    onesInSmoothing_ = smoothing_.size();
    previousGain_ = 1;
    follower_ = 1;
    lastGain_ = 1;
    weight_.jump(on_ ? 1.0f : 0.0f);
}

float Limiter::detect(std::size_t channel, float sample) noexcept {
    // This call feeds a single channel, so the detectors may part here. The right one needs the
    // shared history before either hears a new sample.
    unmirror();
    TruePeakDetector& detector = detectors_[channel & 1];
    sample = finiteOrZero(sample);
    float peak = 0;
    if (detectsTruePeaks(weight_.current)) {
        // The third argument is where detectBlock passes the ceiling. No magnitude lies below -1,
        // so no sample counts as too quiet here.
        detector.truePeaks(&sample, 1, -1, &peak);
    } else {
        detector.samplePeaks(&sample, 1, &peak);
    }
    return peak;
}

float Limiter::gainFor(float peak) noexcept {
    float gain = 1;
    gainsFor(&peak, 1, &gain);
    return gain;
}

void Limiter::gainsFor(const float* peaks, std::size_t count, float* out) noexcept {
    // The state in locals, so that it stays in registers across the samples.
    float* const requests = gains_.data();
    std::uint64_t* const numbers = numbers_.data();
    const std::size_t mask = gains_.size() - 1;
    const std::uint64_t window = window_;
    std::size_t head = head_;
    std::size_t queued = count_;
    std::uint64_t counter = counter_;
    float* const smoothing = smoothing_.data();
    const std::size_t length = smoothing_.size();
    const auto lengthSamples = static_cast<double>(length);
    std::size_t position = smoothingPosition_;
    std::size_t ones = onesInSmoothing_;
    double sum = smoothingSum_;
    double previous = previousGain_;
    double follower = follower_;
    const float ceiling = ceilingLinear_;
    const bool autoRelease = settings_.autoRelease;

    for (std::size_t i = 0; i < count; ++i) {
        // A peak of 2.0 against a ceiling of 0.5 asks for 0.25. Peaks at or below the ceiling ask
        // for 1, which also keeps a zero peak out of the division.
        const float required = peaks[i] > ceiling ? ceiling / peaks[i] : 1.0f;
        ++counter;

        // Running minimum of the requests of the last look-ahead + 2 samples.
        while (queued > 0 && requests[(head + queued - 1) & mask] >= required) {
            --queued;
        }
        const std::size_t tail = (head + queued) & mask;
        requests[tail] = required;
        numbers[tail] = counter;
        ++queued;
        // Drops requests that are `window` samples old. The entry just added carries the current
        // number, so the loop stops before the queue is empty. Until then up to window + 1 entries
        // can be queued, hence rings of at least look-ahead + 3.
        while (numbers[head] + window <= counter) {
            head = (head + 1) & mask;
            --queued;
        }
        const double lowest = requests[head];

        // Release towards 1; a request below the gain takes it at once.
        double coefficient = releaseCoefficient_;
        if (autoRelease) {
            follower += (previous - follower) * followerCoefficient_;
            // The follower is a slow average of the gain. A gain below it has dropped only
            // recently, so it recovers fast; after long reduction the follower has sunk to the
            // gain and the slow release takes over.
            coefficient = follower > previous ? fastReleaseCoefficient_ : slowReleaseCoefficient_;
        }
        // The release is capped by the lowest request. From 0.5 with a coefficient of 0.1 it would
        // rise to 0.55, but a request of 0.52 still in the window holds it at 0.52.
        double gain = std::min(previous + (1 - previous) * coefficient, lowest);
        if (1 - gain < gainArrival) {
            gain = 1;
        }
        previous = gain;

        // Moving average over the look-ahead, recounted once per cycle so that no error builds up.
        const auto entry = static_cast<float>(gain);
        // The slot at `position` holds the oldest entry, so swapping it for the new one keeps the
        // sum over exactly one look-ahead.
        sum += static_cast<double>(entry) - static_cast<double>(smoothing[position]);
        smoothing[position] = entry;
        // Counts the unbroken run of ones up to the newest entry. One smaller entry sets it to 0,
        // and a full look-ahead of ones is needed before the ring counts as all ones.
        ones = entry == 1 ? std::min(ones + 1, length) : 0;
        if (++position == length) {
            position = 0;
            sum = 0;
            for (std::size_t k = 0; k < length; ++k) {
                sum += static_cast<double>(smoothing[k]);
            }
        }
        out[i] = static_cast<float>(std::min(1.0, sum / lengthSamples));
    }

    head_ = head;
    count_ = queued;
    counter_ = counter;
    smoothingPosition_ = position;
    onesInSmoothing_ = ones;
    smoothingSum_ = sum;
    previousGain_ = previous;
    follower_ = follower;
    if (count > 0) {
        lastGain_ = out[count - 1];
    }
}

void Limiter::step(float& left, float& right) noexcept {
    processBlock(&left, &right, 1);
}

void Limiter::process(float* left, float* right, std::size_t count) noexcept {
    while (count > 0) {
        const std::size_t n = std::min(count, block);
        processBlock(left, right, n);
        left += n;
        right += n;
        count -= n;
    }
}

bool Limiter::resting() const noexcept {
    // A single queued entry of 1 means that no smaller request is still waiting in the window.
    return onesInSmoothing_ == smoothing_.size() && count_ == 1 && gains_[head_] == 1;
}

bool Limiter::detectsOneChannel(const float* left, const float* right, std::size_t count) noexcept {
    if (!std::equal(left, left + count, right)) {
        unmirror();
    } else if (!mirrored_ && detectors_[0].sameState(detectors_[1])) {
        mirrored_ = true;
    }
    return mirrored_;
}

void Limiter::unmirror() noexcept {
    if (mirrored_) {
        detectors_[1] = detectors_[0]; // the right detector rested while the left one heard both
        mirrored_ = false;
    }
}

float Limiter::detectBlock(const float* left, const float* right, std::size_t count, bool truePeaks,
                           float* peaks) noexcept {
    // Has to run before the left detector hears this block: if the channels part here, the right
    // detector must copy the history as it stood before it.
    if (detectsOneChannel(left, right, count)) {
        // A mono signal: both detectors would give the same peaks.
        const float largest = truePeaks ? detectors_[0].truePeaks(left, count, ceilingLinear_, peaks)
                                        : detectors_[0].samplePeaks(left, count, peaks);
        if (!(largest > ceilingLinear_)) {
            fillSamples(peaks, 0.0f, count);
        }
        return largest;
    }
    alignas(16) float peaksRight[block];
    float largest = 0;
    if (truePeaks) {
        largest = std::max(detectors_[1].truePeaks(right, count, ceilingLinear_, peaksRight),
                           detectors_[0].truePeaks(left, count, ceilingLinear_, peaks));
    } else {
        largest = std::max(detectors_[1].samplePeaks(right, count, peaksRight),
                           detectors_[0].samplePeaks(left, count, peaks));
    }
    // The louder channel decides for both, so left and right get the same gain and keep their
    // balance.
    if (largest > ceilingLinear_) {
        for (std::size_t i = 0; i < count; ++i) {
            peaks[i] = std::max(peaks[i], peaksRight[i]);
        }
    } else {
        fillSamples(peaks, 0.0f, count); // every request is 1, whichever channel is louder
    }
    return largest;
}

void Limiter::restingGains(std::size_t count, float* gains) noexcept {
    // What gainsFor gives for requests of 1 while resting: the queue keeps one entry of 1, the gain stays
    // at 1, the sum only changes when the cycle's recount makes it exact, and the follower creeps up.
    counter_ += count;
    // In gainsFor each new request of 1 replaces the equal one before it in the same slot. Giving
    // that entry the newest number has the same result.
    numbers_[head_] = counter_;
    if (settings_.autoRelease) {
        for (std::size_t i = 0; i < count; ++i) {
            const double next = follower_ + (1 - follower_) * followerCoefficient_;
            // Once a step is too small to change the double, later ones would not change it
            // either.
            if (next == follower_) {
                break;
            }
            follower_ = next;
        }
    }
    const std::size_t length = smoothing_.size();
    std::size_t i = 0;
    while (i < count) {
        // Each run ends at the block's end or the ring's end. With length 72, position 70 and
        // count 5, the runs are 2 and 3 samples, and the second sample is the one that gets the
        // exact gain of 1.
        const std::size_t run = std::min(count - i, length - smoothingPosition_);
        fillSamples(gains + i, lastGain_, run);
        i += run;
        smoothingPosition_ += run;
        if (smoothingPosition_ == length) {
            smoothingPosition_ = 0;
            smoothingSum_ = static_cast<double>(length);
            lastGain_ = 1;
            gains[i - 1] = 1;
        }
    }
}

void Limiter::delayBlock(float* left, float* right, std::size_t count) noexcept {
    const std::size_t size = ringLeft_.size();
    // The block path needs count < size. At count == size the last read would land on the slot
    // where this block's first sample belongs, and would find the old content there.
    if (count >= size) { // only at rates so low that the ring is shorter than a sub-block
        for (std::size_t i = 0; i < count; ++i) {
            ringPosition_ = ringPosition_ + 1 == size ? 0 : ringPosition_ + 1;
            const std::size_t oldest = ringPosition_ + 1 == size ? 0 : ringPosition_ + 1;
            ringLeft_[ringPosition_] = std::exchange(left[i], ringLeft_[oldest]);
            ringRight_[ringPosition_] = std::exchange(right[i], ringRight_[oldest]);
        }
        return;
    }
    // Sample i goes to position + 1 + i and comes out of position + 2 + i, which sample i + 1 overwrites:
    // reading the whole block first is the same as reading each sample just before it is overwritten.
    alignas(16) float in[block]{};
    const std::size_t writeStart = ringPosition_ + 1 == size ? 0 : ringPosition_ + 1;
    const std::size_t readStart = writeStart + 1 == size ? 0 : writeStart + 1;
    copySamples(in, left, count);
    readRing(ringLeft_, readStart, count, left);
    writeRing(ringLeft_, writeStart, count, in);
    copySamples(in, right, count);
    readRing(ringRight_, readStart, count, right);
    writeRing(ringRight_, writeStart, count, in);
    ringPosition_ = (ringPosition_ + count) % size;
}

template <bool weightIsOne>
void Limiter::applyGains(float* left, float* right, std::size_t count, const float* gains,
                         const float* weights) const noexcept {
    const Float4 ceiling(ceilingLinear_);
    const Float4 floor(-ceilingLinear_);
    const Float4 one(1.0f);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const Float4 g = Float4::load(gains + i);
        for (float* samples : {left + i, right + i}) {
            const Float4 y = Float4::load(samples);
            const Float4 limited = min(max(y * g, floor), ceiling);
            if constexpr (weightIsOne) {
                limited.store(samples);
            } else {
                const Float4 w = Float4::load(weights + i);
                // At full weight the limited value is taken as it is, because y + (limited - y)
                // can round to slightly above the ceiling.
                select(w >= one, limited, y + (limited - y) * w).store(samples);
            }
        }
    }
    for (; i < count; ++i) {
        const float w = weightIsOne ? 1.0f : weights[i];
        for (float* sample : {left + i, right + i}) {
            const float limited = std::clamp(*sample * gains[i], -ceilingLinear_, ceilingLinear_);
            *sample = w == 1 ? limited : *sample + (limited - *sample) * w;
        }
    }
}

void Limiter::processBlock(float* left, float* right, std::size_t count) noexcept {
    // Comes before everything else: a NaN differs even from itself, so it would make alike
    // channels look different, and it would stay in the detector's history.
    zeroNonFinite(left, right, count);

    // The weight of every sample; detection looks at the weight before its step.
    alignas(16) float weights[block]{};
    const float weightBefore = weight_.current;
    const bool weightIsOne = weight_.settled() && weight_.current == 1;
    const bool weightIsZero = weight_.settled() && weight_.current == 0; // off: only the delay stays
    if (!weightIsOne && !weightIsZero) {
        for (std::size_t i = 0; i < count; ++i) {
            weights[i] = weight_.step();
        }
    }

    // The detection mode can change once in a block: when the weight of a limiter switched off reaches 0.
    alignas(16) float peaks[block];
    const bool truePeaksFirst = detectsTruePeaks(weightBefore);
    std::size_t split = count;
    // Sample i is judged by the weight before its own step, which is weights[i - 1]. If weights[9]
    // is the first to reach 0, samples 0 to 9 use true peaks and the rest, from 10 on, sample
    // peaks.
    for (std::size_t i = 1; i < count && truePeaksFirst && !on_; ++i) {
        if (!detectsTruePeaks(weights[i - 1])) {
            split = i;
            break;
        }
    }
    float largest = detectBlock(left, right, split, truePeaksFirst, peaks);
    if (split < count) {
        largest =
            std::max(largest, detectBlock(left + split, right + split, count - split, false, peaks + split));
    }

    alignas(16) float gains[block];
    // Both conditions are needed: a quiet block may still lie within the release of an earlier
    // peak, and then the gain has to be computed in full.
    if (largest <= ceilingLinear_ && resting()) {
        restingGains(count, gains);
    } else {
        gainsFor(peaks, count, gains);
    }

    // Works in place, so it must follow detection, which reads the undelayed samples. From here on
    // left and right hold the delayed signal that the gains were computed for.
    delayBlock(left, right, count);
    // The gains were still computed, so the limiter's state is up to date when it is switched on
    // again.
    if (weightIsZero) {
        return;
    }
    if (weightIsOne) {
        applyGains<true>(left, right, count, gains, weights);
    } else {
        applyGains<false>(left, right, count, gains, weights);
    }
}

} // namespace qov::varlok
