/*
 * Compares SynthVoice with a slower voice worked out here in double precision, then checks single
 * rules of it directly. RefVoice sums two RefLayers, filtered noise and a click, applies the level
 * and velocity gains, and adds a fading remainder of the previous note. Both voices need setup
 * before noteOn and get the same notes at the same frames, so their outputs can be compared sample
 * by sample. The other tests cover velocity, a flat wave, the shortest click and the values of
 * each model.
 */
#include "varlok/instrument/SynthVoice.h"

#include "tests/varlok/instrument/KickProbe.h"
#include "varlok/instrument/VoiceSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

using namespace qov::varlok;

namespace {

constexpr double rate = 48000;

// ---------------------------------------------------------------------------------------------------------
// The voice worked sample by sample in double precision, straight from its formulas.

double clampD(double v, double lo, double hi) {
    return std::min(hi, std::max(lo, v));
}
// Rounds to the nearest sample: 0.5 ms at 44.1 kHz is 22.05, so 22.
long samplesFor(double ms, double r) {
    return std::lround(ms * r / 1000);
}
double dbGain(double db) {
    return std::pow(10.0, db / 20);
}

// Level over time, by sample count: a straight rise from 0, a hold at 1, a curved fall. With 0.5,
// 150 and 600 ms at 48 kHz the hold starts at count 24, the fall at 7224, and count 36024 returns
// 0 and ends it.
struct RefEnvelope {
    long attack = 1, hold = 0, decay = 1, count = 0;
    double exponent = 1;
    bool active = false;

    // Attack and decay are divisors in next(), so they last at least one sample; hold may be 0.
    // Curves of -1, 0 and 1 give exponents of 0.25, 1 and 4. Count and active are left alone, so
    // setup does not start or stop a note.
    void setup(const EnvelopeTimes& t, double r) {
        attack = std::max(1L, samplesFor(clampD(t.attackMs, 0.1, 100), r));
        hold = samplesFor(clampD(t.holdMs, 0, 2000), r);
        decay = std::max(1L, samplesFor(clampD(t.decayMs, 1, 5000), r));
        exponent = std::pow(2.0, 2 * clampD(t.decayCurve, -1, 1));
    }
    double next() {
        if (!active) {
            return 0;
        }
        const long c = count++;
        if (c < attack) {
            return static_cast<double>(c) / static_cast<double>(attack);
        }
        if (c < attack + hold) {
            return 1;
        }
        // With an exponent of 2, halfway through the decay gives 0.5 squared, 0.25.
        if (c - attack - hold < decay) {
            return std::pow(1 - static_cast<double>(c - attack - hold) / static_cast<double>(decay),
                            exponent);
        }
        active = false;
        return 0;
    }
};

struct RefLayer {
    OscLayerSettings s;
    RefEnvelope env;
    double phase = 0, pitchExponent = 1, level = 0, drive = 0, driveNorm = 1, mean = 0, norm = 0;
    long pitchCount = 0, pitchLength = 1;

