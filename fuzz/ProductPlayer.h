#pragma once

// The product of the entry file linked in, made by its factory's creator behind a host record that offers
// nothing, and played through its CLAP process call: a kick note on every beat, an input of falling sine
// kicks for the effect. Every target aborts on output that is not finite, which no state may cause.

#include "kit/Plugin.h"
#include "tests/varlok/InProcessProduct.h"
#include "tools/host/EventRecords.h"

#include <array>
#include <clap/ext/state.h>
#include <clap/host.h>
#include <clap/process.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

/// Stops the run with the fault's text: libFuzzer keeps the input that got here.
[[noreturn]] inline void fault(const char* what) {
    std::fprintf(stderr, "fault: %s\n", what);
    std::abort();
}

/// Stops the run when two states differ, showing the first line where they part.
inline void faultOnDifference(std::string_view expected, std::string_view actual, const char* what) {
    if (expected == actual) {
        return;
    }
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    const std::size_t lineStart = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    const auto line = [&](std::string_view text) {
        const std::string_view rest = text.substr(std::min(from, text.size()));
        return std::string(rest.substr(0, std::min<std::size_t>(rest.find('\n'), 200)));
    };
    std::fprintf(stderr, "expected: %s\nactual:   %s\n", line(expected).c_str(), line(actual).c_str());
    fault(what);
}

/// The plug-in, activated at 48 kHz, and the buffers of its blocks.
class ProductPlayer {
public:
    static constexpr double rateHz = 48000;
    static constexpr std::uint32_t blockFrames = 256;

    ProductPlayer() : plugin_(qov::testing::makeProduct()) {
        const clap_plugin* record = plugin_->clapPlugin();
        record->init(record);
        record->activate(record, rateHz, 1, blockFrames);
        record->start_processing(record);
    }
    ~ProductPlayer() {
        const clap_plugin* record = plugin_->clapPlugin();
        record->stop_processing(record);
        record->deactivate(record);
    }
    ProductPlayer(const ProductPlayer&) = delete;
    ProductPlayer& operator=(const ProductPlayer&) = delete;

    [[nodiscard]] kit::Plugin& plugin() noexcept { return *plugin_; }
    [[nodiscard]] const clap_plugin* record() const noexcept { return plugin_->clapPlugin(); }

    /// [audio-thread] Clears the chain and the voices, as a host's reset does.
    void reset() { record()->reset(record()); }

    /// Plays `blocks` blocks with a note on at the start of each `notesEvery`-th; aborts on a sample that is
    /// not finite.
    void play(std::uint32_t blocks, std::uint32_t notesEvery = 8) {
        const bool instrument = plugin_->kind() == kit::PluginKind::Instrument;
        for (std::uint32_t block = 0; block < blocks; ++block) {
            for (std::uint32_t i = 0; i < blockFrames; ++i) {
                const double t = static_cast<double>((position_ + i) % beatFrames) / rateHz;
                const float sample = qov::testing::fallingKick(t, 8);
                inLeft_[i] = sample;
                inRight_[i] = sample;
            }
            std::array<float*, 2> inputs{inLeft_.data(), inRight_.data()};
            std::array<float*, 2> outputs{outLeft_.data(), outRight_.data()};
            clap_audio_buffer input{};
            input.data32 = inputs.data();
            input.channel_count = 2;
            clap_audio_buffer output{};
            output.data32 = outputs.data();
            output.channel_count = 2;

            const bool withNote = notesEvery > 0 && block % notesEvery == 0;
            const clap_event_note note = testhost::noteEvent(3, true, 36, 1);
            Events events{withNote ? &note.header : nullptr};
            const clap_event_transport transport = qov::testing::playingTransport(position_, rateHz);

            clap_process process{};
            process.steady_time = static_cast<std::int64_t>(position_);
            process.frames_count = blockFrames;
            process.transport = &transport;
            process.audio_inputs = instrument ? nullptr : &input;
            process.audio_inputs_count = instrument ? 0 : 1;
            process.audio_outputs = &output;
            process.audio_outputs_count = 1;
            process.in_events = events.input();
            process.out_events = &qov::testing::droppedEvents;
            record()->process(record(), &process);
            for (std::uint32_t i = 0; i < blockFrames; ++i) {
                if (!std::isfinite(outLeft_[i]) || !std::isfinite(outRight_[i])) {
                    fault("output that is not finite");
                }
            }
            position_ += blockFrames;
        }
    }

