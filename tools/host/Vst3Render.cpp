/*
 * Drives a VST3 instance through a whole job and collects the first output bus as stereo. A Take
 * cuts the job into pieces; for each piece the input buffers are filled, the CLAP events and
 * transport are translated into the VST3 block, the instance processes it and the output is copied
 * to the piece's place in the result. Buffers and channel pointers are made once for the largest
 * block and reused. The first error ends the render and no partial audio is returned.
 */
#include "tools/host/Vst3Render.h"

#include <algorithm>
#include <cmath>

namespace testhost {
namespace {

using BusBuffers = std::vector<std::vector<std::vector<float>>>;

// The result is indexed by bus, channel and frame. A negative channel count is taken as zero,
// since the conversion to an unsigned size would otherwise ask for a huge allocation.
BusBuffers makeBuffers(const std::vector<v3_bus_info>& buses, std::int32_t frames) {
    BusBuffers buffers(buses.size());
    for (std::size_t bus = 0; bus < buses.size(); ++bus) {
        buffers[bus].assign(static_cast<std::size_t>(std::max(buses[bus].channel_count, 0)),
                            std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
    }
    return buffers;
}

// The pointers stay valid only while no channel vector is resized or replaced, so later code may
// overwrite samples but must not change sizes.
std::vector<std::vector<float*>> pointersTo(BusBuffers& buffers) {
    std::vector<std::vector<float*>> pointers(buffers.size());
    for (std::size_t bus = 0; bus < buffers.size(); ++bus) {
        for (std::vector<float>& channel : buffers[bus]) {
            pointers[bus].push_back(channel.data());
        }
    }
    return pointers;
}

// Clears the whole channel, not just this block's frames, so nothing of an earlier block remains.
// Past the source's end the silence stays: with 100 source samples, start 96 and 8 frames, four
// samples are copied and four remain zero. Channels after the second stay silent, and a
// one-channel bus gets the left side only.
void fill(std::vector<std::vector<float>>& bus, const Stereo* source, std::int64_t start,
          std::uint32_t frames) {
    for (std::size_t channel = 0; channel < bus.size(); ++channel) {
        std::fill(bus[channel].begin(), bus[channel].end(), 0.0f);
        if (source == nullptr || channel > 1) {
            continue;
        }
        const std::vector<float>& from = channel == 0 ? source->left : source->right;
        const auto first = static_cast<std::size_t>(start);
        for (std::size_t frame = 0; frame < frames && first + frame < from.size(); ++frame) {
            bus[channel][frame] = from[first + frame];
        }
    }
}

// CLAP carries beats as fixed-point integers; dividing by the factor as doubles keeps the
// fraction.
double beats(clap_beattime time) {
    return static_cast<double>(time) / static_cast<double>(CLAP_BEATTIME_FACTOR);
}

} // namespace

v3_process_context toProcessContext(const clap_event_transport& transport, double sampleRateHz,
                                    std::int64_t frame) {
    // Everything starts at zero, and a field is filled only if the transport flags say that its
    // source is valid. The plug-in learns from the state bits which of the tempo, beat and
    // signature fields it may read.
    v3_process_context context{};
    const std::uint32_t flags = transport.flags;
    context.sample_rate = sampleRateHz;
    context.continuous_time_in_samples = frame;
    if ((flags & CLAP_TRANSPORT_IS_PLAYING) != 0) {
        context.state |= V3_PROCESS_CTX_PLAYING;
    }
    if ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0) {
        context.state |= V3_PROCESS_CTX_RECORDING;
    }
    if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0) {
        context.state |= V3_PROCESS_CTX_TEMPO_VALID;
        context.bpm = transport.tempo;
    }
    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0) {
        context.state |= V3_PROCESS_CTX_PROJECT_TIME_VALID | V3_PROCESS_CTX_BAR_POSITION_VALID;
        context.project_time_quarters = beats(transport.song_pos_beats);
        context.bar_position_quarters = beats(transport.bar_start);
    }
    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0) {
        context.state |= V3_PROCESS_CTX_TIME_SIG_VALID;
        context.time_sig_numerator = transport.tsig_num;
        context.time_sig_denom = transport.tsig_denom;
    }
    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0) {
        const double seconds =
            static_cast<double>(transport.song_pos_seconds) / static_cast<double>(CLAP_SECTIME_FACTOR);
        // The song position is rounded to the nearest sample: 1.5 seconds at 48000 Hz gives 72000.
        // Without a seconds timeline it stays 0, while the continuous time above counts from the
        // render's own frame.
        context.project_time_in_samples = std::llround(seconds * sampleRateHz);
    }
    return context;
}

