/*
 * Fills the CLAP plug-in record and serves the host's extension queries from constant function
 * tables. The callbacks that need the plug-in recover it from the record pointer and forward to
 * it, so nothing is stored here. The host first asks get_extension for a table, then calls through
 * it; queries by index are checked against the same counts that the host is told. State travels as
 * one text, written to or read from the host's stream in as many steps as the stream needs.
 */
#include "kit/ClapCallbacks.h"

#include "kit/ClapExtra.h"
#include "kit/Plugin.h"

#include <algorithm>
#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <cstring>
#include <string>

namespace kit {
namespace {

/// Runs `body`, turning any exception into `fallback`: no exception may cross into the host.
template <class Body, class Result> Result guarded(Body&& body, Result fallback) noexcept {
    // The return type comes from the fallback, not from the body, so audioCount passes 1u to get
    // an unsigned answer.
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

/// The same for a call that gives nothing back: a failure is dropped, as the host can hear of none.
template <class Body> void guarded(Body&& body) noexcept {
    try {
        body();
    } catch (...) { // NOLINT(bugprone-empty-catch): no exception may cross into the host
    }
}

// Cuts a long name to fit and always ends it with a zero: "Gain" in 4 bytes becomes "Gai". The
// capacity must be at least 1, or capacity - 1 would wrap around.
void copyName(char* destination, std::size_t capacity, std::string_view name) {
    const std::size_t length = std::min(name.size(), capacity - 1);
    std::memcpy(destination, name.data(), length);
    destination[length] = '\0';
}

// Needs a record that belongs to a live Plugin; the pointer is not tested here.
Plugin& self(const clap_plugin* plugin) {
    return *Plugin::from(plugin);
}

} // namespace

// --- Parameters -------------------------------------------------------------------------------------------

struct ParamsExtension {
    static std::uint32_t count(const clap_plugin* plugin) noexcept {
        return static_cast<std::uint32_t>(self(plugin).params().size());
    }

    static bool getInfo(const clap_plugin* plugin, std::uint32_t index, clap_param_info* info) noexcept {
        const auto definitions = self(plugin).params().definitions();
        // The index is a position in the definitions, valid from 0 to size - 1. On refusal the
        // host's record stays untouched.
        if (index >= definitions.size() || info == nullptr) {
            return false;
        }
        const ParamDef& definition = definitions[index];
        *info = clap_param_info{};
        // Later calls name the parameter by this id and not by its index, as getValue and
        // valueToText do.
        info->id = definition.id;
        // The two flags exclude each other here: a hidden parameter is not offered for automation.
        info->flags = definition.hidden ? CLAP_PARAM_IS_HIDDEN : CLAP_PARAM_IS_AUTOMATABLE;
        if (definition.stepped()) {
            info->flags |= CLAP_PARAM_IS_STEPPED;
        }
        // CLAP allows the enum flag only together with the stepped one, so a Choice definition
        // must also report itself as stepped.
        if (definition.unit == ParamUnit::Choice) {
            info->flags |= CLAP_PARAM_IS_ENUM;
        }
        copyName(info->name, sizeof info->name, definition.name);
        info->min_value = definition.minimum;
        info->max_value = definition.maximum;
        info->default_value = definition.defaultValue;
        return true;
    }

    static bool getValue(const clap_plugin* plugin, clap_id id, double* value) noexcept {
        const ParamStore& params = self(plugin).params();
        // An unknown id is refused before value() is asked for it.
        if (params.definition(id) == nullptr || value == nullptr) {
            return false;
        }
        *value = params.value(id);
        return true;
    }

    static bool valueToText(const clap_plugin* plugin, clap_id id, double value, char* buffer,
                            std::uint32_t capacity) noexcept {
        return guarded(
            [&] {
                const Plugin& p = self(plugin);
                const ParamDef* definition = p.params().definition(id);
                // A capacity of 0 has to be refused before copyName, which subtracts one from it.
                // A text that is too long is cut and still counts as success.
                if (definition == nullptr || capacity == 0 || buffer == nullptr) {
                    return false;
                }
                copyName(buffer, capacity, p.paramText(*definition, value));
                return true;
            },
            false);
    }

