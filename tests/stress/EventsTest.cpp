// A rough host's events: note floods, wildcard and out-of-range notes, MIDI garbage, wild transports and
// every parameter at its ends and jumping. Output stays finite and the state still saves, loads and saves to
// the same bytes.

#include "tests/stress/HostRig.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace stress {
namespace {

// NaN and the infinities stand in the velocity, tempo and parameter tables below beside ordinary
// values, so a bad number arrives in the middle of normal playing.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A product loaded, activated at 48 kHz and processing, with a player on it. The player holds a
// reference to the instance, so it is declared last and destroyed first.
struct Session {
    std::unique_ptr<Loaded> loaded;
    std::unique_ptr<Player> player;

    Session(const Product& product, std::uint32_t maxFrames) : loaded(load(product)) {
        // The chain stops at the first step that fails and leaves player null, which is how
        // ready() learns of a failed load, activation or start alike.
        if (loaded && loaded->instance->activate(48000, 1, maxFrames) &&
            loaded->instance->startProcessing()) {
            player = std::make_unique<Player>(*loaded->instance, product, maxFrames);
            // Without the take, a long run costs no memory per frame; finiteness and the peak are
            // still tracked.
            player->keepTake(false);
        }
    }
    [[nodiscard]] bool ready() const { return player != nullptr; }
    // Call only after ready() has held: after a failed load, loaded is null and this would
    // dereference it.
    [[nodiscard]] testhost::Instance& instance() const { return *loaded->instance; }
};

// The player remembers the first bad frame of its whole life, so one check after many blocks
// covers them all. The frame in the message counts from the player's first block, not from the
// current one.
void expectFinite(const Session& session, const Product& product, const char* what) {
    EXPECT_TRUE(session.player->finite())
        << product.file << ", " << what << ": frame " << session.player->firstNonFinite().value_or(0);
}

TEST(RoughHost, NoteFloodsWildcardsAndMidiGarbagePlayFinite) {
    for (const Product& product : products) {
        Session session(product, 4096);
        ASSERT_TRUE(session.ready());
        // The fixed seed gives the same random sequence on each run, and each product starts it
        // afresh.
        std::mt19937 random(7);
        const double velocities[]{0, 1, 0.5, 2, -1, nan, inf, -inf, 1e-30};
        // MIDI keys run from 0 to 127 and -1 is CLAP's wildcard; 128, -2 and the two ends of the
        // 16-bit type are neither.
        const std::int16_t keys[]{0, 36, 60, 127, 128, -1, -2, 32767, -32768};
        for (int block = 0; block < 6; ++block) {
            // Three thousand events in one block, in time order, some past its end.
            testhost::EventList events;
            for (std::uint32_t n = 0; n < 3000; ++n) {
                // Multiplying first keeps the spacing of one and a half frames, where 4500 / 3000
                // alone would round to 1. Event 2730 falls on frame 4095, the block's last; event
                // 2731 gives 4096, the first past the end, and event 2999 gives 4498.
                const std::uint32_t time = n * 4500 / 3000;
                const std::int16_t key = keys[random() % std::size(keys)];
                const double velocity = velocities[random() % std::size(velocities)];
                // Draws 0 to 17 become channels -1 to 16: the wildcard, the sixteen real ones and
                // one too many. The cast to int comes before the subtraction, because an unsigned
                // 0 minus 1 would wrap.
                const auto channel = static_cast<std::int16_t>(static_cast<int>(random() % 18) - 1);
                const std::int16_t port = random() % 5 == 0 ? -1 : static_cast<std::int16_t>(random() % 2);
                // A third of the ids are the wildcard; the rest use the full 32 bits, so about
                // half of those are negative too.
                const std::int32_t noteId = random() % 3 == 0 ? -1 : static_cast<std::int32_t>(random());
                switch (random() % 4) {
                case 0:
                    events.noteOn(time, key, velocity, channel, noteId, port);
                    break;
                case 1:
                    events.noteOff(time, key, velocity, channel, noteId, port);
                    break;
                case 2:
                    events.noteOff(time, -1, 0, -1, -1, -1);
                    break; // every note
                default:
                    // Each cast keeps the low byte, so a status may lack its high bit and a data
                    // byte may have it set.
                    events.midi(time, static_cast<std::uint8_t>(random()),
                                static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                static_cast<std::uint16_t>(random() % 2));
                }
            }
            session.player->play(4096, &events);
        }
        // One more second without events, in blocks of 512 and a last one of 384, gives trouble
        // left behind by the flood time to reach the output.
        session.player->playFor(48000, 512);
        expectFinite(session, product, "note flood");
        expectStableState(session.instance(), product);
    }
}

TEST(RoughHost, WildTransportsPlayFinite) {
    const double tempos[]{0, -120, nan, inf, 1e-9, 1, 999, 1e9};
    // Beat times are 64-bit fixed point with 31 fractional bits: 1ll << 40 is beat 512, and -1 is
    // the smallest step before zero. The two limits overflow if anything is added on the wrong
    // side.
    const clap_beattime positions[]{0, -1, std::numeric_limits<clap_beattime>::max(),
                                    std::numeric_limits<clap_beattime>::min(), 1ll << 40};
    // Zeros in either place catch a division by the signature, and 65535 is the most its 16 bits
    // hold.
    const std::uint16_t signatures[][2]{{4, 4}, {0, 0}, {0, 4}, {4, 0}, {65535, 1000}, {7, 3}};
    for (const Product& product : products) {
        Session session(product, 1024);
        ASSERT_TRUE(session.ready());
        std::mt19937 random(11);
        testhost::EventList note;
        note.noteOn(0, 36, 1);
        for (int block = 0; block < 200; ++block) {
            clap_event_transport transport = playing(tempos[random() % std::size(tempos)], 0);
            // The flags are drawn apart from the values, so a transport may claim a tempo that is
            // NaN or leave out one that is fine.
            transport.flags = static_cast<std::uint32_t>(random()) & 0x1FF;
            transport.song_pos_beats = positions[random() % std::size(positions)];
            transport.bar_start = positions[random() % std::size(positions)];
            // The loop's end stays at the zero that playing() left, so a positive start lies
            // behind it.
            transport.loop_start_beats = positions[random() % std::size(positions)];
            transport.song_pos_seconds = positions[random() % std::size(positions)];
            const auto& signature = signatures[random() % std::size(signatures)];
            transport.tsig_num = signature[0];
            transport.tsig_denom = signature[1];
            // And a second transport in the middle of the block, sometimes none at all.
            testhost::EventList events;
            // The instrument needs notes to have something to sound; the effect gets its input
            // from the player.
            if (product.instrument && block % 8 == 0) {
                events.noteOn(0, 36, 1);
            }
            // The copy keeps the block's flags, signature and bar start; only tempo and song
            // position jump.
            clap_event_transport change = transport;
            change.tempo = tempos[random() % std::size(tempos)];
            change.song_pos_beats = positions[random() % std::size(positions)];
            // Pushed after the note at frame 0, so the list stays in time order wherever in 0 to
            // 1023 this lands.
            events.transport(static_cast<std::uint32_t>(random() % 1024), change);
            // On a null, Player hands over its own steady 150 bpm transport, so every fifth block
            // starts from ordinary values before the change event strikes.
            session.player->play(1024, &events, block % 5 == 0 ? nullptr : &transport);
        }
        expectFinite(session, product, "wild transports");
        expectStableState(session.instance(), product);
    }
}

/// Every parameter at both ends, one after the other, then all at once, then jumping between its ends and
/// anywhere at every block, by events inside the blocks and by the main thread's flush.
TEST(RoughHost, EveryParameterAtItsEndsAndJumpingPlaysFinite) {
    for (const Product& product : products) {
        Session session(product, 512);
        ASSERT_TRUE(session.ready());
        testhost::Instance& instance = session.instance();
        const std::vector<clap_param_info> params = instance.params();
        // An empty or cut-off parameter list would let the loops below pass without testing much.
        ASSERT_GT(params.size(), 100u);
        testhost::EventList note;
        note.noteOn(0, 36, 1);

        for (const clap_param_info& info : params) {
            for (const double value : {info.min_value, info.max_value}) {
                testhost::EventList events;
                events.noteOn(0, 36, 1);
                events.paramValue(0, info.id, value);
                session.player->play(256, &events);
                // A second block without events lets the new value work on the ringing note.
                session.player->play(256);
            }
            testhost::EventList back;
            back.paramValue(0, info.id, info.default_value);
            // Back to the default by a flush, which renders no audio, so that the next parameter
            // is tried alone.
            instance.flushParams(back);
            // Checked inside the loop so the message names the parameter. The player never forgets
            // a bad frame, so going on would blame each later parameter as well.
            if (!session.player->finite()) {
                ADD_FAILURE() << product.file << ": " << info.name << " at an end";
                break;
            }
        }

        // No reset is needed between the two rounds, since each sets the whole list at frame 0.
        for (const bool top : {false, true}) {
            testhost::EventList all;
            for (const clap_param_info& info : params) {
                all.paramValue(0, info.id, top ? info.max_value : info.min_value);
            }
            session.player->play(512, &all);
            for (int block = 0; block < 40; ++block) {
                session.player->play(512, block % 8 == 0 ? &note : nullptr);
            }
            expectFinite(session, product, top ? "all at their tops" : "all at their bottoms");
        }

        std::mt19937 random(3);
        // A NaN compares false with both bounds, so a plain clamp lets it through; the huge finite
        // values test the clamp itself.
        const double beyond[]{nan, inf, -inf, 1e300, -1e300};
        for (int block = 0; block < 120; ++block) {
            testhost::EventList events;
            if (block % 6 == 0) {
                events.noteOn(0, 36, 1);
            }
            for (const clap_param_info& info : params) {
                // About one parameter in four moves in each block.
                if (random() % 4 != 0) {
                    continue;
                }
                const auto time = static_cast<std::uint32_t>(random() % 512);
                double value = 0;
                switch (random() % 4) {
                case 0:
                    value = info.min_value;
                    break;
                case 1:
                    value = info.max_value;
                    break;
                case 2:
                    value = beyond[random() % std::size(beyond)];
                    break;
                default:
                    // The draw lies from 0 up to 1, so a range of -12 to 12 with a draw of 0.25
                    // gives -6.
                    value = info.min_value +
                            (info.max_value - info.min_value) * std::uniform_real_distribution<>()(random);
                }
                events.paramValue(time, info.id, value);
            }
            // Events must come in time order.
            testhost::EventList sorted;
            // One pass per frame of the block picks out that frame's events in the order they were
            // pushed, so the note, pushed first at frame 0, still leads.
            for (std::uint32_t time = 0; time < 512; ++time) {
                for (std::size_t i = 0; i < events.size(); ++i) {
                    if (events[i].time == time) {
                        sorted.push(events[i]);
                    }
                }
            }
            session.player->play(512, &sorted);
            if (block % 10 == 0) {
                testhost::EventList flush;
                flush.paramValue(0, params[random() % params.size()].id,
                                 beyond[random() % std::size(beyond)]);
                instance.flushParams(flush);
            }
        }
        expectFinite(session, product, "jumping parameters");
        // The state is saved after NaN and infinities were sent as values, and must still come
        // back byte for byte.
        expectStableState(instance, product);
    }
}

} // namespace
} // namespace stress
