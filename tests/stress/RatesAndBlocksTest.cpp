// A rough host's rates and blocks: any rate from 1 kHz to 768 kHz, fractional ones too, blocks of 0 to
// 16384 frames and in-place buffers. Output stays finite and the cutting changes nothing.

#include "kit/FileData.h"
#include "tests/stress/HostRig.h"
#include "tools/host/WavFile.h"

#include <gtest/gtest.h>

namespace stress {
namespace {

/// A note-on at the start of every `every`-th block, so that the instrument keeps playing.
testhost::EventList kickNote() {
    // The list holds a single note-on at frame 0; each test picks the blocks that get it, so the
    // same list can be handed out again and again.
    testhost::EventList events;
    events.noteOn(0, 36, 1);
    return events;
}

/// The instrument's halves playing a sample beside the synth: a state with a 44.1 kHz WAV in both slots.
std::vector<std::uint8_t> withSamples(testhost::Instance& instance) {
    // A tenth of a second at 44.1 kHz: six cycles of 60 Hz, faded to about 0.14 at the end.
    testhost::Stereo kick(4410);
    for (std::size_t i = 0; i < kick.frames(); ++i) {
        const double t = static_cast<double>(i) / 44100;
        kick.left[i] = static_cast<float>(std::exp(-t * 20) * std::sin(2 * std::numbers::pi * 60 * t));
        // The right channel is the left one inverted, so the two differ and would cancel to
        // silence if summed to mono.
        kick.right[i] = -kick.left[i];
    }
    const kit::FileData file{.name = "kick.wav", .bytes = testhost::floatWavBytes(kick, 44100)};
    // value() throws when the save failed, so no state is built from nothing.
    const std::vector<std::uint8_t> saved = instance.saveState().value();
    std::string state(saved.begin(), saved.end());
    // The state is text with one key=value per line. The new lines go at the end, which relies on
    // the saved text ending in a newline; otherwise the first key would run into the last saved
    // line.
    state += "main_source=2\noffbeat_source=1\n";
    state +=
        "text.sample.main=" + kit::fileToText(file) + "\ntext.sample.offbeat=" + kit::fileToText(file) + "\n";
    return {state.begin(), state.end()};
}

TEST(RoughHost, EveryRateFromOneKilohertzTo768PlaysFinite) {
    const double rates[]{1000,  4000.5, 8000,   11025,  22050,  44100,  47999.99, 48000,
                         88200, 96000,  176400, 192000, 352800, 384000, 705600,   768000};
    for (const Product& product : products) {
        for (const double rate : rates) {
            auto loaded = load(product);
            ASSERT_TRUE(loaded);
            testhost::Instance& instance = *loaded->instance;
            if (product.instrument) {
                // Loaded before activation, so the 44.1 kHz samples are already in place when the
                // instance learns the host's rate.
                ASSERT_TRUE(instance.loadState(withSamples(instance)));
            }
            ASSERT_TRUE(instance.activate(rate, 1, 1024));
            ASSERT_TRUE(instance.startProcessing());
            Player player(instance, product, 1024);
            player.keepTake(false);
            // Past the latency, which grows with the rate, and at least a dozen blocks.
            const testhost::EventList note = kickNote();
            // The division rounds down and the eight blocks more than make up for it, leaving over
            // 7168 frames after the latency. No latency gives 8, raised to 12; a latency of 10240
            // frames gives 18.
            const std::uint32_t blocks = std::max(12u, instance.latencyFrames().value_or(0) / 1024 + 8);
            for (std::uint32_t block = 0; block < blocks; ++block) {
                player.play(1024, product.instrument && block % 4 == 0 ? &note : nullptr);
            }
            EXPECT_TRUE(player.finite())
                << product.file << " at " << rate << " Hz, frame " << player.firstNonFinite().value_or(0);
            // Silence is finite too, so the check above would pass a dead product; the upper bound
            // catches output that has blown up without reaching infinity.
            EXPECT_GT(player.peak(), 0.01f) << product.file << " is silent at " << rate << " Hz";
            EXPECT_LT(player.peak(), 4.0f) << product.file << " at " << rate << " Hz";
            const auto latency = instance.latencyFrames();
            ASSERT_TRUE(latency);
            // The cast drops the fraction: at 4000.5 Hz the latency must stay below 4000 frames.
            EXPECT_LT(*latency, static_cast<std::uint32_t>(rate)) << "under a second at " << rate << " Hz";
            expectStableState(instance, product);
        }
    }
}

TEST(RoughHost, ReactivatesAtAnotherRateAndSoundsTheSameAsAFreshInstance) {
    for (const Product& product : products) {
        auto moved = load(product);
        auto fresh = load(product);
        ASSERT_TRUE(moved && fresh);
        ASSERT_TRUE(moved->instance->activate(768000, 1, 512));
        ASSERT_TRUE(moved->instance->startProcessing());
        // Sixteen blocks at 768 kHz fill the instance with state from another rate before it is
        // deactivated; whatever survives that would show in the comparison below.
        Player(*moved->instance, product, 512).playFor(8192, 512);
        moved->instance->deactivate();

        std::vector<testhost::Stereo> takes;
        // Both instances get the same run, each with a new Player that starts at position 0, so
        // transport, input and notes match frame for frame. The moved one's take comes first.
        for (Loaded* loaded : {moved.get(), fresh.get()}) {
            ASSERT_TRUE(loaded->instance->activate(44100, 1, 512));
            ASSERT_TRUE(loaded->instance->startProcessing());
            Player player(*loaded->instance, product, 512);
            const testhost::EventList note = kickNote();
            for (int block = 0; block < 40; ++block) {
                player.play(512, product.instrument && block % 20 == 0 ? &note : nullptr);
            }
            // take() returns a reference into the player, which dies at the end of this pass, so
            // the copy is needed.
            takes.push_back(player.take());
        }
        for (std::size_t i = 0; i < takes[0].frames(); ++i) {
            // The tolerance leaves room for rounding in the last bits of a float, not for an
            // audible difference.
            ASSERT_NEAR(takes[0].left[i], takes[1].left[i], 1e-5) << product.file << " frame " << i;
        }
    }
}

TEST(RoughHost, BlocksOfZeroToSixteenThousandFramesChangeNothing) {
    // A cutting with every edge a host may pick, against steady 256-frame blocks.
    const std::uint32_t sizes[]{0,     1,   2,   31,    32,   33,   0,    63,   64,   65,
                                127,   128, 129, 500,   1023, 1024, 1025, 4095, 4096, 4097,
                                16384, 0,   7,   16383, 3,    8191, 8192, 8193};
    // Both runs must cover the same frames. The sizes add up to 73888, which the steady run plays
    // as 288 blocks of 256 and a last one of 160.
    std::uint64_t total = 0;
    for (const std::uint32_t size : sizes) {
        total += size;
    }
    for (const Product& product : products) {
        std::vector<testhost::Stereo> takes;
        for (const bool rough : {false, true}) {
            auto loaded = load(product);
            ASSERT_TRUE(loaded);
            // The minimum is 0 here, not 1 as in the other tests, because the rough cutting hands
            // out empty blocks; the maximum is its largest size.
            ASSERT_TRUE(loaded->instance->activate(48000, 0, 16384));
            ASSERT_TRUE(loaded->instance->startProcessing());
            Player player(*loaded->instance, product, 16384);
            const testhost::EventList note = kickNote();
            if (rough) {
                bool first = true;
                for (const std::uint32_t size : sizes) {
                    // The note goes with the first block that has a frame to carry it.
                    const bool withNote = product.instrument && first && size > 0;
                    // The leading empty block leaves this true, so the note goes with the
                    // one-frame block after it. That is still position 0, where the steady run
                    // puts its note.
                    first = first && !withNote;
                    // An empty block must report that it goes on, just as a full one does.
                    EXPECT_EQ(player.play(size, withNote ? &note : nullptr), CLAP_PROCESS_CONTINUE);
                }
            } else {
                for (std::uint64_t done = 0; done < total; done += 256) {
                    const auto size = static_cast<std::uint32_t>(std::min<std::uint64_t>(256, total - done));
                    player.play(size, product.instrument && done == 0 ? &note : nullptr);
                }
            }
            EXPECT_TRUE(player.finite()) << product.file;
            takes.push_back(player.take());
        }
        // The lengths must agree before the loop, which indexes both takes by the first one's
        // count.
        ASSERT_EQ(takes[0].frames(), takes[1].frames());
        for (std::size_t i = 0; i < takes[0].frames(); ++i) {
            ASSERT_NEAR(takes[0].left[i], takes[1].left[i], 1e-5) << product.file << " frame " << i;
            ASSERT_NEAR(takes[0].right[i], takes[1].right[i], 1e-5) << product.file << " frame " << i;
        }
    }
}

TEST(RoughHost, TheEffectInPlaceSoundsAsWithItsOwnBuffers) {
    std::vector<testhost::Stereo> takes;
    for (const bool inPlace : {false, true}) {
        auto loaded = load(effect);
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(loaded->instance->activate(48000, 1, 4096));
        ASSERT_TRUE(loaded->instance->startProcessing());
        Player player(*loaded->instance, effect, 4096);
        // From a single frame to the full 4096, the same sizes in both runs, so the kick in the
        // input falls on the same frames.
        for (const std::uint32_t size : {1u, 100u, 4096u, 33u, 2000u, 4096u, 512u}) {
            if (inPlace) {
                // The output overwrites the input here; the player copies it out and writes fresh
                // input before the next block, so nothing feeds back.
                player.playInPlace(size);
            } else {
                player.play(size);
            }
        }
        EXPECT_TRUE(player.finite());
        takes.push_back(player.take());
    }
    for (std::size_t i = 0; i < takes[0].frames(); ++i) {
        // A product that wrote a channel before it had finished reading it would differ here,
        // since its own output would have replaced the input.
        ASSERT_NEAR(takes[0].left[i], takes[1].left[i], 1e-5) << "frame " << i;
    }
}

} // namespace
} // namespace stress
