/*
 * Tests for the limiter and its true-peak detector, which check the block-wise code against
 * slower, simpler computations and against properties of the sound itself. `ReferenceLimiter`
 * works through the whole gain path one sample at a time: it detects a peak, turns it into a gain,
 * holds, releases and averages that gain, then applies it to delayed audio. Synthetic kicks,
 * tones, noise and broken samples go through both sides, mostly in blocks of changing length so
 * that results cannot depend on where a block ends. The remaining tests measure levels, gains and
 * time constants directly. Tolerances are zero where the results must match to the bit and small
 * where rounding may differ.
 */
#include "varlok/chain/stages/Limiter.h"

#include "kit/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace qov::varlok {
namespace {

/// The limiter one sample at a time, written straight from its description, as the yardstick for the
/// block-wise one.
class ReferenceLimiter {
public:
    ReferenceLimiter(double rateHz, const LimiterSettings& settings, bool on) : settings_(settings), on_(on) {
        // At 48000 Hz this gives 72 samples. The lower limit of 1 matters at very low rates: 300
        // Hz gives 0.45, which rounds to 0 and would leave `smooth_` empty and `sum_` divided by
        // zero.
        lookahead_ = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(rateHz * 1.5 / 1000)));
        ceiling_ = static_cast<float>(std::pow(10.0, static_cast<double>(settings.ceilingDb) / 20));
        // Turns a time constant into the share of the remaining distance covered per sample. A
        // release of 0 ms divides by zero in floating point, so the exponential becomes 0 and the
        // share 1: the gain recovers at once. The 1000 Hz row of the block comparison relies on
        // this.
        const auto pole = [&](double ms) { return 1 - std::exp(-1000 / (ms * rateHz)); };
        release_ = pole(settings.releaseMs);
        fast_ = pole(25);
        slow_ = pole(250);
        follow_ = pole(500);
        for (int k = 0; k < 3; ++k) {
            double h[32], sum = 0;
            for (int j = 0; j < 32; ++j) {
                // Filter k rebuilds the signal (k + 1) / 4 of the way from tap 15 to tap 16. For k
                // = 0, `a` runs from 15.25 at tap 0 down to -15.75 at tap 31. It is never a whole
                // number, so the sinc needs no case for zero, and `edge` stays inside -1..1, so
                // the square root stays real.
                const double a = (k + 1) / 4.0 - (j - 15);
                const double edge = a / 16;
                h[j] = std::sin(std::numbers::pi * a) / (std::numbers::pi * a) *
                       kit::besselI0(4 * std::sqrt(1 - edge * edge)) / kit::besselI0(4);
                sum += h[j];
            }
            // Dividing by the sum makes each filter pass a constant signal at its own level, so
            // steady input is not read as a higher or lower peak.
            for (int j = 0; j < 32; ++j) {
                filters_[k][j] = static_cast<float>(h[j] / sum);
            }
        }
        // One slot more than the delay: the slot after the newest one holds the sample from
        // `lookahead_` + 16 steps ago, which is the latency the limiter reports.
        ringL_.assign(lookahead_ + 17, 0);
        ringR_.assign(lookahead_ + 17, 0);
        // After a step the hold window spans at most `lookahead_` + 2 gains. `gainFor` adds the
        // new one before it drops the expired one, so one more slot is needed.
        minGain_.assign(lookahead_ + 3, 1);
        minNumber_.assign(lookahead_ + 3, 0);
        // The average starts as if the gain had long been 1, and `sum_` must agree with these
        // contents from the start.
        smooth_.assign(lookahead_, 1);
        sum_ = lookahead_;
        weight_.coefficient = SmoothedValue::coefficientFor(10, rateHz);
        weight_.jump(on ? 1.0f : 0.0f);
    }

    // Moves the target alone, so the weight glides from where it stands and the switch does not
    // click. `detect` goes on looking between the samples until the weight has reached 0.
    void setOn(bool on) {
        on_ = on;
        weight_.target = on ? 1.0f : 0.0f;
    }

    // Replaces the two samples with the output for the audio `lookahead_` + 16 steps earlier. Both
    // channels share the gain of the louder one, so the stereo balance holds. Detection comes
    // before `weight_.step()`, so it sees the weight left by the previous sample.
    void step(float& left, float& right) {
        const float dR = detect(detectors_[1], right);
        const float dL = detect(detectors_[0], left);
        const float gain = gainFor(std::max(dL, dR));
        ringPos_ = (ringPos_ + 1) % ringL_.size();
        ringL_[ringPos_] = left;
        ringR_[ringPos_] = right;
        const std::size_t oldest = (ringPos_ + 1) % ringL_.size();
        const float yL = ringL_[oldest], yR = ringR_[oldest];
        const float w = weight_.step();
        // Blends the delayed input with the limited one. With a weight of 0.25, an input of 2 and
        // a limited value of 0.966 the output is 2 - 1.034 * 0.25 = 1.74, so the ceiling is not
        // kept during a fade. The ends 0 and 1 are handled apart to give exact values, free of the
        // blend's rounding.
        const auto limit = [&](float y) {
            const float clamped = std::clamp(y * gain, -ceiling_, ceiling_);
            return w == 1 ? clamped : y + (clamped - y) * w;
        };
        left = w == 0 ? yL : limit(yL);
        right = w == 0 ? yR : limit(yR);
    }