kit::Result<Stereo> renderVst3(Vst3Instance& instance, const RenderJob& job, std::int32_t processMode) {
    const auto maxBlock = static_cast<std::int32_t>(job.blocks.maxFrames());
    if (maxBlock == 0) {
        return kit::failure("the blocks have no size");
    }
    // An instance that is already active is used as it is, so its rate must match exactly, but its
    // block limit may be larger: one set up for 512 frames also serves blocks of 256.
    if (!instance.active()) {
        if (!instance.setup(job.sampleRateHz, maxBlock, processMode) || !instance.activate()) {
            return kit::failure("the plug-in refused to activate");
        }
    } else if (instance.sampleRateHz() != job.sampleRateHz || instance.maxFrames() < maxBlock) {
        return kit::failure("the plug-in is active at another rate or for smaller blocks");
    }
    if (!instance.startProcessing()) {
        return kit::failure("the plug-in refused to start processing");
    }
    const std::vector<v3_bus_info> inputBuses = instance.buses(V3_AUDIO, V3_INPUT);
    const std::vector<v3_bus_info> outputBuses = instance.buses(V3_AUDIO, V3_OUTPUT);
    // Input buses are demanded only for signals that the job brings. A plug-in with inputs can
    // thus be rendered without any, and then hears silence.
    if (job.input && (inputBuses.empty() || inputBuses[0].bus_type != V3_MAIN)) {
        return kit::failure("the plug-in has no audio input");
    }
    if (job.sidechain && (inputBuses.size() < 2 || inputBuses[1].bus_type != V3_AUX)) {
        return kit::failure("the plug-in has no sidechain input");
    }
    if (outputBuses.empty() || outputBuses[0].channel_count == 0) {
        return kit::failure("the plug-in has no audio output");
    }
    BusBuffers inputs = makeBuffers(inputBuses, maxBlock);
    BusBuffers outputs = makeBuffers(outputBuses, maxBlock);
    // The block outlives the loop below. Its channel pointers and process mode stay fixed, while
    // frames, notes, points and context are replaced for each piece.
    Vst3Block block{.inputs = pointersTo(inputs), .outputs = pointersTo(outputs), .processMode = processMode};

    Stereo result(static_cast<std::size_t>(std::max<std::int64_t>(job.frames, 0)));
    Take take(job);
    TakeBlock piece;
    while (take.next(piece)) {
        for (std::size_t bus = 0; bus < inputs.size(); ++bus) {
            // Bus 0 takes the input and bus 1 the sidechain; other buses, and those whose signal
            // is absent, get a null source and so silence.
            const Stereo* source = bus == 0 && job.input       ? &*job.input
                                   : bus == 1 && job.sidechain ? &*job.sidechain
                                                               : nullptr;
            fill(inputs[bus], source, piece.start, piece.frames);
        }
        // Outputs are cleared too, so a channel that the plug-in leaves unwritten gives silence
        // and not the previous block's sound.
        for (auto& bus : outputs) {
            fill(bus, nullptr, piece.start, piece.frames);
        }
        block.frames = static_cast<std::int32_t>(piece.frames);
        block.notes.clear();
        block.points.clear();
        for (std::size_t index = 0; index < piece.events.size(); ++index) {
            const clap_event_header& header = piece.events[index];
            // Event times count from the start of the piece, which is what the sample offsets of
            // the VST3 block need.
            const auto offset = static_cast<std::int32_t>(header.time);
            if (const auto* note = piece.events.as<clap_event_note>(index, CLAP_EVENT_NOTE_ON)) {
                block.notes.push_back({offset, true, note->channel, note->key,
                                       static_cast<float>(note->velocity), note->note_id});
            } else if (const auto* off = piece.events.as<clap_event_note>(index, CLAP_EVENT_NOTE_OFF)) {
                block.notes.push_back(
                    {offset, false, off->channel, off->key, static_cast<float>(off->velocity), off->note_id});
            } else if (const auto* value =
                           piece.events.as<clap_event_param_value>(index, CLAP_EVENT_PARAM_VALUE)) {
                // The mask clears the top bit and keeps the lower 31, so 0x80000005 becomes 5. The
                // same masked id serves the conversion and the queue.
                const v3_param_id id = value->param_id & 0x7FFFFFFFu;
                block.points.push_back({id, offset, instance.toNormalised(id, value->value)});
            } else if (header.type == CLAP_EVENT_TRANSPORT) {
                return kit::failure("VST3 cannot change the transport inside a block");
            }
        }
        if (piece.transport) {
            block.context = toProcessContext(*piece.transport, job.sampleRateHz, piece.start);
        } else {
            // The block is reused, so a piece without a transport must drop the context of the
            // piece before it.
            block.context.reset();
        }
        if (instance.process(block) != kit::vst3::resultOk) {
            return kit::failure("the plug-in failed the block at frame " + std::to_string(piece.start));
        }
        const auto first = static_cast<std::ptrdiff_t>(piece.start);
        const std::vector<float>& left = outputs[0][0];
        // A plug-in with one output channel is heard on both sides.
        const std::vector<float>& right = outputs[0].size() > 1 ? outputs[0][1] : outputs[0][0];
        // Only the piece's own frames are copied, since a shorter piece leaves the rest of the
        // buffers unused.
        std::copy_n(left.begin(), piece.frames, result.left.begin() + first);
        std::copy_n(right.begin(), piece.frames, result.right.begin() + first);
    }
    return result;
}

} // namespace testhost
