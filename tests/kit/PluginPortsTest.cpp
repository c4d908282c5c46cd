/*
 * Questions a plug-in as a host does, through the extension tables that its CLAP record returns,
 * and checks the ports and parameters it reports. portsOf collects the port answers in one struct,
 * so that products of different kinds, with and without a sidechain, can be compared. The
 * parameter test concentrates on limits: an index past the end, an unknown id and a text buffer
 * that is too short.
 */
#include "TestProduct.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/note-ports.h>
#include <gtest/gtest.h>

namespace kit::testing {
namespace {

// The sidechain fields keep their defaults when the plug-in has no second input.
struct Ports {
    std::uint32_t inputs = 0;
    bool sidechainIsMain = false;
    std::string sidechainName;
    clap_id outputPair = 0;
    bool notePorts = false;
};

Ports portsOf(const Plugin& plugin) {
    const clap_plugin* record = plugin.clapPlugin();
    const auto* audio =
        static_cast<const clap_plugin_audio_ports*>(record->get_extension(record, CLAP_EXT_AUDIO_PORTS));
    Ports ports;
    ports.inputs = audio->count(record, true);
    // One struct serves the calls below, so the sidechain's flags and name must be read before the
    // output's answer replaces them.
    clap_audio_port_info info{};
    if (audio->get(record, 1, true, &info)) {
        ports.sidechainIsMain = (info.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0;
        ports.sidechainName = info.name;
    }
    EXPECT_TRUE(audio->get(record, 0, false, &info));
    ports.outputPair = info.in_place_pair;
    EXPECT_FALSE(audio->get(record, 1, false, &info));
    // The count is one past the last valid index; for an instrument without inputs, this asks for
    // port 0.
    EXPECT_FALSE(audio->get(record, ports.inputs, true, &info));
    // A plug-in without notes returns no table at all, instead of one that counts zero ports.
    ports.notePorts = record->get_extension(record, CLAP_EXT_NOTE_PORTS) != nullptr;
    return ports;
}

TEST(PluginPorts, FollowTheKindAndTheSidechain) {
    TestHost host;
    const TestProduct instrument(host.get(), PluginKind::Instrument);
    const TestProduct plainEffect(host.get(), PluginKind::Effect);
    const TestProduct sidechainEffect(host.get(), PluginKind::EffectWithNotes, true);

    const Ports i = portsOf(instrument);
    EXPECT_EQ(i.inputs, 0u);
    // in_place_pair names the input port that the output may share a buffer with. An instrument
    // has no input to name, while the effect below names port id 0.
    EXPECT_EQ(i.outputPair, CLAP_INVALID_ID);
    EXPECT_TRUE(i.notePorts);

    const Ports e = portsOf(plainEffect);
    EXPECT_EQ(e.inputs, 1u);
    EXPECT_EQ(e.outputPair, 0u);
    EXPECT_FALSE(e.notePorts);

    const Ports s = portsOf(sidechainEffect);
    EXPECT_EQ(s.inputs, 2u);
    EXPECT_EQ(s.sidechainName, "Sidechain");
    EXPECT_FALSE(s.sidechainIsMain);
    EXPECT_TRUE(s.notePorts);

    const clap_plugin* record = instrument.clapPlugin();
    EXPECT_EQ(record->get_extension(record, "clap.unknown"), nullptr);
    const auto* notes =
        static_cast<const clap_plugin_note_ports*>(record->get_extension(record, CLAP_EXT_NOTE_PORTS));
    clap_note_port_info note{};
    ASSERT_TRUE(notes->get(record, 0, true, &note));
    EXPECT_STREQ(note.name, "Notes");
    // The note port is an input only, so the same index fails on the output side.
    EXPECT_FALSE(notes->get(record, 0, false, &note));
}

TEST(PluginParams, AnswerTheHostWithinItsBuffers) {
    TestHost host;
    const TestProduct plugin(host.get(), PluginKind::Effect);
    const clap_plugin* record = plugin.clapPlugin();
    const auto* params =
        static_cast<const clap_plugin_params*>(record->get_extension(record, CLAP_EXT_PARAMS));
    ASSERT_EQ(params->count(record), TestParamCount);
    clap_param_info info{};
    // Indexes run from 0 to TestParamCount - 1, so the count itself is the first that must fail.
    EXPECT_FALSE(params->get_info(record, TestParamCount, &info));
    ASSERT_TRUE(params->get_info(record, Shape, &info));
    // Compares the whole set of flags, so an extra flag fails as surely as a missing one.
    EXPECT_EQ(info.flags, CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM);
    char text[4] = "xyz";
    ASSERT_TRUE(params->value_to_text(record, Level, -60, text, sizeof text));
    // Four bytes hold three characters and the closing null, so "-inf dB" is cut to "-in".
    EXPECT_STREQ(text, "-in");
    // A size of 0 leaves no room even for the closing null, so the call has to fail.
    EXPECT_FALSE(params->value_to_text(record, Level, -60, text, 0));
    double value = 0;
    EXPECT_TRUE(params->text_to_value(record, Shape, "SAW", &value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(params->text_to_value(record, Shape, "nan", &value));
    EXPECT_FALSE(params->get_value(record, 99, &value));
}

} // namespace
} // namespace kit::testing
