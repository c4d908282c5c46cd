#pragma once

#include "kit/Result.h"
#include "tools/host/Render.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace testhost {

/// A take played in real time on an audio thread of its own, as a sound card asks for it: each block is
/// processed once the clock reaches its first frame, and a block that comes late is processed at once, so
/// that the next ones catch up. Meanwhile the main thread is free for the editor. The output is dropped.
/// The instance and the job must outlive the player.
class LivePlayer {
public:
    /// [main-thread] Prepares the take as `render` does; errors are its own.
    static kit::Result<std::unique_ptr<LivePlayer>> prepare(Instance& instance, const RenderJob& job);
    LivePlayer(const LivePlayer&) = delete;
    LivePlayer& operator=(const LivePlayer&) = delete;
    /// Stops a thread that still plays.
    ~LivePlayer();

    /// [main-thread] Starts the audio thread, which starts processing, plays the blocks and stops processing
    /// after the last one or once it is asked to stop. Once only.
    void start();
    /// [main-thread] Asks the audio thread to stop after its current block and waits for it. The error that
    /// ended it early, if any: "the plug-in refused to start processing" or a failed block.
    kit::Result<void> stop();
    /// [any-thread] From `start` until the audio thread has ended.
    [[nodiscard]] bool playing() const noexcept { return playing_.load(std::memory_order_acquire); }
    /// [any-thread] The frames played so far.
    [[nodiscard]] std::int64_t playedFrames() const noexcept {
        return played_.load(std::memory_order_relaxed);
    }

private:
    LivePlayer(std::unique_ptr<TakePlayer> player, Instance& instance, double sampleRateHz)
        : player_(std::move(player)), instance_(instance), sampleRateHz_(sampleRateHz) {}
    /// [audio-thread]
    void run();

    std::unique_ptr<TakePlayer> player_; ///< the audio thread's while it runs
    Instance& instance_;
    double sampleRateHz_;
    std::thread thread_;
    std::atomic<bool> stopAsked_{false};
    std::atomic<bool> playing_{false};
    std::atomic<std::int64_t> played_{0};
    std::string error_; ///< written by the audio thread, read once it has ended
};

} // namespace testhost
