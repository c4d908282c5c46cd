/*
 * Turns left and right into mid and side, divides both into one to three bands, oversamples them,
 * runs them through two shaping stages and sums everything back. ReferenceDistortion owns this
 * flow; its ReferenceStage objects hold smoothed settings and curve banks, and its
 * ReferenceOversampler objects stack ReferenceHalfBand filters. Settings arrive through
 * applySmoothed or applySnap, and process then advances all of it sample by sample. A new factor
 * or band count waits until the wet signal has faded out.
 */
#pragma once

// The distortion computed plainly, one sample at a time: every filter a ring summed over all its taps in
// double precision, every curve read with lookupCurve, every gain with pow. The block implementation must
// give the same samples within rounding.

#include "kit/dsp/TripleBuffer.h"
#include "varlok/chain/FilterSection.h"
#include "varlok/chain/SmoothedValue.h"
#include "varlok/chain/curves/CurvePair.h"
#include "varlok/chain/curves/CurveTable.h"
#include "varlok/chain/stages/DistortionSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

namespace varlok_test {

using qov::varlok::CurvePair;
using qov::varlok::DistortionSettings;
using qov::varlok::DistoStageSettings;
using qov::varlok::FilterSection;
using qov::varlok::SmoothedValue;

/// I0 by its power series, 31 terms.
inline double referenceBesselI0(double x) {
    // Each term is (x/2)^j / j! and enters the sum squared: for x = 8 the sum begins with 1, 4^2 =
    // 16 and 8^2 = 64. For x = 0 it stays at 1.
    double sum = 1;
    double term = 1;
    for (int j = 1; j <= 31; ++j) {
        term *= (x / 2) / j;
        sum += term * term;
    }
    return sum;
}

class ReferenceHalfBand {
public:
    // taps has to be odd and above 1, so that the centre m is a whole number other than 0: 65 taps
    // give m = 32. The ring has one place more than the filter because up() pushes two samples
    // before it reads the output belonging to the first.
    explicit ReferenceHalfBand(std::size_t taps) : h_(taps), ring_(taps + 1) {
        const double m = static_cast<double>(taps - 1) / 2;
        double sum = 0;
        for (std::size_t k = 0; k < taps; ++k) {
            const double a = static_cast<double>(k) - m;
            // At the centre the formula is 0/0, so its limit 0.5 is set directly. At other even
            // distances the sine is zero apart from rounding; at distance 1 the value is 1/pi =
            // 0.318.
            const double s = a == 0 ? 0.5 : std::sin(a * std::numbers::pi / 2) / (a * std::numbers::pi);
            const double w = referenceBesselI0(8 * std::sqrt(1 - (a / m) * (a / m))) / referenceBesselI0(8);
            h_[k] = s * w;
            sum += h_[k];
        }
        // The taps then sum to 1, so a constant passes at its own level.
        for (double& tap : h_) {
            tap /= sum;
        }
    }

    void reset() {
        std::fill(ring_.begin(), ring_.end(), 0.0f);
        position_ = 0;
    }

    void up(float x, float* out) {
        // The zero between input samples halves the level, which the factor 2 makes up for.
        // outputAt(1) looks back to the moment before the zero came in.
        push(x);
        push(0);
        out[0] = static_cast<float>(2 * outputAt(1));
        out[1] = static_cast<float>(2 * outputAt(0));
    }

    float down(float u, float v) {
        // Of two outputs the one after u is kept. v is pushed after the reading, but it has to
        // enter the history for the next call.
        push(u);
        const auto y = static_cast<float>(outputAt(0));
        push(v);
        return y;
    }

private:
    void push(float x) {
        position_ = (position_ + 1) % ring_.size();
        ring_[position_] = x;
    }

    double outputAt(std::size_t back) const {
        double y = 0;
        for (std::size_t k = 0; k < h_.size(); ++k) {
            // Adding twice the ring size keeps the unsigned index from wrapping below zero before
            // the modulo.
            y += h_[k] * static_cast<double>(ring_[(position_ + 2 * ring_.size() - back - k) % ring_.size()]);
        }
        return y;
    }

