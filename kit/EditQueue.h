#pragma once

#include "kit/ParamDef.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace kit {

/// One edit of the editor on its way to the host.
struct EditEvent {
    enum class Kind : std::uint8_t { GestureBegin, Value, GestureEnd };
    Kind kind = Kind::Value;
    ParamId id = 0;
    double value = 0; ///< the plain value for Value; 0 for the gestures
};

/// The editor's edits to the host: one producer (the main thread), one consumer (process, or the parameter
/// flush, which never run at once). 512 slots, at most 511 waiting; a push into a full queue drops the new
/// event. The producer publishes an entry with a release store of the write index, the consumer frees it with
/// a release store of the read index.
class EditQueue {
public:
    static constexpr std::size_t capacity = 512;

    /// [main-thread] False when the queue was full and the event was dropped.
    bool push(const EditEvent& event) noexcept {
        const std::uint64_t write = write_.load(std::memory_order_relaxed);
        const std::uint64_t next = (write + 1) & mask;
        if (next == read_.load(std::memory_order_acquire)) {
            return false;
        }
        slots_[write] = event;
        write_.store(next, std::memory_order_release);
        return true;
    }

    /// [audio-thread] Hands every waiting event to `sink` in order.
    template <class Sink> void drain(Sink&& sink) noexcept {
        std::uint64_t read = read_.load(std::memory_order_relaxed);
        const std::uint64_t write = write_.load(std::memory_order_acquire);
        while (read != write) {
            const EditEvent event = slots_[read];
            read = (read + 1) & mask;
            read_.store(read, std::memory_order_release);
            sink(event);
        }
    }

    [[nodiscard]] bool empty() const noexcept {
        return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire);
    }

private:
    static constexpr std::uint64_t mask = capacity - 1;

    std::array<EditEvent, capacity> slots_{};
    std::atomic<std::uint64_t> write_{0};
    std::atomic<std::uint64_t> read_{0};
};

} // namespace kit
