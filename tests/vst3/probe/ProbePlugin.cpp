// A CLAP plug-in that tells what its host did: every call it receives goes into a log, and the test can make
// it call its host. It has a gui that draws nothing but sizes like a real one, a parameter whose CLAP id has
// bit 31 set, a mono aux input and a note input. Its audio is its main input.

#include "kit/ClapExtra.h"
#include "tests/vst3/probe/ProbeControl.h"

#include <algorithm>
#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>
#include <clap/plugin-features.h>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#define PROBE_EXPORT __declspec(dllexport)
#else
// Keeps the symbol visible to a lookup by name even when the module is built with hidden
// visibility.
#define PROBE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// Implements one CLAP plug-in that logs the calls it gets, and a table of controls through which a
// test makes it call its host. The factory builds a Probe, which the plug-in's callbacks reach
// through plugin_data, and records it as `latest`, the one the controls act on. Edits from a
// control wait in one of two lists until a flush or a block sends them out, while incoming
// parameter events go into `values`. A mutex covers the log and both lists. Apart from gestures
// and values, the controls need a live plug-in.
constexpr clap_id levelId = 0;
constexpr clap_id stepsId = 1;
// Without bit 31 it is still distinct from the ids 0 and 1, so the three stay apart on the VST3
// side.
constexpr clap_id highId = 0x80000002; // bit 31 set: VST3 sees 2
// Saving pads the text to this size and loading insists on it, so a cut or doubled stream is
// refused.
constexpr std::uint32_t stateBytes = 10000;

// The null ends the list. The descriptor keeps only a pointer to this array, so it has to live as
// long as the module.
const char* features[]{CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER,
                       CLAP_PLUGIN_FEATURE_STEREO, nullptr};

const clap_plugin_descriptor descriptor{
    .clap_version = KIT_CLAP_VERSION_INIT,
    .id = "com.zentu.probe",
    .name = "Probe",
    .vendor = "Zentu",
    .url = "https://zentu.example",
    .manual_url = "",
    .support_url = "",
    .version = "1.2.3",
    .description = "Tells what its host did",
    .features = features,
};

// %g keeps six significant digits and drops trailing zeros: 48000 stays "48000", 1234567 becomes
// "1.23457e+06". The saved state goes through here too, so a level comes back with that precision.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The value matters only for the kind Value; gestures are queued with 0.
struct Edit {
    enum Kind { Begin, Value, End } kind;
    clap_id id;
    double value;
};

// One per plug-in instance, made by create and deleted by the plug-in's own destroy. It must stay
// at its address, since the embedded clap_plugin is what the host holds and its plugin_data points
// back here.
struct Probe {
    clap_plugin plugin{};
    // Borrowed from the host, which must keep it valid for as long as the plug-in lives.
    const clap_host* host = nullptr;
    std::mutex mutex; // guards the log and the edits
    std::string log;
    // Sent by whichever comes first, a flush or a block.
    std::vector<Edit> flushEdits;
    // Sent only with a block; a flush leaves these waiting.
    std::vector<Edit> processEdits;
    // In the order of indexOf: level, steps, high. The start values match the defaults that
    // get_info reports.
    double values[3] = {0.5, 0, 0};
    std::uint32_t timerTicks = 0;
    clap_id timerId = CLAP_INVALID_ID;
    bool guiMade = false;
    std::uint32_t width = 400;
    std::uint32_t height = 300;
    // The creating thread, until init records its own.
    std::thread::id mainThread = std::this_thread::get_id();

    // Locks by itself, and the mutex is not recursive, so a caller that already holds it would
    // deadlock.
    void note(const std::string& line) {
        std::lock_guard lock(mutex);
        log += line;
        log += '\n';
    }
    // Null when the host does not offer the extension. The cast is unchecked, so T has to be the
    // type that belongs to the id.
    template <class T> const T* hostExtension(const char* id) const {
        return static_cast<const T*>(host->get_extension(host, id));
    }
};

// Destroying the latest plug-in sets this to null; it does not fall back to an older one that is
// still alive.
Probe* latest = nullptr;

Probe& of(const clap_plugin* plugin) {
    return *static_cast<Probe*>(plugin->plugin_data);
}

// Needs the full CLAP id: 0x80000002 gives 2, but a plain 2 gives -1. A host layer that lost bit
// 31 would thus have its reads refused and its values ignored. Callers must test for -1 before
// indexing.
int indexOf(clap_id id) {
    return id == levelId ? 0 : id == stepsId ? 1 : id == highId ? 2 : -1;
}

