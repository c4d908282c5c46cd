// The real-time player against the fixture: blocks come with the clock, on a thread of their own.

#include "tools/host/LivePlayer.h"

#include "tests/host/ModulePath.h"
#include "tools/host/Host.h"
#include "tools/host/Instance.h"
#include "tools/host/Module.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace testhost {
namespace {

using Clock = std::chrono::steady_clock;

class Live : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = Module::load(moduleBesideTests("zentu-fixture.clap"));
        ASSERT_TRUE(loaded) << loaded.error();
        module = std::move(*loaded);
        auto made = Instance::create(*module, host, "com.zentu.fixture");
        ASSERT_TRUE(made) << made.error();
        instance = std::move(*made);
    }

    /// A take of kicks at 48000 Hz in blocks of 480 frames (10 ms).
    static RenderJob kicks(double seconds) {
        RenderJob job{.frames = static_cast<std::int64_t>(seconds * 48000)};
        job.blocks.sizes = {480};
        for (std::int64_t frame = 0; frame < job.frames; frame += 24000) {
            job.events.push_back({frame, NoteEvent{}});
        }
        return job;
    }

    Host host;
    std::unique_ptr<Module> module;
    std::unique_ptr<Instance> instance;
};

TEST_F(Live, PlaysTheWholeTakeWithTheClockWhileTheMainThreadIsFree) {
    const RenderJob job = kicks(0.3);
    auto player = LivePlayer::prepare(*instance, job);
    ASSERT_TRUE(player) << player.error();
    EXPECT_TRUE(instance->active());
    EXPECT_FALSE((*player)->playing());

    const Clock::time_point begin = Clock::now();
    (*player)->start();
    EXPECT_TRUE((*player)->playing());
    // A third of the way in, the take has not been played all at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LT((*player)->playedFrames(), job.frames);
    int ticks = 0;
    while ((*player)->playing()) {
        ++ticks; // the main thread goes on meanwhile
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    // The last block is due 10 ms before the take's end.
    EXPECT_GE(seconds, 0.29);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ((*player)->playedFrames(), job.frames);
    EXPECT_TRUE((*player)->stop());
    EXPECT_FALSE(instance->processing()); // the audio thread stopped it at the end
    EXPECT_TRUE(instance->active());
}

TEST_F(Live, StopsPartWayWhenAsked) {
    const RenderJob job = kicks(30);
    auto player = LivePlayer::prepare(*instance, job);
    ASSERT_TRUE(player) << player.error();
    (*player)->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Clock::time_point asked = Clock::now();
    EXPECT_TRUE((*player)->stop());
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - asked).count(), 0.5);
    EXPECT_FALSE((*player)->playing());
    EXPECT_GT((*player)->playedFrames(), 0);
    EXPECT_LT((*player)->playedFrames(), 48000);
    EXPECT_FALSE(instance->processing());
}

} // namespace
} // namespace testhost
