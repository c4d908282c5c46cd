/*
 * Delays the sound by a fixed look-ahead and, as each queued hit leaves the delay, starts a pitch
 * drop, a click and a tail gate on it. process runs the detector, queues the hits by absolute
 * sample time, then either takes a cheap path that only delays or works sample by sample through
 * drop, gate and click. The drop gets its higher pitch by reading the ring faster than it is
 * written, which uses up look-ahead, and crossfaded readers bring it back to the normal delay. The
 * ring, the queue and the sample counter are shared by both paths, so switching between them is
 * seamless.
 */
#include "varlok/chain/stages/HitTools.h"

#include "kit/dsp/FastMath.h"
#include "varlok/chain/stages/BlockCopy.h"
#include "varlok/chain/stages/ZeroNonFinite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace qov::varlok {

namespace {

constexpr double lookaheadMs = 30;
constexpr double crossfadeMs = 10;
constexpr double onGlideMs = 10;
constexpr double openRampMs = 0.5;
constexpr double defaultTempo = 120;
constexpr double readAheadShare = 0.98; // of what the look-ahead holds, less the reader's two samples
constexpr std::size_t dropTablePoints = 256;

/// `value` held to lo..hi; a value that is not a number takes lo.
float held(float value, float lo, float hi) noexcept {
    return value >= lo ? std::min(value, hi) : lo;
}

/// A count of samples, at least `least`, rounded half away from zero and kept well inside 64 bits.
std::uint64_t sampleCount(double samples, double least) noexcept {
    // The argument order matters for NaN: std::min passes it on, and std::max then returns its
    // first argument, `least`, because the comparison is false.
    return static_cast<std::uint64_t>(std::max(least, std::min(std::round(samples), 0x1p52)));
}

float finiteOrZero(float x) noexcept {
    return std::isfinite(x) ? x : 0.0f;
}

} // namespace

std::uint32_t HitTools::lookaheadSamples(double sampleRateHz) noexcept {
    // 1440 samples at 48000 Hz. The minimum of 4 keeps the look-ahead above the smallest delay of
    // 2 that a reader may reach.
    return static_cast<std::uint32_t>(sampleCount(std::min(sampleRateHz * lookaheadMs / 1000, 1e8), 4));
}

HitTools::HitTools() {
    prepare(48000);
}

void HitTools::prepare(double sampleRateHz) {
    sampleRateHz_ = sampleRateHz;
    lookahead_ = lookaheadSamples(sampleRateHz);
    // A power of two lets indices wrap with a mask, even after an unsigned subtraction below 0.
    // The extra 8 leave room for the older neighbours that interpolation reads: 1440 + 8 gives a
    // ring of 2048.
    const std::size_t length = std::bit_ceil(static_cast<std::size_t>(lookahead_) + 8);
    ringLeft_.assign(length, 0.0f);
    ringRight_.assign(length, 0.0f);
    mask_ = length - 1;
    crossfadeLength_ = static_cast<std::uint32_t>(sampleCount(crossfadeMs * sampleRateHz / 1000, 1));
    detector_.prepare(sampleRateHz);
    dropWeight_.prepare(onGlideMs, sampleRateHz);
    clickWeight_.prepare(onGlideMs, sampleRateHz);
    tailWeight_.prepare(onGlideMs, sampleRateHz);
    dropLength_ = 0; // the look-ahead bounds the drop: rebuild it
    // The same settings give other sample counts and coefficients at a new rate, so the early
    // return in applySettings must not be taken here.
    taken_ = false;
    applySettings(given_, givenTempo_);
    clearState();
}

void HitTools::reset(const HitSettings& settings) noexcept {
    // The settings go first, because clearState jumps the weights to the switches it finds in
    // settings_.
    applySettings(settings, tempo_);
    std::fill(ringLeft_.begin(), ringLeft_.end(), 0.0f);
    std::fill(ringRight_.begin(), ringRight_.end(), 0.0f);
    detector_.clear();
    clearState();
}

void HitTools::clearState() noexcept {
    // Queue entries are absolute times on counter_, so the queue has to be emptied whenever the
    // counter goes back to 0.
    queueHead_ = 0;
    queueCount_ = 0;
    counter_ = 0;
    writeIndex_ = 0;
    dropWeight_.jump(settings_.dropOn ? 1.0f : 0.0f);
    clickWeight_.jump(settings_.clickOn ? 1.0f : 0.0f);
    tailWeight_.jump(settings_.tailOn ? 1.0f : 0.0f);
    resetReaders();
    click_.stop();
    tail_.open();
}

