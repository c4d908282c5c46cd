#pragma once

// CLAP's input event records as a host fills them in: for every voice, port and channel unless narrowed.

#include <clap/events.h>
#include <cstdint>

namespace testhost {

template <class T> T withHeader(std::uint32_t time, std::uint16_t type) noexcept {
    T event{};
    event.header = {
        .size = sizeof(T), .time = time, .space_id = CLAP_CORE_EVENT_SPACE_ID, .type = type, .flags = 0};
    return event;
}

inline clap_event_note noteEvent(std::uint32_t time, bool on, std::int16_t key, double velocity,
                                 std::int16_t channel = 0, std::int32_t noteId = -1,
                                 std::int16_t port = 0) noexcept {
    auto event = withHeader<clap_event_note>(time, on ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF);
    event.note_id = noteId;
    event.port_index = port;
    event.channel = channel;
    event.key = key;
    event.velocity = velocity;
    return event;
}

/// A value or modulation record (T) of the parameter for every note, port, channel and key.
template <class T> T paramEvent(std::uint32_t time, std::uint16_t type, clap_id paramId) noexcept {
    auto event = withHeader<T>(time, type);
    event.param_id = paramId;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    return event;
}

inline clap_event_param_value paramValueEvent(std::uint32_t time, clap_id paramId, double value) noexcept {
    auto event = paramEvent<clap_event_param_value>(time, CLAP_EVENT_PARAM_VALUE, paramId);
    event.value = value;
    return event;
}

} // namespace testhost
