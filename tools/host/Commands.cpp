/*
 * Carries out the command line: runCli parses the arguments, runs one command and turns its result
 * into text on the error stream and an exit code. Render and show both load a plug-in and call
 * prepareTake, which turns the options into a RenderJob and sets the plug-in's state and
 * parameters; they then part into writing a WAV file or opening the editor. Info and state need no
 * take. Failures travel up as kit::Result values, so a command stops at the first one, except that
 * info goes on to the next plug-in when one cannot be created.
 */
#include "tools/host/Commands.h"

#include "kit/NumberText.h"
#include "tools/host/CliArgs.h"
#include "tools/host/CliPlugin.h"
#include "tools/host/Files.h"
#include "tools/host/Host.h"
#include "tools/host/Instance.h"
#include "tools/host/Module.h"
#include "tools/host/Render.h"
#include "tools/host/ShowEditor.h"
#include "tools/host/Vst3Info.h"
#include "tools/host/WavFile.h"

#include <cmath>
#include <ostream>

namespace testhost {
namespace {

constexpr double infoRateHz = 48000;
constexpr std::uint32_t infoBlockFrames = 512;
constexpr double defaultSeconds = 2;
constexpr double defaultShowSeconds = 5;
constexpr double kickLengthBeats = 0.25;

std::string number(double value) {
    return kit::formatNumber("%g", value);
}

// Names follow the order of the table, not of the bits: stepped and automatable together give
// "stepped, automatable". A bit that the table lacks is left out, so "none" can also mean that
// only such bits are set.
std::string paramFlagsText(std::uint32_t flags) {
    struct Name {
        std::uint32_t flag;
        const char* text;
    };
    static constexpr Name names[]{
        {CLAP_PARAM_IS_STEPPED, "stepped"},
        {CLAP_PARAM_IS_ENUM, "enum"},
        {CLAP_PARAM_IS_PERIODIC, "periodic"},
        {CLAP_PARAM_IS_HIDDEN, "hidden"},
        {CLAP_PARAM_IS_READONLY, "read-only"},
        {CLAP_PARAM_IS_BYPASS, "bypass"},
        {CLAP_PARAM_IS_AUTOMATABLE, "automatable"},
        {CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID, "automatable-per-note-id"},
        {CLAP_PARAM_IS_AUTOMATABLE_PER_KEY, "automatable-per-key"},
        {CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL, "automatable-per-channel"},
        {CLAP_PARAM_IS_AUTOMATABLE_PER_PORT, "automatable-per-port"},
        {CLAP_PARAM_IS_MODULATABLE, "modulatable"},
        {CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID, "modulatable-per-note-id"},
        {CLAP_PARAM_IS_MODULATABLE_PER_KEY, "modulatable-per-key"},
        {CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL, "modulatable-per-channel"},
        {CLAP_PARAM_IS_MODULATABLE_PER_PORT, "modulatable-per-port"},
        {CLAP_PARAM_REQUIRES_PROCESS, "requires-process"},
    };
    std::string text;
    for (const Name& name : names) {
        if ((flags & name.flag) != 0) {
            text += (text.empty() ? "" : ", ") + std::string(name.text);
        }
    }
    return text.empty() ? "none" : text;
}

std::string dialectsText(std::uint32_t dialects) {
    std::string text;
    const auto add = [&](std::uint32_t flag, const char* name) {
        if ((dialects & flag) != 0) {
            text += (text.empty() ? "" : ", ") + std::string(name);
        }
    };
    add(CLAP_NOTE_DIALECT_CLAP, "clap");
    add(CLAP_NOTE_DIALECT_MIDI, "midi");
    add(CLAP_NOTE_DIALECT_MIDI_MPE, "midi-mpe");
    add(CLAP_NOTE_DIALECT_MIDI2, "midi2");
    return text.empty() ? "none" : text;
}

// Descriptor texts may be null, and streaming a null `const char*` or building a std::string from
// it is undefined.
const char* orNothing(const char* text) {
    return text != nullptr ? text : "";
}

void printInstance(Instance& instance, std::ostream& out) {
    for (const bool isInput : {true, false}) {
        const std::vector<clap_audio_port_info> ports = instance.audioPorts(isInput);
        out << "  audio " << (isInput ? "inputs" : "outputs") << ": " << ports.size() << "\n";
        for (const clap_audio_port_info& port : ports) {
            out << "    id " << port.id << " \"" << port.name << "\", " << port.channel_count << " channels"
                << ((port.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0 ? ", main" : "") << "\n";
        }
    }
    for (const bool isInput : {true, false}) {
        const std::vector<clap_note_port_info> ports = instance.notePorts(isInput);
        out << "  note " << (isInput ? "inputs" : "outputs") << ": " << ports.size() << "\n";
        for (const clap_note_port_info& port : ports) {
            out << "    id " << port.id << " \"" << port.name << "\", "
                << dialectsText(port.supported_dialects) << " (prefers "
                << dialectsText(port.preferred_dialect) << ")\n";
        }
    }
    // The latency is asked for only while the plug-in is active, and the activation is undone
    // before the parameters are read. A refusal costs just the latency line; the rest is still
    // printed.
    if (instance.activate(infoRateHz, 1, infoBlockFrames)) {
        const std::optional<std::uint32_t> latency = instance.latencyFrames();
        out << "  latency at " << number(infoRateHz)
            << " Hz: " << (latency ? std::to_string(*latency) + " frames" : std::string("not reported"))
            << "\n";
        instance.deactivate();
    } else {
        out << "  latency at " << number(infoRateHz) << " Hz: the plug-in refused to activate\n";
    }
    const std::vector<clap_param_info> params = instance.params();
    out << "  parameters: " << params.size() << "\n";
    for (const clap_param_info& info : params) {
        const std::optional<std::string> defaultText = instance.valueToText(info.id, info.default_value);
        out << "    id " << info.id << " \"" << info.name << "\" " << number(info.min_value) << " .. "
            << number(info.max_value) << ", default " << number(info.default_value) << " (\""
            << defaultText.value_or("?") << "\"), " << paramFlagsText(info.flags) << "\n";
    }
}

// Fails only when the module does not load. A plug-in that cannot be created has its error printed
// in the listing, on `out`, and the command still succeeds.
kit::Result<void> runInfo(const CliOptions& options, std::ostream& out) {
    auto module = Module::load(options.module);
    if (!module) {
        return kit::failure(module.error());
    }
    const std::vector<const clap_plugin_descriptor*> descriptors = (*module)->descriptors();
    out << "module " << (*module)->path() << ": " << descriptors.size() << " plug-in"
        << (descriptors.size() == 1 ? "" : "s") << "\n";
    for (const clap_plugin_descriptor* descriptor : descriptors) {
        const clap_version& version = descriptor->clap_version;
        out << "plug-in " << orNothing(descriptor->id) << ": \"" << orNothing(descriptor->name) << "\" by "
            << orNothing(descriptor->vendor) << ", version " << orNothing(descriptor->version) << ", CLAP "
            << version.major << "." << version.minor << "." << version.revision << "\n";
        std::string features;
        // The list ends with a null pointer and may itself be null; both end the loop, and no
        // features print as "none".
        for (const char* const* feature = descriptor->features; feature != nullptr && *feature != nullptr;
             ++feature) {
            features += (features.empty() ? "" : ", ") + std::string(*feature);
        }
        out << "  features: " << (features.empty() ? "none" : features) << "\n";
        // A new host for each plug-in, declared before the instance so that it is destroyed after
        // it.
        Host host;
        auto instance = Instance::create(**module, host, orNothing(descriptor->id));
        if (!instance) {
            out << "  " << instance.error() << "\n";
            continue;
        }
        printInstance(**instance, out);
    }
    return {};
}

// Only a missing state is a failure of the plug-in; an empty one is written like any other. Errors
// from writing the file are passed on as they are.
kit::Result<void> saveStateTo(CliPlugin& plugin, const std::string& file) {
    const std::optional<std::vector<std::uint8_t>> state = plugin.saveState();
    if (!state) {
        return kit::failure("the plug-in could not save its state");
    }
    return writeBytes(pathFromUtf8(file), *state);
}

// Saves the state the plug-in has straight after loading: prepareTake is not called, so no
// settings or earlier state are applied.
kit::Result<void> runState(const CliOptions& options) {
    auto plugin = loadCliPlugin(options);
    if (!plugin) {
        return kit::failure(plugin.error());
    }
    return saveStateTo(**plugin, options.out);
}

kit::Result<std::uint32_t> paramFor(const CliPlugin& plugin, const std::string& nameOrId) {
    const std::optional<std::uint32_t> id = plugin.findParam(nameOrId);
    if (!id) {
        return kit::failure("the plug-in has no parameter \"" + nameOrId + "\"");
    }
    return *id;
}

// No file is a success with an empty optional. `sampleRateHz` goes both ways: it takes the file's
// rate when `rateGiven` is false, and otherwise the file must match it exactly, since nothing is
// resampled. With 48000 given, a 44100 Hz file fails.
kit::Result<std::optional<Stereo>> readInput(const std::optional<std::string>& file, double& sampleRateHz,
                                             bool rateGiven) {
    if (!file) {
        return std::optional<Stereo>();
    }
    auto wav = readWavFile(pathFromUtf8(*file));
    if (!wav) {
        return kit::failure(wav.error());
    }
    if (!rateGiven) {
        sampleRateHz = wav->sampleRateHz;
    } else if (wav->sampleRateHz != sampleRateHz) {
        return kit::failure(*file + " is at " + number(wav->sampleRateHz) + " Hz, not " +
                            number(sampleRateHz) + " Hz");
    }
    return std::optional<Stereo>(std::move(wav->audio));
}

/// What render and show share: the inputs read, the state loaded and the settings applied, and the take made
/// with its notes and automation. The take lasts `fallbackSeconds` when neither the options nor an input
/// give its length.
kit::Result<RenderJob> prepareTake(const CliOptions& options, CliPlugin& plugin, double fallbackSeconds) {
    RenderJob job;
    bool rateKnown = options.sampleRateHz.has_value();
    job.sampleRateHz = options.sampleRateHz.value_or(48000);
    auto input = readInput(options.input, job.sampleRateHz, rateKnown);
    if (!input) {
        return kit::failure(input.error());
    }
    job.input = std::move(*input);
    // Once an input has been read, its rate binds the sidechain too. With no rate option, a 44100
    // Hz input makes the job 44100 Hz and a 48000 Hz sidechain is refused; without an input, the
    // sidechain sets the rate.
    rateKnown = rateKnown || job.input.has_value();
    auto sidechain = readInput(options.sidechain, job.sampleRateHz, rateKnown);
    if (!sidechain) {
        return kit::failure(sidechain.error());
    }
    job.sidechain = std::move(*sidechain);

    // The state comes before the settings so that a setting given on the command line replaces
    // what the state holds for that parameter.
    if (options.stateIn) {
        auto state = readBytes(pathFromUtf8(*options.stateIn));
        if (!state) {
            return kit::failure(state.error());
        }
        if (!plugin.loadState(*state)) {
            return kit::failure("the plug-in refused the state in " + *options.stateIn);
        }
    }
    for (const SettingArg& setting : options.settings) {
        auto id = paramFor(plugin, setting.param);
        if (!id) {
            return kit::failure(id.error());
        }
        // Settings are only collected here. One that is refused ends the take before
        // applySettings, so none of them reaches the plug-in.
        if (!plugin.addSetting(*id, setting.text)) {
            return kit::failure("the parameter \"" + setting.param + "\" does not take \"" + setting.text +
                                "\"");
        }
    }
    plugin.applySettings();

    // Read only now, because readInput may have changed the rate. The length comes from the first
    // of frames, seconds, input and fallback that is there: 0.5 s at 44100 Hz makes 22050 frames.
    // A sidechain does not count.
    const double rate = job.sampleRateHz;
    if (options.frames) {
        job.frames = *options.frames;
    } else if (options.seconds) {
        job.frames = std::llround(*options.seconds * rate);
    } else if (job.input) {
        job.frames = static_cast<std::int64_t>(job.input->frames());
    } else {
        job.frames = std::llround(fallbackSeconds * rate);
    }
    job.transport = TransportSettings{.tempoBpm = options.tempoBpm};
    job.blocks.sizes = {options.blockFrames};

    // Adds the on and off events as a pair, so the list is in the order of the notes, not of time:
    // a note of two beats at beat 0 puts its off event ahead of the on event of a note at beat 1.
    const auto addNote = [&](double beat, std::int16_t key, double velocity, double lengthBeats) {
        job.events.push_back(
            {frameAtBeat(beat, options.tempoBpm, rate), NoteEvent{.key = key, .velocity = velocity}});
        job.events.push_back({frameAtBeat(beat + lengthBeats, options.tempoBpm, rate),
                              NoteEvent{.key = key, .velocity = 0, .on = false}});
    };
    if (options.kicksKey) {
        // A kick on each whole beat that starts inside the take. With 24000 frames to a beat and
        // 96000 in all, beats 0 to 3 get one; beat 4 would start at frame 96000, which is past the
        // last.
        for (int beat = 0; frameAtBeat(beat, options.tempoBpm, rate) < job.frames; ++beat) {
            addNote(beat, *options.kicksKey, 1.0, kickLengthBeats);
        }
    }
    for (const NoteArg& note : options.notes) {
        addNote(note.beat, note.key, note.velocity, note.lengthBeats);
    }
    for (const AutomationArg& point : options.automation) {
        auto id = paramFor(plugin, point.param);
        if (!id) {
            return kit::failure(id.error());
        }
        // The value goes in as the number given; unlike a setting, it is not read as text by the
        // plug-in.
        job.events.push_back(
            {frameAtBeat(point.beat, options.tempoBpm, rate), ParamEvent{.id = *id, .value = point.value}});
    }
    return job;
}

kit::Result<void> runRender(const CliOptions& options, std::ostream& out) {
    auto loaded = loadCliPlugin(options);
    if (!loaded) {
        return kit::failure(loaded.error());
    }
    CliPlugin& plugin = **loaded;
    auto job = prepareTake(options, plugin, defaultSeconds);
    if (!job) {
        return kit::failure(job.error());
    }
    // Has to precede render. The plug-in is asked only when the option is given, so one without
    // offline support still renders otherwise.
    if (options.offline && !plugin.setOffline()) {
        return kit::failure("the plug-in cannot render offline");
    }

    auto audio = plugin.render(*job);
    if (!audio) {
        return kit::failure(audio.error());
    }
    const double rate = job->sampleRateHz;
    // The rate comes from the job, as an input file may have set it, and is rounded because a WAV
    // header holds a whole number.
    const auto wavRateHz = static_cast<std::uint32_t>(std::lround(rate));
    if (auto written = writeWav(pathFromUtf8(options.out), *audio, wavRateHz); !written) {
        return written;
    }
    if (options.stateOut) {
        // Saved after rendering, so it is the state the take left behind, and only once the audio
        // has been written.
        if (auto saved = saveStateTo(plugin, *options.stateOut); !saved) {
            return saved;
        }
    }
    out << "wrote " << options.out << ": " << job->frames << " frames at " << number(rate) << " Hz\n";
    return {};
}

kit::Result<void> runShow(const CliOptions& options, std::ostream& out) {
    auto loaded = loadCliPlugin(options);
    if (!loaded) {
        return kit::failure(loaded.error());
    }
    CliPlugin& plugin = **loaded;
    auto job = prepareTake(options, plugin, defaultShowSeconds);
    if (!job) {
        return kit::failure(job.error());
    }
    Instance* instance = plugin.clapInstance();
    if (instance == nullptr) {
        return kit::failure("show opens editors through the CLAP entry only");
    }
    ShowSettings settings{.size = options.editorSize, .clicks = options.clicks};
    if (options.untilFile) {
        settings.untilFile = pathFromUtf8(*options.untilFile);
    }
    auto shown = showEditor(*instance, *job, settings);
    if (!shown) {
        return kit::failure(shown.error());
    }
    if (options.stateOut) {
        if (auto saved = saveStateTo(plugin, *options.stateOut); !saved) {
            return saved;
        }
    }
    out << "showed the editor at " << shown->width << "x" << shown->height << " while playing "
        << shown->playedFrames << " frames ("
        << number(static_cast<double>(shown->playedFrames) / job->sampleRateHz) << " s) at "
        << number(job->sampleRateHz) << " Hz\n";
    return {};
}

} // namespace

int runCli(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto options = parseCli(args);
    if (!options) {
        err << "varlok-host: " << options.error() << "\n";
        return 2;
    }
    // Each command that does not return sets this. A default-made result counts as success, as
    // `return {}` does above, so a new CliCommand needs its own case.
    kit::Result<void> done;
    switch (options->command) {
    case CliCommand::Help:
        out << cliUsage();
        return 0;
    case CliCommand::Info:
        done = options->vst3 ? printVst3Info(options->module, out) : runInfo(*options, out);
        break;
    case CliCommand::Render:
        done = runRender(*options, out);
        break;
    case CliCommand::State:
        done = runState(*options);
        break;
    case CliCommand::Show:
        done = runShow(*options, out);
        break;
    }
    if (!done) {
        err << "varlok-host: " << done.error() << "\n";
        return 1;
    }
    return 0;
}

} // namespace testhost
