#pragma once

#include <clap/events.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testhost {

/// A list of CLAP events of any type, each copied whole. It serves as a plug-in's input (a block's
/// events, which CLAP wants in time order) and as its output (what the plug-in pushes).
class EventList {
public:
    EventList();
    EventList(const EventList& other);
    EventList& operator=(const EventList& other);
    ~EventList() = default;

    void noteOn(std::uint32_t time, std::int16_t key, double velocity, std::int16_t channel = 0,
                std::int32_t noteId = -1, std::int16_t port = 0);
    void noteOff(std::uint32_t time, std::int16_t key, double velocity = 0, std::int16_t channel = 0,
                 std::int32_t noteId = -1, std::int16_t port = 0);
    void midi(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
              std::uint16_t port = 0);
    void paramValue(std::uint32_t time, clap_id paramId, double value);
    void paramMod(std::uint32_t time, clap_id paramId, double amount);
    void gestureBegin(std::uint32_t time, clap_id paramId);
    void gestureEnd(std::uint32_t time, clap_id paramId);
    /// The transport's own header is replaced by one at `time`.
    void transport(std::uint32_t time, const clap_event_transport& transport);
    /// Copies `header->size` bytes.
    void push(const clap_event_header& header);

    [[nodiscard]] std::size_t size() const noexcept { return events_.size(); }
    [[nodiscard]] bool empty() const noexcept { return events_.empty(); }
    [[nodiscard]] const clap_event_header& operator[](std::size_t index) const noexcept;
    /// The event as its record type, or null when it is another core type or from another space.
    template <class T> [[nodiscard]] const T* as(std::size_t index, std::uint16_t type) const noexcept {
        const clap_event_header& header = (*this)[index];
        if (header.space_id != CLAP_CORE_EVENT_SPACE_ID || header.type != type || header.size < sizeof(T)) {
            return nullptr;
        }
        return reinterpret_cast<const T*>(&header);
    }
    /// The events of one type, in list order.
    template <class T> [[nodiscard]] std::vector<T> all(std::uint16_t type) const {
        std::vector<T> found;
        for (std::size_t index = 0; index < size(); ++index) {
            if (const T* event = as<T>(index, type)) {
                found.push_back(*event);
            }
        }
        return found;
    }
    void clear() noexcept { events_.clear(); }

    /// Views for the plug-in; they stay valid while the list lives, whatever it holds.
    [[nodiscard]] const clap_input_events* input() const noexcept { return &input_; }
    [[nodiscard]] const clap_output_events* output() noexcept { return &output_; }

private:
    void bind() noexcept;

    // Whole 8-byte words keep every copied record aligned for its doubles and pointers.
    std::vector<std::vector<std::uint64_t>> events_;
    clap_input_events input_{};
    clap_output_events output_{};
};

} // namespace testhost