    std::vector<double> h_;
    std::vector<float> ring_;
    std::size_t position_ = 0;
};

// Latency of the way up and down, in samples at the base rate. The two 65-tap filters delay 32
// samples each at twice the rate, together 64 / 2 = 32; the 17-tap pairs add 16 / 4 = 4, 16 / 8 =
// 2 and 16 / 16 = 1. A factor not listed counts as 16.
inline std::uint32_t referenceLatency(std::uint64_t factor) {
    switch (factor) {
    case 1:
        return 0;
    case 2:
        return 32;
    case 4:
        return 36;
    case 8:
        return 38;
    default:
        return 39;
    }
}

class ReferenceOversampler {
public:
    ReferenceOversampler() {
        // One filter set for each factor, so a change of factor needs a reset but no new filters.
        // The step next to the base rate has 65 taps and the higher ones 17: factor 8 gets 65, 17,
        // 17.
        for (std::uint64_t f : {2u, 4u, 8u, 16u}) {
            Set set;
            for (std::uint64_t level = 2; level <= f; level *= 2) {
                set.up.emplace_back(level == 2 ? 65 : 17);
                set.down.emplace_back(level == 2 ? 65 : 17);
            }
            sets_.emplace(f, std::move(set));
        }
    }

    // With an unchanged factor this sets the delay and keeps the filter history. The delay fills
    // up to the common latency: factor 2 within a latency of 39 waits 39 - 32 = 7 samples. 63 is
    // the longest delay the 64-place ring can give.
    void setFactor(std::uint64_t factor, std::uint32_t latency) {
        if (factor != factor_) {
            factor_ = factor;
            resetFilters();
        }
        delay_ = std::min<std::uint32_t>(63, latency - referenceLatency(factor));
    }

    void resetFilters() {
        if (factor_ > 1) {
            for (auto& f : sets_.at(factor_).up) {
                f.reset();
            }
            for (auto& f : sets_.at(factor_).down) {
                f.reset();
            }
        }
    }

    void clearRing() { ring_.fill(0); }

    std::uint64_t factor() const { return factor_; }

    std::vector<float> up(float x) {
        std::vector<float> samples{x};
        if (factor_ == 1) {
            return samples;
        }
        for (auto& filter : sets_.at(factor_).up) {
            std::vector<float> next(samples.size() * 2);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                filter.up(samples[i], &next[2 * i]);
            }
            samples = next;
        }
        return samples;
    }

    float down(std::vector<float> samples) {
        if (factor_ > 1) {
            auto& filters = sets_.at(factor_).down;
            // The levels run backwards, from the highest rate down, so the 65-tap filter comes
            // last.
            for (std::size_t level = filters.size(); level-- > 0;) {
                std::vector<float> next(samples.size() / 2);
                for (std::size_t i = 0; i < next.size(); ++i) {
                    next[i] = filters[level].down(samples[2 * i], samples[2 * i + 1]);
                }
                samples = next;
            }
        }
        float y = samples[0];
        if (delay_ != 0) {
            ringPosition_ = (ringPosition_ + 1) % 64;
            ring_[ringPosition_] = y;
            y = ring_[(ringPosition_ + 64 - delay_) % 64];
        }
        return y;
    }

private:
    struct Set {
        std::vector<ReferenceHalfBand> up;
        std::vector<ReferenceHalfBand> down;
    };
    std::map<std::uint64_t, Set> sets_;
    std::uint64_t factor_ = 1;
    std::array<float, 64> ring_{};
    std::size_t ringPosition_ = 0;
    std::uint32_t delay_ = 0;
};

// One crossover: two sections in series for the low side and two for the high side, all fed from
// the same input. The sections carry state, so split has to run once per sample.
struct ReferenceSplit {
    std::array<FilterSection, 4> s;
    void split(float x, float& low, float& high) {
        low = s[1].process(s[0].process(x));
        high = s[3].process(s[2].process(x));
    }
    void clear() {
        for (auto& section : s) {
            section.clear();
        }
    }
};

