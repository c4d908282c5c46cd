// The audio processor: bus arrangements, the block's buffers, events and transport, and the gate that keeps
// process, flush and start/stop from overlapping.

#include "kit/vst3/Calls.h"
#include "kit/vst3/Transport.h"

#include <algorithm>
#include <cmath>

namespace kit::vst3 {
namespace {

// Gives the speaker bits for a channel count. Counts other than 1 and 2 take the lowest bits, so 6
// channels give 0x3F. From 64 on all bits are set, because shifting a 64-bit value by 64 is
// undefined. The same function answers the host's query and checks its proposals, so the two
// agree.
std::uint64_t arrangementFor(std::uint32_t channels) noexcept {
    if (channels == 1) {
        return monoArrangement;
    }
    if (channels == 2) {
        return stereoArrangement;
    }
    return channels >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << channels) - 1;
}

/// What the CLAP plug-in pushes out of one process or flush, sent on by the component.
struct OutputContext {
    Component* component;
    // Null for a flush on the main thread, which has no block output to write to.
    v3_param_changes** outParams;
    // Chooses where fromPlugin() queues the edit: edits_ when true, mainEdits_ when false.
    bool onAudioThread;
};

} // namespace

// Static functions behind the tables further down; those that need the object get it from the
// host's face pointer through self(). tryPush is called by the CLAP plug-in instead and finds its
// component through the list's ctx.
struct ProcessorCalls {
    // Returns true even for an event that fromPlugin() ignores: the plug-in then takes it as
    // accepted and not as a sign of a full list. The event is read during the call and no pointer
    // to it is kept.
    static bool tryPush(const clap_output_events* list, const clap_event_header* event) noexcept {
        if (event == nullptr) {
            return false;
        }
        const auto& out = *static_cast<const OutputContext*>(list->ctx);
        out.component->fromPlugin(*event, out.outParams, out.onAudioThread);
        return true;
    }

    // Changes nothing: resultOk says that the proposal equals the present layout, bus for bus, and
    // resultFalse that it does not. A null array is accepted where its count is 0.
    static v3_result V3_API setBusArrangements(void* face, v3_speaker_arrangement* inputs,
                                               std::int32_t inputCount, v3_speaker_arrangement* outputs,
                                               std::int32_t outputCount) {
        Component& component = self(face);
        if (inputCount < 0 || outputCount < 0 || (inputCount > 0 && inputs == nullptr) ||
            (outputCount > 0 && outputs == nullptr)) {
            return invalidArgument;
        }
        // Only the ports' own layout: the CLAP plug-in offers no other.
        const auto matches = [](const std::vector<Component::Bus>& buses,
                                const v3_speaker_arrangement* wanted, std::int32_t count) {
            if (static_cast<std::size_t>(count) != buses.size()) {
                return false;
            }
            for (std::size_t i = 0; i < buses.size(); ++i) {
                if (wanted[i] != arrangementFor(buses[i].channels)) {
                    return false;
                }
            }
            return true;
        };
        return matches(component.inputBuses_, inputs, inputCount) &&
                       matches(component.outputBuses_, outputs, outputCount)
                   ? resultOk
                   : resultFalse;
    }

    static v3_result V3_API getBusArrangement(void* face, std::int32_t direction, std::int32_t index,
                                              v3_speaker_arrangement* arrangement) {
        Component& component = self(face);
        if (arrangement == nullptr || index < 0 || (direction != V3_INPUT && direction != V3_OUTPUT)) {
            return invalidArgument;
        }
        const std::vector<Component::Bus>& buses =
            direction == V3_INPUT ? component.inputBuses_ : component.outputBuses_;
        if (static_cast<std::size_t>(index) >= buses.size()) {
            return invalidArgument;
        }
        *arrangement = arrangementFor(buses[static_cast<std::size_t>(index)].channels);
        return resultOk;
    }

