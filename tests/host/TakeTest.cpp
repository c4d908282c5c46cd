/*
 * Checks how a render job is dealt out into blocks, without loading any plug-in. Each test
 * describes a job, runs it through a Take until next returns false, and compares the recorded
 * blocks with values worked out by hand. Covered are the block sizes, the place of each event
 * within its block, and the transport's song position.
 */
#include "tools/host/Render.h"

#include <gtest/gtest.h>
#include <numeric>

namespace testhost {
namespace {

/// Each block of a take, with its events as (time, key or param id) and its transport.
struct Seen {
    std::int64_t start;
    std::uint32_t frames;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> events;
    std::optional<clap_event_transport> transport;
};

// Copies what it needs out of the block on each pass, because the same TakeBlock is filled again
// by the next call.
std::vector<Seen> cut(const RenderJob& job) {
    std::vector<Seen> seen;
    Take take(job);
    TakeBlock block;
    while (take.next(block)) {
        Seen entry{block.start, block.frames, {}, block.transport};
        for (std::size_t index = 0; index < block.events.size(); ++index) {
            const clap_event_header& header = block.events[index];
            // Stays 0 for events that are neither a note-on nor a parameter value, such as a
            // transport change.
            std::uint32_t what = 0;
            if (const auto* note = block.events.as<clap_event_note>(index, CLAP_EVENT_NOTE_ON)) {
                what = static_cast<std::uint32_t>(note->key);
            } else if (const auto* param =
                           block.events.as<clap_event_param_value>(index, CLAP_EVENT_PARAM_VALUE)) {
                what = param->param_id;
            }
            entry.events.emplace_back(header.time, what);
        }
        seen.push_back(entry);
    }
    return seen;
}

TEST(Take, DealsEventsToTheirBlocksInTimeOrder) {
    RenderJob job{.frames = 250, .transport = std::nullopt};
    job.blocks.sizes = {100, 60};
    // Deliberately out of order. The event at -5 is moved to frame 0, the one at 250 is dropped
    // because the take ends there, and the three at 120 must keep their order in this list.
    job.events = {
        {120, NoteEvent{.key = 40}},
        {-5, NoteEvent{.key = 36}},
        {120, ParamEvent{.id = 7, .value = 1}},
        {99, NoteEvent{.key = 37}},
        {100, NoteEvent{.key = 38}},
        {250, NoteEvent{.key = 99}},
        {120, NoteEvent{.key = 41}},
        {249, ParamEvent{.id = 8, .value = 0}},
    };
    const std::vector<Seen> seen = cut(job);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].start, 0);
    EXPECT_EQ(seen[0].frames, 100u);
    EXPECT_EQ(seen[1].frames, 60u);
    EXPECT_EQ(seen[2].start, 160);
    EXPECT_EQ(seen[2].frames, 90u); // the list starts again, cut at the take's end
    using Events = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // Times count from the start of the block. Frame 99 is still in the first block, and frame 100
    // is time 0 of the second.
    EXPECT_EQ(seen[0].events, (Events{{0, 36}, {99, 37}}));
    // Frame 120 becomes 120 - 100 = 20 for all three events.
    EXPECT_EQ(seen[1].events, (Events{{0, 38}, {20, 40}, {20, 7}, {20, 41}}));
    // The third block starts at 160, so frame 249 becomes 89.
    EXPECT_EQ(seen[2].events, (Events{{89, 8}}));
    EXPECT_FALSE(seen[0].transport);
}