struct ReferenceBandSplit {
    ReferenceSplit low, high, allPass;
    void split(float x, std::uint64_t bands, float* out) {
        if (bands == 1) {
            out[0] = x;
        } else if (bands == 2) {
            low.split(x, out[0], out[1]);
        } else {
            float lo = 0;
            float hi = 0;
            low.split(x, lo, hi);
            float a = 0;
            float b = 0;
            // The upper two bands go through the high crossover, which turns their phase. Sending
            // the low band through a crossover at the same frequency and adding both halves gives
            // it the same turn without cutting anything, so the three bands add up evenly.
            allPass.split(lo, a, b);
            out[0] = a + b;
            high.split(hi, out[1], out[2]);
        }
    }
    void clear() {
        low.clear();
        high.clear();
        allPass.clear();
    }
};

// One shaping stage with its smoothed settings and two curve banks. bank_ names the bank that
// plays or fades in; during a fade the other one holds the old curve.
class ReferenceStage {
public:
    ReferenceStage() {
        const auto& y = qov::varlok::libraryCurve(0).y;
        *banks_[0] = *banks_[1] = qov::varlok::makeCurvePair(y, y);
        crossfade.jump(1);
    }

    void prepare(double rate) {
        for (SmoothedValue* v : {&drive, &bias, &autoGain, &trim, &crossfade}) {
            v->prepare(20, rate);
        }
        morph.prepare(10, rate);
        onWeight.prepare(10, rate);
    }

    void targets(const DistoStageSettings& s) {
        drive.target = s.driveDb;
        bias.target = s.bias;
        morph.target = std::clamp(s.morph, 0.0f, 1.0f);
        autoGain.target = s.autoGain ? 1 : 0;
        trim.target = s.trimDb;
        on = s.on;
        modeTarget = s.stereoMode;
    }

    // Takes everything over at once: a waiting pair overwrites the playing bank without a fade,
    // and the mode changes without waiting for the stage to fade out.
    void applySnap(const DistoStageSettings& s) {
        if (intake.take()) {
            *banks_[bank_] = intake.readSlot();
        }
        targets(s);
        for (SmoothedValue* v : {&drive, &bias, &morph, &autoGain, &trim}) {
            v->jump(v->target);
        }
        onWeight.jump(on ? 1 : 0);
        crossfade.jump(1);
        crossfading = false;
        mode = modeTarget;
        changed = true;
    }

    void applySmoothed(const DistoStageSettings& s) {
        targets(s);
        // The order of the conditions matters: during a fade take() is not called, so a new pair
        // stays in the intake and the bank fading out is not overwritten. After the fade the
        // waiting pair goes into the idle bank.
        if (!crossfading && intake.take()) {
            bank_ ^= 1;
            *banks_[bank_] = intake.readSlot();
            crossfade.current = 0;
            crossfade.target = 1;
            crossfading = true;
            newCurveTaken = true;
        }
    }

    void step() {
        // A new mode waits until the stage has faded out. While mode and modeTarget differ the
        // weight heads for 0; once it rests there the mode changes, and the weight may rise again
        // if the stage is on.
        if (modeTarget != mode && onWeight.current == 0 && onWeight.target == 0) {
            mode = modeTarget;
        }
        onWeight.target = (on && mode == modeTarget) ? 1 : 0;
        // Read before the values step, so the step that reaches a target still counts as a change
        // and the gains get their final values.
        const bool moving = drive.current != drive.target || bias.current != bias.target ||
                            morph.current != morph.target || autoGain.current != autoGain.target ||
                            trim.current != trim.target || crossfading;
        for (SmoothedValue* v : {&drive, &bias, &morph, &autoGain, &trim, &onWeight}) {
            v->step();
        }
        if (crossfading) {
            crossfade.step();
            if (crossfade.current == crossfade.target) {
                crossfading = false;
            }
        }
        changed = moving || newCurveTaken;
        newCurveTaken = false;
    }

