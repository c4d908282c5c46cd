// Audio runs on its own thread while the main thread does what the editor and the host do there: loads
// presets, states and samples, draws curves and waves, rolls Dice, mutates, undoes and redoes, switches A/B,
// edits parameters, saves the state and reads the meters and traces. Under ThreadSanitizer (the tsan preset)
// any data race between the two stops the test; elsewhere the output must still stay finite.

#include "tests/host/ModulePath.h"
#include "tests/stress/inprocess/ProductRig.h"
#include "tools/host/WavFile.h"
#include "varlok/chain/Chain.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace stress {
namespace {

/// Lets the audio thread play at least one block before the main thread goes on.
void waitForBlocks(const std::atomic<std::uint64_t>& blocks, std::uint64_t after) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (blocks.load(std::memory_order_acquire) <= after && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
}

TEST(Threads, AudioPlaysWhileTheMainThreadEditsEverything) {
    auto rig = std::make_unique<ProductRig>();
    kit::Plugin& plugin = rig->plugin();
    ASSERT_TRUE(rig->activate(48000));

    const testhost::TempFolder folder;
    testhost::Stereo kick(4800);
    for (std::size_t i = 0; i < kick.frames(); ++i) {
        const double t = static_cast<double>(i) / 48000;
        kick.left[i] = static_cast<float>(std::exp(-t * 30) * std::sin(2 * 3.14159 * 55 * t));
        kick.right[i] = kick.left[i];
    }
    const std::filesystem::path wav = folder.path() / "kick.wav";
    ASSERT_TRUE(testhost::writeWav(wav, kick, 44100));
    const auto presets = plugin.factoryPresets();
    ASSERT_FALSE(presets.empty());
    const std::string saved = plugin.saveState();

    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<std::uint64_t> blocks{0};
    std::thread audio([&] {
        FixedEvents events;
        for (std::uint32_t n = 0; !stop.load(std::memory_order_acquire); ++n) {
            events.clear();
            if (n % 8 == 0) {
                events.noteOn(n % 16, 36);
            }
            if (n % 5 == 0) {
                events.paramValue(n % 200, n % 160, static_cast<double>(n % 7) * 10);
            }
            if (!rig->play(n % 3 == 0 ? 64 : 256, events)) {
                finite.store(false, std::memory_order_relaxed);
            }
            if (n % 40 == 39) {
                rig->reset();
            }
            if (n % 9 == 0) {
                events.clear();
                events.paramValue(0, 2, static_cast<double>(n % 100));
                rig->flush(events);
            }
            blocks.fetch_add(1, std::memory_order_release);
        }
    });

    // Each round does everything once; the whole is bounded by rounds and by time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    double views = 0;
    for (int round = 0; round < 24 && std::chrono::steady_clock::now() < deadline; ++round) {
        const auto step = [&] {
            views += readEditorViews(plugin);
            waitForBlocks(blocks, blocks.load(std::memory_order_acquire));
        };
        plugin.loadPreset(presets[static_cast<std::size_t>(round) % presets.size()].name);
        step();
        EXPECT_TRUE(loadSampleFile(plugin, wav)) << "round " << round;
        step();
        kit::Shape shape;
        shape.addPoint(0.5f, 0.05f * static_cast<float>(round % 20));
        chainOf(plugin).curveSlots().setDrawn(static_cast<std::size_t>(round) % 4, shape);
        drawOnProduct(plugin, round);
        step();
        plugin.diceSetting();
        step();
        plugin.mutateSetting();
        step();
        plugin.undo();
        step();
        plugin.redo();
        plugin.switchAB();
        step();
        plugin.setParamWithGesture(55, static_cast<double>(round % 40));
        plugin.params().setValue(2, 50);
        step();
        if (round % 4 == 3) {
            EXPECT_TRUE(plugin.loadState(saved));
            step();
        }
        EXPECT_TRUE(plugin.saveState().starts_with(kit::stateHeader));
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_TRUE(std::isfinite(views));
    EXPECT_GT(blocks.load(), 24u);
}

} // namespace
} // namespace stress