    void setup(const OscLayerSettings& settings, double r) {
        s = settings;
        env.setup(s.envelope, r);
        pitchLength = std::max(1L, samplesFor(clampD(s.pitchTimeMs, 1, 2000), r));
        pitchExponent = std::pow(2.0, 2 * clampD(s.pitchCurve, -1, 1));
        // A layer that is off gets gain 0, but its envelope still runs once restarted, so it
        // counts as sounding while silent.
        level = s.on ? dbGain(s.levelDb) : 0;
        // A drive of 0.3 becomes a factor of 3 into tanh. Dividing by tanh of the same factor
        // brings a full-scale input back to 1; with no drive that would be a division by 0, hence
        // the plain 1.
        drive = clampD(s.drive, 0, 1) * 10;
        driveNorm = drive > 0 ? 1 / std::tanh(drive) : 1;
        if (s.wave != nullptr) {
            double sum = 0, peak = 0;
            for (const float v : *s.wave) {
                sum += static_cast<double>(v);
            }
            // The wave is centred on its mean and scaled so that its largest distance from it is
            // 1. A nearly flat wave gets a factor of 0, and so silence, instead of a huge gain.
            // The division relies on tables of 2048 samples.
            mean = sum / 2048;
            for (const float v : *s.wave) {
                peak = std::max(peak, std::abs(static_cast<double>(v) - mean));
            }
            norm = peak > 0.000001 ? 1 / peak : 0;
        }
    }
    // Phase and pitch fall start over with the envelope, so each strike begins at the same point
    // of the wave.
    void restart() {
        env.count = 0;
        env.active = true;
        phase = 0;
        pitchCount = 0;
    }
    // The pitch falls from note plus amount down to the note, in semitones. Note 36 with amount 24
    // starts at 60, about 262 Hz, and ends near 65 Hz. The frequency is capped at 0.45 of the
    // rate, so the phase moves less than half a cycle per sample.
    double next(double note, double r) {
        if (!env.active) {
            return 0;
        }
        double offset = 0;
        if (pitchCount < pitchLength) {
            const double t = static_cast<double>(pitchCount) / static_cast<double>(pitchLength);
            offset = std::pow(1 - t, pitchExponent) * clampD(s.pitchAmount, 0, 48);
            ++pitchCount;
        }
        const double hz =
            std::min(0.45 * r, 440 * std::pow(2.0, (note + static_cast<double>(s.tune) + offset - 69) / 12));
        const auto oscillator = [&] {
            if (s.wave == nullptr) {
                return std::sin(phase * 2 * std::numbers::pi);
            }
            // Reads between two neighbouring samples, the last one leading back to the first:
            // phase 0.9999 gives p near 2047.8, between w[2047] and w[0].
            const double p = phase * 2048;
            const auto i = std::min<std::size_t>(2047, static_cast<std::size_t>(std::floor(p)));
            const std::size_t j = (i + 1) % 2048;
            const WaveTable& w = *s.wave;
            const double wi = w[i], wj = w[j];
            return (wi + (wj - wi) * (p - static_cast<double>(i)) - mean) * norm;
        };
        double raw = oscillator();
        phase += hz / r;
        phase -= std::floor(phase);
        // Drive comes before level and envelope, so the distortion stays equally strong while the
        // sound fades.
        if (drive > 0) {
            raw = std::tanh(drive * raw) * driveNorm;
        }
        return raw * level * env.next();
    }
};

// Xorshift noise through a band-pass filter. The state must not be 0, as shifts and xors would
// keep it there and give a constant -1. The filter memory s1 and s2 is cleared at a strike but the
// state is not, so a second strike hears different noise.
struct RefNoise {
    double g = 0, k = 1, gain = 1, s1 = 0, s2 = 0;
    std::uint32_t state = 0x9e3779b9;

    void setup(double f, double q, double r) {
        // The cap keeps the tangent below finite: at half the rate it would run off to infinity.
        const double w = std::min(f, 0.45 * r) * std::numbers::pi;
        g = std::tan(w / r);
        k = 1 / q;
        // Evens out loudness across bandwidths. Noise spread evenly over -1..1 has a power of 1/3,
        // of which a band at f passes about pi * f / (q * r); dividing by the root of that brings
        // the RMS near 0.707, that of a full sine. The lower bound avoids dividing by almost 0.
        gain = 0.7071067811865476 / std::max(0.001, std::sqrt(w / (q * 3 * r)));
    }
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double x = state * std::pow(2.0, -31) - 1;
        const double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double d = x - s2;
        const double band = a1 * s1 + a2 * d;
        const double low = s2 + a2 * s1 + a3 * d;
        s1 = 2 * band - s1;
        s2 = 2 * low - s2;
        return band * k * gain;
    }
};

struct RefVoice {
    double r = rate;
    VoiceSettings v;
    RefLayer body, tail;
    RefEnvelope noiseEnv;
    RefNoise noise, clickFilter;
    double noiseGain = 0, clickGain = 0, clickPhase = 0, levelGain = 1, velocityGain = 1;
    long clickCount = 0, clickLength = 2;
    bool clickActive = false;
    double current = 60, start = 60, target = 60;
    long glideCount = 0, glideLength = 0;
    // The remainder fades with a time constant of 1 ms, 48 samples at 48 kHz, a factor of about
    // 0.979 per sample.
    double declick = 0, declickCoefficient = std::exp(-1000 / rate), last = 0;