private:
    // Each sample is stored twice, 32 slots apart, so the last 32 samples can be read in one run
    // from `position` without wrapping. `previous` carries the point just before the centre sample
    // over to the next call.
    struct Detector {
        float history[64] = {};
        std::uint64_t position = 0;
        float previous = 0;
    };

    // Height of the parabola through three evenly spaced points, if the middle one is a peak. For
    // 0.8, 1.0, 0.9 the curvature `n` is -0.3 and the result 1.0 + 0.01 / 2.4 = 1.0042. The test
    // `n < 0` keeps three equal points from dividing by zero.
    static float refine(float l, float m, float r) {
        const float n = l - 2 * m + r;
        return (m >= l && m >= r && n < 0) ? m - (r - l) * (r - l) / (8 * n) : m;
    }

    // Returns the peak around the sample 16 back, `w[15]`, since the filters need 16 later samples
    // to rebuild the points after it.
    float detect(Detector& d, float x) {
        d.history[d.position] = x;
        d.history[d.position + 32] = x;
        d.position = (d.position + 1) % 32;
        const float* w = d.history + d.position;
        if (!(settings_.truePeak && (on_ || weight_.current != 0))) {
            // No points between the samples are computed here, so the sample that will be the next
            // centre stands in for the point before it.
            d.previous = std::abs(w[16]);
            return std::abs(w[15]);
        }
        float h[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < 32; ++j) {
                h[k] += filters_[k][j] * w[j];
            }
            h[k] = std::abs(h[k]);
        }
        // Magnitudes a quarter sample apart, from just before the centre sample to the next
        // sample. The last entry serves only as a right-hand neighbour: it becomes the centre in
        // the next call, with `h[2]` as its left neighbour.
        const float seq[6] = {d.previous, std::abs(w[15]), h[0], h[1], h[2], std::abs(w[16])};
        d.previous = h[2];
        float result = std::max(0.0f, refine(seq[0], seq[1], seq[2]));
        for (int i = 2; i <= 4; ++i) {
            result = std::max(result, refine(seq[i - 1], seq[i], seq[i + 1]));
        }
        return result;
    }

    // Turns a peak into the gain for this step: the lowest gain needed within the hold window,
    // released slowly upwards, then averaged over `lookahead_` steps. A peak of 1.932 against a
    // ceiling of 0.966 asks for 0.5.
    float gainFor(float p) {
        const float a = p > ceiling_ ? ceiling_ / p : 1;
        ++counter_;
        const std::size_t size = minGain_.size();
        // The window is a queue whose gains rise from front to back. An older gain that is no
        // lower than the new one can never be the minimum again, so it goes, and the front is the
        // minimum without a search.
        while (count_ > 0 && minGain_[(head_ + count_ - 1) % size] >= a) {
            --count_;
        }
        minGain_[(head_ + count_) % size] = a;
        minNumber_[(head_ + count_) % size] = counter_;
        ++count_;
        // A gain lasts for `lookahead_` + 2 steps, its own included. The audio it belongs to
        // leaves `lookahead_` steps after detection, and by then the whole average has come down.
        // The extra step covers the sample after a peak that lies between two samples. The gain
        // just added cannot expire, so the queue never runs empty.
        while (minNumber_[head_] + lookahead_ + 2 <= counter_) {
            head_ = (head_ + 1) % size;
            --count_;
        }
        const double e = minGain_[head_];
        double c = release_;
        if (settings_.autoRelease) {
            // The follower trails the gain with a time constant of 500 ms. After a short peak it
            // is still above the gain and the fast release applies; after long limiting it has
            // sunk to the gain, which soon climbs past it, and the slow one applies.
            follower_ += (previous_ - follower_) * follow_;
            c = follower_ > previous_ ? fast_ : slow_;
        }
        // Downwards the gain jumps straight to the held minimum; only the way up is slowed. The
        // average that follows turns the jump into a ramp of `lookahead_` steps.
        double g = std::min(previous_ + (1 - previous_) * c, e);
        // An exponential only creeps towards 1, so the last millionth is skipped and quiet audio
        // gets a gain of exactly 1.
        if (1 - g < 0.000001) {
            g = 1;
        }
        previous_ = g;
        sum_ += static_cast<double>(static_cast<float>(g)) - static_cast<double>(smooth_[smoothPos_]);
        smooth_[smoothPos_] = static_cast<float>(g);
        if (++smoothPos_ == smooth_.size()) {
            smoothPos_ = 0;
            // Adding and subtracting leaves small rounding errors in the running sum. Adding it up
            // afresh once per lap keeps them from piling up.
            sum_ = 0;
            for (const float v : smooth_) {
                sum_ += static_cast<double>(v);
            }
        }
        return static_cast<float>(std::min(1.0, sum_ / lookahead_));
    }

    LimiterSettings settings_;
    bool on_;
    std::uint32_t lookahead_;
    float ceiling_;
    double release_, fast_, slow_, follow_;
    float filters_[3][32]{};
    Detector detectors_[2];
    std::vector<float> ringL_, ringR_;
    std::size_t ringPos_ = 0;
    std::vector<float> minGain_;
    std::vector<std::uint64_t> minNumber_;
    std::size_t head_ = 0, count_ = 0;
    std::uint64_t counter_ = 0;
    std::vector<float> smooth_;
    double sum_;
    std::size_t smoothPos_ = 0;
    double previous_ = 1, follower_ = 1;
    SmoothedValue weight_;
};