    /// The state as the host's save gets it through CLAP.
    [[nodiscard]] std::string save() const {
        const auto* state =
            static_cast<const clap_plugin_state*>(record()->get_extension(record(), CLAP_EXT_STATE));
        std::string bytes;
        const clap_ostream stream{
            .ctx = &bytes,
            .write = [](const clap_ostream* s, const void* data, std::uint64_t size) -> std::int64_t {
                static_cast<std::string*>(s->ctx)->append(static_cast<const char*>(data), size);
                return static_cast<std::int64_t>(size);
            }};
        if (!state->save(record(), &stream)) {
            fault("a state that cannot be saved");
        }
        return bytes;
    }

    /// The host's load through CLAP, the text handed over in reads of `chunk` bytes.
    bool load(std::string_view bytes, std::size_t chunk = 4096) const {
        const auto* state =
            static_cast<const clap_plugin_state*>(record()->get_extension(record(), CLAP_EXT_STATE));
        Reader reader{bytes, chunk};
        const clap_istream stream{
            .ctx = &reader,
            .read = [](const clap_istream* s, void* data, std::uint64_t size) -> std::int64_t {
                auto& r = *static_cast<Reader*>(s->ctx);
                const std::size_t n = std::min<std::size_t>({size, r.chunk, r.bytes.size()});
                r.bytes.copy(static_cast<char*>(data), n);
                r.bytes.remove_prefix(n);
                return static_cast<std::int64_t>(n);
            }};
        return state->load(record(), &stream);
    }

    /// A saved state with the entries that a load leaves alone when they are missing written out at their
    /// defaults, so that loading it brings back the same setting whatever came before.
    [[nodiscard]] static std::string complete(std::string saved) {
        saved += "ui.glow=0.5\nui.trails=0.2\ntext.kit.preset=\n";
        return saved;
    }

    /// Save, load, save: the same bytes both times, or the state lost something on the way.
    void checkRoundTrip() {
        const std::string first = save();
        if (!load(first)) {
            fault("a saved state that does not load");
        }
        faultOnDifference(first, save(), "save, load, save gives other bytes");
    }

private:
    static constexpr std::uint32_t beatFrames = 19200; // 150 bpm at 48 kHz

    struct Reader {
        std::string_view bytes;
        std::size_t chunk;
    };

    /// At most one event.
    struct Events {
        const clap_event_header* event;
        clap_input_events list{};

        explicit Events(const clap_event_header* only) : event(only) {
            list.ctx = this;
            list.size = [](const clap_input_events* l) -> std::uint32_t {
                return static_cast<const Events*>(l->ctx)->event != nullptr ? 1 : 0;
            };
            list.get = [](const clap_input_events* l, std::uint32_t) {
                return static_cast<const Events*>(l->ctx)->event;
            };
        }
        Events(const Events&) = delete;
        Events& operator=(const Events&) = delete;
        [[nodiscard]] const clap_input_events* input() const noexcept { return &list; }
    };

    qov::testing::OwnedProduct plugin_;
    std::array<float, blockFrames> inLeft_{}, inRight_{}, outLeft_{}, outRight_{};
    std::uint64_t position_ = 0;
};

/// The player of a run, made at its first input and kept to the end (the run may stop at any input), with
/// the state it started in.
struct Rig {
    ProductPlayer player;
    std::string initial = player.save();
    std::string baseline = ProductPlayer::complete(initial);

    /// Brings the starting setting back, so that each input replays alone; aborts when it does not load.
    void restart() {
        if (!player.load(baseline)) {
            fault("the initial state does not load");
        }
    }
    /// The product as its own class.
    template <class Product> [[nodiscard]] Product& product() {
        return static_cast<Product&>(player.plugin());
    }
};

inline Rig& rig() {
    static Rig* made = new Rig;
    return *made;
}

} // namespace fuzzing
