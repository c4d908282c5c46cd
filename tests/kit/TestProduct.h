/*
 * Supplies both ends of a plugin call for the tests: a host whose callbacks append to a log, and a
 * product that notes what each process call received. A test builds the host, hands its pointer to
 * the product, then fills an EventList and a Block to make up a process call and reads the results
 * from the logs. Several of these types hold pointers into themselves, so they have to stay where
 * they were constructed.
 */
#pragma once

// A product and a host small enough to drive kit::Plugin in-process: it records every piece it is handed
// and every host call it makes.

#include "kit/ClapExtra.h"
#include "kit/Plugin.h"
#include "tools/host/EventRecords.h"

#include <array>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace kit::testing {

// The values double as indices into testParams, as in testParams[Level], so both must keep the
// same order; the last one sizes the array.
enum TestParam : ParamId { Level, Shape, Power, Delay, TestParamCount };

inline constexpr std::array<std::string_view, 3> shapeChoices{"Sine", "Saw", "Square"};

// Tests rely on these ranges and defaults: Level starts at -6, and Delay stops at 1000. Shape's
// maximum of 2 is the last index of its three choices.
inline constexpr std::array<ParamDef, TestParamCount> testParams{{
    {.id = Level,
     .key = "level",
     .name = "Level",
     .unit = ParamUnit::Decibels,
     .minimum = -60,
     .maximum = 6,
     .defaultValue = -6,
     .minusInfinity = true},
    {.id = Shape,
     .key = "shape",
     .name = "Shape",
     .unit = ParamUnit::Choice,
     .maximum = 2,
     .choices = shapeChoices},
    {.id = Power, .key = "power", .name = "Power", .unit = ParamUnit::OnOff, .defaultValue = 1},
    {.id = Delay, .key = "delay", .name = "Delay", .unit = ParamUnit::Plain, .maximum = 1000},
}};

/// What the host saw, in order.
struct HostLog {
    // One string per recorded call, such as "mark_dirty" or "rescan " plus the flags as a decimal
    // number. Tests compare these texts exactly.
    std::vector<std::string> calls;
    // Cleared, this makes get_extension answer nullptr, as a host without the extension would. It
    // is read at every query, so set it before the plugin asks.
    bool offerParams = true;
    bool offerLatency = true;
};

// The C callbacks find their log through host_data, which points at this object's own member. A
// copied host would still write into the log of the first.
class TestHost {
public:
    TestHost() {
        host_.clap_version = KIT_CLAP_VERSION_INIT;
        host_.host_data = &log;
        host_.name = "test";
        host_.vendor = "test";
        host_.url = "";
        host_.version = "1";
        // Captures nothing, as a lambda must to convert to CLAP's plain function pointer; whatever
        // it needs comes through host_data.
        host_.get_extension = [](const clap_host* host, const char* id) -> const void* {
            const auto& seen = *static_cast<HostLog*>(host->host_data);
            // Static, because the plugin may keep the returned pointer long after this call has
            // ended. The clear callback leaves no trace in the log.
            static constexpr clap_host_params params{[](const clap_host* h, clap_param_rescan_flags flags) {
                                                         record(h, "rescan " + std::to_string(flags));
                                                     },
                                                     [](const clap_host*, clap_id, clap_param_clear_flags) {},
                                                     [](const clap_host* h) { record(h, "request_flush"); }};
            static constexpr clap_host_latency latency{
                [](const clap_host* h) { record(h, "latency.changed"); }};
            static constexpr clap_host_state state{[](const clap_host* h) { record(h, "mark_dirty"); }};
            // State is offered unconditionally, so mark_dirty can be counted in every test.
            if (std::string_view(id) == CLAP_EXT_STATE) {
                return &state;
            }
            if (std::string_view(id) == CLAP_EXT_PARAMS && seen.offerParams) {
                return &params;
            }
            if (std::string_view(id) == CLAP_EXT_LATENCY && seen.offerLatency) {
                return &latency;
            }
            return nullptr;
        };
        host_.request_restart = [](const clap_host* h) { record(h, "request_restart"); };
        // Accepted and dropped: neither this nor request_callback leads to a call back into the
        // plugin, so a test must make that call itself.
        host_.request_process = [](const clap_host*) {};
        host_.request_callback = [](const clap_host*) {};
    }