/// Kicks as a distortion leaves them: a falling sine, driven into a hard clip, then scaled by `level`.
std::vector<float> clippedKicks(double rateHz, double drive, double level, double seconds, double phase = 0) {
    std::vector<float> out(static_cast<std::size_t>(seconds * rateHz));
    const double beat = 0.25;
    double turns = phase;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = std::fmod(static_cast<double>(n) / rateHz, beat);
        // True for the first sample of each beat, so every kick starts at the same phase.
        if (t < 1 / rateHz) {
            turns = phase;
        }
        // The pitch falls from 208 Hz towards 48 Hz. Adding up the phase step by step keeps the
        // wave continuous while the frequency changes.
        turns += (48 + 160 * std::exp(-t / 0.025)) / rateHz;
        // The envelope keeps its crests above the clip while `drive` * e^(-t / 0.35) exceeds 1. At
        // a drive of 2 that lasts 0.243 s, nearly the whole beat.
        const double x = drive * std::exp(-t / 0.35) * std::sin(2 * std::numbers::pi * turns);
        out[n] = static_cast<float>(level * std::clamp(x, -1.0, 1.0));
    }
    return out;
}

/// The largest magnitude of the band-limited signal through `samples`, rebuilt at eight points per sample
/// by a Kaiser-windowed sinc of 64 zero crossings a side (the edges left out).
double truePeak(const std::vector<float>& samples) {
    constexpr int reach = 64;
    constexpr int oversampling = 8;
    std::vector<std::vector<double>> kernels(static_cast<std::size_t>(oversampling));
    for (int p = 0; p < oversampling; ++p) {
        for (int j = -reach + 1; j <= reach; ++j) {
            const double a = static_cast<double>(p) / oversampling - j;
            const double edge = a / (reach + 1);
            const double sinc = a == 0 ? 1 : std::sin(std::numbers::pi * a) / (std::numbers::pi * a);
            kernels[static_cast<std::size_t>(p)].push_back(
                sinc * kit::besselI0(8 * std::sqrt(1 - edge * edge)) / kit::besselI0(8));
        }
    }
    double peak = 0;
    // The bounds keep all 128 taps inside the signal. With 128 samples or fewer nothing is
    // measured and the result is 0. A negative `j` wraps when cast to an unsigned type, and the
    // addition wraps it back to the right index.
    for (std::size_t n = reach; n + reach < samples.size(); ++n) {
        for (int p = 0; p < oversampling; ++p) {
            double sum = 0;
            for (int j = -reach + 1; j <= reach; ++j) {
                sum += kernels[static_cast<std::size_t>(p)][static_cast<std::size_t>(j + reach - 1)] *
                       static_cast<double>(samples[n + static_cast<std::size_t>(j)]);
            }
            peak = std::max(peak, std::abs(sum));
        }
    }
    return peak;
}

