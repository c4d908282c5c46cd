// The fixture's VST3 object called out of order, with nothing, or with too much: each call answers with a
// result code and nothing breaks.

#include "tests/host/ModulePath.h"
#include "tests/vst3/Ticks.h"
#include "tools/host/Vst3Instance.h"
#include "tools/host/Vst3Render.h"

#include <gtest/gtest.h>

namespace testhost {
namespace {

using namespace kit::vst3;

// The tests set this parameter in decibels and turn the value into VST3's 0 to 1 range with
// toNormalised.
constexpr v3_param_id gainId = 0;
constexpr v3_param_id latencyId = 4; // hidden; frames of latency the fixture reports

// Loads the module anew for each test. If a check in SetUp fails, GoogleTest skips the test body,
// so the tests may use the module and its one class without asking again.
class FixtureVst3 : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = Vst3Module::load(moduleBesideTests("zentu-fixture.vst3"));
        ASSERT_TRUE(loaded) << loaded.error();
        module = std::move(*loaded);
        ASSERT_EQ(module->classes().size(), 1u);
    }

    /// The object straight from the factory, not initialised.
    v3_component** rawComponent() {
        // Starts as null, so that a factory that refuses without writing here gives the caller a
        // null pointer to test. On success the caller owns one reference and has to give it back.
        void* object = nullptr;
        v3_plugin_factory** factory = module->factory();
        EXPECT_EQ(v3_cpp_obj(factory)->create_instance(factory, module->classes()[0].classId,
                                                       v3_component_iid, &object),
                  resultOk);
        return static_cast<v3_component**>(object);
    }

    // Owned by the fixture and so destroyed after the instances, which are locals of the test
    // bodies and still call into the module.
    std::unique_ptr<Vst3Module> module;
};

TEST_F(FixtureVst3, AnswersEveryCallBeforeAndAfterItsLife) {
    v3_component** component = rawComponent();
    ASSERT_NE(component, nullptr);
    // A VST3 object is a pointer to a table of functions. This view of the table splits it into
    // base, with initialize and terminate, and comp, with the component's own calls; each call
    // takes the object as its first argument.
    const auto& calls = **reinterpret_cast<v3_component_cpp**>(component);
    v3_audio_processor** processor = nullptr;
    v3_edit_controller** controller = nullptr;
    // Each successful query adds a reference, so together with the factory's the test holds three,
    // all given back at the end.
    ASSERT_EQ(v3_cpp_obj_query_interface(component, v3_audio_processor_iid, &processor), resultOk);
    ASSERT_EQ(v3_cpp_obj_query_interface(component, v3_edit_controller_iid, &controller), resultOk);
    const auto& proc = (*reinterpret_cast<v3_audio_processor_cpp**>(processor))->proc;
    const auto& ctrl = (*reinterpret_cast<v3_edit_controller_cpp**>(controller))->ctrl;
    v3_funknown** nothing = nullptr;
    static constexpr v3_tuid unknownIid = V3_ID(1, 2, 3, 4);
    // An interface that is not there must give both the error code and a null pointer.
    EXPECT_EQ(v3_cpp_obj_query_interface(component, unknownIid, &nothing), noInterface);
    EXPECT_EQ(nothing, nullptr);

    // The same questions are put twice: to an object never initialised, then to one that has been
    // initialised and terminated. The answers have to match, so terminate must bring the object
    // back to where it began.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before initialize" : "after terminate");
        EXPECT_EQ(calls.comp.get_bus_count(component, V3_AUDIO, V3_INPUT), 0);
        v3_bus_info bus{};
        EXPECT_EQ(calls.comp.get_bus_info(component, V3_AUDIO, V3_OUTPUT, 0, &bus), invalidArgument);
        EXPECT_EQ(calls.comp.set_active(component, 1), notInitialized);
        // Switching off what was never on is accepted; only switching on needs an initialised
        // object.
        EXPECT_EQ(calls.comp.set_active(component, 0), resultOk);
        EXPECT_EQ(proc.set_processing(processor, 1), notInitialized);
        EXPECT_EQ(proc.get_latency_samples(processor), 0u);
        EXPECT_EQ(ctrl.get_parameter_count(controller), 0);
        EXPECT_EQ(ctrl.get_parameter_normalised(controller, gainId), 0.0);
        v3_process_data data{};
        EXPECT_EQ(proc.process(processor, &data), notInitialized);
        // Terminating without an initialize before it is accepted, in the first round and again
        // after the real terminate in the second.
        EXPECT_EQ(calls.base.terminate(component), resultOk);
        if (round == 0) {
            // The host lives only in this block, so a reference that the object kept past
            // terminate would point to a host that is gone.
            Vst3Host host;
            EXPECT_EQ(calls.base.initialize(component, host.context()), resultOk);
            // The refused second call does not count: the single terminate below undoes the
            // initialisation, as the second round then shows.
            EXPECT_EQ(calls.base.initialize(component, host.context()), resultFalse) << "once is enough";
            EXPECT_EQ(calls.comp.get_bus_count(component, V3_AUDIO, V3_INPUT), 2);
            EXPECT_EQ(calls.base.terminate(component), resultOk);
            EXPECT_EQ(host.heldReferences(), 0) << "terminate gives back the host's objects";
        }
    }
    // Initialised again, with no context at all.
    EXPECT_EQ(calls.base.initialize(component, nullptr), resultOk);
    EXPECT_EQ(calls.comp.get_bus_count(component, V3_AUDIO, V3_INPUT), 2);
    // The two queried interfaces go first and the factory's reference last. There is no terminate
    // call here on purpose, since the object is still initialised at this point.
    v3_cpp_obj_unref(controller);
    v3_cpp_obj_unref(processor);
    v3_cpp_obj_unref(component); // the last reference terminates it
}

