/*
 * Runs one process call of the host. It sends out waiting edits, sorts the notes into a queue,
 * then cuts the block into pieces at the times of parameter and transport events, so that such a
 * change takes effect at its own frame. The product's process gets each piece with its own
 * pointers, notes and song position. Leftover parameter values are applied after the last piece,
 * then the latency is compared. Without usable stereo buffers the events still count, but the
 * audio is only copied or silenced.
 */
#include "kit/Plugin.h"

#include <algorithm>
#include <clap/ext/params.h>
#include <cmath>
#include <xmmintrin.h>

namespace kit {
namespace {

/// Flush-to-zero and denormals-are-zero for one process call; the caller's mode comes back on return.
class DenormalGuard {
public:
    // Adding the bits with OR keeps the caller's other settings, such as rounding. The register
    // belongs to the thread, so this affects only code running on it until the guard ends.
    DenormalGuard() noexcept : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | flushToZero | denormalsAreZero); }
    ~DenormalGuard() { _mm_setcsr(saved_); }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    static constexpr unsigned flushToZero = 0x8000;
    static constexpr unsigned denormalsAreZero = 0x0040;
    unsigned saved_;
};

// For example, 3221225472 becomes 1.5 beats.
constexpr double beatTimeFactor = 1.0 / 2147483648.0; // CLAP's fixed-point beats: 2^31 per beat