double toDb(double gain) {
    return 20 * std::log10(gain);
}

/// Runs the limiter over both channels in sub-blocks whose lengths cycle through 1..32.
void processInVaryingBlocks(Limiter& limiter, std::vector<float>& left, std::vector<float>& right) {
    std::size_t block = 1;
    for (std::size_t start = 0; start < left.size(); start += block, block = block % 32 + 1) {
        const std::size_t count = std::min(block, left.size() - start);
        limiter.process(left.data() + start, right.data() + start, count);
    }
}

// The on state is set before `prepare`. The switched-off test compares from the very first sample,
// so a fade at the start would make it fail.
Limiter preparedLimiter(double rateHz, const LimiterSettings& settings, bool on = true) {
    Limiter limiter;
    limiter.applySettings(settings);
    limiter.setOn(on);
    limiter.prepare(rateHz);
    return limiter;
}

TEST(Limiter, LooksAheadOneAndAHalfMillisecondsPlusTheDetectorsSixteen) {
    struct Row {
        double rateHz;
        std::uint32_t lookahead;
    };
    // 44100 Hz gives 66.15, rounded to 66; 1000 Hz gives 1.5, rounded up to 2; 300 Hz would round
    // to 0 and is raised to 1.
    constexpr Row rows[]{{44100, 66}, {48000, 72}, {96000, 144}, {192000, 288}, {1000, 2}, {300, 1}};
    for (const Row& row : rows) {
        EXPECT_EQ(Limiter::lookaheadSamples(row.rateHz), row.lookahead) << row.rateHz;
        EXPECT_EQ(Limiter::latencySamples(row.rateHz), row.lookahead + 16) << row.rateHz;
    }
}

TEST(Limiter, SwitchedOffItOnlyDelaysEvenAboveTheCeiling) {
    for (const double rateHz : {44100.0, 48000.0, 1000.0}) {
        Limiter limiter = preparedLimiter(rateHz, {}, false);
        const std::vector<float> input = clippedKicks(rateHz, 3, 2, 0.3);
        std::vector<float> left = input, right = input;
        processInVaryingBlocks(limiter, left, right);
        const std::size_t delay = Limiter::latencySamples(rateHz);
        for (std::size_t n = 0; n < input.size(); ++n) {
            // Compared for equality: switched off, the limiter may not touch the values, although
            // the kicks reach 2.0. Before the delay has filled, the output is silence.
            const float expected = n >= delay ? input[n - delay] : 0.0f;
            ASSERT_EQ(left[n], expected) << rateHz << " Hz, sample " << n;
            ASSERT_EQ(right[n], expected) << rateHz << " Hz, sample " << n;
        }
    }
}

