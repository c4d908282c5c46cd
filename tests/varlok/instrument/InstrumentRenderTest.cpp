// Every factory preset and many rolls of Dice, played through the whole instrument.

#include "tests/varlok/InPlace.h"
#include "tests/varlok/SilentHost.h"
#include "varlok/instrument/InstrumentDice.h"
#include "varlok/instrument/Varlok.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace qov {
namespace {

using testing::silentHost;

// What one run gave, with both channels taken together. The rms is a level over the whole run,
// pauses between kicks included.
struct Played {
    bool finite = true;
    double rms = 0;
    double peak = 0;
};

/// Four kicks at 150 bpm in 256-frame pieces, after the instrument's latency.
Played play(Varlok& plugin) {
    // Has to match the rate the callers pass to activate(), or the beat and the song position
    // below would be wrong.
    constexpr double rate = 48000;
    constexpr std::uint32_t piece = 256;
    // 48000 * 60 / 150 = 19200 frames, which is exactly 75 pieces. Each kick therefore falls on
    // the first frame of a piece; with a piece that does not divide the beat, the test start %
    // beat == 0 would miss kicks.
    constexpr std::uint32_t beat = 19200;
    std::vector<float> left(piece), right(piece);
    Played played;
    double sum = 0;
    std::size_t counted = 0;
    // The callers play one sound after another on the same plugin, so each run begins with a
    // reset.
    plugin.reset();
    for (std::uint32_t start = 0; start < 4 * beat; start += piece) {
        std::array<kit::NoteEvent, 2> notes{};
        std::size_t noteCount = 0;
        if (start % beat == 0) {
            notes[noteCount++] = {.time = 0, .on = true, .key = 36, .velocity = 1};
        }
        kit::ProcessContext context = testing::inPlace(left, right, piece);
        // The position counts in beats: at frame 19200 it is 19200 * 150 / (60 * 48000) = 1.
        context.transport = {.playing = true, .tempo = 150, .songPosition = start * 150.0 / (60 * rate)};
        context.notes = notes.data();
        context.noteCount = noteCount;
        // The plugin works in place, so without this the last piece's output would come back as
        // input.
        std::ranges::fill(left, 0.0f);
        std::ranges::fill(right, 0.0f);
        plugin.process(context);
        for (std::uint32_t i = 0; i < piece; ++i) {
            for (const float sample : {left[i], right[i]}) {
                // Once false it stays false. It is needed beside the peak, because std::max keeps
                // the old peak when the sample is NaN.
                played.finite = played.finite && std::isfinite(sample);
                played.peak = std::max(played.peak, double{std::abs(sample)});
                sum += double{sample} * double{sample};
                ++counted;
            }
        }
    }
    played.rms = std::sqrt(sum / static_cast<double>(counted));
    return played;
}

void expectGood(const Played& played, double ceiling, const std::string& what) {
    EXPECT_TRUE(played.finite) << what;
    // -40 dB is an rms of 0.01. The tiny addend keeps the logarithm finite for pure silence, which
    // then reads -600 dB.
    EXPECT_GT(20 * std::log10(played.rms + 1e-30), -40) << what << " is audible";
    EXPECT_LE(played.peak, ceiling * (1 + 1e-4)) << what << " stays under the ceiling";
}

// The ceiling as a linear peak: -0.3 dB gives about 0.966. With the limiter off there is nothing
// to stay under, and 1e9 lets the peak check pass.
double ceilingOf(const Varlok& plugin) {
    return plugin.params().value(varlok::LimiterOn) > 0.5
               ? std::pow(10.0, plugin.params().value(varlok::Ceiling) / 20)
               : 1e9;
}

TEST(InstrumentRender, EveryPresetPlaysUnderItsCeiling) {
    auto plugin = std::make_unique<Varlok>(silentHost());
    plugin->activate(48000);
    for (const kit::FactoryPreset& preset : plugin->factoryPresets()) {
        // Stops on failure, since the run would otherwise judge the preset before under this one's
        // name.
        ASSERT_TRUE(plugin->loadPreset(preset.name)) << preset.name;
        expectGood(play(*plugin), ceilingOf(*plugin), preset.name);
    }
}

TEST(InstrumentRender, DicePlaysUnderItsCeiling) {
    auto plugin = std::make_unique<Varlok>(silentHost());
    plugin->activate(48000);
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        plugin->randomize(seed * 7919);
        expectGood(play(*plugin), ceilingOf(*plugin), "Dice seed " + std::to_string(seed * 7919));
    }
}

} // namespace
} // namespace qov