// Sends the edits in the order they were queued, then empties the list. The caller must hold the
// Probe's mutex, so that no edit can be added between the loop and the clearing and be lost.
void pushEdits(std::vector<Edit>& edits, const clap_output_events* out) {
    for (const Edit& edit : edits) {
        if (edit.kind == Edit::Value) {
            clap_event_param_value event{};
            // The order is size, time, space, type, flags: a value is stamped with frame 3, a
            // gesture below with frame 0.
            event.header = {sizeof event, 3, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            event.param_id = edit.id;
            // -1 is CLAP's wildcard. With note, port, channel and key left open, the value is for
            // the parameter as a whole.
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = edit.value;
            out->try_push(out, &event.header);
        } else {
            clap_event_param_gesture event{};
            // The cast is needed because the type is chosen at run time, and braces refuse to
            // narrow a value that is not constant.
            event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID,
                            static_cast<std::uint16_t>(edit.kind == Edit::Begin
                                                           ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                           : CLAP_EVENT_PARAM_GESTURE_END),
                            0};
            event.param_id = edit.id;
            out->try_push(out, &event.header);
        }
    }
    edits.clear();
}

// Writes a line per note or parameter event, starting with the caller's name, such as "process
// note_on 12 port 0 ch 0 key 60 vel 0.8 id 5". Other event types leave no trace. It logs through
// note, so it must run before the caller takes the lock.
void readEvents(Probe& probe, const clap_input_events* in, const char* where) {
    const std::uint32_t count = in->size(in);
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap_event_header* header = in->get(in, i);
        if (header->type == CLAP_EVENT_NOTE_ON || header->type == CLAP_EVENT_NOTE_OFF) {
            const auto& note = *reinterpret_cast<const clap_event_note*>(header);
            probe.note(std::string(where) +
                       (header->type == CLAP_EVENT_NOTE_ON ? " note_on " : " note_off ") +
                       std::to_string(header->time) + " port " + std::to_string(note.port_index) + " ch " +
                       std::to_string(note.channel) + " key " + std::to_string(note.key) + " vel " +
                       number(note.velocity) + " id " + std::to_string(note.note_id));
        } else if (header->type == CLAP_EVENT_PARAM_VALUE) {
            const auto& value = *reinterpret_cast<const clap_event_param_value*>(header);
            // An unknown id changes no value but is still logged below, so a test can see which id
            // arrived.
            if (const int index = indexOf(value.param_id); index >= 0) {
                // Taken at once, whatever the event's time: with several events for one parameter
                // the last one stands.
                probe.values[index] = value.value;
            }
            probe.note(std::string(where) + " param " + std::to_string(header->time) + " " +
                       std::to_string(value.param_id) + " = " + number(value.value));
        }
    }
}

// --- Extensions --------------------------------------------------------------------------------------------

constexpr clap_plugin_params params{
    .count = [](const clap_plugin*) -> std::uint32_t { return 3; },
    .get_info =
        [](const clap_plugin*, std::uint32_t index, clap_param_info* info) {
            if (index >= 3) {
                return false;
            }
            *info = clap_param_info{};
            const char* names[]{"Level", "Steps", "High"};
            const clap_id ids[]{levelId, stepsId, highId};
            info->id = ids[index];
            std::snprintf(info->name, sizeof info->name, "%s", names[index]);
            const std::uint32_t flags[]{
                CLAP_PARAM_IS_AUTOMATABLE,
                CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM, CLAP_PARAM_IS_HIDDEN};
            info->flags = flags[index];
            // Level runs 0 to 1, Steps 0 to 4 and High -10 to 10. The defaults must stay equal to
            // the start of Probe::values, or a fresh plug-in would not sit at its defaults.
            info->min_value = index == 2 ? -10 : 0;
            info->max_value = index == 0 ? 1 : index == 1 ? 4 : 10;
            info->default_value = index == 0 ? 0.5 : 0;
            return true;
        },
    .get_value =
        [](const clap_plugin* plugin, clap_id id, double* value) {
            const int index = indexOf(id);
            if (index < 0) {
                return false;
            }
            *value = of(plugin).values[index];
            return true;
        },
    .value_to_text =
        [](const clap_plugin*, clap_id id, double value, char* text, std::uint32_t size) {
            if (indexOf(id) < 0) {
                return false;
            }
            // A level of 0.5 reads "0.5 x", the others are the bare number. Text beyond the host's
            // buffer is cut, and the result still ends in zero.
            std::snprintf(text, size, "%s%s", number(value).c_str(), id == levelId ? " x" : "");
            return true;
        },
    .text_to_value =
        [](const clap_plugin*, clap_id id, const char* text, double* value) {
            if (indexOf(id) < 0) {
                return false;
            }
            char* end = nullptr;
            *value = std::strtod(text, &end);
            // With no number at the start, strtod leaves `end` at `text`, so "abc" fails. What
            // follows a number is ignored, so "0.5 x" from value_to_text reads back as 0.5.
            return end != text;
        },
    .flush =
        [](const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out) {
            Probe& probe = of(plugin);
            // CLAP lets a flush come on the audio thread while the plug-in is active, so the log
            // tells which thread it was, measured against the one that called init.
            probe.note(std::string("flush on ") +
                       (std::this_thread::get_id() == probe.mainThread ? "main" : "other"));
            readEvents(probe, in, "flush");
            // Taken only now, because the logging above locks the same mutex.
            std::lock_guard lock(probe.mutex);
            pushEdits(probe.flushEdits, out);
        },
};