TEST(Limiter, BlocksMatchTheSampleBySampleLimiter) {
    struct Row {
        bool truePeak, autoRelease;
        double rateHz;
        float ceilingDb, releaseMs;
    };
    constexpr Row rows[]{{true, false, 48000, -0.3f, 50}, {false, false, 48000, -0.3f, 50},
                         {true, false, 44100, -6.0f, 5},  {true, false, 1000, -1.0f, 0},
                         {true, true, 48000, -0.3f, 50},  {false, true, 96000, -3.0f, 50}};
    for (const Row& row : rows) {
        const LimiterSettings settings{row.ceilingDb, row.truePeak, row.autoRelease, row.releaseMs};
        Limiter blocks = preparedLimiter(row.rateHz, settings);
        Limiter steps = preparedLimiter(row.rateHz, settings);
        ReferenceLimiter reference(row.rateHz, settings, true);

        // Loud kicks, a quiet stretch, then loud again, with the limiter switched off and on in the middle.
        std::vector<float> left = clippedKicks(row.rateHz, 4, 1.6, 1.5);
        std::vector<float> right = clippedKicks(row.rateHz, 2, 1.2, 1.5, 0.3);
        for (std::size_t n = left.size() / 3; n < left.size() / 2; ++n) {
            left[n] *= 0.05f;
            right[n] *= 0.05f;
        }
        std::vector<float> expectedLeft = left, expectedRight = right;
        std::vector<float> stepLeft = left, stepRight = right;
        // At 48000 Hz there are 72000 samples, with the switch off at 43200 and on again at 50400,
        // both in the second loud part, so the fades run while the gain is at work.
        const std::size_t offAt = left.size() * 6 / 10, onAt = left.size() * 7 / 10;

        std::size_t block = 1;
        for (std::size_t start = 0; start < left.size(); start += block, block = block % 32 + 1) {
            const std::size_t count = std::min(block, left.size() - start);
            // Holds for exactly one block. All three limiters switch at the start of that block,
            // since `process` cannot be interrupted midway, so they change state on the same
            // sample.
            if (start <= offAt && offAt < start + count) {
                blocks.setOn(false), steps.setOn(false), reference.setOn(false);
            }
            if (start <= onAt && onAt < start + count) {
                blocks.setOn(true), steps.setOn(true), reference.setOn(true);
            }
            blocks.process(left.data() + start, right.data() + start, count);
            for (std::size_t n = start; n < start + count; ++n) {
                reference.step(expectedLeft[n], expectedRight[n]);
                steps.step(stepLeft[n], stepRight[n]);
            }
        }
        // With auto release the choice of release time can flip on a rounding difference.
        const float tolerance = row.autoRelease ? 2e-3f : 1e-5f;
        float worst = 0, worstSteps = 0;
        for (std::size_t n = 0; n < left.size(); ++n) {
            worst =
                std::max({worst, std::abs(left[n] - expectedLeft[n]), std::abs(right[n] - expectedRight[n])});
            worstSteps = std::max({worstSteps, std::abs(stepLeft[n] - expectedLeft[n]),
                                   std::abs(stepRight[n] - expectedRight[n])});
        }
        EXPECT_LT(worst, tolerance) << row.rateHz << " Hz, true peak " << row.truePeak << ", auto "
                                    << row.autoRelease;
        EXPECT_LT(worstSteps, tolerance) << row.rateHz << " Hz, true peak " << row.truePeak;
    }
}

