/*
 * These tests hand hand-built CLAP process blocks to a test product's dispatchProcess and check
 * how each block is cut into pieces. Each test fills an event list, runs it through the fixture,
 * then reads the pieces the product recorded: their lengths, notes, level and transport. Others
 * look at the parameter store, the events sent back to the host, the output samples or the host's
 * call log. Edits made through setParam or the gesture calls before a run come out in that run's
 * output list, so the order of edit and run matters.
 */
#include "TestProduct.h"

#include <gtest/gtest.h>

namespace kit::testing {
namespace {

// The host comes first because both products take its pointer when they are built, and members are
// destroyed in reverse order, so it outlives them.
struct Dispatch : ::testing::Test {
    TestHost host;
    TestProduct instrument{host.get(), PluginKind::Instrument};
    TestProduct effect{host.get(), PluginKind::EffectWithNotes, true};

    // Without an output list the block's out_events is null, so tests that expect edits to reach
    // the host must pass one.
    void run(TestProduct& product, Block& block, EventList& events, OutputList* out = nullptr) {
        block.process.in_events = events.get();
        block.process.out_events = out != nullptr ? &out->record : nullptr;
        product.dispatchProcess(&block.process);
    }
};

// The cuts fall at 100 (a value) and 150 (a gesture, though it carries no value), which gives 100
// + 50 + 106 = 256 frames. The notes at 10 and 200 cut nothing and land inside their pieces. Level
// is still -6 in the first piece, since a value counts only from its own frame on.
TEST_F(Dispatch, CutsPiecesAtParameterEventsOnly) {
    Block block(256);
    EventList events;
    events.note(10, true, 36);
    events.paramValue(100, Level, 0);
    events.note(200, true, 38);
    clap_event_param_gesture gesture{};
    gesture.header = {sizeof gesture, 150, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_BEGIN, 0};
    gesture.param_id = Level;
    events.add(gesture);
    run(instrument, block, events);

    ASSERT_EQ(instrument.pieces.size(), 3u);
    EXPECT_EQ(instrument.pieces[0].frames, 100u);
    EXPECT_EQ(instrument.pieces[0].level, -6);
    EXPECT_EQ(instrument.pieces[1].frames, 50u);
    EXPECT_EQ(instrument.pieces[1].level, 0);
    EXPECT_EQ(instrument.pieces[2].frames, 106u);
    ASSERT_EQ(instrument.pieces[0].notes.size(), 1u);
    EXPECT_EQ(instrument.pieces[0].notes[0].time, 10u);
    ASSERT_EQ(instrument.pieces[2].notes.size(), 1u);
    EXPECT_EQ(instrument.pieces[2].notes[0].time, 50u); // 200, relative to the piece at 150
    EXPECT_TRUE(instrument.pieces[0].flushToZero);
    // The mask holds the SSE control register's flush-to-zero bit (0x8000) and denormals-are-zero
    // bit (0x0040); both must be clear again once dispatch returns.
    EXPECT_EQ(_mm_getcsr() & 0x8040u, 0u) << "the caller's floating-point mode comes back";
}

TEST_F(Dispatch, SortsNotesKeepingTheHostsOrderForEqualTimes) {
    Block block(256);
    EventList events;
    events.note(300, true, 60); // beyond the block: queued at its last frame
    events.note(20, true, 61);
    events.midi(20, 0x93, 62, 0);           // MIDI note-on at velocity 0 is a note-off
    events.note(5, true, 63, 0.5, -1);      // port -1 is the note port too
    events.midi(7, 0x90, 64, 100, 1);       // MIDI on another port is not ours
    events.note(8, true, 65, std::nan("")); // NaN velocity counts as 0
    run(instrument, block, events);

    ASSERT_EQ(instrument.pieces.size(), 1u);
    const std::vector<NoteEvent>& notes = instrument.pieces[0].notes;
    ASSERT_EQ(notes.size(), 5u);
    // Keys 61 and 62 share frame 20 and keep the order they were added in, so the sort has to be
    // stable. Key 60, asked for at 300, is held to frame 255, and key 64 is missing because of its
    // port.
    const std::int16_t keys[]{63, 65, 61, 62, 60};
    const std::uint32_t times[]{5, 8, 20, 20, 255};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].key, keys[i]);
        EXPECT_EQ(notes[i].time, times[i]);
    }
    EXPECT_FALSE(notes[3].on);
    // The channel is the low half of the status byte 0x93, and a MIDI message has no note id,
    // hence -1.
    EXPECT_EQ(notes[3].channel, 3);
    EXPECT_EQ(notes[3].noteId, -1);
    EXPECT_EQ(notes[1].velocity, 0.0f);
}

