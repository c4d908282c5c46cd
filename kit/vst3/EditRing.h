#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <travesty/base.h>

namespace kit::vst3 {

/// An edit of the plug-in's on its way to the host's component handler.
struct HostEdit {
    enum class Kind : std::uint8_t { Begin, Value, End };
    Kind kind = Kind::Value;
    v3_param_id id = 0;
    double normalised = 0; ///< for Value
};

/// Edits that come out of process, carried to the UI thread, which alone may call the handler. One producer
/// (the audio thread), one consumer (the UI thread). 1024 slots, at most 1023 waiting; a push into a full
/// ring drops the new edit.
class EditRing {
public:
    static constexpr std::size_t capacity = 1024;

    /// [audio-thread]
    bool push(const HostEdit& edit) noexcept {
        const std::size_t write = write_.load(std::memory_order_relaxed);
        const std::size_t next = (write + 1) & mask;
        if (next == read_.load(std::memory_order_acquire)) {
            return false;
        }
        slots_[write] = edit;
        write_.store(next, std::memory_order_release);
        return true;
    }

    /// [main-thread] False when nothing waits.
    bool pop(HostEdit& edit) noexcept {
        const std::size_t read = read_.load(std::memory_order_relaxed);
        if (read == write_.load(std::memory_order_acquire)) {
            return false;
        }
        edit = slots_[read];
        read_.store((read + 1) & mask, std::memory_order_release);
        return true;
    }

private:
    static constexpr std::size_t mask = capacity - 1;

    std::array<HostEdit, capacity> slots_{};
    std::atomic<std::size_t> write_{0};
    std::atomic<std::size_t> read_{0};
};

} // namespace kit::vst3
