// Every module through its VST3 entry beside its CLAP entry: the same classes, buses, parameters, samples and
// state. A module that this build does not make is skipped.

#include "tests/vst3/Modules.h"

#include "tests/host/ModulePath.h"
#include "tools/host/Files.h"
#include "tools/host/Host.h"
#include "tools/host/Instance.h"
#include "tools/host/Module.h"
#include "tools/host/Render.h"
#include "tools/host/Vst3Render.h"

#include <clap/string-sizes.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <numbers>

namespace testhost {
namespace {

/// A UUID as written ("24290512-6bf1-...") into VST3's memory order on this platform.
std::array<std::uint8_t, 16> classIdOf(const char* text) {
    // Reads two hex digits into each byte, high half first: '2' then '4' gives 0x02 and then 0x24.
    // The `at < 32` bound keeps a longer text from writing past the 16 bytes. A shorter one would
    // leave zeros at the end.
    std::array<std::uint8_t, 16> bytes{};
    std::size_t at = 0;
    for (const char* c = text; *c != '\0' && at < 32; ++c) {
        if (*c == '-') {
            continue;
        }
        // Takes lower-case hex only: 'a' gives 10 and 'f' gives 15. The ids in moduleCases have to
        // be written that way.
        const int digit = *c <= '9' ? *c - '0' : *c - 'a' + 10;
        bytes[at / 2] = static_cast<std::uint8_t>(bytes[at / 2] << 4 | digit);
        ++at;
    }
#ifdef _WIN32
    // On Windows the first three groups are stored as little-endian integers, so their bytes turn
    // round: 24 29 05 12 becomes 12 05 29 24, 6b f1 becomes f1 6b and 5c ef becomes ef 5c. The
    // last eight bytes keep their written order.
    std::reverse(bytes.begin(), bytes.begin() + 4);
    std::reverse(bytes.begin() + 4, bytes.begin() + 6);
    std::reverse(bytes.begin() + 6, bytes.begin() + 8);
#endif
    return bytes;
}

// Loads one row's CLAP file and VST3 bundle before each test and keeps both loaded until it ends.
// The tests make their own hosts and instances as locals, hosts first, so that each instance goes
// before its host and both go before the modules.
class BothEntries : public ::testing::TestWithParam<ModuleCase> {
protected:
    void SetUp() override {
        const ModuleCase& module = GetParam();
        const std::string clapFile = moduleBesideTests(std::string(module.file) + ".clap");
        // Only the .clap file decides whether the row is skipped. Once it is there, a bundle that
        // does not load fails the test instead. Either way the test body does not run.
        if (!std::filesystem::exists(testhost::pathFromUtf8(clapFile))) {
            GTEST_SKIP() << module.file << " is not built here";
        }
        auto clap = Module::load(clapFile);
        ASSERT_TRUE(clap) << clap.error();
        clapModule = std::move(*clap);
        auto vst3 = Vst3Module::load(moduleBesideTests(std::string(module.file) + ".vst3"));
        ASSERT_TRUE(vst3) << vst3.error();
        vst3Module = std::move(*vst3);
        // The tests and makeVst3 take classes()[0] without looking, so the count is settled here.
        ASSERT_EQ(vst3Module->classes().size(), 1u);
    }

    // Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
    // returns one. A failure comes back as null, and each caller has to assert on the pointer
    // before using it.
    std::unique_ptr<Instance> makeClap(Host& host) {
        auto instance = Instance::create(*clapModule, host, GetParam().clapId);
        EXPECT_TRUE(instance) << instance.error();
        return instance ? std::move(*instance) : nullptr;
    }

    std::unique_ptr<Vst3Instance> makeVst3(Vst3Host& host) {
        auto instance = Vst3Instance::create(*vst3Module, host, vst3Module->classes()[0]);
        EXPECT_TRUE(instance) << instance.error();
        return instance ? std::move(*instance) : nullptr;
    }