constexpr clap_plugin_state state{
    .save =
        [](const clap_plugin* plugin, const clap_ostream* stream) {
            // Long enough to need several writes and reads; the level travels in the first line.
            std::string text = "probe " + number(of(plugin).values[0]) + "\n";
            // Dots fill the rest after the line break, at which the number parser in load stops.
            text.resize(stateBytes, '.');
            std::size_t written = 0;
            while (written < text.size()) {
                // A stream may take fewer bytes than offered, so the next write goes on from where
                // this one ended.
                const std::int64_t result =
                    stream->write(stream, text.data() + written, text.size() - written);
                // Zero counts as failure too, since a stream that takes nothing would keep this
                // loop running forever.
                if (result <= 0) {
                    return false;
                }
                written += static_cast<std::size_t>(result);
            }
            return true;
        },
    .load =
        [](const clap_plugin* plugin, const clap_istream* stream) {
            std::string text;
            char chunk[777];
            for (;;) {
                // The chunk is smaller than the state, so loading 10000 bytes takes at least
                // thirteen reads with data and one more that reports the end.
                const std::int64_t result = stream->read(stream, chunk, sizeof chunk);
                if (result < 0) {
                    return false;
                }
                // Zero is the end of the stream, whereas a negative result above is an error.
                if (result == 0) {
                    break;
                }
                text.append(chunk, static_cast<std::size_t>(result));
            }
            // Checked before anything is changed, so a refused state leaves the level as it was.
            // The rfind from position 0 tests only the start of the text.
            if (text.size() != stateBytes || text.rfind("probe ", 0) != 0) {
                return false;
            }
            // Skips the six characters of "probe ". Only the level is restored; the other two
            // values keep what they had.
            of(plugin).values[0] = std::strtod(text.c_str() + 6, nullptr);
            of(plugin).note("state.load " + number(of(plugin).values[0]));
            return true;
        },
};

const clap_plugin_audio_ports audioPorts{
    .count = [](const clap_plugin*, bool isInput) -> std::uint32_t { return isInput ? 2 : 1; },
    .get =
        [](const clap_plugin*, std::uint32_t index, bool isInput, clap_audio_port_info* info) {
            if (index >= (isInput ? 2u : 1u)) {
                return false;
            }
            *info = clap_audio_port_info{};
            const bool aux = isInput && index == 1;
            // Inputs get ids 10 and 11, the output 20. The in-place pair below refers to these
            // ids, not to indexes.
            info->id = isInput ? 10 + index : 20;
            std::snprintf(info->name, sizeof info->name, "%s", aux ? "Key" : isInput ? "In" : "Out");
            info->flags = aux ? 0 : CLAP_AUDIO_PORT_IS_MAIN;
            info->channel_count = aux ? 1 : 2;
            info->port_type = aux ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
            // Main input and output name each other, which allows the host to pass one buffer for
            // both. The aux input has no partner.
            info->in_place_pair = aux ? CLAP_INVALID_ID : isInput ? 20 : 10;
            return true;
        },
};

