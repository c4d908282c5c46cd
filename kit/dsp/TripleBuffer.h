#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace kit::dsp {

/// The one hand-over between the editor and the audio thread that never blocks.
///
/// Three slots: the writer fills its own, then exchanges its slot number, marked new, into the shared word
/// and takes back the slot it finds there as its next own. The reader, seeing the mark, exchanges its own
/// slot number in and reads the slot it got back. Neither ever waits; the reader always sees the newest
/// complete value. The exchanges are acquire-release, so a slot's contents travel with its number.
template <class T> class TripleBuffer {
public:
    /// [writer] The slot to fill before `publish`.
    T& writeSlot() noexcept { return slots_[writerSlot_]; }

    /// [writer] Hands the filled slot to the reader.
    void publish() noexcept {
        writerSlot_ = shared_.exchange(writerSlot_ | newFlag, std::memory_order_acq_rel) & slotMask;
    }

    /// [reader] Takes the newest published slot, if one came since the last take.
    bool take() noexcept {
        if ((shared_.load(std::memory_order_relaxed) & newFlag) == 0) {
            return false;
        }
        readerSlot_ = shared_.exchange(readerSlot_, std::memory_order_acq_rel) & slotMask;
        return true;
    }

    /// [reader] The slot last taken.
    [[nodiscard]] const T& readSlot() const noexcept { return slots_[readerSlot_]; }
    [[nodiscard]] T& readSlot() noexcept { return slots_[readerSlot_]; }

    /// [reader] True when a slot waits to be taken.
    [[nodiscard]] bool hasNew() const noexcept {
        return (shared_.load(std::memory_order_acquire) & newFlag) != 0;
    }

private:
    static constexpr std::uint32_t slotMask = 3;
    static constexpr std::uint32_t newFlag = 4;

    std::array<T, 3> slots_{};
    std::uint32_t writerSlot_ = 0;
    std::uint32_t readerSlot_ = 1;
    std::atomic<std::uint32_t> shared_{2};
};

} // namespace kit::dsp