TEST_F(FixtureVst3, RefusesBadArgumentsWithoutHarm) {
    Vst3Host host;
    auto made = Vst3Instance::create(*module, host, module->classes()[0]);
    ASSERT_TRUE(made) << made.error();
    Vst3Instance& instance = **made;
    const auto& comp = instance.componentCalls().comp;
    const auto& proc = instance.processorCalls().proc;
    const auto& ctrl = instance.controllerCalls().ctrl;

    v3_bus_info bus{};
    // The fixture has two audio inputs, so 2 is the first index past the end. It has no event
    // output, so there even index 0 is refused.
    EXPECT_EQ(comp.get_bus_info(instance.component(), V3_AUDIO, V3_INPUT, 2, &bus), invalidArgument);
    EXPECT_EQ(comp.get_bus_info(instance.component(), V3_AUDIO, V3_INPUT, -1, &bus), invalidArgument);
    EXPECT_EQ(comp.get_bus_info(instance.component(), V3_AUDIO, V3_INPUT, 0, nullptr), invalidArgument);
    EXPECT_EQ(comp.get_bus_info(instance.component(), V3_EVENT, V3_OUTPUT, 0, &bus), invalidArgument);
    EXPECT_EQ(comp.activate_bus(instance.component(), V3_AUDIO, V3_OUTPUT, 3, 1), invalidArgument);
    EXPECT_EQ(comp.get_state(instance.component(), nullptr), invalidArgument);
    EXPECT_EQ(comp.set_state(instance.component(), nullptr), invalidArgument);
    EXPECT_EQ(proc.setup_processing(instance.processor(), nullptr), invalidArgument);
    // A well-formed request for a format the fixture does not offer. It is answered with
    // resultFalse, while a null setup is an invalid argument.
    v3_process_setup doubles{V3_REALTIME, V3_SAMPLE_64, 512, 48000};
    EXPECT_EQ(proc.setup_processing(instance.processor(), &doubles), resultFalse);
    EXPECT_EQ(proc.can_process_sample_size(instance.processor(), V3_SAMPLE_64), resultFalse);
    EXPECT_EQ(proc.can_process_sample_size(instance.processor(), V3_SAMPLE_32), resultOk);
    // An arrangement is a set of speaker bits: 1u << 19 has one bit and so one channel, 3 has two.
    // The counts passed below match the two inputs and one output, so only the layout decides.
    v3_speaker_arrangement mono[]{1u << 19, 1u << 19};
    v3_speaker_arrangement stereo[]{3, 3};
    EXPECT_EQ(proc.set_bus_arrangements(instance.processor(), mono, 2, stereo, 1), resultFalse);
    EXPECT_EQ(proc.set_bus_arrangements(instance.processor(), stereo, 2, stereo, 1), resultOk);
    EXPECT_EQ(proc.set_bus_arrangements(instance.processor(), nullptr, 2, stereo, 1), invalidArgument);
    v3_param_info info{};
    // The first argument after the controller is an index, and the fixture has far fewer than 99
    // parameters. The text call below goes by parameter id instead.
    EXPECT_EQ(ctrl.get_parameter_info(instance.controller(), 99, &info), invalidArgument);
    EXPECT_EQ(ctrl.get_parameter_info(instance.controller(), 0, nullptr), invalidArgument);
    EXPECT_FALSE(instance.text(77, 0.5));
    EXPECT_EQ(ctrl.create_view(instance.controller(), nullptr), nullptr);
    EXPECT_EQ(ctrl.create_view(instance.controller(), "settings"), nullptr);
    EXPECT_EQ(ctrl.set_component_handler(instance.controller(), nullptr), resultOk);
    EXPECT_EQ(proc.process(instance.processor(), nullptr), invalidArgument);

    // The order matters: setup fixes the rate and the longest block, then come activation and
    // processing. The 256 given here is the limit tested below.
    ASSERT_TRUE(instance.setup(48000, 256));
    ASSERT_TRUE(instance.activate());
    ASSERT_TRUE(instance.startProcessing());
    // Twice the length set up, so the request for 257 frames still lies inside the buffers should
    // the object process it after all.
    std::vector<float> left(512, 0.5f), right(512, 0.5f), out(512), outRight(512);
    Vst3Block block{
        .frames = 256, .inputs = {{left.data(), right.data()}}, .outputs = {{out.data(), outRight.data()}}};
    EXPECT_EQ(instance.process(block), resultOk);
    EXPECT_EQ(out[10], 0.5f) << "unity gain, and no sidechain bus given";
    block.frames = 257;
    EXPECT_EQ(instance.process(block), invalidArgument) << "longer than set up";
    block.frames = -1;
    EXPECT_EQ(instance.process(block), invalidArgument);
    block.frames = 128;
    // The instance was set up for 32-bit samples, so a block that claims 64-bit ones is refused
    // instead of being read as the wrong type.
    block.sampleSize = V3_SAMPLE_64;
    EXPECT_EQ(instance.process(block), invalidArgument);
    block.sampleSize = V3_SAMPLE_32;
    // Without buffers, lists or context, with null channels, and with no output at all.
    Vst3Block bare{.frames = 64, .withEventList = false};
    EXPECT_EQ(instance.process(bare), resultOk);
    // The main input has two null channels, the sidechain a single null one, and the right output
    // is null as well. The left output still holds samples from the first block, so reading zero
    // afterwards shows that it was written.
    Vst3Block holes{
        .frames = 64, .inputs = {{nullptr, nullptr}, {nullptr}}, .outputs = {{out.data(), nullptr}}};
    EXPECT_EQ(instance.process(holes), resultOk);
    EXPECT_EQ(out[0], 0.0f) << "a missing input is silence";

    // An empty block delivers parameter changes, as hosts use it.
    Vst3Block empty{.frames = 0, .points = {{gainId, 0, instance.toNormalised(gainId, -24)}}};
    EXPECT_EQ(instance.process(empty), resultOk);
    // The change came in through the processor and is read back through the controller, so the two
    // sides have to share the value.
    EXPECT_EQ(instance.normalised(gainId), instance.toNormalised(gainId, -24));
    EXPECT_EQ(instance.toPlain(gainId, instance.normalised(gainId)), -24.0);

    // An inactive sidechain feeds nothing.
    const double half = instance.toNormalised(1, 100);
    // Gain goes back to 0 dB and parameter 1 to 100, which adds the sidechain in full: 0.5 + 0.5 =
    // 1.0.
    Vst3Block side{.frames = 64,
                   .inputs = {{left.data(), right.data()}, {right.data(), right.data()}},
                   .outputs = {{out.data(), outRight.data()}},
                   .points = {{gainId, 0, instance.toNormalised(gainId, 0)}, {1, 0, half}}};
    EXPECT_EQ(instance.process(side), resultOk);
    EXPECT_EQ(out[5], 1.0f);
    // VST3 has buses switched while the component is inactive, hence the full stop and restart
    // around activate_bus. Audio input 1 is the sidechain.
    instance.stopProcessing();
    instance.deactivate();
    EXPECT_EQ(comp.activate_bus(instance.component(), V3_AUDIO, V3_INPUT, 1, 0), resultOk);
    ASSERT_TRUE(instance.activate());
    ASSERT_TRUE(instance.startProcessing());
    // The block is the same and still carries sidechain samples, but the bus is off now, so only
    // the main input's 0.5 is left.
    EXPECT_EQ(instance.process(side), resultOk);
    EXPECT_EQ(out[5], 0.5f);

    EXPECT_EQ(comp.set_active(instance.component(), 1), resultOk) << "active twice is still active";
    EXPECT_EQ(instance.processorCalls().proc.set_processing(instance.processor(), 1), resultOk);
}