void HitTools::applySettings(const HitSettings& settings, double tempo) noexcept {
    // The comparison uses the settings as given, not the clamped copy; otherwise a value out of
    // range would look like a change on each call.
    if (taken_ && settings == given_ && tempo == givenTempo_) {
        return; // the chain hands them over every sub-block while anything is modulated
    }
    given_ = settings;
    givenTempo_ = tempo;
    taken_ = true;
    settings_ = settings;
    tempo_ = tempo > 0 ? tempo : defaultTempo;
    HitSettings& s = settings_;

    s.dropPitch = held(s.dropPitch, 0, 48);
    s.dropTimeMs = held(s.dropTimeMs, 2, 500);
    s.dropCurve = held(s.dropCurve, -1, 1);
    // The rebuild evaluates 256 powers, so it runs only when one of the three values behind it
    // changes, or after prepare has set the length to 0.
    if (dropLength_ == 0 || s.dropPitch != dropTablePitch_ || s.dropTimeMs != dropTableTimeMs_ ||
        s.dropCurve != dropTableCurve_) {
        rebuildDrop();
    }

    s.clickHz = held(s.clickHz, 200, 12000);
    s.clickLengthMs = held(s.clickLengthMs, 1, 5);
    s.clickNoise = held(s.clickNoise, 0, 1);
    if (!std::isfinite(s.clickLevelDb)) {
        s.clickLevelDb = -120;
    }
    click_.configure(sampleRateHz_, s.clickHz, s.clickLengthMs, s.clickNoise, s.clickLevelDb);

    s.tailLengthMs = held(s.tailLengthMs, 5, 4000);
    s.tailReleaseMs = held(s.tailReleaseMs, 0, 500);
    // Written as a negation so that NaN also ends up as 0, which selects the length in
    // milliseconds.
    if (!(s.tailBeats > 0) || !std::isfinite(s.tailBeats)) {
        s.tailBeats = 0;
    }
    releaseSamples_ = static_cast<std::uint32_t>(
        sampleCount(static_cast<double>(s.tailReleaseMs) * sampleRateHz_ / 1000, 0));

    detector_.applySettings(
        std::clamp(s.source, std::int32_t{HitSettings::Input}, std::int32_t{HitSettings::Notes}),
        s.sensitivity);

    dropWeight_.target = s.dropOn ? 1.0f : 0.0f;
    clickWeight_.target = s.clickOn ? 1.0f : 0.0f;
    tailWeight_.target = s.tailOn ? 1.0f : 0.0f;
}

// Finds how long a drop may last before it has read through the look-ahead. A reader at frequency
// ratio r gains r - 1 samples on the writer per sample, so the length times the mean of r - 1 must
// fit. With 12 semitones, curve 0 and a look-ahead of 1440, the mean is about 0.443 and the length
// is held to about 3183 samples, some 66 ms at 48000 Hz.
void HitTools::rebuildDrop() noexcept {
    const double pitch = static_cast<double>(settings_.dropPitch);
    // Curve -1, 0 and 1 give exponents 0.25, 1 and 4; a larger exponent makes the pitch fall
    // sooner.
    const double exponent = std::exp2(2.0 * static_cast<double>(settings_.dropCurve));
    const double timeSamples =
        std::max(1.0, static_cast<double>(settings_.dropTimeMs) * sampleRateHz_ / 1000);
    // The mean amount by which the drop reads ahead per sample.
    double readAhead = 0;
    for (std::size_t i = 0; i < dropTablePoints; ++i) {
        const double x = 1 - (static_cast<double>(i) + 0.5) / dropTablePoints;
        readAhead += std::exp2(std::pow(x, exponent) * pitch / 12) - 1;
    }
    readAhead /= dropTablePoints;
    double length = timeSamples;
    // With a pitch of 0 nothing is read ahead, and the division below would be by 0.
    if (readAhead != 0) {
        length = std::min(timeSamples, readAheadShare * (static_cast<double>(lookahead_) - 2) / readAhead);
    }
    dropLength_ = static_cast<std::uint32_t>(std::max(1.0, std::floor(length)));
    dropExponent_ = static_cast<float>(exponent);
    dropTablePitch_ = settings_.dropPitch;
    dropTableTimeMs_ = settings_.dropTimeMs;
    dropTableCurve_ = settings_.dropCurve;
}