TEST(Limiter, HoldsClippedKicksAtTheCeilingBetweenTheSamplesToo) {
    struct Row {
        double rateHz, drive, level;
    };
    constexpr Row rows[]{
        {44100, 4, 1.0}, {48000, 8, 1.5}, {48000, 2, 3.0}, {96000, 6, 1.2}, {44100, 20, 2.0}};
    for (const Row& row : rows) {
        for (const bool truePeakOn : {true, false}) {
            const LimiterSettings settings{-0.3f, truePeakOn, true, 50};
            Limiter limiter = preparedLimiter(row.rateHz, settings);
            std::vector<float> left = clippedKicks(row.rateHz, row.drive, row.level, 1.0);
            std::vector<float> right = clippedKicks(row.rateHz, row.drive, row.level * 0.9, 1.0, 0.2);
            processInVaryingBlocks(limiter, left, right);

            const float ceiling = limiter.ceilingLinear();
            EXPECT_NEAR(ceiling, 0.966f, 0.0005f);
            const float loudest = std::max(
                std::abs(*std::max_element(left.begin(), left.end(),
                                           [](float a, float b) { return std::abs(a) < std::abs(b); })),
                std::abs(*std::max_element(right.begin(), right.end(),
                                           [](float a, float b) { return std::abs(a) < std::abs(b); })));
            // No tolerance here: not even rounding may lift a sample over the ceiling.
            EXPECT_LE(loudest, ceiling) << row.rateHz << " Hz";
            // The kicks do peak between their samples: measured by sample peaks, they go over.
            const double overDb = toDb(std::max(truePeak(left), truePeak(right))) - toDb(ceiling);
            if (truePeakOn) {
                // 0.15 dB is about 1.7 percent. This measure looks at eight points per sample
                // through longer filters than the detector's 32 taps, so it may find slightly more
                // than the limiter saw.
                EXPECT_LE(overDb, 0.15)
                    << row.rateHz << " Hz, drive " << row.drive << ", level " << row.level;
            } else {
                // Shows that the material really tests the setting: if sample peaks alone kept it
                // this low, the check above would prove nothing.
                EXPECT_GT(overDb, 0.1) << row.rateHz << " Hz, drive " << row.drive << ", level " << row.level;
            }
        }
    }
}

TEST(Limiter, ReducesAPeakThatFallsBetweenTwoSamples) {
    // A tone at a quarter of the rate, sampled 45 degrees off its crests: every sample is +-0.9, below the
    // ceiling, while the wave between them reaches 0.9 * sqrt 2.
    const double rateHz = 48000;
    const std::size_t frames = 4800;
    std::vector<float> tone(frames);
    for (std::size_t n = 0; n < frames; ++n) {
        tone[n] = static_cast<float>(0.9 * std::sqrt(2.0) *
                                     std::sin(std::numbers::pi * (static_cast<double>(n) / 2 + 0.25)));
    }
    const float crest = static_cast<float>(0.9 * std::sqrt(2.0));
    for (const bool truePeakOn : {true, false}) {
        Limiter limiter = preparedLimiter(rateHz, {-0.3f, truePeakOn, false, 50});
        std::vector<float> left = tone, right = tone;
        processInVaryingBlocks(limiter, left, right);
        // The crest is 1.273, so the gain should settle at 0.966 / 1.273 = 0.759. Judged by its
        // samples, the tone stays under the ceiling and the gain stays 1.
        const float expectedGain = truePeakOn ? limiter.ceilingLinear() / crest : 1.0f;
        EXPECT_NEAR(limiter.lastGain(), expectedGain, 0.003f) << "true peak " << truePeakOn;
        // Every input sample has the magnitude 0.9, so the last output can be checked without
        // allowing for the delay.
        EXPECT_NEAR(std::abs(left[frames - 1]), 0.9f * expectedGain, 0.003f) << "true peak " << truePeakOn;
    }
}

TEST(Limiter, TheDetectorFindsTheCrestBetweenSamples) {
    // Tones sampled at their worst phase: the crests fall between the samples. The detector reports the
    // sample 16 back, so the first 32 samples fill its history.
    struct Row {
        double cyclesPerSample, phaseTurns;
    };
    // In the first row the samples reach only 0.5 * cos 45° = 0.354, so a detector that looked at
    // samples alone would be far off 0.5.
    constexpr Row rows[]{{0.25, 0.125}, {0.125, 0.0625}, {0.2, 0.1}, {0.05, 0.01}};
    for (const Row& row : rows) {
        Limiter limiter;
        float detected = 0;
        for (std::size_t n = 0; n < 400; ++n) {
            const double x = 0.5 * std::cos(2 * std::numbers::pi *
                                            (row.cyclesPerSample * static_cast<double>(n) + row.phaseTurns));
            const float d = limiter.detect(0, static_cast<float>(x));
            // The tone starts abruptly out of silence, and filters that span that edge could read
            // too high or too low. The limit is well past the 32 samples of history.
            if (n >= 64) {
                detected = std::max(detected, d);
            }
        }
        EXPECT_NEAR(detected, 0.5f, 0.5f * 0.006f) << row.cyclesPerSample << " cycles per sample";
    }
}

