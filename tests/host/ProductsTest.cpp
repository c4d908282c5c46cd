// Both products as a host meets them: through the module's entry, natively and in the DLL.

#include "kit/FileData.h"
#include "tests/Aliasing.h"
#include "tests/host/ModulePath.h"
#include "tools/host/Host.h"
#include "tools/host/Instance.h"
#include "tools/host/Module.h"
#include "tools/host/Render.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace testhost {
namespace {

struct Product {
    const char* file;
    const char* id;
    bool instrument;
};
constexpr Product instrument{"zentu-varlok.clap", "com.zentu.varlok", true};
constexpr Product effect{"zentu-varlok-fx.clap", "com.zentu.varlok-fx", false};

// Members are destroyed in reverse order, so the instance goes before the host and the module it
// was created from. Keep the instance last.
struct Loaded {
    std::unique_ptr<Module> module;
    Host host;
    std::unique_ptr<Instance> instance;
};

// Gives null after recording the failure, because ASSERT macros cannot be used in a function that
// returns a value; callers assert on the result. The host is already at its final heap address
// when the instance is created with it.
std::unique_ptr<Loaded> load(const Product& product) {
    auto loaded = std::make_unique<Loaded>();
    auto module = Module::load(moduleBesideTests(product.file));
    EXPECT_TRUE(module) << module.error();
    if (!module) {
        return nullptr;
    }
    loaded->module = std::move(*module);
    auto instance = Instance::create(*loaded->module, loaded->host, product.id);
    EXPECT_TRUE(instance) << instance.error();
    if (!instance) {
        return nullptr;
    }
    loaded->instance = std::move(*instance);
    return loaded;
}

/// A hardtekk-like test kick for the effect: a sine falling from 180 to 50 Hz, one a beat at 150 bpm.
Stereo kicks(std::size_t frames, double rate) {
    Stereo signal(frames);
    const auto beat = static_cast<std::size_t>(rate * 60 / 150);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        // Time starts again at each beat, every 19200 frames at 48000 Hz, which restarts both the
        // pitch fall and the decay.
        const double t = static_cast<double>(i % beat) / rate;
        // The phase counts turns and is summed frame by frame, so the falling frequency bends the
        // wave without jumps. The first step at 48000 Hz is 180 / 48000 = 0.00375 turns.
        phase += (50 + 130 * std::exp(-t * 30)) / rate;
        const auto sample =
            static_cast<float>(0.8 * std::exp(-t * 4) * std::sin(2 * std::numbers::pi * phase));
        signal.left[i] = sample;
        signal.right[i] = sample;
    }
    return signal;
}

// Builds the same musical take for either product: the instrument gets notes to play, the effect
// gets audio to process. Both run at 150 bpm, so one beat is 0.4 s.
RenderJob takeFor(const Product& product, double rate, std::size_t frames) {
    RenderJob job{.sampleRateHz = rate, .frames = static_cast<std::int64_t>(frames)};
    job.transport = TransportSettings{.tempoBpm = 150, .playing = true};
    if (product.instrument) {
        // A note starts on each beat that falls inside the take and ends a quarter beat later.
        // With 48000 frames at 48000 Hz the notes start at 0, 19200 and 38400, and end 4800 frames
        // after that.
        for (double beat = 0; frameAtBeat(beat, 150, rate) < static_cast<std::int64_t>(frames); beat += 1) {
            job.events.push_back({frameAtBeat(beat, 150, rate), NoteEvent{.key = 36, .velocity = 1}});
            job.events.push_back(
                {frameAtBeat(beat + 0.25, 150, rate), NoteEvent{.key = 36, .velocity = 0, .on = false}});
        }
    } else {
        job.input = kicks(frames, rate);
    }
    return job;
}