    std::unique_ptr<Module> clapModule;
    std::unique_ptr<Vst3Module> vst3Module;
};

TEST_P(BothEntries, ListOneClassNamedAfterTheClapId) {
    const ModuleCase& module = GetParam();
    // The descriptor is the reference for name, vendor, version and URL, so those are not repeated
    // in moduleCases. Only the class id and the subcategories come from the table.
    const clap_plugin_descriptor* descriptor = clapModule->find(module.clapId);
    ASSERT_NE(descriptor, nullptr);
    const Vst3Class& type = vst3Module->classes()[0];
    // Compares the raw bytes, since hosts find a class by them. A changed id would make saved
    // projects lose the plug-in.
    EXPECT_EQ(std::memcmp(type.classId, classIdOf(module.classId).data(), 16), 0);
    EXPECT_EQ(type.category, "Audio Module Class");
    EXPECT_EQ(type.name, descriptor->name);
    EXPECT_EQ(type.subCategories, module.subCategories);
    EXPECT_EQ(type.vendor, descriptor->vendor);
    EXPECT_EQ(type.version, descriptor->version);
    EXPECT_EQ(type.sdkVersion, "VST 3.7.13");
    EXPECT_EQ(type.cardinality, 0x7FFFFFFF);
    EXPECT_EQ(type.classFlags, 0u);
    // These are C strings, so EXPECT_EQ would compare their addresses and not their text.
    EXPECT_STREQ(vst3Module->info().vendor, descriptor->vendor);
    EXPECT_STREQ(vst3Module->info().url, descriptor->url);
    EXPECT_EQ(vst3Module->info().flags, 0x10);
}

TEST_P(BothEntries, MirrorTheClapPortsAndParameters) {
    Host clapHost;
    Vst3Host vst3Host;
    auto clap = makeClap(clapHost);
    auto vst3 = makeVst3(vst3Host);
    ASSERT_TRUE(clap && vst3);

    // Ports and buses are matched by index, so their order counts as well as their number. The
    // size is asserted first because the loop reads both lists at the same index.
    for (const bool isInput : {true, false}) {
        const auto ports = clap->audioPorts(isInput);
        const auto buses = vst3->buses(V3_AUDIO, isInput ? V3_INPUT : V3_OUTPUT);
        ASSERT_EQ(buses.size(), ports.size());
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const bool main = (ports[i].flags & CLAP_AUDIO_PORT_IS_MAIN) != 0;
            EXPECT_EQ(buses[i].bus_type, main ? V3_MAIN : V3_AUX) << i;
            EXPECT_EQ(buses[i].channel_count, static_cast<std::int32_t>(ports[i].channel_count)) << i;
            EXPECT_EQ(buses[i].flags, std::uint32_t{V3_DEFAULT_ACTIVE});
        }
    }
    const auto notes = vst3->buses(V3_EVENT, V3_INPUT);
    ASSERT_EQ(notes.size(), GetParam().notes ? 1u : 0u);
    if (!notes.empty()) {
        EXPECT_EQ(notes[0].channel_count, 16);
        EXPECT_EQ(notes[0].bus_type, V3_MAIN);
    }
    EXPECT_TRUE(vst3->buses(V3_EVENT, V3_OUTPUT).empty());