TEST(Limiter, ReleasesWithItsTimeConstant) {
    // A quiet tone with a loud burst on top: after the burst the gain climbs back as 1 - g ~ e^(-t / tau).
    struct Row {
        bool autoRelease;
        float releaseMs;
        double burstMs, expectedMs;
    };
    // A burst of 2 ms hardly moves the slow follower, so the fast 25 ms release is expected. After
    // 2000 ms, four of its time constants, the follower is within 0.01 of the gain, so the release
    // turns to 250 ms almost at once. The 50 ms setting must have no effect in either row.
    constexpr Row rows[]{{false, 50, 5, 50}, {false, 200, 5, 200}, {true, 50, 2, 25}, {true, 50, 2000, 250}};
    const double rateHz = 48000;
    for (const Row& row : rows) {
        Limiter limiter = preparedLimiter(rateHz, {-6.0f, false, row.autoRelease, row.releaseMs});
        const auto burst = static_cast<std::size_t>(row.burstMs * rateHz / 1000);
        std::vector<float> gains;
        for (std::size_t n = 0; n < burst + static_cast<std::size_t>(rateHz); ++n) {
            float left = n < burst ? 1.0f : 0.25f;
            float right = left;
            limiter.process(&left, &right, 1);
            gains.push_back(limiter.lastGain());
        }
        // Measure over the first 0.8 time constants after the smoothing has passed.
        const std::size_t from = burst + 200;
        const std::size_t to = from + static_cast<std::size_t>(0.8 * row.expectedMs * rateHz / 1000);
        // The distance to 1 shrinks by e^(span / tau), so the span divided by the logarithm of the
        // two distances' ratio gives tau.
        const double tauMs =
            static_cast<double>(to - from) / rateHz * 1000 /
            std::log((1 - static_cast<double>(gains[from])) / (1 - static_cast<double>(gains[to])));
        EXPECT_NEAR(tauMs, row.expectedMs, row.expectedMs * 0.05) << "burst " << row.burstMs << " ms";
    }
}

TEST(Limiter, NonFiniteSamplesCountAsSilence) {
    const double rateHz = 48000;
    Limiter poisoned = preparedLimiter(rateHz, {});
    Limiter clean = preparedLimiter(rateHz, {});
    std::vector<float> left = clippedKicks(rateHz, 4, 1.5, 0.2), right = left;
    std::vector<float> cleanLeft = left, cleanRight = right;
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (std::size_t k = 0; k < 3; ++k) {
        // The bad samples land at 1000, 1997 and 2994 on the left and five samples later on the
        // right, so they hit one channel at a time.
        const std::size_t n = 1000 + 997 * k;
        left[n] = bad[k];
        right[n + 5] = bad[k];
        cleanLeft[n] = 0;
        cleanRight[n + 5] = 0;
    }
    processInVaryingBlocks(poisoned, left, right);
    processInVaryingBlocks(clean, cleanLeft, cleanRight);
    // A NaN is unequal even to itself, so this fails if one gets through to the output, as well as
    // when a bad sample leaves a lasting trace in the gain.
    EXPECT_EQ(left, cleanLeft);
    EXPECT_EQ(right, cleanRight);
}