    static v3_result V3_API canProcessSampleSize(void*, std::int32_t size) {
        // bindInputs() and bindOutputs() hand the plug-in 32-bit pointers only and leave data64
        // null.
        return size == V3_SAMPLE_32 ? resultOk : resultFalse;
    }

    static std::uint32_t V3_API getLatencySamples(void* face) {
        Component& component = self(face);
        // The CLAP plug-in's number is valid only while it is active; before that the host hears 0 and,
        // should the activation bring another number, a restart.
        const std::uint32_t frames = component.active_ && component.latency_ != nullptr
                                         ? component.latency_->get(component.plugin_)
                                         : 0;
        // Noted on each query, also when the answer is 0, so these fields go by what the host last
        // heard.
        component.reportedLatency_ = frames;
        component.latencyRestartSent_ = false;
        return frames;
    }

    static v3_result V3_API setupProcessing(void* face, v3_process_setup* setup) {
        Component& component = self(face);
        if (setup == nullptr) {
            return invalidArgument;
        }
        if (setup->symbolic_sample_size != V3_SAMPLE_32) {
            return resultFalse;
        }
        // The negated comparison also refuses NaN, which a plain "<= 0" would let through;
        // isfinite() then stops infinity.
        if (!(setup->sample_rate > 0) || !std::isfinite(setup->sample_rate) || setup->max_block_size <= 0) {
            return invalidArgument;
        }
        // Rate and size take effect at the next activation.
        component.sampleRateHz_ = setup->sample_rate;
        component.maxFrames_ = setup->max_block_size;
        // The plug-in is told only when the mode changes. The new mode is stored even when there
        // is no render extension to tell.
        if (setup->process_mode != component.processMode_) {
            component.processMode_ = setup->process_mode;
            if (component.render_ != nullptr && component.plugin_ != nullptr) {
                component.render_->set(component.plugin_, setup->process_mode == V3_OFFLINE
                                                              ? CLAP_RENDER_OFFLINE
                                                              : CLAP_RENDER_REALTIME);
            }
        }
        component.serviceHost();
        return resultOk;
    }

    static v3_result V3_API setProcessing(void* face, v3_bool state) {
        return self(face).setProcessing(state != 0);
    }
    static v3_result V3_API process(void* face, v3_process_data* data) { return self(face).process(data); }

    static std::uint32_t V3_API getTailSamples(void* face) {
        Component& component = self(face);
        if (component.tail_ == nullptr || component.plugin_ == nullptr || !component.active_) {
            return 0;
        }
        const std::uint32_t frames = component.tail_->get(component.plugin_);
        // CLAP takes any tail from INT32_MAX up as endless, so that whole upper range becomes
        // VST3's one value for it.
        return frames >= 0x7FFFFFFFu ? infiniteTail : frames;
    }

    static std::uint32_t V3_API contextRequirements(void*) { return contextNeeds; }
};

// The functions are matched by position, so their order must stay that of the members in
// travesty's struct.
const v3_audio_processor_cpp processorTable{
    componentUnknown,
    {ProcessorCalls::setBusArrangements, ProcessorCalls::getBusArrangement,
     ProcessorCalls::canProcessSampleSize, ProcessorCalls::getLatencySamples, ProcessorCalls::setupProcessing,
     ProcessorCalls::setProcessing, ProcessorCalls::process, ProcessorCalls::getTailSamples},
};

const v3_process_context_requirements_cpp requirementsTable{
    componentUnknown,
    {ProcessorCalls::contextRequirements},
};

// --- The gate
// ---------------------------------------------------------------------------------------------------

bool Component::enterGate() noexcept {
    return (gate_.fetch_or(gateBusy, std::memory_order_acquire) & gateBusy) == 0;
}

// Only for the caller whose enterGate() returned true. The bit does not know its owner, so a stray
// call would open the gate while another thread is inside the plug-in.
void Component::leaveGate() noexcept {
    gate_.fetch_and(~gateBusy, std::memory_order_release);
}