    void setup(const VoiceSettings& settings) {
        v = settings;
        body.setup(v.body, r);
        tail.setup(v.tail, r);
        noiseEnv.setup(v.noiseEnvelope, r);
        // Width 0 gives a narrow band with a Q of 4, width 1 a wide one with 0.5.
        noise.setup(clampD(v.noiseFreqHz, 100, 16000), 4 * std::pow(2.0, -3 * clampD(v.noiseWidth, 0, 1)), r);
        noiseGain = v.noiseOn ? dbGain(v.noiseLevelDb) : 0;
        // The click's window is 0 at its first sample, so a length of 1 would be silent. With 2,
        // the second sample has the full window.
        clickLength = std::max(2L, samplesFor(clampD(v.clickLengthMs, 0.5, 10), r));
        clickFilter.setup(clampD(v.clickToneHz, 200, 12000), 2, r);
        clickGain = v.clickOn ? dbGain(v.clickLevelDb) : 0;
        levelGain = dbGain(v.levelDb);
    }
    // The fading remainder counts too, so a legato note that comes during it still glides and does
    // not strike.
    bool sounding() const {
        return body.env.active || tail.env.active || noiseEnv.active || clickActive || declick != 0;
    }
    // A legato note on a sounding voice moves only the pitch: envelopes, phases and velocity gain
    // carry on. The glide starts at the current pitch, so a note during a glide does not jump
    // back.
    void noteOn(double note, double velocity) {
        if (v.legato && sounding()) {
            start = current;
            target = note;
            glideCount = 0;
            glideLength = samplesFor(clampD(v.glideMs, 0, 2000), r);
            // next() moves the pitch only while glideLength is not 0, so a jump must be made here.
            if (glideLength == 0) {
                current = note;
            }
            return;
        }
        // The layers, noise and click of a new strike all start at 0. Adding the last output and
        // fading it out lets the old sound lead into the new one without a step.
        declick = last;
        current = note;
        glideLength = 0;
        // Amount 0.5 and velocity 0.7 give 1 - 0.3 * 0.5, or 0.85.
        velocityGain = 1 - (1 - clampD(velocity, 0, 1)) * clampD(v.velocityAmount, 0, 1);
        body.restart();
        if (v.tail.on) {
            tail.restart();
        } else {
            tail.env.active = false;
        }
        if (v.noiseOn) {
            noiseEnv.count = 0;
            noiseEnv.active = true;
            noise.s1 = noise.s2 = 0;
        } else {
            noiseEnv.active = false;
        }
        if (v.clickOn) {
            clickActive = true;
            clickCount = 0;
            clickPhase = 0;
            clickFilter.s1 = clickFilter.s2 = 0;
        }
    }
    double next() {
        if (glideLength != 0) {
            // Counting first makes the opening sample already one step along and the last one land
            // on the target. The glide is straight in semitones, not in Hz.
            ++glideCount;
            current = start + (target - start) * std::min(1.0, static_cast<double>(glideCount) /
                                                                   static_cast<double>(glideLength));
            if (glideCount >= glideLength) {
                glideLength = 0;
            }
        }
        double s = body.next(current, r) + tail.next(current, r);
        if (clickActive) {
            const double w = std::sin(std::numbers::pi * static_cast<double>(clickCount) /
                                      static_cast<double>(clickLength));
            const double tone = std::sin(2 * std::numbers::pi * clickPhase);
            clickPhase += std::min(0.45 * r, static_cast<double>(v.clickToneHz)) / r;
            const double u = clampD(v.clickNoise, 0, 1);
            // The filter and its random state move on only when noise is mixed in, so the voice
            // must skip them alike to stay in step.
            const double n = u > 0 ? clickFilter.next() : 0;
            if (++clickCount == clickLength) {
                clickActive = false;
            }
            s += (tone + (n - tone) * u) * w * w * clickGain;
        }
        if (noiseEnv.active) {
            const double e = noiseEnv.next() * noiseGain;
            s += noise.next() * e;
        }
        // The remainder is added after the gains because last already contains them.
        double out = s * levelGain * velocityGain;
        if (declick != 0) {
            out += declick;
            declick *= declickCoefficient;
            // The fade would take very long to reach 0 by itself, and sounding() waits for exactly
            // 0.
            if (std::abs(declick) < 0.000001) {
                declick = 0;
            }
        }
        last = out;
        return out;
    }
};