// Needs at least one sample, since an empty vector would give 0 / 0.
double rmsOf(const std::vector<float>& samples) {
    double sum = 0;
    for (const float s : samples) {
        sum += double{s} * double{s};
    }
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(Products, ReportTheirLatencyAtEveryRate) {
    struct Row {
        const Product& product;
        double rate;
        std::uint32_t latency;
    };
    // The effect's latency is neither a fixed number of frames nor a fixed time: 1567 frames at
    // 48000 Hz are about 32.6 ms, 3079 at 96000 Hz about 32.1 ms. So each rate has its own
    // expected number.
    const Row rows[]{
        {instrument, 48000, 127}, {effect, 44100, 1444}, {effect, 48000, 1567}, {effect, 96000, 3079}};
    for (const Row& row : rows) {
        auto loaded = load(row.product);
        ASSERT_TRUE(loaded);
        // The latency is read only after activation, because it depends on the rate given here.
        ASSERT_TRUE(loaded->instance->activate(row.rate, 1, 4096));
        EXPECT_EQ(loaded->instance->latencyFrames(), row.latency) << row.product.file << " at " << row.rate;
    }
}

TEST(Products, SoundTheSameWhateverTheBlocksAndAfterAStateRoundTrip) {
    for (const Product& product : {instrument, effect}) {
        RenderJob job = takeFor(product, 48000, 48000);
        std::vector<Stereo> takes;
        // Empty only during a product's first take. That take sets the parameter directly and
        // saves; the later ones start from new instances that load the saved bytes, so one
        // comparison covers both the block cutting and the state.
        std::optional<std::vector<std::uint8_t>> state;
        const BlockCutting cuttings[]{
            {.sizes = {256}}, {.sizes = {1, 37, 500}}, {.sizes = {700}, .randomSeed = 5}};
        for (const BlockCutting& cutting : cuttings) {
            auto loaded = load(product);
            ASSERT_TRUE(loaded);
            if (state) {
                ASSERT_TRUE(loaded->instance->loadState(*state));
            } else {
                EventList edits;
                edits.paramValue(0, 55, 20); // Disto 1 drive
                loaded->instance->flushParams(edits);
                state = loaded->instance->saveState();
                ASSERT_TRUE(state);
            }
            job.blocks = cutting;
            auto output = render(*loaded->instance, job);
            ASSERT_TRUE(output) << output.error();
            takes.push_back(std::move(*output));
        }
        // Silent takes would all agree with each other, so the reference must be audible before
        // the comparison means anything.
        const double level = rmsOf(takes[0].left);
        EXPECT_GT(level, 0.01) << product.file << " is audible";
        for (std::size_t t = 1; t < takes.size(); ++t) {
            for (std::size_t i = 0; i < takes[0].frames(); ++i) {
                ASSERT_TRUE(std::isfinite(takes[t].left[i]));
                ASSERT_NEAR(takes[t].left[i], takes[0].left[i], 1e-5)
                    << product.file << " take " << t << " frame " << i;
                ASSERT_NEAR(takes[t].right[i], takes[0].right[i], 1e-5) << product.file << " take " << t;
            }
        }
    }
}

TEST(Products, WithEverythingOffTheEffectNullsAgainstItsDelayedInput) {
    for (const double mix : {100.0, 0.0}) {
        auto loaded = load(effect);
        ASSERT_TRUE(loaded);
        EventList edits;
        // Both stages are switched off by parameter id, at time 0.
        for (const clap_id stageOn : {54u, 153u}) { // Disto 1, Limiter
            edits.paramValue(0, stageOn, 0);
        }
        edits.paramValue(0, 2, mix);
        if (mix == 0.0) {
            // This follows the earlier 0 for the same id in the list, at the same time, so the
            // later value has to win.
            edits.paramValue(0, 54, 1); // at Mix 0 even a running stage is not heard
        }
        loaded->instance->flushParams(edits);
        RenderJob job = takeFor(effect, 48000, 12000);
        auto output = render(*loaded->instance, job);
        ASSERT_TRUE(output) << output.error();
        // 1567 is the effect's latency at 48000 Hz, as in the table of the latency test. Output
        // frame 1567 is held against input frame 0, and the last one, 11999, against 10432;
        // earlier output has no input to match.
        for (std::size_t i = 1567; i < static_cast<std::size_t>(job.frames); ++i) {
            ASSERT_NEAR(output->left[i], job.input->left[i - 1567], 1e-6) << "mix " << mix << " frame " << i;
        }
    }
}

} // namespace
} // namespace testhost