v3_result Component::setProcessing(bool processing) {
    // With no active plug-in a stop has nothing to do and succeeds, while a start is an error.
    if (plugin_ == nullptr || !active_) {
        return processing ? notInitialized : resultOk;
    }
    const bool on = (gate_.load(std::memory_order_acquire) & gateProcessing) != 0;
    // A repeated state ends here, so the plug-in is not started or stopped twice over.
    if (processing == on) {
        return resultOk;
    }
    // Not the block callback: a flush on the UI thread takes microseconds, and this waits it out.
    while (!enterGate()) {
        std::this_thread::yield();
    }
    // CLAP wants start_processing(), stop_processing() and reset() on the audio thread. This
    // thread takes that role for the length of the calls, and the earlier id is put back before
    // the gate opens.
    const std::thread::id previous = audioThread_.exchange(std::this_thread::get_id());
    bool started = false;
    if (processing) {
        started = plugin_->start_processing(plugin_);
        if (started) {
            // Set only once the plug-in has agreed: after a failed start process() goes on
            // refusing blocks, and a later call can try again.
            gate_.fetch_or(gateProcessing, std::memory_order_release);
        }
    } else {
        // Cleared before the plug-in stops, so a block that arrives meanwhile is refused with
        // notInitialized.
        gate_.fetch_and(~gateProcessing, std::memory_order_release);
        plugin_->stop_processing(plugin_);
        plugin_->reset(plugin_); // VST3 lets a plug-in clear its delay lines here
    }
    audioThread_.store(previous);
    leaveGate();
    return !processing || started ? resultOk : resultFalse;
}

// Gives the plug-in events outside any block and collects what it puts out; with a null `in` it
// only collects. False means that the plug-in was not called and `in` was not delivered: there is
// no flush, processing is on, or another call holds the gate. It does not wait for the gate.
bool Component::flushOnMain(const clap_input_events* in) {
    if (plugin_ == nullptr || params_ == nullptr || params_->flush == nullptr) {
        return false;
    }
    if ((gate_.load(std::memory_order_acquire) & gateProcessing) != 0 || !enterGate()) {
        return false;
    }
    // The first look came before the gate was held, and a whole setProcessing(true) may have
    // fitted in between. setProcessing() changes the flag only from inside the gate, so this
    // second look holds until leaveGate().
    if ((gate_.load(std::memory_order_acquire) & gateProcessing) != 0) {
        leaveGate();
        return false;
    }
    // CLAP expects a list even when there is nothing to say, so a null `in` is replaced by one of
    // size 0.
    static constexpr clap_input_events noEvents{
        nullptr, [](const clap_input_events*) noexcept -> std::uint32_t { return 0; },
        [](const clap_input_events*, std::uint32_t) noexcept -> const clap_event_header* { return nullptr; }};
    mainEdits_.clear();
    OutputContext context{this, nullptr, false};
    const clap_output_events out{&context, ProcessorCalls::tryPush};
    params_->flush(plugin_, in != nullptr ? in : &noEvents, &out);
    leaveGate();
    // The host hears the edits once the plug-in is out of its flush.
    std::vector<HostEdit> edits;
    // Moved out before delivery: if the host's reaction led to another flush, its clear() would
    // empty mainEdits_ under a loop that ran over it directly.
    edits.swap(mainEdits_);
    for (const HostEdit& edit : edits) {
        deliverEdit(edit);
    }
    return true;
}

// --- Blocks
// -----------------------------------------------------------------------------------------------------

void Component::silence(const v3_process_data& data) noexcept {
    for (std::int32_t bus = 0; data.outputs != nullptr && bus < data.num_output_buses; ++bus) {
        const v3_audio_bus_buffers& buffers = data.outputs[bus];
        for (std::int32_t channel = 0;
             buffers.channel_buffers_32 != nullptr && channel < buffers.num_channels; ++channel) {
            if (float* samples = buffers.channel_buffers_32[channel]; samples != nullptr) {
                std::fill_n(samples, data.nframes, 0.0f);
            }
        }
    }
}