TEST_F(FixtureVst3, TellsTheHostWhenItsLatencyChanged) {
    Vst3Host host;
    auto made = Vst3Instance::create(*module, host, module->classes()[0]);
    ASSERT_TRUE(made) << made.error();
    Vst3Instance& instance = **made;
    ASSERT_TRUE(instance.setup(48000, 256));
    ASSERT_TRUE(instance.activate());
    EXPECT_EQ(instance.latencyFrames(), 0u);
    // The number is the set of VST3 restart flags, and 8 is the one for a changed latency.
    EXPECT_EQ(host.countOf("restart_component 8"), 0u) << "no change, no restart";
    ASSERT_TRUE(instance.startProcessing());

    // The fixture reports what its hidden parameter says, after a block; the host hears of it on the UI
    // thread, at the next tick.
    std::vector<float> left(256), right(256);
    // The new latency arrives at frame 10, inside the block. Input and output share their buffers,
    // so the block is processed in place.
    Vst3Block block{.frames = 256,
                    .inputs = {{left.data(), right.data()}},
                    .outputs = {{left.data(), right.data()}},
                    .points = {{latencyId, 10, instance.toNormalised(latencyId, 1024)}}};
    ASSERT_EQ(instance.process(block), resultOk);
    letTimersRun(host, 2);
    // Two ticks have passed and the count is exactly one, so the news is told once and not
    // repeated at each tick.
    EXPECT_EQ(host.countOf("restart_component 8"), 1u);
    // As a host does after that restart: activate again, and ask.
    instance.deactivate();
    ASSERT_TRUE(instance.activate());
    EXPECT_EQ(instance.latencyFrames(), 1024u);
    letTimersRun(host, 2);
    // Activating with the new latency must not count as another change, or a host that answers
    // each restart by activating again would never come to rest.
    EXPECT_EQ(host.countOf("restart_component 8"), 1u) << "the host has the number already";
}

} // namespace
} // namespace testhost
