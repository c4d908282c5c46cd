#include "tools/host/LivePlayer.h"

#include <algorithm>
#include <chrono>
#include <tuple>

namespace testhost {
namespace {

/// The longest sleep between two looks at a stop request, whatever the block's length.
constexpr std::chrono::milliseconds longestNap{20};

} // namespace

kit::Result<std::unique_ptr<LivePlayer>> LivePlayer::prepare(Instance& instance, const RenderJob& job) {
    auto player = TakePlayer::prepare(instance, job);
    if (!player) {
        return kit::failure(player.error());
    }
    return std::unique_ptr<LivePlayer>(new LivePlayer(std::move(*player), instance, job.sampleRateHz));
}

LivePlayer::~LivePlayer() {
    std::ignore = stop(); // whoever wanted the error asked stop() for it before
}

void LivePlayer::start() {
    if (!thread_.joinable()) {
        playing_.store(true, std::memory_order_relaxed);
        thread_ = std::thread([this] {
            run();
            playing_.store(false, std::memory_order_release); // error_ is written
        });
    }
}

kit::Result<void> LivePlayer::stop() {
    stopAsked_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) {
        thread_.join();
    }
    if (!error_.empty()) {
        return kit::failure(error_);
    }
    return {};
}

void LivePlayer::run() {
    using Clock = std::chrono::steady_clock;
    if (!player_->start()) {
        error_ = "the plug-in refused to start processing";
        return;
    }
    const Clock::time_point begin = Clock::now();
    while (!stopAsked_.load(std::memory_order_relaxed)) {
        // The block that starts at this frame is due once the clock has reached it.
        const auto due = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                     static_cast<double>(player_->position()) / sampleRateHz_));
        Clock::time_point now = Clock::now();
        while (now < due && !stopAsked_.load(std::memory_order_relaxed)) {
            std::this_thread::sleep_until(std::min(due, now + longestNap));
            now = Clock::now();
        }
        if (stopAsked_.load(std::memory_order_relaxed)) {
            break;
        }
        const kit::Result<bool> played = player_->playNext(nullptr);
        if (!played) {
            error_ = played.error();
            break;
        }
        if (!*played) {
            break;
        }
        played_.store(player_->position(), std::memory_order_relaxed);
    }
    instance_.stopProcessing();
}

} // namespace testhost