// Points each output port at the host's buffers. The loop runs in the host's bus order, while
// scratch and outputBuffers_ are indexed by bus.port. It must run before bindInputs(), which
// compares the inputs with the pointers stored here.
void Component::bindOutputs(const v3_process_data& data) noexcept {
    for (std::size_t busIndex = 0; busIndex < outputBuses_.size(); ++busIndex) {
        const Bus& bus = outputBuses_[busIndex];
        PortScratch& scratch = outputScratch_[bus.port];
        const v3_audio_bus_buffers* host =
            data.outputs != nullptr && busIndex < static_cast<std::size_t>(std::max(data.num_output_buses, 0))
                ? &data.outputs[busIndex]
                : nullptr;
        for (std::size_t channel = 0; channel < scratch.pointers.size(); ++channel) {
            float* samples = nullptr;
            // If the host sends one channel for a stereo port, channel 0 is the host's and channel
            // 1 stays null here. The max() keeps a negative count from becoming a huge size_t.
            if (host != nullptr && host->channel_buffers_32 != nullptr &&
                channel < static_cast<std::size_t>(std::max(host->num_channels, 0))) {
                samples = host->channel_buffers_32[channel];
            }
            // A missing channel still gets a buffer to write into, which nobody hears.
            scratch.pointers[channel] = samples != nullptr ? samples : scratch.own[channel].data();
        }
        if (host != nullptr) {
            // The bitset may still hold bits from earlier; cleared, it tells the host that every
            // channel has samples to read.
            const_cast<v3_audio_bus_buffers*>(host)->channel_silence_bitset = 0;
        }
        outputBuffers_[bus.port] =
            clap_audio_buffer{.data32 = scratch.pointers.data(),
                              .data64 = nullptr,
                              .channel_count = static_cast<std::uint32_t>(scratch.pointers.size()),
                              .latency = 0,
                              .constant_mask = 0};
    }
}

// Each input channel gets one of three sources: the host's buffer, the common zeros_ buffer, or a
// copy in scratch.own. The constant mask tells the plug-in which channels hold a single value all
// through the block, so it may skip work on them.
void Component::bindInputs(const v3_process_data& data, std::uint32_t frames) noexcept {
    for (std::size_t busIndex = 0; busIndex < inputBuses_.size(); ++busIndex) {
        const Bus& bus = inputBuses_[busIndex];
        PortScratch& scratch = inputScratch_[bus.port];
        const v3_audio_bus_buffers* host =
            bus.active && data.inputs != nullptr &&
                    busIndex < static_cast<std::size_t>(std::max(data.num_input_buses, 0))
                ? &data.inputs[busIndex]
                : nullptr;
        std::uint64_t constant = 0;
        const clap_id pair = inputPorts_[bus.port].in_place_pair;
        for (std::size_t channel = 0; channel < scratch.pointers.size(); ++channel) {
            float* samples = nullptr;
            if (host != nullptr && host->channel_buffers_32 != nullptr &&
                channel < static_cast<std::size_t>(std::max(host->num_channels, 0))) {
                samples = host->channel_buffers_32[channel];
            }
            if (samples == nullptr) {
                // A missing or inactive bus is silence (so an inactive sidechain feeds nothing).
                scratch.pointers[channel] = zeros_.data();
                // The mask has 64 bits; a channel beyond them is just as silent but goes unmarked.
                constant |= channel < 64 ? std::uint64_t{1} << channel : 0;
                continue;
            }
            // VST3's silence bits carry over one to one: with channels 0 and 1 silent, the mask is
            // 3.
            if (channel < 64 && (host->channel_silence_bitset & (std::uint64_t{1} << channel)) != 0) {
                constant |= std::uint64_t{1} << channel;
            }
            // The host may hand one buffer as input and output; CLAP allows that only for a port's in-place
            // pair, so any other sharing reads from a copy.
            bool shared = false;
            // Looks through every output port, not just the paired one. Even in the pair the
            // channel numbers must match: input 0 in the buffer of output 1 is copied, because
            // writing output 1 could destroy input 0 before it is read.
            for (std::size_t out = 0; out < outputPorts_.size() && !shared; ++out) {
                const clap_audio_buffer& buffer = outputBuffers_[out];
                for (std::uint32_t c = 0; c < buffer.channel_count; ++c) {
                    const bool allowed =
                        pair != CLAP_INVALID_ID && outputPorts_[out].id == pair && c == channel;
                    shared = shared || (buffer.data32[c] == samples && !allowed);
                }
            }
            if (shared) {
                // The host's buffer is left alone; only the plug-in's view moves to the copy. The
                // room needed is `frames` samples, which process() has limited to
                // activeMaxFrames_.
                std::copy_n(samples, frames, scratch.own[channel].data());
                samples = scratch.own[channel].data();
            }
            scratch.pointers[channel] = samples;
        }
        inputBuffers_[bus.port] =
            clap_audio_buffer{.data32 = scratch.pointers.data(),
                              .data64 = nullptr,
                              .channel_count = static_cast<std::uint32_t>(scratch.pointers.size()),
                              .latency = 0,
                              .constant_mask = constant};
    }
}