TEST_F(Dispatch, TransportEventStartsAPieceAtItsOwnPosition) {
    Block block(128);
    clap_event_transport transport{};
    transport.header = {sizeof transport, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                      CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
    transport.tempo = 150;
    // CLAP keeps beat positions in fixed point with 31 fractional bits, so 8 shifted left by 31 is
    // beat 8.
    transport.song_pos_beats = 8ll << 31;
    transport.tsig_num = 3;
    transport.tsig_denom = 4;
    block.process.transport = &transport;
    clap_event_transport later = transport;
    later.header.time = 64;
    later.song_pos_beats = 16ll << 31;
    later.tempo = std::numeric_limits<double>::infinity(); // not a tempo: the default stands
    EventList events;
    events.add(later);
    run(instrument, block, events);

    ASSERT_EQ(instrument.pieces.size(), 2u);
    EXPECT_TRUE(instrument.pieces[0].transport.playing);
    EXPECT_EQ(instrument.pieces[0].transport.tempo, 150);
    EXPECT_EQ(instrument.pieces[0].transport.songPosition, 8);
    EXPECT_EQ(instrument.pieces[0].transport.numerator, 3);
    // The second piece takes the event's own beat 16 and does not count on from beat 8.
    EXPECT_EQ(instrument.pieces[1].transport.songPosition, 16);
    EXPECT_EQ(instrument.pieces[1].transport.tempo, 120);
}

TEST_F(Dispatch, SongPositionAdvancesWithinABlockWhilePlaying) {
    Block block(96);
    clap_event_transport transport{};
    transport.flags =
        CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_IS_PLAYING;
    transport.tempo = 120;
    block.process.transport = &transport;
    EventList events;
    events.paramValue(48, Level, 0);
    instrument.activatedAt.clear();
    run(instrument, block, events);
    ASSERT_EQ(instrument.pieces.size(), 2u);
    // The second piece starts 48 frames in: at 120 beats a minute and 48000 Hz that is 0.002 beats
    // past the start at 0.
    EXPECT_DOUBLE_EQ(instrument.pieces[1].transport.songPosition, 48.0 * 120 / (60 * 48000));
}

// With no frames there is no piece to run, yet both host values are applied, even the one stamped
// 40. Only the product's own Power edit goes out; the host's values are not echoed.
TEST_F(Dispatch, EmptyBlockAppliesValuesAndSendsEdits) {
    Block block(0);
    EventList events;
    events.paramValue(0, Level, -12);
    events.paramValue(40, Shape, 2);
    effect.setParam(Power, 0);
    OutputList out;
    run(effect, block, events, &out);
    EXPECT_TRUE(effect.pieces.empty());
    EXPECT_EQ(effect.params().value(Level), -12);
    EXPECT_EQ(effect.params().value(Shape), 2);
    ASSERT_EQ(out.events.size(), 1u);
    const auto& value = reinterpret_cast<const clap_event_param_value&>(out.at(0));
    // Fixed sizes here and for the gesture below pin the record layout that the host reads.
    EXPECT_EQ(value.header.size, 56u);
    EXPECT_EQ(value.param_id, Power);
    EXPECT_EQ(value.value, 0);
    EXPECT_EQ(value.note_id, -1);
}

TEST_F(Dispatch, QueuesKeepTheirOldestEntriesWhenFull) {
    // 600 edits into a queue of 512 slots: the gesture's begin and the first 510 values wait, the rest is
    // dropped, yet every push asks the host for a flush.
    host.log.calls.clear();
    effect.beginGesture(Delay);
    for (int i = 1; i <= 600; ++i) {
        effect.setParam(Delay, i);
    }
    effect.endGesture(Delay);
    // One request for the begin, 600 for the values and one for the end, so dropped pushes count
    // too.
    EXPECT_EQ(std::count(host.log.calls.begin(), host.log.calls.end(), "request_flush"), 602);

    // 1100 notes into a queue of 1024: the first 1024 in the host's order stay.
    Block block(64);
    EventList events;
    for (int i = 0; i < 1100; ++i) {
        // Times wrap every 64 notes, so the list is not in time order and the limit has to apply
        // before the sort. Note 1023 is the last one kept; its time is 63, the block's last frame,
        // so it also sorts last, with key 127.
        events.note(static_cast<std::uint32_t>(i % 64), true, static_cast<std::int16_t>(i % 128));
    }
    OutputList out;
    run(effect, block, events, &out);

    // The begin and 510 values make 511, and the gesture's end is among the dropped entries. The
    // begin sits at index 0, so value n is at index n.
    ASSERT_EQ(out.events.size(), 511u);
    const auto& begin = reinterpret_cast<const clap_event_param_gesture&>(out.at(0));
    EXPECT_EQ(begin.header.size, 20u);
    EXPECT_EQ(begin.header.type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(begin.param_id, Delay);
    EXPECT_EQ(reinterpret_cast<const clap_event_param_value&>(out.at(510)).value, 510);
    EXPECT_EQ(effect.params().value(Delay), 600) << "the store holds the newest value all the same";
    ASSERT_EQ(effect.pieces.size(), 1u);
    EXPECT_EQ(effect.pieces[0].notes.size(), 1024u);
    EXPECT_EQ(effect.pieces[0].notes.back().key, 1023 % 128);

    // Drained, the queue takes edits again.
    effect.setParam(Delay, 7);
    OutputList again;
    Block next(8);
    EventList none;
    run(effect, next, none, &again);
    ASSERT_EQ(again.events.size(), 1u);
    EXPECT_EQ(reinterpret_cast<const clap_event_param_value&>(again.at(0)).value, 7);
}

TEST_F(Dispatch, ValuesAfterTheBlockLandAfterItsLastPiece) {
    Block block(64);
    EventList events;
    // Frame 64 is one past the last frame, 63, so the value does not cut the block: the piece runs
    // whole at -6 and the store changes afterwards.
    events.paramValue(64, Level, 3);
    run(effect, block, events);
    ASSERT_EQ(effect.pieces.size(), 1u);
    EXPECT_EQ(effect.pieces[0].level, -6);
    EXPECT_EQ(effect.params().value(Level), 3);
}

TEST_F(Dispatch, EffectWithoutNotePortHearsNoNotes) {
    TestProduct plain(host.get(), PluginKind::Effect);
    Block block(32);
    EventList events;
    events.note(3, true, 36);
    run(plain, block, events);
    ASSERT_EQ(plain.pieces.size(), 1u);
    EXPECT_TRUE(plain.pieces[0].notes.empty());
    EXPECT_FALSE(plain.pieces[0].hadSidechain);
    EXPECT_EQ(block.outLeft[0], 1.5f) << "the effect reads its input";
}

TEST_F(Dispatch, SidechainReachesTheEffect) {
    Block block(16);
    EventList events;
    run(effect, block, events);
    ASSERT_EQ(effect.pieces.size(), 1u);
    EXPECT_TRUE(effect.pieces[0].hadSidechain);
}

TEST_F(Dispatch, MonoBlocksAreNotProcessed) {
    // One output channel and no input: the product must not run, but the output still has to be
    // written.
    Block monoOut(16, 1);
    monoOut.process.audio_inputs_count = 0;
    EventList events;
    run(instrument, monoOut, events);
    EXPECT_TRUE(instrument.pieces.empty());
    EXPECT_EQ(monoOut.outLeft[3], 0.0f) << "an output without input is silenced";

    Block monoIn(16, 2, 1);
    run(effect, monoIn, events);
    EXPECT_TRUE(effect.pieces.empty());
    EXPECT_EQ(monoIn.outLeft[3], 0.5f) << "input channel 0 passes to output channel 0";
    // The input has no channel 1 to pass on, so the right output is silenced.
    EXPECT_EQ(monoIn.outRight[3], 0.0f);
}

TEST_F(Dispatch, AsksForOneRestartWhenTheLatencyChanges) {
    const clap_plugin* record = effect.clapPlugin();
    // Activating before the change gives the latency a starting point; three blocks then see the
    // same new value, and only one request may result.
    record->activate(record, 44100, 1, 512);
    effect.params().setValue(Delay, 64);
    for (int i = 0; i < 3; ++i) {
        Block block(8);
        EventList events;
        run(effect, block, events);
    }
    EXPECT_EQ(std::count(host.log.calls.begin(), host.log.calls.end(), "request_restart"), 1);
    record->activate(record, 44100, 1, 512);
    const auto* latency =
        static_cast<const clap_plugin_latency*>(record->get_extension(record, CLAP_EXT_LATENCY));
    // The new latency is read after the second activation, the step that the restart request asks
    // the host for.
    EXPECT_EQ(latency->get(record), 64u);
}

} // namespace
} // namespace kit::testing