// Only the CLAP dialect is offered, which fits readEvents: it reads note events and no MIDI.
const clap_plugin_note_ports notePorts{
    .count = [](const clap_plugin*, bool isInput) -> std::uint32_t { return isInput ? 1 : 0; },
    .get =
        [](const clap_plugin*, std::uint32_t index, bool isInput, clap_note_port_info* info) {
            if (!isInput || index != 0) {
                return false;
            }
            *info = clap_note_port_info{};
            info->supported_dialects = CLAP_NOTE_DIALECT_CLAP;
            info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
            std::snprintf(info->name, sizeof info->name, "Keys");
            return true;
        },
};

constexpr clap_plugin_latency latency{
    .get = [](const clap_plugin* plugin) -> std::uint32_t {
        // Tied to the level so that a test can change it: 0.5 means 50 frames, 0.2 means 20.
        // Rounding matters, as 0.29 * 100 comes out just below 29 and a plain cast would give 28.
        return static_cast<std::uint32_t>(std::lround(of(plugin).values[0] * 100));
    },
};

constexpr clap_plugin_render render{
    .has_hard_realtime_requirement = [](const clap_plugin*) { return false; },
    .set =
        [](const clap_plugin* plugin, clap_plugin_render_mode mode) {
            of(plugin).note(std::string("render ") + (mode == CLAP_RENDER_OFFLINE ? "offline" : "realtime"));
            return true;
        },
};

// The timer id is ignored because init registers a single timer. The counter has no lock: CLAP
// timers fire on the main thread, where the test reads it as well.
constexpr clap_plugin_timer_support timerSupport{
    .on_timer = [](const clap_plugin* plugin, clap_id) { ++of(plugin).timerTicks; },
};

// The window API is only compared by name and no window is ever opened, so the answers are the
// same on every platform.
constexpr clap_plugin_gui gui{
    .is_api_supported =
        [](const clap_plugin*, const char* api, bool floating) {
            return !floating && std::strcmp(api, CLAP_WINDOW_API_WIN32) == 0;
        },
    .get_preferred_api =
        [](const clap_plugin*, const char** api, bool* floating) {
            *api = CLAP_WINDOW_API_WIN32;
            *floating = false;
            return true;
        },
    .create =
        [](const clap_plugin* plugin, const char* api, bool floating) {
            Probe& probe = of(plugin);
            probe.note(std::string("gui.create ") + api);
            // A second create without a destroy between them is refused. The call is logged before
            // this test, so refused ones show up too.
            if (probe.guiMade || floating || std::strcmp(api, CLAP_WINDOW_API_WIN32) != 0) {
                return false;
            }
            probe.guiMade = true;
            return true;
        },
    .destroy =
        [](const clap_plugin* plugin) {
            of(plugin).note("gui.destroy");
            // The size is kept, so a gui made again starts with the size it had last.
            of(plugin).guiMade = false;
        },
    .set_scale =
        [](const clap_plugin* plugin, double scale) {
            of(plugin).note("gui.set_scale " + number(scale));
            // Accepts 1.5 but refuses 3, which lets a test see how the host copes with either
            // answer.
            return scale <= 2;
        },
    .get_size =
        [](const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height) {
            *width = of(plugin).width;
            *height = of(plugin).height;
            return true;
        },
    .can_resize = [](const clap_plugin*) { return true; },
    .get_resize_hints =
        [](const clap_plugin*, clap_gui_resize_hints* hints) {
            *hints = {true, true, false, 0, 0};
            return true;
        },
    .adjust_size =
        [](const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height) {
            // Tens, and at least 200 x 100.
            *width = std::max(200u, *width / 10 * 10);
            *height = std::max(100u, *height / 10 * 10);
            // Logs the size after rounding: 457x88 comes out as 450x100.
            of(plugin).note("gui.adjust_size " + std::to_string(*width) + "x" + std::to_string(*height));
            return true;
        },
    .set_size =
        [](const clap_plugin* plugin, std::uint32_t width, std::uint32_t height) {
            // Takes the size as it comes, without rounding, so the log shows whether the host went
            // through adjust_size first.
            of(plugin).note("gui.set_size " + std::to_string(width) + "x" + std::to_string(height));
            of(plugin).width = width;
            of(plugin).height = height;
            return true;
        },
    .set_parent =
        [](const clap_plugin* plugin, const clap_window* window) {
            of(plugin).note(std::string("gui.set_parent ") + window->api);
            // The handle is only tested for null and not kept.
            return window->win32 != nullptr;
        },
    .set_transient = [](const clap_plugin*, const clap_window*) { return false; },
    .suggest_title = [](const clap_plugin*, const char*) {},
    .show =
        [](const clap_plugin* plugin) {
            of(plugin).note("gui.show");
            return true;
        },
    .hide =
        [](const clap_plugin* plugin) {
            of(plugin).note("gui.hide");
            return true;
        },
};