// Runs one block: checks, gate, events, buffers, plug-in, gate again. A block refused by the
// checks leaves the host's outputs untouched, while one that merely finds the gate taken is
// silenced and reported as done. Once inside, every path must reach leaveGate(), or no later
// block, flush or stop could get in.
v3_result Component::process(v3_process_data* data) noexcept {
    if (data == nullptr) {
        return invalidArgument;
    }
    if (plugin_ == nullptr || !active_ || (gate_.load(std::memory_order_acquire) & gateProcessing) == 0) {
        return notInitialized;
    }
    // maxFrames_ may already hold a size meant for the next activation, so the limit is
    // activeMaxFrames_.
    if (data->symbolic_sample_size != V3_SAMPLE_32 || data->nframes < 0 || data->nframes > activeMaxFrames_) {
        return invalidArgument;
    }
    if (!enterGate()) {
        // A flush on the UI thread got in first, in the instant that processing began: this block stays
        // silent.
        silence(*data);
        return resultOk;
    }
    // Names this thread as the audio thread while the plug-in is called from it, as
    // setProcessing() does.
    const std::thread::id previous = audioThread_.exchange(std::this_thread::get_id());
    const auto frames = static_cast<std::uint32_t>(data->nframes);
    // Done before the test for an empty block, since both the flush and the full process() call
    // read this list.
    inputEvents_.collect(data->input_events, data->input_params, paramMap_, eventInput_, data->nframes);
    OutputContext context{this, data->output_params, true};
    const clap_output_events out{&context, ProcessorCalls::tryPush};

    clap_process_status status = CLAP_PROCESS_CONTINUE;
    if (frames == 0) {
        // Hosts send empty blocks to deliver parameter changes: a flush is CLAP's way.
        if (params_ != nullptr && params_->flush != nullptr) {
            params_->flush(plugin_, inputEvents_.list(), &out);
        }
    } else {
        bindOutputs(*data);
        bindInputs(*data, frames);
        // Without a context the plug-in gets a null transport, which in CLAP means a free-running
        // host; transport_ then keeps its old content unused.
        const bool known = data->ctx != nullptr;
        if (known) {
            transport_ = toClapTransport(*data->ctx, sampleRateHz_);
        }
        // Decides the source of steady_time: the host's own sample count if it is marked valid,
        // else steadyFrames_. That count advances with every block handed to process(), so after
        // blocks of 512 and 256 frames it stands 768 higher.
        const bool continuous = known && (data->ctx->state & V3_PROCESS_CTX_CONT_TIME_VALID) != 0;
        const clap_process block{
            .steady_time = continuous ? data->ctx->continuous_time_in_samples : steadyFrames_,
            .frames_count = frames,
            .transport = known ? &transport_ : nullptr,
            .audio_inputs = inputBuffers_.data(),
            .audio_outputs = outputBuffers_.data(),
            .audio_inputs_count = static_cast<std::uint32_t>(inputBuffers_.size()),
            .audio_outputs_count = static_cast<std::uint32_t>(outputBuffers_.size()),
            .in_events = inputEvents_.list(),
            .out_events = &out,
        };
        status = plugin_->process(plugin_, &block);
        steadyFrames_ += frames;
    }
    audioThread_.store(previous);
    leaveGate();
    // Continue, sleep and tail all count as success; only CLAP's error is passed on. An empty
    // block keeps the initial CONTINUE, since a flush returns no status.
    return status == CLAP_PROCESS_ERROR ? resultFalse : resultOk;
}