    // Works in dB until the end. The make-up gain is read at the sum of band and stage drive, then
    // blended by morph and, during a fade, between the two banks. For x = 6 the drive gain is
    // 10^(6/20) = 1.995; a full make-up of -6 dB with trim 0 gives an output gain of 0.501, so a
    // straight curve comes out level.
    void gains(float offsetDb, float& driveGain, float& outputGain) const {
        const float x = offsetDb + drive.current;
        const auto g = [&](const CurvePair& pair) {
            const float a = qov::varlok::autoGainDb(pair.autoGainA.data(), x);
            const float b = qov::varlok::autoGainDb(pair.autoGainB.data(), x);
            return a + (b - a) * morph.current;
        };
        float gain = g(*banks_[bank_]);
        if (crossfading) {
            const float other = g(*banks_[bank_ ^ 1]);
            gain = other + (gain - other) * crossfade.current;
        }
        driveGain = static_cast<float>(std::pow(10.0, static_cast<double>(x) / 20));
        outputGain = static_cast<float>(
            std::pow(10.0, static_cast<double>(gain * autoGain.current + trim.current) / 20));
    }

    // The banks are blended with the same weight as their make-up in gains(), so shape and level
    // change together.
    float curve(float u) const {
        float y = qov::varlok::lookupCurve(*banks_[bank_], u, morph.current);
        if (crossfading) {
            const float other = qov::varlok::lookupCurve(*banks_[bank_ ^ 1], u, morph.current);
            y = other + (y - other) * crossfade.current;
        }
        return y;
    }

    kit::dsp::TripleBuffer<CurvePair> intake;
    SmoothedValue drive, bias, morph, autoGain, trim, onWeight, crossfade;
    std::int32_t mode = 0;
    std::int32_t modeTarget = 0;
    bool on = false;
    bool crossfading = false;
    bool newCurveTaken = false;
    bool changed = true;

private:
    std::array<std::unique_ptr<CurvePair>, 2> banks_{std::make_unique<CurvePair>(),
                                                     std::make_unique<CurvePair>()};
    std::size_t bank_ = 0;
};

class ReferenceDistortion {
public:
    ReferenceDistortion() {
        splitLow_.jump(150);
        splitHigh_.jump(2500);
        prepare(48000);
    }

    // Sets the smoothing for the new rate but leaves dc_ and the crossover filters alone.
    // applySnap computes those, so it has to follow before processing at a new rate.
    void prepare(double rate) {
        rate_ = rate;
        for (auto& s : stages_) {
            s.prepare(rate);
        }
        for (auto& b : bands_) {
            b.onWeight.prepare(20, rate);
            b.drive.prepare(20, rate);
        }
        active_.prepare(20, rate);
        splitLow_.prepare(50, rate);
        splitHigh_.prepare(50, rate);
    }

    kit::dsp::TripleBuffer<CurvePair>& intake(std::size_t s) { return stages_[s].intake; }
    std::uint32_t latency() const { return latency_; }

    void applySmoothed(const DistortionSettings& settings, bool offline) {
        for (std::size_t s = 0; s < 2; ++s) {
            stages_[s].applySmoothed(settings.stage[s]);
        }
        anyOn_ = stages_[0].on || stages_[1].on;
        requestedFactor_ = offline ? std::max(settings.factor, settings.renderFactor) : settings.factor;
        requestedBands_ = std::clamp<std::uint64_t>(settings.bands, 1, 3);
        splitLow_.target = std::clamp(settings.splitLowHz, 20.0f, 16000.0f);
        splitHigh_.target = std::clamp(settings.splitHighHz, 20.0f, 16000.0f);
        for (std::size_t b = 0; b < 3; ++b) {
            bands_[b].onWeight.target = settings.band[b].on ? 1 : 0;
            bands_[b].drive.target = settings.band[b].driveDb;
        }
        // The largest of the three factors decides, so the latency does not move when offline
        // rendering switches the factor: factor 2 with a render factor of 16 has a latency of 39
        // in both cases.
        const std::uint32_t latency =
            referenceLatency(std::max({settings.factor, settings.renderFactor, settings.latencyFactor}));
        if (latency != latency_) {
            latency_ = latency;
            for (auto& b : bands_) {
                for (auto& o : b.over) {
                    o.setFactor(currentFactor_, latency_);
                }
            }
        }
    }