// A field whose flag is missing keeps Transport's default.
Transport readTransport(const clap_event_transport& t) noexcept {
    Transport transport;
    // A NaN or infinite tempo would spoil the song position that dispatchProcess computes from it.
    if ((t.flags & CLAP_TRANSPORT_HAS_TEMPO) != 0 && std::isfinite(t.tempo) && t.tempo > 0) {
        transport.tempo = t.tempo;
    }
    // Playing is taken only along with a beat position, because dispatchProcess moves that
    // position forward whenever playing is set.
    if ((t.flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0) {
        transport.playing = (t.flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
        transport.songPosition = static_cast<double>(t.song_pos_beats) * beatTimeFactor;
        transport.barStart = static_cast<double>(t.bar_start) * beatTimeFactor;
    }
    if ((t.flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0 && t.tsig_denom > 0) {
        transport.numerator = t.tsig_num;
        transport.denominator = t.tsig_denom;
    }
    return transport;
}

// Looks at the first port only and wants exactly two channels of 32-bit samples; a port with only
// 64-bit data does not qualify.
bool isStereoBuffer(const clap_audio_buffer* buffers, std::uint32_t count) {
    return count > 0 && buffers != nullptr && buffers[0].channel_count == 2 && buffers[0].data32 != nullptr &&
           buffers[0].data32[0] != nullptr && buffers[0].data32[1] != nullptr;
}

// Type numbers have a meaning only within their event space, so this must hold before a type is
// compared or a header is cast.
bool isCore(const clap_event_header* header) {
    return header->space_id == CLAP_CORE_EVENT_SPACE_ID;
}

/// Notes and MIDI never cut a piece; everything else later than the piece's start does.
bool neverCuts(const clap_event_header* header) {
    // Relies on the numeric order of CLAP's types: the note types run from 0 up to note
    // expression, and MIDI, sysex and MIDI 2 follow one another. Notes need no cut because they
    // reach the product with their own time.
    return isCore(header) && (header->type <= CLAP_EVENT_NOTE_EXPRESSION ||
                              (header->type >= CLAP_EVENT_MIDI && header->type <= CLAP_EVENT_MIDI2));
}

void applyParamValue(ParamStore& params, const clap_event_header* header) noexcept {
    if (isCore(header) && header->type == CLAP_EVENT_PARAM_VALUE) {
        // The cast works because the header is the first member of the event. The event's note,
        // channel and key are not read, so the value goes to the parameter as a whole.
        const auto* event = reinterpret_cast<const clap_event_param_value*>(header);
        params.setValue(event->param_id, event->value);
    }
}

} // namespace

void Plugin::sendEdits(const clap_output_events* out) noexcept {
    edits_.drain([&](const EditEvent& edit) {
        // The test sits inside the callback so that the queue is drained even when there is
        // nowhere to send the edits.
        if (out == nullptr || out->try_push == nullptr) {
            return;
        }
        if (edit.kind == EditEvent::Kind::Value) {
            clap_event_param_value event{};
            event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            event.param_id = edit.id;
            event.cookie = nullptr;
            // In CLAP, -1 is the wildcard: the value is meant for all notes, ports, channels and
            // keys.
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = edit.value;
            out->try_push(out, &event.header);
        } else {
            clap_event_param_gesture event{};
            // Any kind other than Value and GestureBegin goes out as the end of a gesture.
            const std::uint16_t type = edit.kind == EditEvent::Kind::GestureBegin
                                           ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                           : CLAP_EVENT_PARAM_GESTURE_END;
            event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
            event.param_id = edit.id;
            out->try_push(out, &event.header);
        }
    });
}

// There is no audio here, so event times are ignored and values are applied in list order: of two
// for the same parameter, the later one stays. A null list counts as empty.
void Plugin::clapParamsFlush(const clap_input_events* in, const clap_output_events* out) noexcept {
    const std::uint32_t count = in != nullptr && in->size != nullptr ? in->size(in) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (const clap_event_header* header = in->get(in, i); header != nullptr) {
            applyParamValue(params_, header);
        }
    }
    sendEdits(out);
}

void Plugin::queueNotes(const clap_input_events* in, std::uint32_t frames) noexcept {
    // The queue starts afresh with each block, also for an Effect, whose context then holds no
    // notes.
    notes_.count = 0;
    notes_.readPosition = 0;
    if (kind_ == PluginKind::Effect) {
        return;
    }
    // The list must not be null here; dispatchProcess puts an empty one in its place.
    const std::uint32_t count = in->size(in);
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap_event_header* header = in->get(in, i);
        if (header == nullptr || !isCore(header)) {
            continue;
        }
        NoteEvent note;
        if (header->type == CLAP_EVENT_NOTE_ON || header->type == CLAP_EVENT_NOTE_OFF) {
            const auto* event = reinterpret_cast<const clap_event_note*>(header);
            // Lets port 0 and the wildcard -1 through.
            if (event->port_index > 0) {
                continue;
            }
            note.on = header->type == CLAP_EVENT_NOTE_ON;
            // A note-off may carry -1 as a wildcard for key, channel or note id. It is passed on
            // unchanged, so the product has to expect it.
            note.key = event->key;
            note.channel = event->channel;
            note.noteId = event->note_id;
            // NaN is tested first because clamp would let it through: every comparison with it is
            // false.
            note.velocity = std::isnan(event->velocity)
                                ? 0.0f
                                : static_cast<float>(std::clamp(event->velocity, 0.0, 1.0));
        } else if (header->type == CLAP_EVENT_MIDI) {
            const auto* event = reinterpret_cast<const clap_event_midi*>(header);
            const std::uint8_t status = event->data[0] & 0xF0;
            if (event->port_index != 0 || (status != 0x80 && status != 0x90)) {
                continue;
            }
            const int velocity = event->data[2] & 0x7F;
            // By MIDI convention a note-on with velocity 0 is a note-off. Status byte 0x93 with
            // velocity 100 gives a note-on for channel 3 at about 0.79.
            note.on = status == 0x90 && velocity > 0;
            note.channel = static_cast<std::int16_t>(event->data[0] & 0x0F);
            note.key = static_cast<std::int16_t>(event->data[1] & 0x7F);
            note.velocity = static_cast<float>(velocity) / 127.0f;
            note.noteId = -1;
        } else {
            continue;
        }
        // A late note moves to the last frame, so that the final piece still picks it up: in 64
        // frames, time 70 becomes 63. With no frames, frames - 1 would wrap around, hence the 0.
        note.time = frames == 0 ? 0 : std::min(header->time, frames - 1);
        // The queue has a fixed size; this check keeps the slot below within it.
        if (notes_.count == NoteQueue::capacity) {
            continue;
        }
        std::size_t slot = notes_.count;
        // Insertion from the back: with 0 and 32 queued, a note at 10 moves 32 up and takes slot
        // 1. The strict comparison keeps notes of equal time in the order they came, so an off
        // followed by an on stays that way.
        while (slot > 0 && notes_.events[slot - 1].time > note.time) {
            notes_.events[slot] = notes_.events[slot - 1];
            --slot;
        }
        notes_.events[slot] = note;
        ++notes_.count;
    }
}