// --- What the plug-in puts out
// --------------------------------------------------------------------------------

void Component::fromPlugin(const clap_event_header& event, v3_param_changes** outParams,
                           bool onAudioThread) noexcept {
    // Event type numbers have a meaning only within their own space, so foreign ones are dropped
    // before the type is read.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID) {
        return;
    }
    HostEdit edit;
    const ParamEntry* entry = nullptr;
    // The size test comes before the cast: a header that claims a shorter event does not hold all
    // the fields read below.
    if (event.type == CLAP_EVENT_PARAM_VALUE && event.size >= sizeof(clap_event_param_value)) {
        const auto& value = reinterpret_cast<const clap_event_param_value&>(event);
        entry = paramMap_.findClap(value.param_id);
        if (entry == nullptr) {
            return;
        }
        // The entry supplies the VST3 id and the scale: 5 in a continuous range from 0 to 10 is
        // sent on as 0.5.
        edit = {HostEdit::Kind::Value, entry->vstId, ParamMap::toNormalised(*entry, value.value)};
        if (outParams != nullptr) {
            // Also in the block's own output, at its frame, for hosts that read it there.
            v3_param_id id = entry->vstId;
            std::int32_t index = 0;
            const auto& table = *reinterpret_cast<v3_param_changes_cpp* const*>(outParams);
            // The host may return no queue. Then only this copy is lost, and the edit still goes
            // on through the queue at the end.
            if (v3_param_value_queue** queue = table->changes.add_param_data(outParams, &id, &index)) {
                std::int32_t point = 0;
                (*reinterpret_cast<v3_param_value_queue_cpp* const*>(queue))
                    ->queue.add_point(queue, static_cast<std::int32_t>(event.time), edit.normalised, &point);
            }
        }
    } else if ((event.type == CLAP_EVENT_PARAM_GESTURE_BEGIN || event.type == CLAP_EVENT_PARAM_GESTURE_END) &&
               event.size >= sizeof(clap_event_param_gesture)) {
        const auto& gesture = reinterpret_cast<const clap_event_param_gesture&>(event);
        entry = paramMap_.findClap(gesture.param_id);
        if (entry == nullptr) {
            return;
        }
        // A gesture carries no value, so the 0 is a mere filler.
        edit = {event.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? HostEdit::Kind::Begin : HostEdit::Kind::End,
                entry->vstId, 0};
    } else {
        return;
    }
    // mainEdits_ may allocate as it grows, so it serves only the flush on the main thread, which
    // delivers it after leaving the gate. Edits made during a block go to edits_ instead.
    if (onAudioThread) {
        edits_.push(edit);
    } else {
        try {
            mainEdits_.push_back(edit);
        } catch (...) { // NOLINT(bugprone-empty-catch): out of memory drops the edit, not the host's call
        }
    }
}

} // namespace kit::vst3