TEST(Take, AdvancesTheSongPositionWhilePlaying) {
    // 90 BPM at 48 kHz: a block of 16000 frames is a third of a second, half a beat.
    RenderJob job{.sampleRateHz = 48000, .frames = 64000};
    job.transport = TransportSettings{.tempoBpm = 90, .beatsPerBar = 3, .beatUnit = 4};
    job.startBeats = 2.5;
    job.blocks.sizes = {16000};
    job.events = {
        {24000, TransportSettings{.tempoBpm = 180, .beatsPerBar = 3, .beatUnit = 4}},
        {48000, TransportSettings{.tempoBpm = 180, .playing = false, .beatsPerBar = 3, .beatUnit = 4}}};
    const std::vector<Seen> seen = cut(job);
    ASSERT_EQ(seen.size(), 4u);

    // Twice as fast from frame 24000 (beat 3.25) on, stopped from frame 48000 (beat 4.75) on.
    const double expectedBeats[]{2.5, 3.0, 3.75, 4.75};
    const std::int64_t half = CLAP_BEATTIME_FACTOR / 2;
    for (std::size_t index = 0; index < seen.size(); ++index) {
        ASSERT_TRUE(seen[index].transport);
        const clap_event_transport& transport = *seen[index].transport;
        EXPECT_EQ(transport.song_pos_beats, toBeatTime(expectedBeats[index])) << index;
        // With three beats to the bar, beat 2.5 lies in bar 0, which starts at beat 0; the later
        // positions lie in bar 1, which starts at beat 3.
        EXPECT_EQ(transport.bar_start, expectedBeats[index] < 3 ? 0 : 3 * CLAP_BEATTIME_FACTOR) << index;
        EXPECT_EQ(transport.bar_number, expectedBeats[index] < 3 ? 0 : 1) << index;
        EXPECT_EQ(transport.tsig_num, 3);
        // Only the fourth block is stopped; the change at its first frame must already show in its
        // flags.
        EXPECT_EQ((transport.flags & CLAP_TRANSPORT_IS_PLAYING) != 0, index < 3) << index;
    }
    EXPECT_EQ(seen[0].transport->song_pos_beats, 5 * half);
    // At 90 BPM, 2.5 beats take about 1.67 s.
    EXPECT_EQ(seen[0].transport->song_pos_seconds, toSecTime(2.5 * 60 / 90));
    EXPECT_EQ(seen[0].transport->tempo, 90);
    EXPECT_EQ(seen[2].transport->tempo, 180);

    // The change inside the second block arrives as an event at its frame, with the position there; the
    // one at the fourth block's first frame is only in that block's transport.
    ASSERT_EQ(seen[1].events.size(), 1u);
    EXPECT_EQ(seen[1].events[0].first, 8000u);
    EXPECT_TRUE(seen[3].events.empty());
    // The recorded blocks keep only an event's time and id, so a second Take goes to the second
    // block again to read the whole transport event.
    Take take(job);
    TakeBlock block;
    ASSERT_TRUE(take.next(block) && take.next(block));
    const auto* change = block.events.as<clap_event_transport>(0, CLAP_EVENT_TRANSPORT);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->tempo, 180);
    EXPECT_EQ(change->song_pos_beats, toBeatTime(3.25));
}

TEST(Take, CutsAtRandomFromASeed) {
    RenderJob job{.frames = 10000};
    // With a seed, 64 is the upper limit of a block's size and no longer its fixed length.
    job.blocks = {.sizes = {64}, .randomSeed = 7};
    const std::vector<Seen> first = cut(job);
    std::int64_t total = 0;
    bool varied = false;
    for (const Seen& block : first) {
        // Each block must begin where the one before it ended, so the sizes add up to the whole
        // take without gaps or overlaps.
        EXPECT_EQ(block.start, total);
        EXPECT_GE(block.frames, 1u);
        EXPECT_LE(block.frames, 64u);
        varied = varied || block.frames != first[0].frames;
        total += block.frames;
    }
    EXPECT_EQ(total, 10000);
    EXPECT_TRUE(varied);
    // A new Take on the same job must draw the same sizes again, which makes a random cutting
    // repeatable.
    const std::vector<Seen> again = cut(job);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t index = 0; index < first.size(); ++index) {
        EXPECT_EQ(again[index].frames, first[index].frames);
    }
}

} // namespace
} // namespace testhost
