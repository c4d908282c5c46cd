/*
 * Turns one VST3 block's event list and parameter queues into a single time-sorted CLAP input
 * list. collect() empties the store, then each accepted note or point is written to the next free
 * slot and push() records a sortable key for it. Sorting those integers and pointing sorted_ at
 * the matching slots gives the order in which the CLAP callbacks hand events out. The headers they
 * return keep their content until the next collect().
 */
#include "kit/vst3/InputEvents.h"

#include "kit/vst3/Vst3Extra.h"

#include <algorithm>

namespace kit::vst3 {
namespace {

// An offset of 600 in a block of 512 frames becomes 511, and -3 becomes 0. Testing frames too
// keeps frames - 1 from going negative and turning into a huge unsigned time.
std::uint32_t clampTime(std::int32_t offset, std::int32_t frames) noexcept {
    if (offset <= 0 || frames <= 0) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::min(offset, frames - 1));
}

} // namespace

InputEvents::InputEvents() noexcept {
    // The callbacks receive only the list, so ctx leads them back to the object. The pointer stays
    // right because the class can be neither copied nor moved.
    list_.ctx = this;
    list_.size = [](const clap_input_events* list) noexcept -> std::uint32_t {
        return static_cast<std::uint32_t>(static_cast<const InputEvents*>(list->ctx)->count_);
    };
    list_.get = [](const clap_input_events* list, std::uint32_t index) noexcept -> const clap_event_header* {
        const auto* self = static_cast<const InputEvents*>(list->ctx);
        return index < self->count_ ? self->sorted_[index] : nullptr;
    };
}

// The caller must have filled slots_[count_] and made sure that count_ is below capacity; nothing
// is checked here.
void InputEvents::push(std::uint32_t time, bool isParam) noexcept {
    // Time takes the upper 32 bits, the parameter flag bit 31, the slot index the rest. At frame
    // 10 a note in slot 5 (10 << 32 | 5) sorts before a value in slot 2 (10 << 32 | 1 << 31 | 2).
    // The index makes each key unique, so std::sort, though not stable, keeps arrival order.
    order_[count_] = std::uint64_t{time} << 32 | std::uint64_t{isParam} << 31 | count_;
    ++count_;
}

void InputEvents::addNote(const v3_event& event, std::uint32_t time) noexcept {
    const bool on = event.type == V3_EVENT_NOTE_ON;
    clap_event_note& note = slots_[count_].note;
    note = clap_event_note{};
    note.header = {.size = sizeof(clap_event_note),
                   .time = time,
                   .space_id = CLAP_CORE_EVENT_SPACE_ID,
                   .type = static_cast<std::uint16_t>(on ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF),
                   .flags = 0};
    note.port_index = 0;
    note.note_id = on ? event.note_on.note_id : event.note_off.note_id;
    note.channel = on ? event.note_on.channel : event.note_off.channel;
    note.key = on ? event.note_on.pitch : event.note_off.pitch;
    note.velocity = std::clamp(double{on ? event.note_on.velocity : event.note_off.velocity}, 0.0, 1.0);
    push(time, false);
}

void InputEvents::addParam(const ParamEntry& entry, double normalised, std::uint32_t time) noexcept {
    clap_event_param_value& value = slots_[count_].param;
    value = clap_event_param_value{};
    value.header = {.size = sizeof(clap_event_param_value),
                    .time = time,
                    .space_id = CLAP_CORE_EVENT_SPACE_ID,
                    .type = CLAP_EVENT_PARAM_VALUE,
                    .flags = 0};
    value.param_id = entry.info.id;
    value.cookie = entry.info.cookie;
    // In CLAP -1 is the wildcard: the value is for the whole parameter, not for one note, port,
    // channel or key.
    value.note_id = -1;
    value.port_index = -1;
    value.channel = -1;
    value.key = -1;
    value.value = ParamMap::toPlain(entry, normalised);
    push(time, true);
}

void InputEvents::collect(v3_event_list** events, v3_param_changes** changes, const ParamMap& params,
                          bool withNotes, std::int32_t frames) noexcept {
    count_ = 0;
    if (withNotes && events != nullptr) {
        const auto& table = *reinterpret_cast<v3_event_list_cpp* const*>(events);
        const std::uint32_t total = table->list.get_event_count(events);
        for (std::uint32_t index = 0; index < total && count_ < capacity; ++index) {
            v3_event event{};
            if (table->list.get_event(events, static_cast<std::int32_t>(index), &event) != resultOk) {
                continue;
            }
            const bool isNote = event.type == V3_EVENT_NOTE_ON || event.type == V3_EVENT_NOTE_OFF;
            const std::int16_t channel =
                event.type == V3_EVENT_NOTE_ON ? event.note_on.channel : event.note_off.channel;
            const std::int16_t pitch =
                event.type == V3_EVENT_NOTE_ON ? event.note_on.pitch : event.note_off.pitch;
            // Channel and pitch mean nothing for other event types; isNote discards those here.
            if (!isNote || event.bus_index != 0 || channel < 0 || channel > 15 || pitch < 0 || pitch > 127) {
                continue;
            }
            addNote(event, clampTime(event.sample_offset, frames));
        }
    }
    if (changes != nullptr) {
        const auto& table = *reinterpret_cast<v3_param_changes_cpp* const*>(changes);
        const std::int32_t queues = table->changes.get_param_count(changes);
        for (std::int32_t q = 0; q < queues && count_ < capacity; ++q) {
            v3_param_value_queue** queue = table->changes.get_param_data(changes, q);
            if (queue == nullptr) {
                continue;
            }
            const auto& queueTable = *reinterpret_cast<v3_param_value_queue_cpp* const*>(queue);
            const ParamEntry* entry = params.findVst(queueTable->queue.get_param_id(queue));
            if (entry == nullptr) {
                continue;
            }
            const std::int32_t points = queueTable->queue.get_point_count(queue);
            // Notes and points share one capacity and notes come first: after 2000 notes, 48
            // points still fit.
            for (std::int32_t p = 0; p < points && count_ < capacity; ++p) {
                std::int32_t offset = 0;
                double normalised = 0;
                if (queueTable->queue.get_point(queue, p, &offset, &normalised) == resultOk) {
                    addParam(*entry, normalised, clampTime(offset, frames));
                }
            }
        }
    }
    // Only the first count_ keys belong to this block; those behind them are left from earlier
    // ones.
    std::sort(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(count_));
    for (std::size_t i = 0; i < count_; ++i) {
        // The mask strips time and parameter flag, leaving the slot index.
        sorted_[i] = &slots_[order_[i] & 0x7FFFFFFFu].header;
    }
}

} // namespace kit::vst3