    void applySnap(const DistortionSettings& settings, bool offline) {
        for (std::size_t s = 0; s < 2; ++s) {
            // The stages go first and empty their intakes, so that applySmoothed finds no waiting
            // pair to start a fade with.
            stages_[s].applySnap(settings.stage[s]);
        }
        applySmoothed(settings, offline);
        splitLow_.jump(splitLow_.target);
        splitHigh_.jump(splitHigh_.target);
        for (auto& b : bands_) {
            b.onWeight.jump(b.onWeight.target);
            b.drive.jump(b.drive.target);
        }
        // No usable factor is 0, so applyPendingChange sees a difference and computes dc_ for the
        // current rate. resetFilters has to follow the jumps because it derives gains and
        // crossovers from the current values.
        currentFactor_ = 0;
        applyPendingChange();
        resetFilters();
        active_.jump(anyOn_ ? 1 : 0);
        warmUp_ = 0;
        dryL_.fill(0);
        dryR_.fill(0);
    }

    void process(float* left, float* right, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            // A NaN or infinity would stay in the memory of the recursive filters, so it becomes 0
            // before anything stores it.
            const float l = std::isfinite(left[i]) ? left[i] : 0;
            const float r = std::isfinite(right[i]) ? right[i] : 0;
            dryPosition_ = (dryPosition_ + 1) % 64;
            dryL_[dryPosition_] = l;
            dryR_[dryPosition_] = r;
            // The latency is at most 39 and fits the 64-place ring. The delayed input lines up
            // with the wet signal and is also the output whenever the loop continues early.
            const float ld = dryL_[(dryPosition_ + 64 - latency_) % 64];
            const float rd = dryR_[(dryPosition_ + 64 - latency_) % 64];
            for (std::size_t s = 0; s < 2; ++s) {
                stages_[s].step();
                if (stages_[s].onWeight.current <= 0) {
                    for (auto& b : bands_) {
                        b.stage[s].previousIn = {};
                        b.stage[s].previousOut = {};
                    }
                }
            }
            left[i] = ld;
            right[i] = rd;
            // With the wet signal fully out, factor and band count can change unheard. If a stage
            // is on, the filters are reset and then fed for latency_ samples while their output is
            // thrown away. When warmUp_ reaches latency_ the code falls through, and the fade in
            // starts with filled filters.
            if (active_.current == 0 && active_.target == 0) {
                applyPendingChange();
                if (!anyOn_) {
                    warmUp_ = 0;
                    continue;
                }
                if (warmUp_ == 0) {
                    resetFilters();
                }
                if (warmUp_ < latency_) {
                    ++warmUp_;
                    stepBands();
                    float dl = 0;
                    float dr = 0;
                    processSample(l, r, ld, rd, dl, dr);
                    continue;
                }
            }
            warmUp_ = 0;
            // A pending factor or band count pulls the weight to 0 as if both stages were off,
            // which leads into the branch above.
            active_.target =
                (anyOn_ && requestedFactor_ == currentFactor_ && requestedBands_ == currentBands_) ? 1 : 0;
            active_.step();
            stepBands();
            float ol = 0;
            float orr = 0;
            processSample(l, r, ld, rd, ol, orr);
            const float a = active_.current;
            // At full weight the wet sample is taken as it is, since ld + (ol - ld) can differ
            // from it by rounding.
            left[i] = a == 1 ? ol : ld + (ol - ld) * a;
            right[i] = a == 1 ? orr : rd + (orr - rd) * a;
        }
    }