// --- The plug-in -----------------------------------------------------------------------------------------

const clap_plugin* create(const clap_host* host) {
    // Handed over to the host as a clap_plugin; it lives until the host calls that plug-in's
    // destroy.
    auto* probe = new Probe();
    probe->host = host;
    probe->plugin.desc = &descriptor;
    probe->plugin.plugin_data = probe;
    // The callbacks are lambdas without captures, since only those convert to C function pointers.
    // Their state has to come from the plugin argument.
    probe->plugin.init = [](const clap_plugin* plugin) {
        Probe& self = of(plugin);
        // CLAP calls init on the main thread, which makes this the reference for the thread named
        // by flush.
        self.mainThread = std::this_thread::get_id();
        // Without timer support in the host the plug-in still starts, but its tick count stays at
        // 0.
        if (const auto* timers = self.hostExtension<clap_host_timer_support>(CLAP_EXT_TIMER_SUPPORT)) {
            timers->register_timer(self.host, 16, &self.timerId);
        }
        self.note("init");
        return true;
    };
    probe->plugin.destroy = [](const clap_plugin* plugin) {
        Probe* self = &of(plugin);
        // Only when it is the latest one: destroying an older plug-in must not take the controls
        // away from a newer one.
        if (latest == self) {
            latest = nullptr;
        }
        // The clap_plugin is a member of the Probe and goes with it, so the host's pointer is dead
        // after this.
        delete self;
    };
    probe->plugin.activate = [](const clap_plugin* plugin, double rate, std::uint32_t minFrames,
                                std::uint32_t maxFrames) {
        Probe& self = of(plugin);
        self.note("activate " + number(rate) + " " + std::to_string(minFrames) + " " +
                  std::to_string(maxFrames));
        // CLAP allows the latency to change only during activate. A test therefore sets the level
        // and has the host restart the plug-in, and the new latency is announced here.
        if (const auto* hostLatency = self.hostExtension<clap_host_latency>(CLAP_EXT_LATENCY)) {
            hostLatency->changed(self.host);
        }
        return true;
    };
    probe->plugin.deactivate = [](const clap_plugin* plugin) { of(plugin).note("deactivate"); };
    probe->plugin.start_processing = [](const clap_plugin* plugin) {
        of(plugin).note("start_processing");
        return true;
    };
    probe->plugin.stop_processing = [](const clap_plugin* plugin) { of(plugin).note("stop_processing"); };
    probe->plugin.reset = [](const clap_plugin* plugin) { of(plugin).note("reset"); };
    probe->plugin.process = [](const clap_plugin* plugin,
                               const clap_process* process) -> clap_process_status {
        Probe& self = of(plugin);
        self.note("process " + std::to_string(process->frames_count) + " in " +
                  std::to_string(process->audio_inputs_count) + " out " +
                  std::to_string(process->audio_outputs_count));
        // CLAP permits a null transport for a host that runs free, and the log keeps that apart
        // from a transport with no flags set.
        if (process->transport != nullptr) {
            const clap_event_transport& t = *process->transport;
            // CLAP positions are fixed-point integers; dividing by the factors turns them back
            // into quarters and seconds, such as 3.25.
            self.note("transport flags " + std::to_string(t.flags) + " tempo " + number(t.tempo) + " beats " +
                      number(static_cast<double>(t.song_pos_beats) / CLAP_BEATTIME_FACTOR) + " bar " +
                      number(static_cast<double>(t.bar_start) / CLAP_BEATTIME_FACTOR) + " seconds " +
                      number(static_cast<double>(t.song_pos_seconds) / CLAP_SECTIME_FACTOR) + " sig " +
                      std::to_string(t.tsig_num) + "/" + std::to_string(t.tsig_denom));
        } else {
            self.note("transport none");
        }
        // Read without looking at the input count: the host must pass both inputs, and the aux one
        // needs a 32-bit channel and at least one frame even when nothing is connected to it.
        const clap_audio_buffer& key = process->audio_inputs[1];
        self.note("key channels " + std::to_string(key.channel_count) + " constant " +
                  std::to_string(key.constant_mask) + " first " + number(key.data32[0][0]));
        readEvents(self, process->in_events, "process");
        for (std::uint32_t channel = 0; channel < 2; ++channel) {
            // Input and output may be the same buffer, as the ports are an in-place pair. memmove
            // allows that, memcpy does not.
            std::memmove(process->audio_outputs[0].data32[channel], process->audio_inputs[0].data32[channel],
                         process->frames_count * sizeof(float));
        }
        // A block serves what waited for a flush as well.
        std::lock_guard lock(self.mutex);
        // A host may answer a flush request with a block instead of a flush. As the list is
        // emptied here, a flush that still follows sends nothing twice.
        pushEdits(self.flushEdits, process->out_events);
        pushEdits(self.processEdits, process->out_events);
        return CLAP_PROCESS_CONTINUE;
    };
    probe->plugin.get_extension = [](const clap_plugin*, const char* id) -> const void* {
        // As a string_view, so that == compares the characters and not the addresses. The id must
        // not be null.
        const std::string_view name(id);
        if (name == CLAP_EXT_PARAMS) {
            return &params;
        }
        if (name == CLAP_EXT_STATE) {
            return &state;
        }
        if (name == CLAP_EXT_AUDIO_PORTS) {
            return &audioPorts;
        }
        if (name == CLAP_EXT_NOTE_PORTS) {
            return &notePorts;
        }
        if (name == CLAP_EXT_LATENCY) {
            return &latency;
        }
        if (name == CLAP_EXT_RENDER) {
            return &render;
        }
        if (name == CLAP_EXT_GUI) {
            return &gui;
        }
        if (name == CLAP_EXT_TIMER_SUPPORT) {
            return &timerSupport;
        }
        // Null tells the host that the extension is not supported.
        return nullptr;
    };
    probe->plugin.on_main_thread = [](const clap_plugin* plugin) { of(plugin).note("on_main_thread"); };
    // Set before the host calls init, so the controls already reach the new plug-in from here on.
    latest = probe;
    return &probe->plugin;
}

