// A rough host's ports: mono, missing, null and extra channels. A layout that is not stereo is passed through
// (or silenced where there is no source) without reaching the product; the next proper block plays on.

#include "tests/stress/HostRig.h"

#include <gtest/gtest.h>

namespace stress {
namespace {

struct Buffers {
    std::vector<std::vector<float>> channels;

    Buffers(std::size_t count, std::uint32_t frames, float first) {
        for (std::size_t c = 0; c < count; ++c) {
            channels.emplace_back(frames);
            for (std::uint32_t i = 0; i < frames; ++i) {
                channels[c][i] = first + 0.001f * static_cast<float>(c * 1000 + i % 997);
            }
        }
    }
    [[nodiscard]] std::vector<float*> pointers() {
        std::vector<float*> out;
        out.reserve(channels.size());
        for (std::vector<float>& channel : channels) {
            out.push_back(channel.data());
        }
        return out;
    }
};

constexpr std::uint32_t frames = 300;
constexpr float marker = 7; // outputs start at this, so a written zero shows

/// Plays the instance on, past its latency, in proper blocks: the product must still be there.
void expectPlaysOn(testhost::Instance& instance, const Product& product) {
    Player player(instance, product, 512);
    testhost::EventList note;
    note.noteOn(0, 36, 1);
    player.play(512, product.instrument ? &note : nullptr);
    player.playFor(instance.latencyFrames().value_or(0) + 1024, 512);
    EXPECT_TRUE(player.finite()) << product.file;
    EXPECT_GT(player.peak(), 0.001f) << product.file;
}

TEST(RoughHost, TheEffectPassesThroughEveryLayoutThatIsNotStereo) {
    struct Case {
        const char* what;
        std::size_t inputChannels; // of the main input port; 0: no input port at all
        std::size_t outputChannels;
    };
    const Case cases[]{{"mono", 1, 1},          {"stereo in, mono out", 2, 1}, {"mono in, stereo out", 1, 2},
                       {"no input port", 0, 2}, {"three channels", 3, 3},      {"no output channel", 2, 0}};
    auto loaded = load(effect);
    ASSERT_TRUE(loaded);
    testhost::Instance& instance = *loaded->instance;
    ASSERT_TRUE(instance.activate(48000, 1, 512));
    ASSERT_TRUE(instance.startProcessing());
    for (const Case& c : cases) {
        Buffers in(c.inputChannels, frames, 0.25f);
        Buffers out(c.outputChannels, frames, marker);
        testhost::ProcessBlock block{.frames = frames};
        if (c.inputChannels > 0) {
            block.inputs = {in.pointers()};
        }
        block.outputs = {out.pointers()};
        EXPECT_EQ(instance.process(block), CLAP_PROCESS_CONTINUE) << c.what;
        for (std::size_t channel = 0; channel < c.outputChannels; ++channel) {
            for (std::uint32_t i = 0; i < frames; ++i) {
                const float expected = channel < c.inputChannels ? in.channels[channel][i] : 0.0f;
                ASSERT_EQ(out.channels[channel][i], expected)
                    << c.what << ", channel " << channel << " frame " << i;
            }
        }
        expectPlaysOn(instance, effect);
    }
}

TEST(RoughHost, NullChannelsAndPortsAreSkipped) {
    for (const Product& product : products) {
        auto loaded = load(product);
        ASSERT_TRUE(loaded);
        testhost::Instance& instance = *loaded->instance;
        ASSERT_TRUE(instance.activate(48000, 1, 512));
        ASSERT_TRUE(instance.startProcessing());

        Buffers in(2, frames, 0.5f);
        Buffers out(2, frames, marker);
        // A null left output: the block is not stereo; the right output still gets its input, or silence.
        testhost::ProcessBlock block{.frames = frames};
        if (!product.instrument) {
            block.inputs = {in.pointers()};
        }
        block.outputs = {{nullptr, out.channels[1].data()}};
        EXPECT_EQ(instance.process(block), CLAP_PROCESS_CONTINUE) << product.file;
        for (std::uint32_t i = 0; i < frames; ++i) {
            ASSERT_EQ(out.channels[1][i], product.instrument ? 0.0f : in.channels[1][i]) << product.file;
        }
        // A null input channel for the effect, a sidechain without buffers: skipped, never read.
        Buffers side(1, frames, 0.1f);
        testhost::ProcessBlock odd{.frames = frames};
        odd.inputs = {{in.channels[0].data(), nullptr}, {nullptr}};
        odd.outputs = {out.pointers()};
        EXPECT_EQ(instance.process(odd), CLAP_PROCESS_CONTINUE) << product.file;
        // A mono sidechain beside a stereo input plays through the chain.
        testhost::ProcessBlock mono{.frames = frames};
        mono.inputs = {in.pointers(), side.pointers()};
        mono.outputs = {out.pointers()};
        EXPECT_EQ(instance.process(mono), CLAP_PROCESS_CONTINUE) << product.file;
        for (const std::vector<float>& channel : out.channels) {
            for (const float sample : channel) {
                ASSERT_TRUE(std::isfinite(sample)) << product.file;
            }
        }
        expectPlaysOn(instance, product);
    }
}

TEST(RoughHost, TheInstrumentSilencesAMonoOutputAndIgnoresInputs) {
    auto loaded = load(instrument);
    ASSERT_TRUE(loaded);
    testhost::Instance& instance = *loaded->instance;
    ASSERT_TRUE(instance.activate(48000, 1, 512));
    ASSERT_TRUE(instance.startProcessing());
    testhost::EventList note;
    note.noteOn(0, 36, 1);

    Buffers mono(1, frames, marker);
    testhost::ProcessBlock block{.frames = frames, .events = &note};
    block.outputs = {mono.pointers()};
    EXPECT_EQ(instance.process(block), CLAP_PROCESS_CONTINUE);
    for (const float sample : mono.channels[0]) {
        ASSERT_EQ(sample, 0.0f);
    }
    // A host that hands the instrument an input anyway: it still plays, from its own notes.
    Buffers in(2, frames, 0.9f);
    Buffers out(2, frames, marker);
    testhost::ProcessBlock withInput{.frames = frames, .events = &note};
    withInput.inputs = {in.pointers()};
    withInput.outputs = {out.pointers()};
    EXPECT_EQ(instance.process(withInput), CLAP_PROCESS_CONTINUE);
    float peak = 0;
    for (const std::vector<float>& channel : out.channels) {
        for (const float sample : channel) {
            ASSERT_TRUE(std::isfinite(sample));
            peak = std::max(peak, std::abs(sample));
        }
    }
    EXPECT_LT(peak, marker) << "the output was written";
    expectPlaysOn(instance, instrument);
}

} // namespace
} // namespace stress