    const clap_host* get() const { return &host_; }
    HostLog log;

private:
    static void record(const clap_host* host, std::string call) {
        static_cast<HostLog*>(host->host_data)->calls.push_back(std::move(call));
    }
    clap_host host_{};
};

// CLAP finds the end of the feature list by its null entry.
inline const char* testFeatures[]{"audio-effect", nullptr};
inline const clap_plugin_descriptor testDescriptor{.clap_version = KIT_CLAP_VERSION_INIT,
                                                   .id = "com.zentu.test",
                                                   .name = "Test",
                                                   .vendor = "Zentu",
                                                   .url = "",
                                                   .manual_url = "",
                                                   .support_url = "",
                                                   .version = "0.9.0",
                                                   .description = "A product for tests",
                                                   .features = testFeatures};

/// One piece as the product saw it.
struct Piece {
    std::uint32_t frames = 0;
    // Copied out of the context, so the notes can still be read after process has returned.
    std::vector<NoteEvent> notes;
    Transport transport;
    // Level as it stood when the piece began, which shows whether a change took effect before this
    // piece or after it.
    double level = 0;
    bool flushToZero = false;
    bool hadSidechain = false;
};

// Answers the plugin's virtual calls with the simplest behaviour a test can predict, and leaves
// its records public so that tests can read and change them directly.
class TestProduct : public Plugin {
public:
    TestProduct(const clap_host* host, PluginKind kind, bool sidechain = false)
        : Plugin(host, &testDescriptor, testParams), sidechain_(sidechain) {
        setKind(kind);
    }

    void activate(double sampleRate) override { activatedAt.push_back(sampleRate); }
    void process(ProcessContext& context) override;
    ViewSize defaultViewSize() const override { return {800, 500}; }
    void buildView(ui::View&) override {}
    bool resizable() const override { return isResizable; }
    // Follows the Delay parameter, so a test changes the latency by setting a parameter. The cast
    // cuts off fractions: 2.9 reports 2.
    std::uint32_t latency() const override { return static_cast<std::uint32_t>(params().value(Delay)); }
    bool hasSidechain() const override { return sidechain_; }
    void saveTexts(std::vector<StateText>& texts) const override {
        // An empty text writes no entry; loadTexts matches this by clearing first, so a list
        // without the key brings back the empty text.
        if (!text.empty()) {
            texts.push_back({"test.text", text});
        }
    }
    void loadTexts(const std::vector<StateText>& texts) override {
        // Counts calls, not changes, so a test can tell that a load was left out even when the
        // text would have come out the same.
        ++textLoads;
        text.clear();
        for (const StateText& entry : texts) {
            if (entry.key == "test.text") {
                text = entry.text;
            }
        }
    }
    // Ignores the seed and yet changes Level at every roll: from -6 to -30, then -40, then -30
    // again. A roll that left the value alone would give undo nothing to record.
    void randomize(std::uint32_t) override { setParam(Level, params().value(Level) == -30 ? -40 : -30); }

    std::vector<double> activatedAt;
    std::vector<Piece> pieces;
    std::string text;
    int textLoads = 0;
    bool isResizable = true;

private:
    bool sidechain_;
};

inline void TestProduct::process(ProcessContext& context) {
    Piece piece;
    piece.frames = context.frames;
    piece.notes.assign(context.notes, context.notes + context.noteCount);
    piece.transport = context.transport;
    piece.level = params().value(Level);
    // 0x8000 is the flush-to-zero bit of MXCSR and 0x0040 its denormals-are-zero bit; both must be
    // set for true.
    piece.flushToZero = (_mm_getcsr() & 0x8040) == 0x8040;
    piece.hadSidechain = context.sideLeft != nullptr;
    pieces.push_back(std::move(piece));
    for (std::uint32_t i = 0; i < context.frames; ++i) {
        // Adding one makes processed samples easy to spot: a Block's input of 0.5 comes out as
        // 1.5, while an untouched output keeps its -9.
        context.outLeft[i] = context.inLeft[i] + 1.0f;
        context.outRight[i] = context.inRight[i] + 1.0f;
    }
}