constexpr clap_plugin_factory factory{
    [](const clap_plugin_factory*) -> std::uint32_t { return 1; },
    [](const clap_plugin_factory*, std::uint32_t index) -> const clap_plugin_descriptor* {
        return index == 0 ? &descriptor : nullptr;
    },
    [](const clap_plugin_factory*, const clap_host* host, const char* id) -> const clap_plugin* {
        // The id has to match exactly; another id or null yields no plug-in, and `latest` stays as
        // it was.
        return id != nullptr && std::strcmp(id, descriptor.id) == 0 ? create(host) : nullptr;
    },
};

// --- The test's controls
// ------------------------------------------------------------------------------------

void queue(Edit edit, bool onProcess) {
    // With no plug-in alive the edit is dropped, not kept for the next one.
    if (latest == nullptr) {
        return;
    }
    {
        // The lock ends with this block, before the host is asked for a flush. A host may call
        // flush from within request_flush, and flush takes the same mutex.
        std::lock_guard lock(latest->mutex);
        (onProcess ? latest->processEdits : latest->flushEdits).push_back(edit);
    }
    // An edit meant for a block asks for nothing and waits until the host processes.
    if (!onProcess) {
        if (const auto* hostParams = latest->hostExtension<clap_host_params>(CLAP_EXT_PARAMS)) {
            hostParams->request_flush(latest->host);
        }
    }
}

// Holds the copy of the log that the `log` control hands out, so that its pointer stays valid
// after the lock is gone.
std::string menuLog;

