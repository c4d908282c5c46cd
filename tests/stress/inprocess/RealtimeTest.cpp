// The audio thread never allocates, frees, locks or waits: process, reset and the parameter flush, over every
// factory preset, a loaded sample or curve file, a rolled Dice and an editor that published new curves.

#include "tests/host/ModulePath.h"
#include "tests/stress/inprocess/AudioThreadWatch.h"
#include "tests/stress/inprocess/ProductRig.h"
#include "tools/host/WavFile.h"
#include "varlok/chain/Chain.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>

namespace stress {
namespace {

void* volatile escaped = nullptr; // keeps the compiler from dropping the test's own allocations

TEST(AudioThread, TheWatchSeesAllocationsAndLocks) {
    AudioThreadCounts counts;
    {
        const AudioThreadWatch watch;
        escaped = new int(5);
        delete static_cast<int*>(escaped);
        if (watchSeesMalloc()) {
            escaped = std::malloc(16);
            std::free(escaped);
        }
        if (watchSeesLocks()) {
            std::mutex mutex;
            mutex.lock();
            mutex.unlock();
            std::this_thread::sleep_for(std::chrono::microseconds(1));
        }
        counts = watch.counts();
    }
    EXPECT_EQ(counts.allocations, watchSeesMalloc() ? 2u : 1u);
    EXPECT_EQ(counts.frees, watchSeesMalloc() ? 2u : 1u);
    EXPECT_EQ(counts.locks, watchSeesLocks() ? 2u : 0u);
    if (!watchSeesLocks()) {
        GTEST_SKIP() << "locks are not watched in this build; allocations are";
    }
}

/// A few blocks as the host's audio thread plays them: notes, parameter changes inside blocks, a flush, a
/// reset and the blocks after it. Returns what the thread did; `finite` is cleared by an output that is not.
AudioThreadCounts playWatched(ProductRig& rig, bool& finite) {
    FixedEvents events;
    const AudioThreadWatch watch;
    rig.reset();
    for (std::uint32_t block = 0; block < 24; ++block) {
        events.clear();
        if (block % 6 == 0) {
            events.noteOn(block % 12 == 0 ? 0 : 100, 36);
        }
        if (block % 6 == 3) {
            events.noteOff(10, 36);
        }
        if (block % 4 == 1) {
            events.paramValue(17, 55, block % 8 == 1 ? 30.0 : 5.0); // Disto 1 drive, jumping
            events.paramValue(300, 2, 80);                          // Mix
        }
        finite = rig.play(block % 5 == 4 ? 1000 : 480, events) && finite;
        if (block == 10) {
            events.clear();
            events.paramValue(0, 55, 12);
            rig.flush(events);
        }
        if (block == 16) {
            rig.reset();
        }
    }
    return watch.counts();
}

void expectQuiet(const AudioThreadCounts& counts, const std::string& setting) {
    EXPECT_EQ(counts.allocations, 0u) << setting;
    EXPECT_EQ(counts.frees, 0u) << setting;
    EXPECT_EQ(counts.locks, 0u) << setting;
}

TEST(AudioThread, NeverAllocatesOrLocksInAnyFactoryPreset) {
    auto rig = std::make_unique<ProductRig>();
    kit::Plugin& plugin = rig->plugin();
    ASSERT_TRUE(rig->activate(48000));
    const auto presets = plugin.factoryPresets();
    ASSERT_FALSE(presets.empty());
    for (const kit::FactoryPreset& preset : presets) {
        ASSERT_TRUE(plugin.loadPreset(preset.name)) << preset.name;
        bool finite = true;
        expectQuiet(playWatched(*rig, finite), preset.name);
        EXPECT_TRUE(finite) << preset.name;
    }
}

TEST(AudioThread, NeverAllocatesOrLocksAfterTheEditorsWork) {
    auto rig = std::make_unique<ProductRig>();
    kit::Plugin& plugin = rig->plugin();
    ASSERT_TRUE(rig->activate(44100));
    const testhost::TempFolder folder;
    testhost::Stereo kick(2205);
    for (std::size_t i = 0; i < kick.frames(); ++i) {
        kick.left[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.02) *
                                          std::exp(-0.002 * static_cast<double>(i)));
        kick.right[i] = kick.left[i];
    }
    const std::filesystem::path wav = folder.path() / "kick.wav";
    ASSERT_TRUE(testhost::writeWav(wav, kick, 48000));

    bool finite = true;
    ASSERT_TRUE(loadSampleFile(plugin, wav));
    expectQuiet(playWatched(*rig, finite), "a loaded WAV");
    for (int step = 0; step < 4; ++step) {
        kit::Shape shape;
        shape.addPoint(0.3f, 0.1f * static_cast<float>(step));
        chainOf(plugin).curveSlots().setDrawn(static_cast<std::size_t>(step), shape);
        drawOnProduct(plugin, step);
        plugin.params().setValue(qov::varlok::Disto1CurveA, 41 + step % 2); // Drawn, File
        expectQuiet(playWatched(*rig, finite), "drawn curves, step " + std::to_string(step));
    }
    for (int roll = 0; roll < 8; ++roll) {
        plugin.diceSetting();
        expectQuiet(playWatched(*rig, finite), "Dice roll " + std::to_string(roll));
        plugin.mutateSetting();
        expectQuiet(playWatched(*rig, finite), "mutation " + std::to_string(roll));
    }
    plugin.undo();
    plugin.switchAB();
    expectQuiet(playWatched(*rig, finite), "undo and A/B");
    EXPECT_TRUE(finite);
}

} // namespace
} // namespace stress