/// The input events of one process call, in the order they are added.
class EventList {
public:
    // Stores the raw bytes, so the caller's event may be a temporary. Event has to be trivially
    // copyable and begin with its clap_event_header, because get hands the bytes out as one.
    // Nothing is sorted here: add events by ascending time, as CLAP expects them.
    template <class Event> void add(const Event& event) {
        storage_.emplace_back(reinterpret_cast<const std::byte*>(&event),
                              reinterpret_cast<const std::byte*>(&event) + sizeof event);
    }
    void paramValue(std::uint32_t time, ParamId id, double value) {
        add(testhost::paramValueEvent(time, id, value));
    }
    void note(std::uint32_t time, bool on, std::int16_t key, double velocity = 1.0, std::int16_t port = 0) {
        // Key 60 goes along with 1060, so a mix-up of the two numbers shows.
        add(testhost::noteEvent(time, on, key, velocity, 0, key + 1000, port));
    }
    void midi(std::uint32_t time, std::uint8_t status, std::uint8_t key, std::uint8_t velocity,
              std::uint16_t port = 0) {
        clap_event_midi event{};
        // In order: size, time, event space, type and flags. The size covers the whole MIDI event,
        // not just its header.
        event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
        event.port_index = port;
        event.data[0] = status;
        event.data[1] = key;
        event.data[2] = velocity;
        add(event);
    }

    // The returned list reads storage_ at each call, so events added later are seen as well. It
    // points back to this object and is valid only as long as the object lives.
    const clap_input_events* get() {
        events_.ctx = this;
        events_.size = [](const clap_input_events* list) {
            return static_cast<std::uint32_t>(static_cast<EventList*>(list->ctx)->storage_.size());
        };
        events_.get = [](const clap_input_events* list, std::uint32_t index) {
            return reinterpret_cast<const clap_event_header*>(
                static_cast<EventList*>(list->ctx)->storage_[index].data());
        };
        return &events_;
    }

private:
    std::vector<std::vector<std::byte>> storage_;
    clap_input_events events_{};
};

/// The output events of one call.
struct OutputList {
    std::vector<std::vector<std::byte>> events;
    // Copies header->size bytes, which takes in the fields behind the header. The list accepts
    // every event, and ctx ties it to this object, so a copy would append to the original's
    // events.
    clap_output_events record{this, [](const clap_output_events* list, const clap_event_header* header) {
                                  auto* self = static_cast<OutputList*>(list->ctx);
                                  const auto* bytes = reinterpret_cast<const std::byte*>(header);
                                  self->events.emplace_back(bytes, bytes + header->size);
                                  return true;
                              }};
    // Does not check i, which must be below events.size(). The reference lasts as long as the
    // stored bytes do.
    [[nodiscard]] const clap_event_header& at(std::size_t i) const {
        return *reinterpret_cast<const clap_event_header*>(events[i].data());
    }
};

/// Stereo buffers and the process record around them.
struct Block {
    // Outputs start at -9, a value the product does not produce from these inputs. The channel
    // counts only change what the host claims, and the pointer arrays have two slots, so pass 2 at
    // most.
    explicit Block(std::uint32_t frames, std::uint32_t outputChannels = 2, std::uint32_t inputChannels = 2)
        : inLeft(frames, 0.5f), inRight(frames, 0.5f), outLeft(frames, -9.0f), outRight(frames, -9.0f),
          sideLeft(frames, 0.25f) {
        inputs = {inLeft.data(), inRight.data()};
        outputs = {outLeft.data(), outRight.data()};
        sides = {sideLeft.data()};
        // The null stands for the 64-bit data: all buffers offer 32-bit samples only.
        buffers[0] = {inputs.data(), nullptr, inputChannels, 0, 0};
        buffers[1] = {sides.data(), nullptr, 1, 0, 0};
        output = {outputs.data(), nullptr, outputChannels, 0, 0};
        process.frames_count = frames;
        process.audio_inputs = buffers.data();
        // Both inputs are offered whether or not the product has a sidechain; the second is mono.
        // Event lists and transport stay null until a test sets them.
        process.audio_inputs_count = 2;
        process.audio_outputs = &output;
        process.audio_outputs_count = 1;
    }
    std::vector<float> inLeft, inRight, outLeft, outRight, sideLeft;
    std::array<float*, 2> inputs{}, outputs{};
    std::array<float*, 1> sides{};
    std::array<clap_audio_buffer, 2> buffers{};
    clap_audio_buffer output{};
    clap_process process{};
};

} // namespace kit::testing