// Leaves one reader at the full look-ahead, whose output equals the dry sample. That is why
// process can skip drop while live_ is false, and why fire can start a drop on this reader without
// a crossfade.
void HitTools::resetReaders() noexcept {
    readers_.fill(DropReader{});
    readers_[0].active = true;
    readers_[0].delay = lookahead_;
    current_ = 0;
    live_ = false;
}

// The current weight counts as well as the target, so a tool that was just switched off still
// glides out on the full path.
bool HitTools::resting() const noexcept {
    const auto off = [](const SmoothedValue& w) { return w.target == 0 && w.current == 0; };
    return off(dropWeight_) && off(clickWeight_) && off(tailWeight_);
}

void HitTools::followHits(std::uint32_t count) noexcept {
    // With every tool off a hit only arms the tail gate (fire), and no sample needs its gain: the gate
    // jumps from one hit to the next. (Drop and click have ended before their weights reach 0.)
    const std::uint64_t end = counter_ + count;
    for (std::uint64_t now = counter_; now < end;) {
        fireDue(now);
        // fireDue has removed everything due at or before `now`, so the next entry lies later and
        // the loop always advances.
        const std::uint64_t next = queueCount_ > 0 ? std::min(end, queue_[queueHead_]) : end;
        tail_.skip(next - now, releaseSamples_);
        now = next;
    }
    counter_ = end;
}

void HitTools::fireDue(std::uint64_t now) noexcept {
    // A loop rather than a single test, since several hits can be due at the same sample.
    while (queueCount_ > 0 && queue_[queueHead_] <= now) {
        fire();
        queueHead_ = (queueHead_ + 1) % mostQueued;
        --queueCount_;
    }
}

void HitTools::delayOnly(float* left, float* right, std::uint32_t count) noexcept {
    if (count > lookahead_) { // only at rates so low that the look-ahead is shorter than a sub-block
        for (std::uint32_t i = 0; i < count; ++i) {
            writeIndex_ = (writeIndex_ + 1) & mask_;
            ringLeft_[writeIndex_] = finiteOrZero(left[i]);
            ringRight_[writeIndex_] = finiteOrZero(right[i]);
            left[i] = ringLeft_[(writeIndex_ - lookahead_) & mask_];
            right[i] = ringRight_[(writeIndex_ - lookahead_) & mask_];
        }
        return;
    }
    // Sample i goes to write index + 1 + i and comes out L later; while the count is at most L, no sample
    // of the block is read back within it, so the block can be read out first and then written.
    constexpr std::uint32_t chunk = 32;
    alignas(16) float inLeft[chunk];
    alignas(16) float inRight[chunk];
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t n = std::min(count - done, chunk);
        // The output overwrites the buffers that hold the input, so the input is set aside first.
        copySamples(inLeft, left + done, n);
        copySamples(inRight, right + done, n);
        zeroNonFinite(inLeft, inRight, n);
        const std::size_t writeStart = (writeIndex_ + 1) & mask_;
        const std::size_t readStart = (writeStart - lookahead_) & mask_;
        readRing(ringLeft_, readStart, n, left + done);
        readRing(ringRight_, readStart, n, right + done);
        writeRing(ringLeft_, writeStart, n, inLeft);
        writeRing(ringRight_, writeStart, n, inRight);
        writeIndex_ = (writeIndex_ + n) & mask_;
        done += n;
    }
}

