// The host against the fixture module, which it reaches only through the module's entry.

#include "tests/host/ModulePath.h"
#include "tools/host/Host.h"
#include "tools/host/Instance.h"
#include "tools/host/Module.h"
#include "tools/host/Render.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace testhost {
namespace {

// Instance::create looks the plug-in up by this id, so it has to match the one the module
// declares.
constexpr const char* fixtureId = "com.zentu.fixture";
// The fixture's parameter ids.
constexpr clap_id gainId = 0;
constexpr clap_id sideGainId = 1;
constexpr clap_id modeId = 2;

// GoogleTest builds a new object of this class for each test, so each one loads the module for
// itself. Instances are locals of the test bodies and are therefore destroyed before the module
// member they were created from.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use module
        // without checking it.
        auto loaded = Module::load(moduleBesideTests("zentu-fixture.clap"));
        ASSERT_TRUE(loaded) << loaded.error();
        module = std::move(*loaded);
    }

    // Gives null after a failed creation, with the failure recorded. ASSERT macros can't be used
    // in a function that returns a value, so each caller asserts the result itself. The host is
    // passed by reference and is declared before the instance in the tests, so it is destroyed
    // after it.
    std::unique_ptr<Instance> make(Host& host) {
        auto instance = Instance::create(*module, host, fixtureId);
        EXPECT_TRUE(instance) << instance.error();
        return instance ? std::move(*instance) : nullptr;
    }

    std::unique_ptr<Module> module;
};

TEST_F(Fixture, LivesThroughItsCycleWithItsPorts) {
    Host host;
    {
        // The inner scope ends the instance's life while the host lives on, which the last check
        // of this test needs.
        auto instance = make(host);
        ASSERT_TRUE(instance);
        const auto inputs = instance->audioPorts(true);
        const auto outputs = instance->audioPorts(false);
        ASSERT_EQ(inputs.size(), 2u);
        ASSERT_EQ(outputs.size(), 1u);
        EXPECT_EQ(inputs[0].channel_count, 2u);
        EXPECT_NE(inputs[0].flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        EXPECT_EQ(inputs[1].channel_count, 2u);
        EXPECT_EQ(inputs[1].flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        EXPECT_EQ(outputs[0].channel_count, 2u);
        const auto notes = instance->notePorts(true);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].supported_dialects & CLAP_NOTE_DIALECT_CLAP, 0u);
        EXPECT_TRUE(instance->notePorts(false).empty());

        // Processing may start only between activation and deactivation, so the same call fails
        // here and succeeds after activate.
        EXPECT_FALSE(instance->startProcessing()); // not active yet
        ASSERT_TRUE(instance->activate(48000, 1, 256));
        // Counted from the host's creation, so making and activating the instance together report
        // the latency once.
        EXPECT_EQ(host.countOf("latency.changed"), 1u);
        EXPECT_EQ(instance->latencyFrames(), 0u);
        ASSERT_TRUE(instance->startProcessing());

        // In place, at unity gain: what goes in comes out.
        std::vector<float> left(256), right(256), side(256, 0.0f);
        for (std::size_t i = 0; i < left.size(); ++i) {
            left[i] = static_cast<float>(i) / 256.0f;
            right[i] = -left[i];
        }
        // Copied first, because processing in place overwrites left.
        const std::vector<float> original = left;
        // The main input and the output share the same buffers, and the silent sidechain uses one
        // buffer for both channels.
        ProcessBlock block{.frames = 256,
                           .inputs = {{left.data(), right.data()}, {side.data(), side.data()}},
                           .outputs = {{left.data(), right.data()}}};
        EXPECT_NE(instance->process(block), CLAP_PROCESS_ERROR);
        // Exact equality is fair: the samples are multiples of 1/256, which floats hold exactly,
        // the gain is 1 and the sidechain adds 0.
        EXPECT_EQ(left, original);
        // One frame more than activate allowed and than the buffers hold, so the call has to be
        // refused before samples are touched.
        block.frames = 257;
        EXPECT_EQ(instance->process(block), CLAP_PROCESS_ERROR); // longer than the activation allows
    }
    // Destroyed: timers and callbacks no longer reach it.
    host.clap()->request_callback(host.clap());
    // The host still accepts the request, but with the instance gone there is no plug-in to
    // deliver it to.
    EXPECT_FALSE(host.runCallback());
}

TEST_F(Fixture, ParameterTextsReadBack) {
    Host host;
    auto instance = make(host);
    ASSERT_TRUE(instance);
    const auto params = instance->params();
    ASSERT_EQ(params.size(), 5u);
    for (const clap_param_info& info : params) {
        for (const double value : {info.min_value, info.default_value, info.max_value}) {
            const std::optional<std::string> text = instance->valueToText(info.id, value);
            ASSERT_TRUE(text) << info.name;
            const std::optional<double> back = instance->textToValue(info.id, *text);
            ASSERT_TRUE(back) << info.name << " " << *text;
            // The tolerance is relative above 1 and absolute below: 2e-8 for a value of 20, but
            // 1e-9 for 0, where a purely relative one would allow nothing.
            EXPECT_NEAR(*back, value, 1e-9 * std::max(1.0, std::abs(value))) << info.name << " " << *text;
        }
    }
    EXPECT_EQ(instance->textToValue(modeId, "hot"), 2.0);
    EXPECT_EQ(instance->findParam("Sidechain").value().id, sideGainId);
    // A parameter can be named by its id in text as well as by its name.
    EXPECT_EQ(instance->findParam("2").value().id, modeId);
    EXPECT_FALSE(instance->findParam("Volume"));
}

