#pragma once

#include "kit/vst3/ParamMap.h"

#include <array>
#include <clap/events.h>
#include <cstdint>
#include <travesty/audio_processor.h>
#include <travesty/events.h>

namespace kit::vst3 {

/// One block's events for the CLAP plug-in: the host's notes and every point of its parameter change queues,
/// merged by time (notes before parameter values at the same frame, each kind in the host's order). A fixed
/// store, filled on the audio thread without allocating; what does not fit is dropped.
class InputEvents {
public:
    static constexpr std::size_t capacity = 2048;

    InputEvents() noexcept;
    InputEvents(const InputEvents&) = delete;
    InputEvents& operator=(const InputEvents&) = delete;

    /// [audio-thread] Replaces the contents. Times are held inside the block (frame 0 for an empty one);
    /// notes go to note port 0 when `withNotes`, parameter points only for parameters that `params` knows.
    void collect(v3_event_list** events, v3_param_changes** changes, const ParamMap& params, bool withNotes,
                 std::int32_t frames) noexcept;

    [[nodiscard]] const clap_input_events* list() const noexcept { return &list_; }
    [[nodiscard]] std::size_t size() const noexcept { return count_; }

private:
    union Slot {
        clap_event_header header;
        clap_event_note note;
        clap_event_param_value param;
    };

    void addNote(const v3_event& event, std::uint32_t time) noexcept;
    void addParam(const ParamEntry& entry, double normalised, std::uint32_t time) noexcept;
    /// Records the slot's place in the merge: time, then notes before values, then arrival.
    void push(std::uint32_t time, bool isParam) noexcept;

    std::array<Slot, capacity> slots_{};
    std::array<std::uint64_t, capacity> order_{};
    std::array<const clap_event_header*, capacity> sorted_{};
    std::size_t count_ = 0;
    clap_input_events list_{};
};

} // namespace kit::vst3