    static bool textToValue(const clap_plugin* plugin, clap_id id, const char* text, double* value) noexcept {
        return guarded(
            [&] {
                const Plugin& p = self(plugin);
                const ParamDef* definition = p.params().definition(id);
                if (definition == nullptr || text == nullptr || value == nullptr) {
                    return false;
                }
                // The optional keeps a typed 0 apart from text that cannot be read. The host's
                // value is written only on success.
                const std::optional<double> typed = p.valueFromText(*definition, text);
                if (!typed) {
                    return false;
                }
                *value = *typed;
                return true;
            },
            false);
    }

    // Lets parameter changes pass both ways while no process call is running.
    static void flush(const clap_plugin* plugin, const clap_input_events* in,
                      const clap_output_events* out) noexcept {
        self(plugin).clapParamsFlush(in, out);
    }

    // The entries are positional and must follow the member order of clap_plugin_params. Static
    // storage keeps the table valid after get_extension has returned its address.
    static constexpr clap_plugin_params table{count, getInfo, getValue, valueToText, textToValue, flush};
};

// --- State ------------------------------------------------------------------------------------------------

struct StateExtension {
    static bool save(const clap_plugin* plugin, const clap_ostream* stream) noexcept {
        return guarded(
            [&] {
                // The whole text is built before the first write, so an exception in saveState
                // leaves the stream untouched.
                const std::string text = self(plugin).saveState();
                std::size_t written = 0;
                // The host may take fewer bytes than offered: if it takes 4096 of 10000, the next
                // call offers the remaining 5904 from offset 4096.
                while (written < text.size()) {
                    const std::int64_t result =
                        stream->write(stream, text.data() + written, text.size() - written);
                    // Zero counts as failure too, since a stream that takes nothing would keep
                    // this loop going forever.
                    if (result <= 0) {
                        return false;
                    }
                    written += static_cast<std::size_t>(result);
                }
                return true;
            },
            false);
    }

    static bool load(const clap_plugin* plugin, const clap_istream* stream) noexcept {
        return guarded(
            [&] {
                // The stream is read to its end before loadState sees any of it, so a read error
                // midway leaves the plug-in's state alone.
                std::string text;
                char chunk[4096];
                for (;;) {
                    const std::int64_t result = stream->read(stream, chunk, sizeof chunk);
                    if (result < 0) {
                        return false;
                    }
                    if (result == 0) {
                        break;
                    }
                    // The limit keeps append inside the chunk even if the stream reports more
                    // bytes than it was asked for.
                    text.append(chunk,
                                static_cast<std::size_t>(std::min<std::int64_t>(result, sizeof chunk)));
                }
                return self(plugin).loadState(text);
            },
            false);
    }

    static constexpr clap_plugin_state table{save, load};
};

// --- Ports, latency, render -------------------------------------------------------------------------------

struct PortsExtension {
    // There is one output for every kind of plug-in. Instruments have no input; the others have a
    // main input and, if the product wants one, a sidechain after it.
    static std::uint32_t audioCount(const clap_plugin* plugin, bool isInput) noexcept {
        const Plugin& p = self(plugin);
        if (!isInput) {
            return 1;
        }
        if (p.kind() == PluginKind::Instrument) {
            return 0;
        }
        // Should hasSidechain throw, only the main input is reported.
        return guarded([&] { return p.hasSidechain() ? 2u : 1u; }, 1u);
    }

    static bool audioGet(const clap_plugin* plugin, std::uint32_t index, bool isInput,
                         clap_audio_port_info* info) noexcept {
        if (info == nullptr || index >= audioCount(plugin, isInput)) {
            return false;
        }
        const bool instrument = self(plugin).kind() == PluginKind::Instrument;
        // The check above lets input index 1 through only when audioCount reported a sidechain.
        const bool sidechain = isInput && index == 1;
        *info = clap_audio_port_info{};
        info->id = index;
        copyName(info->name, sizeof info->name, !isInput ? "Output" : sidechain ? "Sidechain" : "Input");
        info->flags = sidechain ? 0 : CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = 2;
        info->port_type = CLAP_PORT_STEREO;
        // The 0 is the id of the main port on the other side, which lets the host use one buffer
        // for both. A sidechain and an instrument's output have no such partner.
        info->in_place_pair = (sidechain || (!isInput && instrument)) ? CLAP_INVALID_ID : 0;
        return true;
    }

    // Notes are only taken in, never sent out, and an Effect takes none.
    static std::uint32_t noteCount(const clap_plugin* plugin, bool isInput) noexcept {
        return isInput && self(plugin).kind() != PluginKind::Effect ? 1 : 0;
    }