/// A lopsided wave with an offset, so that mean and peak both matter. It joins up at its wrap: a wave that
/// jumps there turns the least difference of phase into a step, in any precision.
WaveTable drawnWave() {
    WaveTable w{};
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double x = 2 * std::numbers::pi * static_cast<double>(i) / 2048;
        // Whole multiples of x close the wave at its wrap and average out, which leaves 0.3 as the
        // mean.
        w[i] =
            static_cast<float>(0.3 + 0.5 * std::sin(x) + 0.3 * std::sin(2 * x + 1) + 0.2 * std::cos(5 * x));
    }
    return w;
}

struct VoiceCase {
    std::string name;
    VoiceSettings settings;
    float note = 36;
    float velocity = 1;
    std::uint32_t secondAt = 0; ///< a second note, when not 0
    float secondNote = 0;
};

// The drawn case keeps a pointer to wave, so the caller's table must outlive the cases.
std::vector<VoiceCase> voiceCases(const WaveTable& wave) {
    std::vector<VoiceCase> cases;
    cases.push_back({"909", voiceDefaults(0), 36, 0.7f});
    cases.push_back({"Gabber", voiceDefaults(1), 36, 1});
    cases.push_back({"Hardstyle", voiceDefaults(2), 41, 0.9f});
    VoiceSettings drawn = voiceDefaults(1);
    drawn.body.wave = &wave;
    drawn.body.drive = 0.5f;
    drawn.body.tune = -5;
    cases.push_back({"drawn wave, driven", drawn, 48, 1});
    VoiceSettings edges = voiceDefaults(0);
    edges.clickToneHz = 30000; // the sine stops at 0.45 of the rate, the filter at 12 kHz
    edges.clickLengthMs = 0.1f;
    edges.clickNoise = 1;
    edges.noiseWidth = 1;
    edges.noiseEnvelope.decayCurve = -1;
    edges.body.pitchCurve = 1;
    edges.body.pitchAmount = 60; // held to 48
    edges.body.envelope.decayCurve = -1;
    edges.tail.on = true;
    edges.tail.tune = 7;
    edges.tail.envelope.holdMs = 30;
    cases.push_back({"edges", edges, 30, 0.3f});
    VoiceSettings legato = voiceDefaults(2);
    legato.legato = true;
    legato.glideMs = 50;
    // At frame 3000 the voice still sounds, so the note glides: 50 ms is 2400 samples, which puts
    // the end near frame 5400.
    cases.push_back({"legato glide", legato, 36, 1, 3000, 43});
    VoiceSettings jump = legato;
    jump.glideMs = 0;
    cases.push_back({"legato without glide", jump, 36, 1, 3000, 31});
    // Frame 4000 lies in the 150 ms hold, at full level, so the new strike has a loud old sound to
    // fade.
    VoiceSettings restart = voiceDefaults(1);
    cases.push_back({"a second strike", restart, 36, 1, 4000, 38});
    return cases;
}

} // namespace

TEST(SynthVoice, FollowsItsFormulasOverAWholeKick) {
    const WaveTable wave = drawnWave();
    for (const VoiceCase& c : voiceCases(wave)) {
        RefVoice ref;
        ref.setup(c.settings);
        ref.noteOn(c.note, c.velocity);
        SynthVoice voice;
        voice.prepare(rate);
        voice.setup(c.settings);
        voice.noteOn(c.note, c.velocity);

        double worst = 0;
        std::uint32_t frame = 0;
        std::uint32_t cut = 1;
        // Runs until both voices are silent, so one that stops too early or too late is still
        // compared with the other.
        for (; ref.sounding() || voice.isSounding(); frame += cut) {
            if (c.secondAt != 0 && frame == c.secondAt) {
                ref.noteOn(c.secondNote, c.velocity);
                voice.noteOn(c.secondNote, c.velocity);
            }
            // Lengths run from 1 to 29 and fit the buffer of 32: frame 0 gives 4, frame 4 gives 3.
            // The trim below makes a block start exactly at secondAt; without it the equality test
            // above could miss the second note.
            cut = (frame * 7 + 3) % 29 + 1; // cut oddly, never across the second note
            if (frame < c.secondAt) {
                cut = std::min(cut, c.secondAt - frame);
            }
            float out[32];
            voice.render(out, cut);
            for (std::uint32_t i = 0; i < cut; ++i) {
                worst = std::max(worst, std::abs(static_cast<double>(out[i]) - ref.next()));
            }
            ASSERT_LT(frame, 30 * 48000u) << c.name << " never ends";
        }
        EXPECT_LT(worst, 1e-4) << c.name; // the block-wise fast maths stay this close
        // Guards against a match of two voices that hardly sounded.
        EXPECT_GT(frame, 2000u) << c.name;
    }
}