void HitTools::process(float* left, float* right, std::uint32_t count, const ChainInputs& inputs) noexcept {
    // The detector listens whatever the switches, so that a tool switched on in the middle of a sound
    // finds the hit it has already had, not one of its own.
    for (const std::uint32_t position : detector_.detect(left, right, count, inputs)) {
        if (queueCount_ < mostQueued) {
            // The hit fires when its own sample comes out of the delay: with counter 0, position
            // 10 and a look-ahead of 1440 it is due at 1450. Hits beyond the queue's capacity are
            // dropped.
            queue_[(queueHead_ + queueCount_++) % mostQueued] = lookahead_ + counter_ + position;
        }
    }
    if (resting()) {
        followHits(count);
        delayOnly(left, right, count);
        return;
    }

    for (std::uint32_t i = 0; i < count; ++i) {
        writeIndex_ = (writeIndex_ + 1) & mask_;
        ringLeft_[writeIndex_] = finiteOrZero(left[i]);
        ringRight_[writeIndex_] = finiteOrZero(right[i]);

        // Due hits fire before anything is read, so drop, gate and click all begin on the hit's
        // own sample.
        fireDue(counter_);

        const std::size_t dryIndex = (writeIndex_ - lookahead_) & mask_;
        Frame out{ringLeft_[dryIndex], ringRight_[dryIndex]};
        const float dropWeight = dropWeight_.step();
        if (live_) {
            out = drop(out, dropWeight);
        }

        // The gate advances even with the tail off, which keeps it in step with the hits for when
        // the tail is switched on.
        const float gate = tail_.next(releaseSamples_);
        const float tailWeight = tailWeight_.step();
        if (tailWeight > 0 && gate != 1) {
            // The weight blends between no gating and full gating: gate 0.25 at weight 0.5 gives a
            // gain of 0.625.
            const float gain = 1 - (1 - gate) * tailWeight;
            out.left *= gain;
            out.right *= gain;
        }

        const float clickWeight = clickWeight_.step();
        // The click is added after the gate, so a closing tail does not cut it. It advances even
        // at weight 0 and so still ends on time.
        if (click_.running()) {
            const float click = click_.next();
            if (clickWeight > 0 && click != 0) {
                out.left += clickWeight * click;
                out.right += clickWeight * click;
            }
        }

        left[i] = out.left;
        right[i] = out.right;
        ++counter_;
    }
}

void HitTools::fire() noexcept {
    if (settings_.dropOn) {
        // While not live the current reader sits at the full look-ahead and can simply start
        // dropping. Otherwise it has moved or a fade is running, so a fresh reader has to be faded
        // in.
        if (!live_) {
            DropReader& reader = readers_[current_];
            reader.dropping = true;
            reader.n = 0;
            live_ = true;
        } else {
            startReader(true);
        }
    }
    if (settings_.clickOn) {
        click_.start();
    }
    // Half a beat at tempo 120 is 0.25 s, or 12000 samples at 48000 Hz.
    const double samples = settings_.tailBeats > 0
                               ? settings_.tailBeats * 60 / tempo_ * sampleRateHz_
                               : static_cast<double>(settings_.tailLengthMs) * sampleRateHz_ / 1000;
    const auto openSamples = static_cast<std::uint32_t>(sampleCount(openRampMs * sampleRateHz_ / 1000, 1));
    tail_.arm(sampleCount(samples, 1), openSamples);
}

// Mixes the readers for one sample, then moves them on. Outgoing readers fade linearly and the
// current one takes whatever gain they leave, so the gains sum to 1 throughout a crossfade.
HitTools::Frame HitTools::drop(Frame dry, float weight) noexcept {
    Frame mix{0, 0};
    float fading = 0;
    std::array<bool, readerCount> contributes{};
    for (std::size_t r = 0; r < readerCount; ++r) {
        DropReader& reader = readers_[r];
        if (r == current_ || !reader.active) {
            continue;
        }
        reader.fadeGain -= reader.fadeStep;
        if (reader.fadeGain <= 0) {
            reader.active = false;
            continue;
        }
        const Frame read = readDelayed(reader.delay);
        mix.left += read.left * reader.fadeGain;
        mix.right += read.right * reader.fadeGain;
        fading += reader.fadeGain;
        contributes[r] = true;
    }
    DropReader& current = readers_[current_];
    const Frame read = readDelayed(current.delay);
    mix.left += read.left * (1 - fading);
    mix.right += read.right * (1 - fading);
    contributes[current_] = true;

    const bool wasDropping = current.dropping;
    // Readers move only after all of them have been read, and a fading reader that is still
    // dropping keeps its pitch motion until it is silent.
    for (std::size_t r = 0; r < readerCount; ++r) {
        if (contributes[r]) {
            advanceReader(readers_[r]);
        }
    }
    // `current` still refers to the reader that was just advanced. The comparison with its earlier
    // state starts the crossfade back exactly once, on the sample where the drop ends.
    if (wasDropping && !current.dropping && current.delay != lookahead_) {
        startReader(false); // back to the normal delay
    }

    const Frame out = weight == 1 ? mix
                                  : Frame{dry.left + (mix.left - dry.left) * weight,
                                          dry.right + (mix.right - dry.right) * weight};

    const DropReader& now = readers_[current_];
    bool othersActive = false;
    for (std::size_t r = 0; r < readerCount; ++r) {
        othersActive = othersActive || (r != current_ && readers_[r].active);
    }
    // Once the mix equals the dry signal, or the weight has settled at 0, the readers go back to
    // their idle state and process stops calling drop.
    if ((!now.dropping && now.delay == lookahead_ && !othersActive) ||
        (dropWeight_.current == 0 && dropWeight_.target == 0)) {
        resetReaders();
    }
    return out;
}