namespace testhost {
namespace {

/// A mono 32-bit float WAV of a 100 Hz sine, half a second at 44.1 kHz.
std::vector<std::uint8_t> sineWav() {
    constexpr std::uint32_t rate = 44100;
    constexpr std::uint32_t frames = rate / 2;
    std::vector<std::uint8_t> bytes;
    // Writes the low byte first, as WAV files need, whatever the byte order of the machine.
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    const auto putText = [&](std::string_view text) {
        for (const char c : text) {
            bytes.push_back(static_cast<std::uint8_t>(c));
        }
    };
    const auto put16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    putText("RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of remaining header and
    // 22050 * 4 = 88200 bytes of samples make 88236.
    put32(36 + frames * 4);
    putText("WAVEfmt ");
    put32(16);
    // Format 3 is IEEE float, followed by one channel. The byte rate and the 4 bytes per frame
    // below must agree with the channel count and the 32 bits per sample.
    put16(3);
    put16(1);
    put32(rate);
    put32(rate * 4);
    put16(4);
    put16(32);
    putText("data");
    put32(frames * 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto sample = static_cast<float>(0.7 * std::sin(2 * std::numbers::pi * 100.0 * i / rate));
        // Keeps the float's exact bits; a plain conversion to an integer would cut the values to
        // whole numbers.
        put32(std::bit_cast<std::uint32_t>(sample));
    }
    return bytes;
}

/// Upward zero crossings per second of the left channel between two frames.
double crossingsPerSecond(const Stereo& take, std::size_t from, std::size_t to, double rate) {
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        // A sample of exactly zero counts as already above, so a wave that touches zero on its way
        // up is counted once. Needs to > from, as the count is divided by their distance.
        if (take.left[i - 1] < 0 && take.left[i] >= 0) {
            ++crossings;
        }
    }
    return crossings * rate / static_cast<double>(to - from);
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Products, TheInstrumentKeepsItsSampleInTheProjectAndItsPitchAtAnyRate) {
    const kit::FileData file{.name = "sine.wav", .bytes = sineWav()};
    // The hand-written state carries the whole WAV file as text. It is loaded only in the first
    // pass; the later passes use what the plug-in itself saved, so the sample must survive in
    // those bytes alone.
    const std::string state = "kit-state 1\nmain_source=1\noffbeat_level=-60\ndisto1_on=0\nlimiter_on=0\n"
                              "text.sample.main=" +
                              kit::fileToText(file) + "\n";
    std::optional<std::vector<std::uint8_t>> saved;
    std::optional<Stereo> first;
    // The first pass saves the state and keeps its sound, the second checks the pitch at another
    // rate, and the third returns to the first rate so that the two can be compared frame by
    // frame.
    for (const double rate : {48000.0, 96000.0, 48000.0}) {
        auto loaded = load(instrument);
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(loaded->instance->loadState(saved ? *saved : bytesOf(state)));
        RenderJob job{.sampleRateHz = rate, .frames = static_cast<std::int64_t>(rate / 2)};
        job.events = {{0, NoteEvent{.key = 36, .velocity = 1}}};
        auto output = render(*loaded->instance, job);
        ASSERT_TRUE(output) << output.error();
        // The sample's 100 Hz, whatever the host's rate, away from the kick's start.
        const auto from = static_cast<std::size_t>(rate * 0.05);
        // The window of 0.3 s should hold 30 crossings. One more or less moves the result by about
        // 3.3 Hz, which the tolerance of 4 allows; two would fail.
        EXPECT_NEAR(crossingsPerSecond(*output, from, from + static_cast<std::size_t>(rate * 0.3), rate), 100,
                    4)
            << "at " << rate;
        if (!saved) {
            saved = loaded->instance->saveState();
            ASSERT_TRUE(saved);
            first = std::move(*output);
        } else if (rate == 48000) {
            for (std::size_t i = 0; i < first->frames(); ++i) {
                ASSERT_NEAR(output->left[i], first->left[i], 1e-6)
                    << "a new instance sounds the same, frame " << i;
            }
        }
    }
}

TEST(Products, TheEffectAliasesLessTheMoreItOversamples) {
    // The effect's input is the sine: a 0.5 sine at 2502 Hz, 417 periods in 8000 samples, through Disto 1
    // at its defaults (Gabber Wall, 12 dB drive) with the limiter off. Its harmonics fall on the bins 417 h;
    // 417 and 8000 share no factor, so what folds back at the Nyquist frequency lands beside them. Measured:
    // the power of every other bin below 20 kHz against the whole power, after the sound has settled.
    constexpr double rate = 48000;
    constexpr std::size_t window = 8000;
    constexpr std::size_t periods = 417;
    constexpr std::size_t settled = 32000;
    // Bin 3333, as each bin is 48000 / 8000 = 6 Hz wide. Harmonics up to the 7th, bin 2919, lie
    // below it. The 12th, bin 5004, folds back to 8000 - 5004 = 2996, which is no multiple of 417
    // and so counts as aliasing.
    constexpr auto lastBin = static_cast<std::size_t>(20000 * window / rate);
    struct Row {
        int oversampling; ///< the parameter's choice: Off, 2x, 4x, 8x, 16x
        double worstDb;
    };
    // Just above what it measured, natively and in the DLL under Wine: -18.61, -30.11, -51.93, -95.64 and
    // -103.59 dB; -18.61, -30.11, -51.93, -95.61 and -103.64 dB.
    constexpr Row rows[]{{0, -18.5}, {1, -30}, {2, -51.8}, {3, -95.4}, {4, -103.3}};
    Stereo tone(settled + window);
    for (std::size_t i = 0; i < tone.frames(); ++i) {
        // The integer remainder makes the tone repeat exactly every 8000 samples, with no rounding
        // error that grows over time. The effect's delay then only shifts the phase within the
        // measured window and leaves the tone on its bin.
        const double turns = static_cast<double>(i * periods % window) / window;
        tone.left[i] = tone.right[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * turns));
    }
    for (const Row& row : rows) {
        auto loaded = load(effect);
        ASSERT_TRUE(loaded);
        const std::string state =
            "kit-state 1\nlimiter_on=0\noversampling=" + std::to_string(row.oversampling) + "\n";
        ASSERT_TRUE(loaded->instance->loadState(bytesOf(state)));
        RenderJob job{
            .sampleRateHz = rate, .frames = static_cast<std::int64_t>(tone.frames()), .input = tone};
        auto output = render(*loaded->instance, job);
        ASSERT_TRUE(output) << output.error();
        // Skips the first 32000 frames and measures the 8000 that remain, exactly 417 periods, so
        // the tone does not leak into neighbouring bins.
        const double foreignDb =
            kit::testing::foreignPowerDb(std::span(output->left).subspan(settled, window), periods, lastBin);
        const std::string factor = row.oversampling == 0 ? "1x" : std::to_string(1 << row.oversampling) + "x";
        EXPECT_LT(foreignDb, row.worstDb) << factor;
        // Stores the figure in the test report, so that drift shows even while the limit still
        // holds.
        RecordProperty("aliasing_db_" + factor, std::to_string(foreignDb));
    }
}

} // namespace
} // namespace testhost