    static bool noteGet(const clap_plugin* plugin, std::uint32_t index, bool isInput,
                        clap_note_port_info* info) noexcept {
        if (info == nullptr || index >= noteCount(plugin, isInput)) {
            return false;
        }
        *info = clap_note_port_info{};
        info->id = 0;
        // Only CLAP notes are announced, though Plugin::queueNotes also understands MIDI note-on
        // and note-off.
        info->supported_dialects = CLAP_NOTE_DIALECT_CLAP;
        info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
        copyName(info->name, sizeof info->name, "Notes");
        return true;
    }

    static std::uint32_t latency(const clap_plugin* plugin) noexcept { return self(plugin).latencySamples(); }

    // False tells the host that it may also render faster or slower than real time.
    static bool hardRealtime(const clap_plugin*) noexcept { return false; }

    static constexpr clap_plugin_audio_ports audioTable{audioCount, audioGet};
    static constexpr clap_plugin_note_ports noteTable{noteCount, noteGet};
    static constexpr clap_plugin_latency latencyTable{latency};
};

// --- The plug-in record -----------------------------------------------------------------------------------

void ClapCallbacks::install(clap_plugin& record) noexcept {
    record.init = [](const clap_plugin*) noexcept { return true; };
    record.destroy = [](const clap_plugin* plugin) noexcept {
        // This local hides the helper self() because delete needs the pointer.
        Plugin* self = Plugin::from(plugin);
        // The editor goes first, while the product's members that its widgets point into still exist:
        // the base destructor, which closes it too, runs only after the product's own.
        guarded([&] { self->closeEditor(); });
        // A guard of its own lets the delete run even if closing the editor threw.
        guarded([&] { delete self; });
    };
    // The host's smallest and largest block sizes are ignored; only the sample rate is passed on.
    // An exception makes activation fail.
    record.activate = [](const clap_plugin* plugin, double sampleRate, std::uint32_t,
                         std::uint32_t) noexcept {
        return guarded(
            [&] {
                self(plugin).activateFromHost(sampleRate);
                return true;
            },
            false);
    };
    record.deactivate = [](const clap_plugin*) noexcept {};
    record.start_processing = [](const clap_plugin*) noexcept { return true; };
    record.stop_processing = [](const clap_plugin*) noexcept {};
    record.reset = [](const clap_plugin* plugin) noexcept { guarded([&] { self(plugin).reset(); }); };
    // No guard is needed around the product's process, as dispatchProcess catches its exceptions
    // itself.
    record.process = [](const clap_plugin* plugin, const clap_process* process) noexcept {
        return self(plugin).dispatchProcess(process);
    };
    record.get_extension = [](const clap_plugin* plugin, const char* id) noexcept -> const void* {
        if (id == nullptr) {
            return nullptr;
        }
        // The view makes the comparisons below go by text; comparing the pointers would fail for a
        // host with its own copy of the id.
        const std::string_view name(id);
        if (name == CLAP_EXT_NOTE_PORTS) {
            // Null for an Effect agrees with noteCount, which would report no ports.
            return self(plugin).kind() == PluginKind::Effect ? nullptr : &PortsExtension::noteTable;
        }
        if (name == CLAP_EXT_LATENCY) {
            return &PortsExtension::latencyTable;
        }
        if (name == CLAP_EXT_RENDER) {
            static constexpr clap_plugin_render render{
                PortsExtension::hardRealtime,
                [](const clap_plugin* p, clap_plugin_render_mode mode) noexcept {
                    // Any mode other than offline counts as real time. Relaxed order shares the
                    // flag alone: a reader that sees it must not assume that other writes are
                    // visible too.
                    self(p).offline_.store(mode == CLAP_RENDER_OFFLINE, std::memory_order_relaxed);
                    return true;
                }};
            return &render;
        }
        if (name == CLAP_EXT_PARAMS) {
            return &ParamsExtension::table;
        }
        if (name == CLAP_EXT_STATE) {
            return &StateExtension::table;
        }
        if (name == CLAP_EXT_AUDIO_PORTS) {
            return &PortsExtension::audioTable;
        }
        // Ids not handled above go to the editor, whose answer is returned as it is.
        return Plugin::editorExtension(name);
    };
    record.on_main_thread = [](const clap_plugin*) noexcept {};
}

} // namespace kit