TEST_F(Fixture, StateSurvivesStreamsThatMoveAByteAtATime) {
    Host savingHost;
    auto saving = make(savingHost);
    ASSERT_TRUE(saving);
    EventList edits;
    edits.paramValue(0, gainId, -6);
    edits.paramValue(0, modeId, 2);
    // The edits go in without activation or a process call; a flush is enough for saveState to see
    // them.
    saving->flushParams(edits);
    const std::optional<std::vector<std::uint8_t>> state = saving->saveState();
    ASSERT_TRUE(state && !state->empty());

    Host loadingHost;
    auto loading = make(loadingHost);
    ASSERT_TRUE(loading);
    // A stream that breaks, at once or halfway, changes nothing.
    for (const std::size_t failAfterBytes : {std::size_t{0}, state->size() / 2}) {
        // Both parameters still have their defaults after each break. Were the gain applied as
        // soon as it was read, the half-read state could leave -6 with the old mode.
        EXPECT_FALSE(loading->loadState(*state, {.failAfterBytes = failAfterBytes})) << failAfterBytes;
        EXPECT_EQ(loading->paramValue(gainId), 0.0) << failAfterBytes;
        EXPECT_EQ(loading->paramValue(modeId), 0.0) << failAfterBytes;
    }
    // A stream may return fewer bytes than asked for, so the plug-in has to read on until the end
    // instead of taking the first read for the whole state.
    ASSERT_TRUE(loading->loadState(*state, {.maxBytesPerRead = 1}));
    EXPECT_EQ(loading->paramValue(gainId), -6.0);
    EXPECT_EQ(loading->paramValue(modeId), 2.0);
    // Saving again gives the same bytes, so nothing was lost or rounded on the way.
    EXPECT_EQ(loading->saveState(), state);
}

// Each take is compared with values computed frame by frame, not with another take, so an error
// common to the block sizes would still show.
TEST_F(Fixture, RenderedTakeIsTheSameWhateverTheBlocks) {
    // Input a tone, sidechain a constant at 50 %, the gain stepping to -20 dB (x 0.1) at frame 12000 and a
    // note at beat 1 (frame 24000 at 120 BPM), which the fixture adds as a click of its velocity.
    constexpr std::size_t frames = 30000;
    RenderJob job{.sampleRateHz = 48000, .frames = frames};
    job.input = Stereo(frames);
    job.sidechain = Stereo(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        job.input->left[i] =
            static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / 48000));
        job.input->right[i] = -0.5f * job.input->left[i];
        job.sidechain->left[i] = 0.25f;
        job.sidechain->right[i] = -0.125f;
    }
    // The events are out of time order, with the gain step last, so render has to place them by
    // frame. The note-off at beat 1.25 falls on frame 30000, one past the last, and must not
    // change the take.
    job.events = {{frameAtBeat(1, 120, 48000), NoteEvent{.key = 36, .velocity = 0.5}},
                  {frameAtBeat(1.25, 120, 48000), NoteEvent{.key = 36, .velocity = 0, .on = false}},
                  {12000, ParamEvent{.id = gainId, .value = -20}}};

    // With blocks of 512 the gain step lands at offset 224 of its block (23 x 512 = 11776) and the
    // note at offset 448, so events applied at block starts would be caught.
    const BlockCutting cuttings[]{
        {.sizes = {512}}, {.sizes = {1, 64, 1000}}, {.sizes = {700}, .randomSeed = 3}};
    for (const BlockCutting& cutting : cuttings) {
        job.blocks = cutting;
        // A new host and instance for each cutting, since the take before it left the gain at -20.
        Host host;
        auto instance = make(host);
        ASSERT_TRUE(instance);
        EventList setup;
        setup.paramValue(0, sideGainId, 50);
        instance->flushParams(setup);
        auto output = render(*instance, job);
        ASSERT_TRUE(output) << output.error();
        ASSERT_EQ(output->frames(), frames);

        std::size_t wrong = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            // The step is immediate: frame 12000 itself already has the new gain, with no ramp.
            const double gain = i < 12000 ? 1.0 : 0.1;
            const double click = i == 24000 ? 0.5 : 0.0;
            // The sidechain adds 0.25 x 0.5 = 0.125 on the left and -0.125 x 0.5 = -0.0625 on the
            // right; neither it nor the click is scaled by the gain.
            const double left = double{job.input->left[i]} * gain + 0.125 + click;
            const double right = double{job.input->right[i]} * gain - 0.0625 - click;
            if (std::abs(double{output->left[i]} - left) > 1e-6 ||
                std::abs(double{output->right[i]} - right) > 1e-6) {
                // Prints the first three wrong frames and only counts the rest, since one mistake
                // could spoil thousands.
                if (wrong++ < 3) {
                    ADD_FAILURE() << "frame " << i << ": " << output->left[i] << " " << output->right[i];
                }
            }
        }
        EXPECT_EQ(wrong, 0u) << "blocks of " << cutting.sizes[0] << (cutting.randomSeed ? " at random" : "");
    }
}

} // namespace
} // namespace testhost
