#pragma once

// The product of this program, made by its module's creator behind a host that offers nothing, and driven
// through its CLAP record as a host's audio thread drives it: process, reset and the parameter flush.

#include "kit/Plugin.h"
#include "tests/stress/inprocess/ProductSide.h"
#include "tests/varlok/InProcessProduct.h"
#include "tools/host/EventRecords.h"

#include <array>
#include <clap/events.h>
#include <clap/ext/params.h>
#include <clap/process.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace stress {

/// A fixed list of input events that the audio thread hands over without allocating.
class FixedEvents {
public:
    static constexpr std::size_t capacity = 64;

    void clear() noexcept { count_ = 0; }
    void noteOn(std::uint32_t time, std::int16_t key) noexcept {
        add(testhost::noteEvent(time, true, key, 1));
    }
    void noteOff(std::uint32_t time, std::int16_t key) noexcept {
        add(testhost::noteEvent(time, false, key, 0));
    }
    void paramValue(std::uint32_t time, clap_id id, double value) noexcept {
        add(testhost::paramValueEvent(time, id, value));
    }
    [[nodiscard]] const clap_input_events* input() const noexcept { return &list_; }

private:
    union Slot {
        clap_event_header header;
        clap_event_note note;
        clap_event_param_value param;
    };

    template <class Event> void add(const Event& event) noexcept {
        if (count_ < capacity) {
            std::memcpy(&slots_[count_++], &event, sizeof event);
        }
    }

    std::array<Slot, capacity> slots_{};
    std::size_t count_ = 0;
    clap_input_events list_{
        this,
        [](const clap_input_events* list) -> std::uint32_t {
            return static_cast<std::uint32_t>(static_cast<const FixedEvents*>(list->ctx)->count_);
        },
        [](const clap_input_events* list, std::uint32_t index) -> const clap_event_header* {
            const auto* self = static_cast<const FixedEvents*>(list->ctx);
            return index < self->count_ ? &self->slots_[index].header : nullptr;
        }};
};

/// The plug-in with its buffers; the main thread activates, the audio thread calls play, reset and flush.
class ProductRig {
public:
    static constexpr std::uint32_t maxFrames = 1024;

    ProductRig() : plugin_(qov::testing::makeProduct()) { record()->init(record()); }
    ~ProductRig() {
        if (active_) {
            record()->stop_processing(record());
            record()->deactivate(record());
        }
    }
    ProductRig(const ProductRig&) = delete;
    ProductRig& operator=(const ProductRig&) = delete;

    [[nodiscard]] kit::Plugin& plugin() noexcept { return *plugin_; }
    [[nodiscard]] const clap_plugin* record() const noexcept { return plugin_->clapPlugin(); }

    /// [main-thread]
    bool activate(double rateHz) {
        rateHz_ = rateHz;
        params_ = static_cast<const clap_plugin_params*>(record()->get_extension(record(), CLAP_EXT_PARAMS));
        active_ = record()->activate(record(), rateHz, 1, maxFrames) && record()->start_processing(record());
        return active_;
    }

    /// [audio-thread] One block of `frames` with the events; the effect hears a kick on every beat at 150
    /// bpm. False when a sample came out that is not finite.
    bool play(std::uint32_t frames, const FixedEvents& events) noexcept {
        const auto beat = static_cast<std::uint64_t>(rateHz_ * 60 / qov::testing::drivenBpm);
        for (std::uint32_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>((position_ + i) % beat) / rateHz_;
            in_[0][i] = qov::testing::fallingKick(t, 6);
            in_[1][i] = in_[0][i];
        }
        std::array<float*, 2> inputs{in_[0].data(), in_[1].data()};
        std::array<float*, 2> outputs{out_[0].data(), out_[1].data()};
        std::array<clap_audio_buffer, 2> inputPorts{};
        for (clap_audio_buffer& port : inputPorts) {
            port.data32 = inputs.data();
            port.channel_count = 2;
        }
        clap_audio_buffer outputPort{};
        outputPort.data32 = outputs.data();
        outputPort.channel_count = 2;

        const clap_event_transport transport = qov::testing::playingTransport(position_, rateHz_);

        clap_process process{};
        process.steady_time = static_cast<std::int64_t>(position_);
        process.frames_count = frames;
        process.transport = &transport;
        const bool instrument = isInstrument();
        process.audio_inputs = instrument ? nullptr : inputPorts.data();
        process.audio_inputs_count = instrument ? 0 : 2;
        process.audio_outputs = &outputPort;
        process.audio_outputs_count = 1;
        process.in_events = events.input();
        process.out_events = &qov::testing::droppedEvents;
        record()->process(record(), &process);
        position_ += frames;
        bool finite = true;
        for (std::uint32_t i = 0; i < frames; ++i) {
            finite = finite && std::isfinite(out_[0][i]) && std::isfinite(out_[1][i]);
        }
        return finite;
    }

    /// [audio-thread]
    void reset() noexcept { record()->reset(record()); }

    /// [audio-thread] The parameter flush that a host sends while processing.
    void flush(const FixedEvents& events) noexcept {
        params_->flush(record(), events.input(), &qov::testing::droppedEvents);
    }

private:
    qov::testing::OwnedProduct plugin_;
    const clap_plugin_params* params_ = nullptr;
    bool active_ = false;
    double rateHz_ = 48000;
    std::uint64_t position_ = 0;
    std::array<std::array<float, maxFrames>, 2> in_{};
    std::array<std::array<float, maxFrames>, 2> out_{};
};

} // namespace stress