// Two voices with the same settings differ only in velocity, so each sample must differ by the
// gain alone. Amount 0 ignores velocity, and a velocity of 2 is held to 1.
TEST(SynthVoice, VelocityScalesByItsAmount) {
    struct Row {
        float amount, velocity, gain;
    };
    constexpr Row rows[]{{0, 0.2f, 1}, {1, 0, 0}, {0.5f, 0.5f, 0.75f}, {1, 0.25f, 0.25f}, {0.5f, 2, 1}};
    for (const Row& row : rows) {
        VoiceSettings settings = voiceDefaults(0);
        settings.velocityAmount = row.amount;
        SynthVoice loud, soft;
        for (SynthVoice* v : {&loud, &soft}) {
            v->setup(settings);
        }
        loud.noteOn(36, 1);
        soft.noteOn(36, row.velocity);
        for (int i = 0; i < 4000; ++i) {
            const float full = loud.next();
            ASSERT_NEAR(soft.next(), full * row.gain, 1e-6f * (1 + std::abs(full))) << row.amount << " " << i;
        }
    }
}

// Model 1 has no noise or tail, and the click is switched off, so only the body plays. It counts
// as sounding, which shows that the zeros come from the flat wave and not from an idle voice.
TEST(SynthVoice, AFlatDrawnWaveIsSilent) {
    WaveTable flat;
    flat.fill(0.4f);
    VoiceSettings settings = voiceDefaults(1);
    settings.body.wave = &flat;
    settings.clickOn = false;
    SynthVoice voice;
    voice.setup(settings);
    voice.noteOn(36, 1);
    EXPECT_TRUE(voice.isSounding());
    for (const float sample : kick_test::renderPart(voice, 20000)) {
        ASSERT_EQ(sample, 0.0f);
    }
}

TEST(SynthVoice, TheShortestClickLastsHalfAMillisecond) {
    // 0.1 ms is held to 0.5 ms: 24 samples at 48 kHz, 22 at 44.1 kHz; never fewer than 2.
    struct Row {
        double rateHz;
        std::uint32_t samples;
    };
    // At 2 kHz, 0.5 ms is a single sample, so the lower bound of 2 decides.
    for (const Row row : {Row{48000, 24}, Row{44100, 22}, Row{2000, 2}}) {
        VoiceSettings settings = voiceDefaults(0);
        // With body and noise off, and no tail in model 0, the click is all that can be heard.
        settings.body.on = false;
        settings.noiseOn = false;
        settings.clickLengthMs = 0.1f;
        SynthVoice voice;
        voice.prepare(row.rateHz);
        voice.setup(settings);
        voice.noteOn(36, 1);
        const std::vector<float> out = kick_test::renderPart(voice, 64);
        EXPECT_NE(out[row.samples - 1], 0.0f) << row.rateHz;
        for (std::uint32_t i = row.samples; i < out.size(); ++i) {
            ASSERT_EQ(out[i], 0.0f) << row.rateHz << " at " << i;
        }
    }
}

