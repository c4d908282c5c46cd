/*
 * Keeps CLAP events of different sizes in one list and shows it to a plug-in as C input and output
 * event lists. The helpers fill in a record and hand its header to push, which copies the whole
 * record; the callbacks set by bind find the list again through `ctx`. Events stay in the order
 * they were pushed, so the caller has to add them by rising time where a plug-in reads them.
 */
#include "tools/host/Events.h"

#include "tools/host/EventRecords.h"

#include <cstring>

namespace testhost {

EventList::EventList() {
    bind();
}

// Only the events are copied: the callbacks' `ctx` must point to this object, not to `other`.
EventList::EventList(const EventList& other) : events_(other.events_) {
    bind();
}

EventList& EventList::operator=(const EventList& other) {
    // input_ and output_ stay bound to this object.
    events_ = other.events_;
    return *this;
}

void EventList::bind() noexcept {
    input_.ctx = this;
    input_.size = [](const clap_input_events* list) -> std::uint32_t {
        return static_cast<std::uint32_t>(static_cast<const EventList*>(list->ctx)->size());
    };
    input_.get = [](const clap_input_events* list, std::uint32_t index) -> const clap_event_header* {
        const auto* self = static_cast<const EventList*>(list->ctx);
        return index < self->size() ? &(*self)[index] : nullptr;
    };
    output_.ctx = this;
    output_.try_push = [](const clap_output_events* list, const clap_event_header* event) -> bool {
        // push copies `size` bytes, so a record that claims less than a header is refused.
        if (event == nullptr || event->size < sizeof(clap_event_header)) {
            return false;
        }
        static_cast<EventList*>(list->ctx)->push(*event);
        return true;
    };
}

const clap_event_header& EventList::operator[](std::size_t index) const noexcept {
    return *reinterpret_cast<const clap_event_header*>(events_[index].data());
}

void EventList::push(const clap_event_header& header) {
    // 64-bit words keep the record aligned for its doubles and pointers. The size is rounded up:
    // 20 bytes take (20 + 7) / 8 = 3 words. The header must be the start of a record with `size`
    // readable bytes, as that many are copied.
    std::vector<std::uint64_t> words((header.size + 7) / 8, 0);
    std::memcpy(words.data(), &header, header.size);
    events_.push_back(std::move(words));
}

void EventList::noteOn(std::uint32_t time, std::int16_t key, double velocity, std::int16_t channel,
                       std::int32_t noteId, std::int16_t port) {
    push(noteEvent(time, true, key, velocity, channel, noteId, port).header);
}

void EventList::noteOff(std::uint32_t time, std::int16_t key, double velocity, std::int16_t channel,
                        std::int32_t noteId, std::int16_t port) {
    push(noteEvent(time, false, key, velocity, channel, noteId, port).header);
}

void EventList::midi(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                     std::uint16_t port) {
    auto event = withHeader<clap_event_midi>(time, CLAP_EVENT_MIDI);
    event.port_index = port;
    event.data[0] = status;
    event.data[1] = data1;
    event.data[2] = data2;
    push(event.header);
}

void EventList::paramValue(std::uint32_t time, clap_id paramId, double value) {
    push(paramValueEvent(time, paramId, value).header);
}

void EventList::paramMod(std::uint32_t time, clap_id paramId, double amount) {
    auto event = paramEvent<clap_event_param_mod>(time, CLAP_EVENT_PARAM_MOD, paramId);
    event.amount = amount;
    push(event.header);
}

void EventList::gestureBegin(std::uint32_t time, clap_id paramId) {
    auto event = withHeader<clap_event_param_gesture>(time, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    event.param_id = paramId;
    push(event.header);
}

void EventList::gestureEnd(std::uint32_t time, clap_id paramId) {
    auto event = withHeader<clap_event_param_gesture>(time, CLAP_EVENT_PARAM_GESTURE_END);
    event.param_id = paramId;
    push(event.header);
}

void EventList::transport(std::uint32_t time, const clap_event_transport& transport) {
    clap_event_transport event = transport;
    // The caller's header is replaced, so the size, type and time are right whatever `transport`
    // held.
    event.header = withHeader<clap_event_transport>(time, CLAP_EVENT_TRANSPORT).header;
    push(event.header);
}

} // namespace testhost
