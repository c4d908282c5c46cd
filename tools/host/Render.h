#pragma once

#include "kit/Result.h"
#include "tools/host/Events.h"
#include "tools/host/Instance.h"
#include "tools/host/Stereo.h"

#include <clap/events.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <variant>
#include <vector>

namespace testhost {

struct NoteEvent {
    std::int16_t key = 36;
    double velocity = 1; ///< 0..1
    bool on = true;
    std::int16_t channel = 0;
    std::int32_t noteId = -1;
};

struct ParamEvent {
    clap_id id = CLAP_INVALID_ID;
    double value = 0; ///< plain
};

/// The song's transport; a change goes to the plug-in as a transport event and then in every block's
/// transport.
struct TransportSettings {
    double tempoBpm = 120;
    bool playing = true;
    std::uint16_t beatsPerBar = 4;
    std::uint16_t beatUnit = 4;
};

struct TimedEvent {
    std::int64_t frame = 0; ///< from the take's start
    std::variant<NoteEvent, ParamEvent, TransportSettings> event;
};

/// How a take is cut into process calls: the sizes in turn (from the first again after the last), or, with a
/// seed, sizes drawn from 1 to the largest of them, so that a test can show that the cutting changes nothing.
struct BlockCutting {
    std::vector<std::uint32_t> sizes{512};
    std::optional<std::uint32_t> randomSeed;

    [[nodiscard]] std::uint32_t maxFrames() const noexcept;
};

struct RenderJob {
    double sampleRateHz = 48000;
    std::int64_t frames = 0;
    std::optional<Stereo> input;     ///< the main input; silence when absent (or shorter than the take)
    std::optional<Stereo> sidechain; ///< the first input port that is not the main one
    /// Any order: the take sorts them by frame, ties keeping their order. Events before the start come at
    /// the first frame; those at or after the end are not sent.
    std::vector<TimedEvent> events;
    /// Absent: the blocks carry no transport until a transport event starts one.
    std::optional<TransportSettings> transport = TransportSettings{};
    /// The song position at the first transport, in quarter notes.
    double startBeats = 0;
    BlockCutting blocks;
};

/// One process call of a take, as the plug-in will see it.
struct TakeBlock {
    std::int64_t start = 0;
    std::uint32_t frames = 0;
    EventList events;
    std::optional<clap_event_transport> transport;
};

/// A take cut into blocks. The song position advances with each block while the transport plays; a
/// transport change at a block's first frame shows in that block's transport and sends no event.
class Take {
public:
    explicit Take(const RenderJob& job);

    /// Fills the next block; false after the last one.
    bool next(TakeBlock& block);

private:
    void changeTransport(std::int64_t frame, const TransportSettings& settings);
    /// The transport at a frame of the take, from the settings in force.
    [[nodiscard]] clap_event_transport transportAt(std::int64_t frame,
                                                   const TransportSettings& settings) const;
    std::uint32_t nextSize();

    double sampleRateHz_;
    std::int64_t frames_;
    BlockCutting cutting_;
    double startBeats_;
    std::vector<TimedEvent> events_;
    std::size_t nextEvent_ = 0;
    std::int64_t position_ = 0;
    std::size_t nextSizeIndex_ = 0;
    std::mt19937 random_;

    std::optional<TransportSettings> transport_;
    std::int64_t anchorFrame_ = 0;
    double anchorBeats_ = 0;
    double anchorSeconds_ = 0;
};

/// A take's process calls, one at a time on whichever thread plays them: `render` plays them all at once,
/// the show command in real time. The instance and the job must outlive the player.
class TakePlayer {
public:
    /// [main-thread] Activates the instance at the job's rate for its largest block if it is not active yet,
    /// finds its ports and makes the buffers. Errors are those of `render`.
    static kit::Result<std::unique_ptr<TakePlayer>> prepare(Instance& instance, const RenderJob& job);

    /// [audio-thread] False when the plug-in refuses to start processing.
    bool start();
    /// [audio-thread] Processes the next block and copies its main output (a mono output on both sides) into
    /// `into`, a take's length, unless that is null. False after the last block; an error when the plug-in
    /// fails the block.
    kit::Result<bool> playNext(Stereo* into);
    /// The frames played so far.
    [[nodiscard]] std::int64_t position() const noexcept { return position_; }

private:
    /// Per port, per channel, room for one block.
    using PortBuffers = std::vector<std::vector<std::vector<float>>>;

    TakePlayer(Instance& instance, const RenderJob& job) : instance_(instance), job_(job), take_(job) {}

    Instance& instance_;
    const RenderJob& job_;
    Take take_;
    TakeBlock block_;
    std::optional<std::size_t> mainInput_;
    std::optional<std::size_t> sidechainInput_;
    std::size_t mainOutput_ = 0;
    PortBuffers inputs_;
    PortBuffers outputs_;
    ProcessBlock process_;
    std::int64_t position_ = 0;
};

/// [main-thread] Renders a whole take and returns the main output (a mono output on both sides). Activates
/// the instance at the job's rate for its largest block if it is not active yet, and starts processing.
kit::Result<Stereo> render(Instance& instance, const RenderJob& job);

/// CLAP's fixed-point song positions: beats (or seconds) x 2^31, rounded.
clap_beattime toBeatTime(double beats) noexcept;
clap_sectime toSecTime(double seconds) noexcept;
/// The frame nearest to a song position, counted from beat 0.
std::int64_t frameAtBeat(double beat, double tempoBpm, double sampleRateHz) noexcept;

} // namespace testhost
