#include "tools/host/Commands.h"

#include "kit/NumberText.h"
#include "tools/host/CliArgs.h"
#include "tools/host/Files.h"
#include "tools/host/Host.h"
#include "tools/host/Instance.h"
#include "tools/host/Module.h"
#include "tools/host/Render.h"
#include "tools/host/WavFile.h"

#include <cmath>
#include <ostream>

namespace testhost {
namespace {

constexpr double infoRateHz = 48000;
constexpr std::uint32_t infoBlockFrames = 512;
constexpr double defaultSeconds = 2;
constexpr double kickLengthBeats = 0.25;

std::string number(double value) {
    return kit::formatNumber("%g", value);
}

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
        for (const char* const* feature = descriptor->features; feature != nullptr && *feature != nullptr;
             ++feature) {
            features += (features.empty() ? "" : ", ") + std::string(*feature);
        }
        out << "  features: " << (features.empty() ? "none" : features) << "\n";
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

struct Loaded {
    std::unique_ptr<Module> module;
    std::unique_ptr<Host> host;
    std::unique_ptr<Instance> instance;
};

kit::Result<Loaded> loadPlugin(const CliOptions& options) {
    Loaded loaded;
    auto module = Module::load(options.module);
    if (!module) {
        return kit::failure(module.error());
    }
    loaded.module = std::move(*module);
    std::string id;
    if (options.pluginId) {
        id = *options.pluginId;
    } else {
        const std::vector<const clap_plugin_descriptor*> descriptors = loaded.module->descriptors();
        if (descriptors.empty() || descriptors[0]->id == nullptr) {
            return kit::failure(loaded.module->path() + " lists no plug-in");
        }
        id = descriptors[0]->id;
    }
    loaded.host = std::make_unique<Host>();
    auto instance = Instance::create(*loaded.module, *loaded.host, id);
    if (!instance) {
        return kit::failure(instance.error());
    }
    loaded.instance = std::move(*instance);
    return loaded;
}

kit::Result<void> saveStateTo(Instance& instance, const std::string& file) {
    const std::optional<std::vector<std::uint8_t>> state = instance.saveState();
    if (!state) {
        return kit::failure("the plug-in could not save its state");
    }
    return writeBytes(pathFromUtf8(file), *state);
}

kit::Result<void> runState(const CliOptions& options) {
    auto loaded = loadPlugin(options);
    if (!loaded) {
        return kit::failure(loaded.error());
    }
    return saveStateTo(*loaded->instance, options.out);
}

kit::Result<clap_param_info> paramFor(const Instance& instance, const std::string& nameOrId) {
    const std::optional<clap_param_info> info = instance.findParam(nameOrId);
    if (!info) {
        return kit::failure("the plug-in has no parameter \"" + nameOrId + "\"");
    }
    return *info;
}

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

kit::Result<void> runRender(const CliOptions& options, std::ostream& out) {
    auto loaded = loadPlugin(options);
    if (!loaded) {
        return kit::failure(loaded.error());
    }
    Instance& instance = *loaded->instance;

    RenderJob job;
    bool rateKnown = options.sampleRateHz.has_value();
    job.sampleRateHz = options.sampleRateHz.value_or(48000);
    auto input = readInput(options.input, job.sampleRateHz, rateKnown);
    if (!input) {
        return kit::failure(input.error());
    }
    job.input = std::move(*input);
    rateKnown = rateKnown || job.input.has_value();
    auto sidechain = readInput(options.sidechain, job.sampleRateHz, rateKnown);
    if (!sidechain) {
        return kit::failure(sidechain.error());
    }
    job.sidechain = std::move(*sidechain);

    if (options.stateIn) {
        auto state = readBytes(pathFromUtf8(*options.stateIn));
        if (!state) {
            return kit::failure(state.error());
        }
        if (!instance.loadState(*state)) {
            return kit::failure("the plug-in refused the state in " + *options.stateIn);
        }
    }
    EventList settings;
    for (const SettingArg& setting : options.settings) {
        auto info = paramFor(instance, setting.param);
        if (!info) {
            return kit::failure(info.error());
        }
        const std::optional<double> value = instance.textToValue(info->id, setting.text);
        if (!value) {
            return kit::failure("the parameter \"" + setting.param + "\" does not take \"" + setting.text +
                                "\"");
        }
        settings.paramValue(0, info->id, *value);
    }
    if (!settings.empty()) {
        instance.flushParams(settings);
    }
    if (options.offline && !instance.setRenderMode(CLAP_RENDER_OFFLINE)) {
        return kit::failure("the plug-in cannot render offline");
    }

    const double rate = job.sampleRateHz;
    if (options.frames) {
        job.frames = *options.frames;
    } else if (options.seconds) {
        job.frames = std::llround(*options.seconds * rate);
    } else if (job.input) {
        job.frames = static_cast<std::int64_t>(job.input->frames());
    } else {
        job.frames = std::llround(defaultSeconds * rate);
    }
    job.transport = TransportSettings{.tempoBpm = options.tempoBpm};
    job.blocks.sizes = {options.blockFrames};

    const auto addNote = [&](double beat, std::int16_t key, double velocity, double lengthBeats) {
        job.events.push_back(
            {frameAtBeat(beat, options.tempoBpm, rate), NoteEvent{.key = key, .velocity = velocity}});
        job.events.push_back({frameAtBeat(beat + lengthBeats, options.tempoBpm, rate),
                              NoteEvent{.key = key, .velocity = 0, .on = false}});
    };
    if (options.kicksKey) {
        for (int beat = 0; frameAtBeat(beat, options.tempoBpm, rate) < job.frames; ++beat) {
            addNote(beat, *options.kicksKey, 1.0, kickLengthBeats);
        }
    }
    for (const NoteArg& note : options.notes) {
        addNote(note.beat, note.key, note.velocity, note.lengthBeats);
    }
    for (const AutomationArg& point : options.automation) {
        auto info = paramFor(instance, point.param);
        if (!info) {
            return kit::failure(info.error());
        }
        job.events.push_back({frameAtBeat(point.beat, options.tempoBpm, rate),
                              ParamEvent{.id = info->id, .value = point.value}});
    }

    auto audio = render(instance, job);
    if (!audio) {
        return kit::failure(audio.error());
    }
    const auto wavRateHz = static_cast<std::uint32_t>(std::lround(rate));
    if (auto written = writeWav(pathFromUtf8(options.out), *audio, wavRateHz); !written) {
        return written;
    }
    if (options.stateOut) {
        if (auto saved = saveStateTo(instance, *options.stateOut); !saved) {
            return saved;
        }
    }
    out << "wrote " << options.out << ": " << job.frames << " frames at " << number(rate) << " Hz\n";
    return {};
}

} // namespace

int runCli(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto options = parseCli(args);
    if (!options) {
        err << "varlok-host: " << options.error() << "\n";
        return 2;
    }
    kit::Result<void> done;
    switch (options->command) {
    case CliCommand::Help:
        out << cliUsage();
        return 0;
    case CliCommand::Info:
        done = runInfo(*options, out);
        break;
    case CliCommand::Render:
        done = runRender(*options, out);
        break;
    case CliCommand::State:
        done = runState(*options);
        break;
    }
    if (!done) {
        err << "varlok-host: " << done.error() << "\n";
        return 1;
    }
    return 0;
}

} // namespace testhost