    const auto clapParams = clap->params();
    const auto vst3Params = vst3->params();
    ASSERT_EQ(vst3Params.size(), clapParams.size());
    for (std::size_t i = 0; i < clapParams.size(); ++i) {
        const clap_param_info& c = clapParams[i];
        const v3_param_info& v = vst3Params[i];
        SCOPED_TRACE(c.name);
        // VST3 parameter ids have to stay below 0x80000000, so the layer clears the top bit:
        // 0x80000002 in CLAP becomes 2 here. From here on, CLAP calls take c.id and VST3 calls
        // take v.param_id.
        EXPECT_EQ(v.param_id, c.id & 0x7FFFFFFFu);
        EXPECT_EQ(paramTitle(v), c.name);
        const bool stepped = (c.flags & CLAP_PARAM_IS_STEPPED) != 0;
        const double range = c.max_value - c.min_value;
        // A step count is the number of steps and not of values: a stepped range from 0 to 4 has
        // five values and a count of 4. A continuous parameter has 0.
        EXPECT_EQ(v.step_count, stepped ? static_cast<std::int32_t>(std::lround(range)) : 0);
        const bool hidden = (c.flags & CLAP_PARAM_IS_HIDDEN) != 0;
        EXPECT_EQ((v.flags & V3_PARAM_IS_HIDDEN) != 0, hidden);
        // Hidden wins over automatable: a parameter with both CLAP flags must not be offered for
        // automation.
        EXPECT_EQ((v.flags & V3_PARAM_CAN_AUTOMATE) != 0,
                  !hidden && (c.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0);
        EXPECT_EQ((v.flags & V3_PARAM_IS_LIST) != 0, (c.flags & CLAP_PARAM_IS_ENUM) != 0);
        // A default of 0 in a range from -10 to 10 gives 0.5. An empty range would divide by zero,
        // so 0 is expected there.
        EXPECT_NEAR(v.default_normalised_value, range > 0 ? (c.default_value - c.min_value) / range : 0,
                    1e-12);
        // The texts are the plug-in's own, at the plain value that VST3's normalised value stands for.
        for (const double n : {0.0, 0.25, 0.5, 1.0}) {
            const double plain = vst3->toPlain(v.param_id, n);
            const std::optional<std::string> text = vst3->text(v.param_id, n);
            ASSERT_TRUE(text) << n;
            // Where the plug-in has no text for a value, the layer is expected to answer "?" and
            // not to fail.
            EXPECT_EQ(*text, clap->valueToText(c.id, plain).value_or("?")) << n;
            const std::optional<double> back = vst3->fromText(v.param_id, *text);
            const std::optional<double> typed = clap->textToValue(c.id, *text);
            ASSERT_TRUE(back && typed) << *text;
            // The text may have rounded the value, so parsing it need not give n again. The
            // comparison is with what the plug-in itself reads from the same text.
            EXPECT_EQ(*back, vst3->toNormalised(v.param_id, *typed)) << *text;
        }
        // The current values have to agree too, before anything has been edited. Both instances
        // are new.
        EXPECT_EQ(vst3->normalised(v.param_id),
                  vst3->toNormalised(v.param_id, clap->paramValue(c.id).value()));
    }
}

/// A take with notes, automation of two parameters (several points inside a block), the input, the
/// sidechain and a transport. Values sit at exact fractions of their ranges, so that VST3's normalised
/// values stand for the same plain values.
RenderJob showcase(const ModuleCase& module, const std::vector<v3_param_info>& params, Vst3Instance& vst3) {
    // Half a second at 48000 Hz. At 140 BPM that is about 1.17 beats, so a take that starts at
    // beat 2.5 of a 3/4 bar passes the bar line at beat 3, near frame 10286.
    constexpr std::int64_t frames = 24000;
    RenderJob job{.sampleRateHz = 48000, .frames = frames};
    job.transport = TransportSettings{.tempoBpm = 140, .beatsPerBar = 3, .beatUnit = 4};
    job.startBeats = 2.5;
    if (!module.instrument) {
        job.input = Stereo(frames);
        for (std::int64_t i = 0; i < frames; ++i) {
            const auto at = static_cast<std::size_t>(i);
            job.input->left[at] = static_cast<float>(
                0.5 * std::sin(2 * std::numbers::pi * 220.0 * static_cast<double>(i) / 48000));
            // The right channel differs from the left in sign and level, so swapped or merged
            // channels would show in the comparison.
            job.input->right[at] = -0.25f * job.input->left[at];
        }
    }
    if (module.sidechain) {
        job.sidechain = Stereo(frames);
        for (std::int64_t i = 0; i < frames; ++i) {
            const auto at = static_cast<std::size_t>(i);
            // A square wave with a period of 200 frames on the left and a constant on the right,
            // so the two key channels can be told apart as well.
            job.sidechain->left[at] = (i / 100) % 2 == 0 ? 0.25f : -0.25f;
            job.sidechain->right[at] = 0.125f;
        }
    }
    // The first two notes share a frame, and the second has its own channel and note id. Its
    // note-off has to repeat both, or it would name another note.
    job.events = {{100, NoteEvent{.key = 36, .velocity = 1}},
                  {100, NoteEvent{.key = 48, .velocity = 0.5, .channel = 3, .noteId = 7}},
                  {2000, NoteEvent{.key = 36, .velocity = 0, .on = false}},
                  {9001, NoteEvent{.key = 40, .velocity = 0.25}},
                  {15000, NoteEvent{.key = 40, .velocity = 0, .on = false}},
                  {15000, NoteEvent{.key = 48, .velocity = 0, .on = false, .channel = 3, .noteId = 7}}};
    std::size_t automated = 0;
    for (const v3_param_info& info : params) {
        // Takes the first two parameters that can be automated and passes over the rest. A module
        // with fewer simply gets less automation.
        if ((info.flags & V3_PARAM_CAN_AUTOMATE) == 0 || automated == 2) {
            continue;
        }
        const double points[]{0.25, 0.75, 0.5, 1.0};
        const std::int64_t at[]{3000, 3100, 3300, 12000};
        for (std::size_t p = 0; p < 4; ++p) {
            // A stepped parameter can only hold whole steps, so the point snaps to the nearest:
            // with 3 steps, 0.25 becomes round(0.75) / 3, or 1/3. Without this the CLAP side could
            // get a plain value that the VST3 side cannot express.
            const double n =
                info.step_count > 0 ? std::round(points[p] * info.step_count) / info.step_count : points[p];
            // The second parameter runs 7 frames behind the first, so their points never share a
            // frame. The id is the VST3 one and the CLAP render gets it too, which needs CLAP ids
            // with a clear top bit.
            job.events.push_back({at[p] + static_cast<std::int64_t>(automated) * 7,
                                  ParamEvent{.id = info.param_id, .value = vst3.toPlain(info.param_id, n)}});
        }
        ++automated;
    }
    return job;
}

TEST_P(BothEntries, RenderTheSameSamples) {
    // The cuttings put block borders in different places, including blocks of a single frame, so
    // events land at different offsets within their blocks. Within one cutting, both renders get
    // the same job.
    const BlockCutting cuttings[]{
        {.sizes = {512}}, {.sizes = {1, 64, 1000}}, {.sizes = {700}, .randomSeed = 5}};
    for (const BlockCutting& cutting : cuttings) {
        SCOPED_TRACE(cutting.sizes[0]);
        // New hosts and instances for each cutting, so that no parameter value or sounding voice
        // carries over from the take before.
        Host clapHost;
        Vst3Host vst3Host;
        auto clap = makeClap(clapHost);
        auto vst3 = makeVst3(vst3Host);
        ASSERT_TRUE(clap && vst3);
        RenderJob job = showcase(GetParam(), vst3->params(), *vst3);
        job.blocks = cutting;
        auto fromClap = render(*clap, job);
        ASSERT_TRUE(fromClap) << fromClap.error();
        auto fromVst3 = renderVst3(*vst3, job);
        ASSERT_TRUE(fromVst3) << fromVst3.error();
        std::size_t differing = 0;
        double loudest = 0;
        for (std::size_t i = 0; i < fromClap->frames(); ++i) {
            loudest = std::max(loudest, static_cast<double>(std::abs(fromClap->left[i])));
            // The samples must be equal to the bit, with no tolerance: both entries are to run the
            // same code with the same events.
            if (fromClap->left[i] != fromVst3->left[i] || fromClap->right[i] != fromVst3->right[i]) {
                // Counts every differing frame but prints only the first three, so that a broken
                // render does not flood the log. Only the left samples are printed, which may look
                // equal when the right ones differ.
                if (differing++ < 3) {
                    ADD_FAILURE() << "frame " << i << ": " << fromClap->left[i] << " " << fromVst3->left[i];
                }
            }
        }
        EXPECT_EQ(differing, 0u);
        // Two silent renders would also compare equal and prove nothing.
        EXPECT_GT(loudest, 0.0) << "the take should not be silent";
        // Both plug-ins ended where they heard the same values.
        for (const v3_param_info& info : vst3->params()) {
            EXPECT_EQ(vst3->normalised(info.param_id),
                      vst3->toNormalised(info.param_id, clap->paramValue(info.param_id).value()))
                << paramTitle(info);
        }
    }
}

TEST_P(BothEntries, ShareOneStateInEitherDirection) {
    Host clapHost;
    Vst3Host vst3Host;
    auto clap = makeClap(clapHost);
    auto vst3 = makeVst3(vst3Host);
    ASSERT_TRUE(clap && vst3);
    const std::optional<std::vector<std::uint8_t>> fresh = clap->saveState();
    ASSERT_TRUE(fresh);

    // Changed through CLAP, loaded through VST3: the very same bytes come back out.
    EventList edits;
    const std::vector<v3_param_info> params = vst3->params();
    // Sets up to six parameters, in turn to a quarter and to the top of their range, so that
    // values at their defaults are unlikely to hide a field that is not saved.
    for (std::size_t i = 0; i < params.size() && i < 6; ++i) {
        edits.paramValue(0, params[i].param_id, vst3->toPlain(params[i].param_id, i % 2 == 0 ? 0.25 : 1.0));
    }
    clap->flushParams(edits);
    const std::optional<std::vector<std::uint8_t>> changed = clap->saveState();
    ASSERT_TRUE(changed);
    // If the edits had changed nothing, every comparison below would hold without any load having
    // worked.
    ASSERT_NE(*changed, *fresh);
    EXPECT_EQ(vst3->loadState(*changed), kit::vst3::resultOk);
    EXPECT_EQ(vst3->saveState(), changed);
    // Counted before the loads below, which may add calls of their own.
    EXPECT_EQ(vst3Host.countOf("restart_component 4"), 1u) << "the host re-reads the values after a load";

    // Streams that move a byte at a time, or fail a read at their end, still load the whole state.
    for (const Vst3StreamLimits limits :
         {Vst3StreamLimits{.maxBytesPerRead = 1}, Vst3StreamLimits{.failAtEnd = true}}) {
        // Back to the fresh state first. Otherwise the changed state would still be there from the
        // last load, and the check would pass even if the limited stream loaded nothing.
        ASSERT_EQ(vst3->loadState(*fresh), kit::vst3::resultOk);
        EXPECT_EQ(vst3->loadState(*changed, limits), kit::vst3::resultOk);
        EXPECT_EQ(vst3->saveState(), changed);
    }
    // A stream that fails before it gave anything loads nothing. (Failing later reads as its end, which is
    // what some hosts' streams do there.)
    EXPECT_NE(vst3->loadState(*fresh, {.failAfterBytes = 0}), kit::vst3::resultOk);
    // The refused load must leave the plug-in as it was. It was offered the fresh state, so a load
    // that went through after all would show here.
    EXPECT_EQ(vst3->saveState(), changed);

    // And back: saved through VST3, loaded through CLAP.
    ASSERT_EQ(vst3->loadState(*fresh), kit::vst3::resultOk);
    // The CLAP instance still holds the changed values at this point, so getting the fresh bytes
    // back from it below proves that the load did something.
    const std::optional<std::vector<std::uint8_t>> saved = vst3->saveState();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, *fresh);
    ASSERT_TRUE(clap->loadState(*saved));
    EXPECT_EQ(clap->saveState(), fresh);
}

// Test names may hold only letters, digits and underscores, so caseName turns the dashes round:
// the last part reads zentu_varlok_fx.
INSTANTIATE_TEST_SUITE_P(Modules, BothEntries, ::testing::ValuesIn(moduleCases),
                         [](const ::testing::TestParamInfo<ModuleCase>& row) { return caseName(row.param); });

} // namespace
} // namespace testhost