HitTools::Frame HitTools::readDelayed(double delay) const noexcept {
    const double whole = std::floor(delay);
    const auto back = static_cast<std::size_t>(whole);
    const std::size_t at = (writeIndex_ - back) & mask_;
    // A whole delay returns the stored sample untouched, so a reader at the look-ahead matches the
    // dry path exactly.
    if (whole == delay) {
        return {ringLeft_[at], ringRight_[at]};
    }
    // Catmull-Rom between the samples `back` (t = 0) and `back + 1` (t = 1) back.
    const auto t = static_cast<float>(delay - whole);
    // For a delay of 100.25, t is 0.25 and the four samples are those 99, 100, 101 and 102 back.
    const std::size_t newer = (at + 1) & mask_;
    const std::size_t older = (at - 1) & mask_;
    const std::size_t oldest = (at - 2) & mask_;
    const auto interpolate = [&](const std::vector<float>& ring) {
        const float y0 = ring[newer];
        const float y1 = ring[at];
        const float y2 = ring[older];
        const float y3 = ring[oldest];
        const float c1 = (y2 - y0) * 0.5f;
        const float c2 = y0 - 2.5f * y1 + 2 * y2 - y3 * 0.5f;
        const float c3 = 1.5f * (y1 - y2) + (y3 - y0) * 0.5f;
        return ((c3 * t + c2) * t + c1) * t + y1;
    };
    return {interpolate(ringLeft_), interpolate(ringRight_)};
}

void HitTools::advanceReader(DropReader& reader) const noexcept {
    if (!reader.dropping) {
        return;
    }
    const float x = 1 - static_cast<float>(reader.n) / static_cast<float>(dropLength_);
    float ratio = 1;
    // x reaches 0 or less only when a settings change has shortened the drop under a running
    // reader; the logarithm must not see that, and the drop then ends below.
    if (x > 0) {
        const float shaped = kit::dsp::exp2Fast(dropExponent_ * kit::dsp::log2Fast(x)); // x^e
        ratio = kit::dsp::exp2Fast(shaped * settings_.dropPitch / 12);
    }
    ++reader.n;
    // At the start of a 24 semitone drop the ratio is about 4, so the delay shrinks by about 3 per
    // sample. The floor of 2 keeps the newer neighbour in readDelayed among samples already
    // written.
    reader.delay = std::max(2.0, reader.delay - (static_cast<double>(ratio) - 1));
    if (reader.n >= dropLength_) {
        reader.dropping = false;
    }
}

// Hands over from the current reader to a fresh one at the full look-ahead, dropping or not, and
// leaves the old one to fade out.
void HitTools::startReader(bool dropping) noexcept {
    std::size_t chosen = readerCount;
    for (std::size_t r = 0; r < readerCount && chosen == readerCount; ++r) {
        if (r != current_ && !readers_[r].active) {
            chosen = r;
        }
    }
    if (chosen == readerCount) { // all busy: take over the one that has faded furthest
        for (std::size_t r = 0; r < readerCount; ++r) {
            if (r != current_ &&
                (chosen == readerCount || readers_[r].fadeGain < readers_[chosen].fadeGain)) {
                chosen = r;
            }
        }
    }
    float others = 0;
    for (std::size_t r = 0; r < readerCount; ++r) {
        if (r != current_ && r != chosen && readers_[r].active) {
            others += readers_[r].fadeGain;
        }
    }
    DropReader& fading = readers_[current_];
    // The old reader starts its fade from the gain it holds now: if others have 0.25, it begins at
    // 0.75. The share of a reader that was taken over goes to it too, since `others` leaves that
    // one out.
    fading.fadeGain = std::max(0.0f, 1 - others);
    // The step is the same for any starting gain, so with 480 samples a fade from 0.75 is over
    // after about 360.
    fading.fadeStep = 1.0f / static_cast<float>(crossfadeLength_);

    DropReader& reader = readers_[chosen];
    reader = DropReader{};
    reader.active = true;
    reader.delay = lookahead_;
    reader.dropping = dropping;
    current_ = chosen;
    live_ = true;
}

} // namespace qov::varlok