// Returns the host's answer, or false when it has no context menu extension. Target and builder
// live on this stack, so the host has to be done with them when its populate returns.
bool populate(std::uint32_t paramId, bool global) {
    const auto* menu = latest->hostExtension<clap_host_context_menu>(CLAP_EXT_CONTEXT_MENU);
    if (menu == nullptr) {
        return false;
    }
    const clap_context_menu_target target{CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, paramId};
    const clap_context_menu_builder builder{
        .ctx = latest,
        .add_item =
            [](const clap_context_menu_builder* self, clap_context_menu_item_kind_t kind, const void* data) {
                auto& probe = *static_cast<Probe*>(self->ctx);
                std::string line = "menu.item " + std::to_string(kind);
                // The kind decides what `data` points to, so it is cast only after the test. Kinds
                // not listed here are logged by number alone and their data is left untouched.
                if (kind == CLAP_CONTEXT_MENU_ITEM_ENTRY) {
                    const auto& entry = *static_cast<const clap_context_menu_entry*>(data);
                    line += std::string(" ") + entry.label + " " + (entry.is_enabled ? "on" : "off") + " " +
                            std::to_string(entry.action_id);
                } else if (kind == CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY) {
                    const auto& entry = *static_cast<const clap_context_menu_check_entry*>(data);
                    line += std::string(" ") + entry.label + " " + (entry.is_enabled ? "on" : "off") + " " +
                            (entry.is_checked ? "checked" : "unchecked") + " " +
                            std::to_string(entry.action_id);
                } else if (kind == CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU) {
                    line += std::string(" ") + static_cast<const clap_context_menu_submenu*>(data)->label;
                }
                probe.note(line);
                return true;
            },
        .supports = [](const clap_context_menu_builder*,
                       clap_context_menu_item_kind_t kind) { return kind != CLAP_CONTEXT_MENU_ITEM_TITLE; },
    };
    // A null target asks for the global menu instead of one parameter's.
    return menu->populate(latest->host, global ? nullptr : &target, &builder);
}

constexpr ProbeControl control{
    .beginGesture =
        [](std::uint32_t id, bool onProcess) {
            queue({Edit::Begin, id, 0}, onProcess);
        },
    .setValue =
        [](std::uint32_t id, double value, bool onProcess) {
            queue({Edit::Value, id, value}, onProcess);
        },
    .endGesture =
        [](std::uint32_t id, bool onProcess) {
            queue({Edit::End, id, 0}, onProcess);
        },
    .markDirty =
        [] {
            if (const auto* hostState = latest->hostExtension<clap_host_state>(CLAP_EXT_STATE)) {
                hostState->mark_dirty(latest->host);
            }
        },
    .requestRestart = [] { latest->host->request_restart(latest->host); },
    .requestResize =
        [](std::uint32_t width, std::uint32_t height, bool offThread) {
            const auto* hostGui = latest->hostExtension<clap_host_gui>(CLAP_EXT_GUI);
            if (hostGui == nullptr) {
                return false;
            }
            if (!offThread) {
                return hostGui->request_resize(latest->host, width, height);
            }
            bool answer = false;
            // Joined before the answer is read, so the captured references stay valid and the
            // result is complete. The calling thread is blocked meanwhile, so a host that waits
            // for it inside request_resize would hang.
            std::thread([&] { answer = hostGui->request_resize(latest->host, width, height); }).join();
            return answer;
        },
    .requestShow =
        [] {
            const auto* hostGui = latest->hostExtension<clap_host_gui>(CLAP_EXT_GUI);
            return hostGui != nullptr && hostGui->request_show(latest->host);
        },
    .populateMenu = populate,
    .performMenu =
        [](std::uint32_t action) {
            const auto* menu = latest->hostExtension<clap_host_context_menu>(CLAP_EXT_CONTEXT_MENU);
            // The action runs without a target, even if the menu was built for a parameter.
            return menu != nullptr && menu->perform(latest->host, nullptr, action);
        },
    .onMainThread =
        [] {
            const auto* check = latest->hostExtension<clap_host_thread_check>(CLAP_EXT_THREAD_CHECK);
            // False also when the host offers no thread check, so false alone does not prove
            // another thread.
            return check != nullptr && check->is_main_thread(latest->host);
        },
    .log =
        [] {
            std::lock_guard lock(latest->mutex);
            // Copied under the lock, because another thread may append and move the log's storage.
            // The returned text holds until the next call of this control.
            menuLog = latest->log;
            return menuLog.c_str();
        },
    .clearLog =
        [] {
            std::lock_guard lock(latest->mutex);
            // Clears the text only; waiting edits and the tick count stay.
            latest->log.clear();
        },
    .timerTicks = [] { return latest->timerTicks; },
};

} // namespace

// Init accepts any path and deinit does nothing, as the module has no global state to set up or
// release.
extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry{
    KIT_CLAP_VERSION_INIT,
    [](const char*) { return true; },
    [] {},
    [](const char* id) -> const void* {
        return id != nullptr && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
    },
};

// C linkage keeps the name plain for the test's lookup. The table is constant and needs no
// freeing, but is valid only while the module is loaded.
extern "C" PROBE_EXPORT const ProbeControl* probe_control() {
    return &control;
}