private:
    // The state of one stage in one band: its two gains and the DC blocker's history for two
    // parts, which are left and right or mid and side depending on the mode.
    struct DcState {
        float drive = 1, output = 1;
        std::array<float, 2> previousIn{}, previousOut{};
    };
    struct Band {
        std::array<ReferenceOversampler, 2> over;
        std::array<DcState, 2> stage;
        SmoothedValue onWeight, drive;
    };

    void applyPendingChange() {
        currentBands_ = requestedBands_;
        if (requestedFactor_ != currentFactor_) {
            currentFactor_ = requestedFactor_;
            for (auto& b : bands_) {
                for (auto& o : b.over) {
                    o.setFactor(currentFactor_, latency_);
                }
            }
            // The blocker's coefficient for a corner of 5 Hz at the oversampled rate. At 48000 and
            // factor 1 it is exp(-0.000654) = 0.99935; a higher factor moves it closer to 1.
            dc_ = static_cast<float>(
                std::exp(-2 * std::numbers::pi * 5 / (static_cast<double>(currentFactor_) * rate_)));
        }
    }

    void resetFilters() {
        for (auto& b : bands_) {
            for (auto& o : b.over) {
                o.resetFilters();
                o.clearRing();
            }
            for (std::size_t s = 0; s < 2; ++s) {
                // The gains come first because the silent value below is scaled by the output
                // gain. Without that value as the previous input, a bias could reach the output as
                // a jump on the first sample.
                stages_[s].gains(b.drive.current, b.stage[s].drive, b.stage[s].output);
                // As if silence had always come in: its shaped value, with nothing left to block.
                const float silence = stages_[s].curve(stages_[s].bias.current) * b.stage[s].output;
                b.stage[s].previousIn = {silence, silence};
                b.stage[s].previousOut = {};
            }
        }
        for (auto& split : splits_) {
            split.clear();
        }
        updateCrossovers();
    }

    void updateCrossovers() {
        const double low = std::min(0.45 * rate_, static_cast<double>(splitLow_.current));
        // low is settled first and becomes the lower limit of high, so the bands cannot cross:
        // settings of 3000 and 1000 give 3000 for both.
        const double high = std::clamp(static_cast<double>(splitHigh_.current), low, 0.45 * rate_);
        for (auto& split : splits_) {
            qov::varlok::designLr4(split.low.s, low, rate_);
            qov::varlok::designLr4(split.high.s, high, rate_);
            qov::varlok::designLr4(split.allPass.s, high, rate_);
        }
        countdown_ = 16;
    }

    void stepBands() {
        // While a frequency moves, the filters are designed again after 16 samples and also when
        // both have arrived, so they end on the exact targets.
        if (splitLow_.current != splitLow_.target || splitHigh_.current != splitHigh_.target) {
            splitLow_.step();
            splitHigh_.step();
            if (countdown_ > 0) {
                --countdown_;
            }
            if (countdown_ == 0 ||
                (splitLow_.current == splitLow_.target && splitHigh_.current == splitHigh_.target)) {
                updateCrossovers();
            }
        }
        // The bands in use move here and the others hold their values. The stages were stepped
        // earlier in process(), so their changed flag belongs to this sample. Changes during idle
        // samples are picked up by resetFilters, which computes the gains of all bands.
        for (std::size_t k = 0; k < currentBands_; ++k) {
            Band& b = bands_[k];
            const bool moving = b.drive.current != b.drive.target;
            b.onWeight.step();
            b.drive.step();
            for (std::size_t s = 0; s < 2; ++s) {
                if (moving || stages_[s].changed) {
                    stages_[s].gains(b.drive.current, b.stage[s].drive, b.stage[s].output);
                }
            }
        }
    }

    // After the curve and the output gain comes a DC blocker, which lets a constant die away. h
    // blends from the input to the result, but the history keeps the unblended values, so a fade
    // does not disturb the blocker.
    float shape(float v, std::size_t s, DcState& state, std::size_t part, float h) const {
        const ReferenceStage& stage = stages_[s];
        const float u = v * state.drive + stage.bias.current;
        const float y = stage.curve(u);
        const float sh = y * state.output;
        const float o = sh - state.previousIn[part] + dc_ * state.previousOut[part];
        state.previousIn[part] = sh;
        state.previousOut[part] = o;
        return v + (o - v) * h;
    }

    void processSample(float l, float r, float ld, float rd, float& outL, float& outR) {
        const float mid = (l + r) * 0.5f;
        const float side = (l - r) * 0.5f;
        float mids[3]{};
        float sides[3]{};
        splits_[0].split(mid, currentBands_, mids);
        splits_[1].split(side, currentBands_, sides);
        bool midProcessed = false;
        bool sideProcessed = false;
        for (const auto& s : stages_) {
            if (s.onWeight.current > 0) {
                // Mode 1 leaves side alone and mode 2 leaves mid alone. A part that no active
                // stage touches is replaced further down by the delayed input, so it keeps clear
                // of the crossovers' phase and the oversampling filters.
                midProcessed = midProcessed || s.mode != 2;
                sideProcessed = sideProcessed || s.mode != 1;
            }
        }
        float midSum = 0;
        float sideSum = 0;
        for (std::size_t k = 0; k < currentBands_; ++k) {
            Band& b = bands_[k];
            // Both parts go up and down even when the result is replaced later, so the filter
            // histories are current when a stage fades in.
            std::vector<float> m = b.over[0].up(mids[k]);
            std::vector<float> sd = b.over[1].up(sides[k]);
            for (std::size_t s = 0; s < 2; ++s) {
                const float h = b.onWeight.current * stages_[s].onWeight.current;
                if (h == 0) {
                    continue;
                }
                for (std::size_t j = 0; j < m.size(); ++j) {
                    switch (stages_[s].mode) {
                    // Left and right are rebuilt at the oversampled rate, shaped with separate
                    // histories and turned back into mid and side for the next stage.
                    case 0: {
                        const float lj = shape(m[j] + sd[j], s, b.stage[s], 0, h);
                        const float rj = shape(m[j] - sd[j], s, b.stage[s], 1, h);
                        m[j] = (lj + rj) * 0.5f;
                        sd[j] = (lj - rj) * 0.5f;
                        break;
                    }
                    case 1:
                        m[j] = shape(m[j], s, b.stage[s], 0, h);
                        break;
                    case 2:
                        sd[j] = shape(sd[j], s, b.stage[s], 1, h);
                        break;
                    default:
                        m[j] = shape(m[j], s, b.stage[s], 0, h);
                        sd[j] = shape(sd[j], s, b.stage[s], 1, h);
                        break;
                    }
                }
            }
            midSum += b.over[0].down(m);
            sideSum += b.over[1].down(sd);
        }
        if (!midProcessed) {
            midSum = (ld + rd) * 0.5f;
        }
        if (!sideProcessed) {
            sideSum = (ld - rd) * 0.5f;
        }
        outL = midSum + sideSum;
        outR = midSum - sideSum;
    }

    std::array<ReferenceStage, 2> stages_;
    std::array<Band, 3> bands_;
    std::array<ReferenceBandSplit, 2> splits_;
    double rate_ = 48000;
    std::uint32_t latency_ = 0;
    std::uint64_t currentFactor_ = 1, currentBands_ = 1, requestedFactor_ = 1, requestedBands_ = 1;
    bool anyOn_ = false;
    SmoothedValue active_;
    // Counts the samples fed to the filters since their reset. 0 means that a reset is due before
    // the next fade in.
    std::uint32_t warmUp_ = 0;
    SmoothedValue splitLow_, splitHigh_;
    std::uint32_t countdown_ = 0;
    std::array<float, 64> dryL_{}, dryR_{};
    std::size_t dryPosition_ = 0;
    float dc_ = static_cast<float>(std::exp(-2 * std::numbers::pi * 5 / 48000.0));
};

} // namespace varlok_test
