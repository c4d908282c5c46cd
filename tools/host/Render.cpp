/*
 * Cuts a take into blocks and plays them through a plug-in instance. Take turns the job's timed
 * events and transport settings into one block after another, each with its own event list and
 * transport. TakePlayer owns the audio buffers, asks Take for the next block, fills the inputs,
 * calls the instance and copies the main output into the result. A take runs forward once: the
 * position, the next event and the transport anchor all carry over from block to block. Prepare
 * must succeed and start must return true before the first block is played.
 */
#include "tools/host/Render.h"

#include <algorithm>
#include <cmath>

namespace testhost {
namespace {

// Joins several lambdas into one callable, so that std::visit picks the handler by the type of the
// event.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

/// The port that takes the main input or gives the main output: the first flagged main, else the first.
std::optional<std::size_t> mainPort(const std::vector<clap_audio_port_info>& ports) {
    for (std::size_t index = 0; index < ports.size(); ++index) {
        if ((ports[index].flags & CLAP_AUDIO_PORT_IS_MAIN) != 0) {
            return index;
        }
    }
    return ports.empty() ? std::nullopt : std::optional<std::size_t>(0);
}

/// Per port, per channel, room for one block.
using PortBuffers = std::vector<std::vector<std::vector<float>>>;

// The buffers have the size of the largest block; shorter blocks use only their beginning.
PortBuffers makeBuffers(const std::vector<clap_audio_port_info>& ports, std::uint32_t frames) {
    PortBuffers buffers(ports.size());
    for (std::size_t port = 0; port < ports.size(); ++port) {
        buffers[port].assign(ports[port].channel_count, std::vector<float>(frames, 0.0f));
    }
    return buffers;
}

// The pointers stay valid only as long as no vector in the buffers is resized or replaced.
std::vector<std::vector<float*>> pointersTo(PortBuffers& buffers) {
    std::vector<std::vector<float*>> pointers(buffers.size());
    for (std::size_t port = 0; port < buffers.size(); ++port) {
        for (std::vector<float>& channel : buffers[port]) {
            pointers[port].push_back(channel.data());
        }
    }
    return pointers;
}

/// Copies the source's part of this block into the port (left to the first channel, right to the
/// second, silence elsewhere and past the source's end).
void fillPort(std::vector<std::vector<float>>& port, const Stereo* source, std::int64_t start,
              std::uint32_t frames) {
    for (std::size_t channel = 0; channel < port.size(); ++channel) {
        std::vector<float>& into = port[channel];
        // The whole channel is cleared first, so a source that ends inside the block leaves
        // silence behind it. With 100 source frames and a block of 64 starting at 64, 36 samples
        // are copied and the other 28 stay zero.
        std::fill(into.begin(), into.end(), 0.0f);
        if (source == nullptr || channel > 1) {
            continue;
        }
        const std::vector<float>& from = channel == 0 ? source->left : source->right;
        const auto first = static_cast<std::size_t>(start);
        for (std::size_t frame = 0; frame < frames && first + frame < from.size(); ++frame) {
            into[frame] = from[first + frame];
        }
    }
}

} // namespace

std::uint32_t BlockCutting::maxFrames() const noexcept {
    return sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
}

// CLAP keeps beats as fixed-point numbers with a factor of 2^31, so half a beat becomes
// 1073741824. Rounding to the nearest step avoids the downward bias of a plain cast.
clap_beattime toBeatTime(double beats) noexcept {
    return static_cast<clap_beattime>(std::llround(beats * static_cast<double>(CLAP_BEATTIME_FACTOR)));
}

clap_sectime toSecTime(double seconds) noexcept {
    return static_cast<clap_sectime>(std::llround(seconds * static_cast<double>(CLAP_SECTIME_FACTOR)));
}

// Assumes one constant tempo from beat 0. Beat 3 at 120 BPM and 48000 Hz is 1.5 seconds, hence
// frame 72000.
std::int64_t frameAtBeat(double beat, double tempoBpm, double sampleRateHz) noexcept {
    return static_cast<std::int64_t>(std::llround(beat * 60.0 / tempoBpm * sampleRateHz));
}

Take::Take(const RenderJob& job)
    : sampleRateHz_(job.sampleRateHz), frames_(std::max<std::int64_t>(job.frames, 0)), cutting_(job.blocks),
      startBeats_(job.startBeats), events_(job.events), random_(job.blocks.randomSeed.value_or(0)) {
    // Events before the take are moved to frame 0 rather than lost. Those at or past the last
    // frame are never delivered, because no block reaches them.
    for (TimedEvent& event : events_) {
        event.frame = std::max<std::int64_t>(event.frame, 0);
    }
    // The sort has to be stable: events on the same frame keep the job's order, such as a note-off
    // ahead of the next note-on. The walk in next() relies on ascending frames.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
    if (job.transport) {
        changeTransport(0, *job.transport);
    }
}

// Starts a new stretch of constant tempo at this frame. The song position reached under the old
// settings becomes the new anchor, so a tempo change bends the timeline without a jump. At 48000
// Hz, one second of 120 BPM from beat 0 anchors at beat 2; a change to 60 BPM there gives beat 3 a
// second later.
void Take::changeTransport(std::int64_t frame, const TransportSettings& settings) {
    if (transport_) {
        // Must be worked out before the anchor frame and the settings are replaced below, as it
        // depends on both.
        const clap_event_transport now = transportAt(frame, *transport_);
        anchorBeats_ = static_cast<double>(now.song_pos_beats) / static_cast<double>(CLAP_BEATTIME_FACTOR);
        anchorSeconds_ = static_cast<double>(now.song_pos_seconds) / static_cast<double>(CLAP_SECTIME_FACTOR);
    } else {
        anchorBeats_ = startBeats_;
        // The seconds are set as if the song had run at this tempo from its beginning: start beat
        // 4 at 120 BPM is second 2.
        anchorSeconds_ = startBeats_ * 60.0 / settings.tempoBpm;
    }
    anchorFrame_ = frame;
    transport_ = settings;
}

// Extrapolates from the anchor, so the frame should not lie before it. While the transport is
// stopped no time elapses and the song position stays at the anchor.
clap_event_transport Take::transportAt(std::int64_t frame, const TransportSettings& settings) const {
    const double elapsedSeconds =
        settings.playing ? static_cast<double>(frame - anchorFrame_) / sampleRateHz_ : 0.0;
    const double beats = anchorBeats_ + elapsedSeconds * settings.tempoBpm / 60.0;
    const double seconds = anchorSeconds_ + elapsedSeconds;
    // Beats are quarter notes, whatever the time signature: a 6/8 bar lasts 6 * 4 / 8 = 3 beats.
    // At beat 7.5 the bar number is therefore 2, counted from 0, and that bar starts at beat 6.
    const double barBeats = settings.beatsPerBar * 4.0 / settings.beatUnit;
    // The small margin keeps a position that rounding left just under a bar line from being
    // counted in the bar before.
    const double bar = std::floor(beats / barBeats + 1e-9);

    clap_event_transport transport{};
    transport.header = {.size = sizeof(clap_event_transport),
                        .time = 0,
                        .space_id = CLAP_CORE_EVENT_SPACE_ID,
                        .type = CLAP_EVENT_TRANSPORT,
                        .flags = 0};
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                      CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE |
                      (settings.playing ? std::uint32_t{CLAP_TRANSPORT_IS_PLAYING} : 0u);
    transport.song_pos_beats = toBeatTime(beats);
    transport.song_pos_seconds = toSecTime(seconds);
    transport.tempo = settings.tempoBpm;
    transport.bar_start = toBeatTime(bar * barBeats);
    transport.bar_number = static_cast<std::int32_t>(bar);
    transport.tsig_num = settings.beatsPerBar;
    transport.tsig_denom = settings.beatUnit;
    return transport;
}

std::uint32_t Take::nextSize() {
    const std::uint32_t largest = cutting_.maxFrames();
    if (largest == 0) {
        return 0; // nothing to cut by: next() ends the take before it asks
    }
    if (cutting_.randomSeed) {
        // Gives 1 to the largest listed size, both included. In this mode the list matters only
        // through its maximum, and the same seed repeats the same cuts.
        return 1 + static_cast<std::uint32_t>(random_() % largest);
    }
    const std::uint32_t size = cutting_.sizes[nextSizeIndex_];
    nextSizeIndex_ = (nextSizeIndex_ + 1) % cutting_.sizes.size();
    return size;
}

bool Take::next(TakeBlock& block) {
    if (position_ >= frames_ || cutting_.maxFrames() == 0) {
        return false;
    }
    std::uint32_t size = 0;
    // This ends because the check above guarantees at least one size above zero. Sizes 64, 0, 128
    // cut 300 frames into 64, 128, 64 and 44, the last one clamped to the frames left.
    while (size == 0) { // a zero in the list of sizes is skipped
        size = nextSize();
    }
    block.start = position_;
    block.frames = static_cast<std::uint32_t>(std::min<std::int64_t>(size, frames_ - position_));
    block.events.clear();
    const std::int64_t end = block.start + block.frames;

    // Changes at the block's first frame belong to its transport.
    for (std::size_t index = nextEvent_; index < events_.size() && events_[index].frame <= block.start;
         ++index) {
        // Only looks ahead: nextEvent_ stays put, so notes and parameters on the same frame are
        // still delivered by the loop below.
        if (const auto* settings = std::get_if<TransportSettings>(&events_[index].event)) {
            changeTransport(block.start, *settings);
        }
    }
    // Taken after the changes on the first frame and before those further in, which travel as
    // events instead.
    block.transport = transport_ ? std::optional(transportAt(block.start, *transport_)) : std::nullopt;

    for (; nextEvent_ < events_.size() && events_[nextEvent_].frame < end; ++nextEvent_) {
        const TimedEvent& timed = events_[nextEvent_];
        // Event times count from the start of the block: frame 100 in a block that starts at 64
        // gets time 36.
        const auto time = static_cast<std::uint32_t>(timed.frame - block.start);
        std::visit(Overloaded{
                       [&](const NoteEvent& note) {
                           if (note.on) {
                               block.events.noteOn(time, note.key, note.velocity, note.channel, note.noteId);
                           } else {
                               block.events.noteOff(time, note.key, note.velocity, note.channel, note.noteId);
                           }
                       },
                       [&](const ParamEvent& param) { block.events.paramValue(time, param.id, param.value); },
                       [&](const TransportSettings& settings) {
                           if (timed.frame == block.start) {
                               return; // already in the block's transport
                           }
                           // The change comes first, so that the event carries the new tempo with
                           // the song position at this very frame. Later blocks then continue from
                           // the same anchor.
                           changeTransport(timed.frame, settings);
                           block.events.transport(time, transportAt(timed.frame, settings));
                       },
                   },
                   timed.event);
    }
    position_ = end;
    return true;
}

kit::Result<std::unique_ptr<TakePlayer>> TakePlayer::prepare(Instance& instance, const RenderJob& job) {
    const std::uint32_t maxBlock = job.blocks.maxFrames();
    if (maxBlock == 0) {
        return kit::failure("the blocks have no size");
    }
    if (!instance.active()) {
        // The minimum is 1 because random cuts and the last block of a take can be that short.
        if (!instance.activate(job.sampleRateHz, 1, maxBlock)) {
            // An instance that is already active is reused if its rate is exactly the job's and
            // its maximum is large enough: one activated for 512 frames can play blocks of 256.
            return kit::failure("the plug-in refused to activate");
        }
    } else if (instance.sampleRateHz() != job.sampleRateHz || instance.maxFrames() < maxBlock) {
        return kit::failure("the plug-in is active at another rate or for smaller blocks");
    }

    std::unique_ptr<TakePlayer> player(new TakePlayer(instance, job));
    const std::vector<clap_audio_port_info> inputPorts = instance.audioPorts(true);
    const std::vector<clap_audio_port_info> outputPorts = instance.audioPorts(false);
    player->mainInput_ = mainPort(inputPorts);
    // The first input port that is not the main one serves as the sidechain.
    for (std::size_t index = 0; index < inputPorts.size() && !player->sidechainInput_; ++index) {
        if (index != player->mainInput_) {
            player->sidechainInput_ = index;
        }
    }
    const std::optional<std::size_t> mainOutput = mainPort(outputPorts);
    if (job.input && !player->mainInput_) {
        return kit::failure("the plug-in has no audio input");
    }
    if (job.sidechain && !player->sidechainInput_) {
        return kit::failure("the plug-in has no sidechain input");
    }
    if (!mainOutput || outputPorts[*mainOutput].channel_count == 0) {
        return kit::failure("the plug-in has no audio output");
    }
    player->mainOutput_ = *mainOutput;
    player->inputs_ = makeBuffers(inputPorts, maxBlock);
    player->outputs_ = makeBuffers(outputPorts, maxBlock);
    // Taken once the buffers have their final size. The player lives on the heap, so handing over
    // its unique_ptr does not move them.
    player->process_.inputs = pointersTo(player->inputs_);
    player->process_.outputs = pointersTo(player->outputs_);
    return player;
}

bool TakePlayer::start() {
    return instance_.startProcessing();
}

kit::Result<bool> TakePlayer::playNext(Stereo* into) {
    // False means that the take is over, which is not an error; a failed block comes back as a
    // failure.
    if (!take_.next(block_)) {
        return false;
    }
    for (std::size_t port = 0; port < inputs_.size(); ++port) {
        // Ports without a source, further inputs included, are given silence rather than left with
        // the previous block's samples.
        const Stereo* source = port == mainInput_ && job_.input            ? &*job_.input
                               : port == sidechainInput_ && job_.sidechain ? &*job_.sidechain
                                                                           : nullptr;
        fillPort(inputs_[port], source, block_.start, block_.frames);
    }
    for (std::vector<std::vector<float>>& port : outputs_) {
        fillPort(port, nullptr, block_.start, block_.frames);
    }
    process_.frames = block_.frames;
    // These pointers refer to the member block_, which the next call overwrites, so they are good
    // for this one process call.
    process_.events = &block_.events;
    process_.transport = block_.transport ? &*block_.transport : nullptr;
    process_.steadyTime = block_.start;
    // Only the error status ends the take; after any other, sleep included, the blocks go on to
    // the last frame.
    if (instance_.process(process_) == CLAP_PROCESS_ERROR) {
        return kit::failure("the plug-in failed the block at frame " + std::to_string(block_.start));
    }
    position_ = block_.start + block_.frames;
    if (into != nullptr) {
        const std::vector<std::vector<float>>& mainOut = outputs_[mainOutput_];
        const auto first = static_cast<std::ptrdiff_t>(block_.start);
        const std::vector<float>& left = mainOut[0];
        // A mono output is written to both sides. Reading channel 0 relies on prepare having
        // refused a main output without channels.
        const std::vector<float>& right = mainOut.size() > 1 ? mainOut[1] : mainOut[0];
        // The copy checks no bounds, so the caller's buffers must already reach the end of this
        // block.
        std::copy_n(left.begin(), block_.frames, into->left.begin() + first);
        std::copy_n(right.begin(), block_.frames, into->right.begin() + first);
    }
    return true;
}

kit::Result<Stereo> render(Instance& instance, const RenderJob& job) {
    auto player = TakePlayer::prepare(instance, job);
    if (!player) {
        return kit::failure(player.error());
    }
    if (!(*player)->start()) {
        return kit::failure("the plug-in refused to start processing");
    }
    // Room for the whole take is made up front, since each block is written at its own offset. A
    // negative length counts as zero, as in Take, and gives an empty result.
    Stereo result(static_cast<std::size_t>(std::max<std::int64_t>(job.frames, 0)));
    while (true) {
        const kit::Result<bool> played = (*player)->playNext(&result);
        if (!played) {
            return kit::failure(played.error());
        }
        if (!*played) {
            return result;
        }
    }
}

} // namespace testhost