// Numbers outside 0..2 fall back to the base voice, so the rows for -1 and 3 are the same. Values
// are compared exactly, since they are set and not calculated.
TEST(SynthVoice, ModelsSetTheirOwnCells) {
    struct Row {
        std::int32_t model;
        float bodyLevel, bodyDrive, pitch, pitchMs, pitchCurve, attack, hold, decay, decayCurve;
        bool tailOn;
        float tailLevel, tailPitch, tailPitchMs, tailCurve, tailAttack, tailHold, tailDecay, tailDecayCurve;
        float clickLevel, clickTone, clickMs, clickNoise;
        bool noiseOn;
        float noiseLevel, noiseHz, noiseWidth, noiseAttack, noiseDecay;
    };
    constexpr Row rows[]{
        {-1,   0, 0,   24,   40,  0.5f, 0.5f, 0,    300,   0.5f, false, 0,    24,   40, 0.5f,
         0.5f, 0, 300, 0.5f, -12, 3000, 2,    0.3f, false, -24,  5000,  0.5f, 0.5f, 60},
        {0,    0, 0,   24,   40,  0.6f, 0.3f, 10,   350,  0.4f, false, 0,    24,   40, 0.5f,
         0.5f, 0, 300, 0.5f, -14, 2500, 1.5f, 0.4f, true, -28,  6000,  0.6f, 0.3f, 30},
        {1,    0, 0.3f, 36,   90,  0.5f, 0.5f, 150,  600,   -0.2f, false, 0,    24,   40, 0.5f,
         0.5f, 0, 300,  0.5f, -14, 1500, 3,    0.2f, false, -24,   5000,  0.5f, 0.5f, 60},
        {2,  -3,  0.2f, 40,   25,  0.7f, 0.2f, 15,   90,    0.6f, true, -6,   3,    150, 0.3f,
         10, 200, 500,  0.2f, -12, 4000, 1.5f, 0.5f, false, -24,  5000, 0.5f, 0.5f, 60},
        {3,    0, 0,   24,   40,  0.5f, 0.5f, 0,    300,   0.5f, false, 0,    24,   40, 0.5f,
         0.5f, 0, 300, 0.5f, -12, 3000, 2,    0.3f, false, -24,  5000,  0.5f, 0.5f, 60},
    };
    for (const Row& r : rows) {
        const VoiceSettings v = voiceDefaults(r.model);
        // got and want must list the cells in the same order, because a failure names only the
        // index: 0 to 8 are the body, 9 to 16 the tail, 17 to 20 the click and 21 to 25 the noise.
        const float got[]{v.body.levelDb,
                          v.body.drive,
                          v.body.pitchAmount,
                          v.body.pitchTimeMs,
                          v.body.pitchCurve,
                          v.body.envelope.attackMs,
                          v.body.envelope.holdMs,
                          v.body.envelope.decayMs,
                          v.body.envelope.decayCurve,
                          v.tail.levelDb,
                          v.tail.pitchAmount,
                          v.tail.pitchTimeMs,
                          v.tail.pitchCurve,
                          v.tail.envelope.attackMs,
                          v.tail.envelope.holdMs,
                          v.tail.envelope.decayMs,
                          v.tail.envelope.decayCurve,
                          v.clickLevelDb,
                          v.clickToneHz,
                          v.clickLengthMs,
                          v.clickNoise,
                          v.noiseLevelDb,
                          v.noiseFreqHz,
                          v.noiseWidth,
                          v.noiseEnvelope.attackMs,
                          v.noiseEnvelope.decayMs};
        const float want[]{r.bodyLevel,  r.bodyDrive,      r.pitch,      r.pitchMs,    r.pitchCurve,
                           r.attack,     r.hold,           r.decay,      r.decayCurve, r.tailLevel,
                           r.tailPitch,  r.tailPitchMs,    r.tailCurve,  r.tailAttack, r.tailHold,
                           r.tailDecay,  r.tailDecayCurve, r.clickLevel, r.clickTone,  r.clickMs,
                           r.clickNoise, r.noiseLevel,     r.noiseHz,    r.noiseWidth, r.noiseAttack,
                           r.noiseDecay};
        for (std::size_t i = 0; i < std::size(want); ++i) {
            EXPECT_EQ(got[i], want[i]) << "model " << r.model << ", cell " << i;
        }
        EXPECT_EQ(v.tail.on, r.tailOn) << r.model;
        EXPECT_EQ(v.noiseOn, r.noiseOn) << r.model;
        // The same in every model.
        EXPECT_TRUE(v.body.on && v.clickOn && !v.legato);
        EXPECT_EQ(v.body.tune, 0);
        EXPECT_EQ(v.tail.tune, 0);
        EXPECT_EQ(v.tail.drive, 0);
        EXPECT_EQ(v.noiseEnvelope.holdMs, 0);
        EXPECT_EQ(v.noiseEnvelope.decayCurve, 0.5f);
        EXPECT_EQ(v.levelDb, 0);
        EXPECT_EQ(v.velocityAmount, 0.5f);
        EXPECT_EQ(v.glideMs, 80);
        EXPECT_EQ(v.body.wave, nullptr);
        EXPECT_EQ(v.tail.wave, nullptr);
    }
}