TEST(Limiter, AMonoStretchMatchesTheReferenceAsTheChannelsMeetAndPart) {
    // Left and right alike at first, then apart, then alike again: one detector stands for both while
    // they are alike, and the other must take over its history the moment they part.
    const double rateHz = 48000;
    const LimiterSettings settings{-0.3f, true, false, 50};
    Limiter blocks = preparedLimiter(rateHz, settings);
    ReferenceLimiter reference(rateHz, settings, true);
    std::vector<float> left = clippedKicks(rateHz, 3, 1.4, 1.2);
    std::vector<float> right = left;
    const std::vector<float> other = clippedKicks(rateHz, 2, 1.1, 1.2, 0.3);
    for (std::size_t n = left.size() / 3; n < left.size() * 2 / 3; ++n) {
        right[n] = other[n];
    }
    std::vector<float> expectedLeft = left, expectedRight = right;
    for (std::size_t n = 0; n < left.size(); ++n) {
        reference.step(expectedLeft[n], expectedRight[n]);
    }
    processInVaryingBlocks(blocks, left, right);
    float worst = 0;
    for (std::size_t n = 0; n < left.size(); ++n) {
        worst = std::max({worst, std::abs(left[n] - expectedLeft[n]), std::abs(right[n] - expectedRight[n])});
    }
    // The reference runs both detectors all the time, so a stale history after the channels part
    // would show up here as a difference.
    EXPECT_LT(worst, 1e-5f);
}

TEST(TruePeakDetector, BoundsOnlyPeaksThatCannotReachTheFloor) {
    // Against a detector that gives every peak exactly: where the exact peak lies above the floor the
    // bounded one gives it to the bit, elsewhere it stays at or below the floor. Kicks that fade through
    // the levels where bounds are tried, and noise, whose peaks between the samples are the hardest to
    // bound.
    constexpr float floor = 0.966f;
    // A floor of -1 lies below any magnitude, so no peak of the `exact` detector can be settled by
    // a bound. Both get the same signal in the same blocks, and so their histories stay alike.
    TruePeakDetector bounded, exact;
    std::vector<float> signal = clippedKicks(48000, 1.5, 1.1, 0.5);
    for (const float sample : clippedKicks(48000, 1.0, 0.7, 0.5)) {
        signal.push_back(sample);
    }
    // Windows whose centre alone stays well under the floor while the outer taps, each at the sign of the
    // half-way filter's tap, carry the half-way point over it: they need the bound's outer part.
    for (int repeat = 0; repeat < 20; ++repeat) {
        for (int j = 0; j < 32; ++j) {
            const int fromCentre = j <= 15 ? 15 - j : j - 16;
            const float sign = fromCentre % 2 == 0 ? 1.0f : -1.0f;
            signal.push_back(fromCentre == 0 ? 0.55f : fromCentre <= 3 ? 0.0f : 0.6f * sign);
        }
        // Twice the detector's 32 samples of silence clear its history, so each repeat meets the
        // pattern on its own.
        signal.insert(signal.end(), 64, 0.0f);
    }
    // The fixed seed makes the noise the same from run to run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1, 1);
    for (const float level : {0.3f, 0.45f, 0.6f}) {
        for (std::size_t n = 0; n < 4000; ++n) {
            signal.push_back(level * noise(random));
        }
    }
    std::size_t boundedCount = 0, aboveCount = 0, block = 1;
    float peaksBounded[32], peaksExact[32];
    for (std::size_t start = 0; start < signal.size(); start += block, block = block % 32 + 1) {
        const std::size_t count = std::min(block, signal.size() - start);
        const float largest = bounded.truePeaks(signal.data() + start, count, floor, peaksBounded);
        exact.truePeaks(signal.data() + start, count, -1, peaksExact);
        float largestGiven = 0;
        for (std::size_t i = 0; i < count; ++i) {
            largestGiven = std::max(largestGiven, peaksBounded[i]);
            if (peaksExact[i] > floor) {
                ++aboveCount;
                ASSERT_EQ(peaksBounded[i], peaksExact[i]) << "sample " << start + i;
            } else {
                // Counts the peaks where a bound was given in place of the exact value. That is
                // allowed only here, at or below the floor, where the peak calls for no reduction.
                boundedCount += peaksBounded[i] != peaksExact[i] ? 1 : 0;
                ASSERT_LE(peaksBounded[i], floor) << "sample " << start + i;
            }
        }
        EXPECT_EQ(largest, largestGiven);
    }
    // These counts guard the test itself: a signal that seldom reached the floor, or a detector
    // that never used its bounds, would pass the checks above without testing them.
    EXPECT_GT(aboveCount, 1000u) << "the signal reaches the floor often";
    EXPECT_GT(boundedCount, 10000u) << "and stays below it for long stretches";
}

} // namespace
} // namespace qov::varlok