void Plugin::applyHostEvent(const clap_event_header* header, Transport& transport,
                            std::uint32_t& transportTime) noexcept {
    if (!isCore(header)) {
        return;
    }
    if (header->type == CLAP_EVENT_PARAM_VALUE) {
        applyParamValue(params_, header);
    } else if (header->type == CLAP_EVENT_TRANSPORT) {
        // Replaces the whole transport, so fields the event does not flag return to their
        // defaults.
        transport = readTransport(*reinterpret_cast<const clap_event_transport*>(header));
        // Remembers the frame at which this song position is exact; later pieces count on from
        // there.
        transportTime = header->time;
    }
}

// CLAP lets the latency change only while the plug-in is inactive, so a new value needs a restart
// by the host.
void Plugin::checkLatency() noexcept {
    if (host_ == nullptr || restartRequested_.load(std::memory_order_relaxed) ||
        latency() == latencySamples_) {
        return;
    }
    // Set before the call, so that the following blocks do not ask again while the request is
    // pending.
    restartRequested_.store(true, std::memory_order_relaxed);
    if (host_->request_restart != nullptr) {
        host_->request_restart(host_);
    }
}

clap_process_status Plugin::dispatchProcess(const clap_process* process) noexcept {
    // Declared first, so it covers everything below and is undone on every way out.
    const DenormalGuard denormalGuard;
    if (process == nullptr) {
        return CLAP_PROCESS_CONTINUE;
    }
    // Edits carry time 0 and output events must be in time order, so they go out before the
    // product runs.
    sendEdits(process->out_events);

    static constexpr clap_input_events noEvents{
        nullptr, [](const clap_input_events*) noexcept -> std::uint32_t { return 0; },
        [](const clap_input_events*, std::uint32_t) noexcept -> const clap_event_header* { return nullptr; }};
    const clap_input_events* in = process->in_events != nullptr ? process->in_events : &noEvents;
    const std::uint32_t eventCount = in->size(in);
    const std::uint32_t frames = process->frames_count;

    // An instrument needs only an output; the other kinds need a stereo input too.
    const bool stereo = isStereoBuffer(process->audio_outputs, process->audio_outputs_count) &&
                        (kind_ == PluginKind::Instrument ||
                         isStereoBuffer(process->audio_inputs, process->audio_inputs_count));

    queueNotes(in, frames);

    float* const outLeft = stereo ? process->audio_outputs[0].data32[0] : nullptr;
    float* const outRight = stereo ? process->audio_outputs[0].data32[1] : nullptr;
    // An instrument's input pointers lead to these same buffers, so it finds silence there and can
    // add its voices to it.
    if (kind_ == PluginKind::Instrument && stereo) {
        std::fill_n(outLeft, frames, 0.0f);
        std::fill_n(outRight, frames, 0.0f);
    }

    const float* sideLeft = nullptr;
    const float* sideRight = nullptr;
    if (kind_ != PluginKind::Instrument && process->audio_inputs_count >= 2 &&
        process->audio_inputs != nullptr && process->audio_inputs[1].channel_count >= 1 &&
        process->audio_inputs[1].data32 != nullptr && process->audio_inputs[1].data32[0] != nullptr &&
        hasSidechain()) {
        const clap_audio_buffer& side = process->audio_inputs[1];
        sideLeft = side.data32[0];
        // A mono sidechain feeds both sides.
        sideRight = side.channel_count > 1 && side.data32[1] != nullptr ? side.data32[1] : side.data32[0];
    }

    Transport transport;
    std::uint32_t transportTime = 0;
    if (process->transport != nullptr) {
        transport = readTransport(*process->transport);
    }

    // Traced with 64 frames and a parameter event at 20: the first piece covers 0 to 20 with the
    // old value, then the event is applied and the second covers 20 to 64.
    std::uint32_t pieceStart = 0;
    std::uint32_t next = 0;
    while (pieceStart < frames) {
        std::uint32_t pieceEnd = frames;
        for (; next < eventCount; ++next) {
            const clap_event_header* header = in->get(in, next);
            if (header == nullptr) {
                continue;
            }
            // Takes events that are due or overdue. Whatever cuts below is therefore later than
            // pieceStart, so no piece is empty and the loop always moves on.
            if (header->time <= pieceStart) {
                applyHostEvent(header, transport, transportTime);
            } else if (!neverCuts(header)) {
                pieceEnd = std::min(frames, header->time);
                // Leaves next on this event, so that the following piece starts by applying it.
                break;
            }
        }
        if (stereo) {
            ProcessContext context;
            const float* const* inputs = kind_ == PluginKind::Instrument ? process->audio_outputs[0].data32
                                                                         : process->audio_inputs[0].data32;
            context.inLeft = inputs[0] + pieceStart;
            context.inRight = inputs[1] + pieceStart;
            context.outLeft = outLeft + pieceStart;
            context.outRight = outRight + pieceStart;
            context.frames = pieceEnd - pieceStart;
            if (sideLeft != nullptr) {
                context.sideLeft = sideLeft + pieceStart;
                context.sideRight = sideRight + pieceStart;
            }
            // The queue is sorted, so the notes of a piece lie side by side and a pointer with a
            // count describes them.
            const std::size_t firstNote = notes_.readPosition;
            while (notes_.readPosition < notes_.count && notes_.events[notes_.readPosition].time < pieceEnd) {
                NoteEvent& note = notes_.events[notes_.readPosition];
                // Times become relative to the piece: 30 in a piece that starts at 20 turns into
                // 10. The queue entry can be overwritten because each note is handed out once.
                note.time = note.time > pieceStart ? note.time - pieceStart : 0;
                ++notes_.readPosition;
            }
            context.notes = notes_.events.data() + firstNote;
            context.noteCount = notes_.readPosition - firstNote;
            context.transport = transport;
            if (transport.playing) {
                // Moves the piece's copy only, so the shift never adds up over pieces. At 120
                // beats per minute and 48000 Hz, a piece 24000 frames after the transport's time
                // lies 24000 * 120 / (60 * 48000) = 1 beat further on.
                context.transport.songPosition += (static_cast<double>(pieceStart) - transportTime) *
                                                  transport.tempo / (60.0 * sampleRate_);
            }
            try {
                // The parameter named process hides the member function, so this-> is required.
                this->process(context);
            } catch (...) { // NOLINT(bugprone-empty-catch)
                // A product's process does not throw; should one, the block stays as far as it got.
            }
        }
        pieceStart = pieceEnd;
    }
    // Reached by events at or past the block's end and, in a block without frames, by all events.
    // Only parameter values are taken, so that none is lost.
    for (; next < eventCount; ++next) {
        if (const clap_event_header* header = in->get(in, next); header != nullptr) {
            applyParamValue(params_, header);
        }
    }

    // Comes after all events, so that latency() is asked with the new parameter values in place.
    checkLatency();

    if (!stereo && frames > 0) {
        passThrough(process);
    }
    return CLAP_PROCESS_CONTINUE;
}

// Matches ports and channels by index; an output channel with no input counterpart is filled with
// silence.
void Plugin::passThrough(const clap_process* process) noexcept {
    for (std::uint32_t port = 0; port < process->audio_outputs_count; ++port) {
        const clap_audio_buffer& output = process->audio_outputs[port];
        const clap_audio_buffer* input =
            port < process->audio_inputs_count && process->audio_inputs != nullptr
                ? &process->audio_inputs[port]
                : nullptr;
        for (std::uint32_t channel = 0; output.data32 != nullptr && channel < output.channel_count;
             ++channel) {
            float* destination = output.data32[channel];
            const float* source =
                input != nullptr && input->data32 != nullptr && channel < input->channel_count
                    ? input->data32[channel]
                    : nullptr;
            // When the host uses one buffer for both sides, the samples are already in place.
            if (destination == nullptr || source == destination) {
                continue;
            }
            if (source != nullptr) {
                std::copy_n(source, process->frames_count, destination);
            } else {
                std::fill_n(destination, process->frames_count, 0.0f);
            }
        }
    }
}

} // namespace kit
