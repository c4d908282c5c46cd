/*
 * Turns the argument list into a filled CliOptions or a one-line error. parseCli drives it: it
 * picks the command and module, then checks each further argument against the optionRules table
 * and hands its value to the parser for that option. Numbers reach those parsers through
 * parseNumber, which demands that the whole text is a number; the parsers then add their own range
 * checks. Nothing is shared between calls, and parsing stops at the first error, so a caller gets
 * either complete options or one message.
 */
#include "tools/host/CliArgs.h"

#include "kit/NumberText.h"

#include <cmath>
#include <limits>

namespace testhost {
namespace {

// Reads the text as a double and accepts it if it equals its own floor, so a value of 64.5 is
// refused. Both limits are inclusive. They are compared as doubles, which is exact for the limits
// used in this file, the largest being 2 to the power 40.
std::optional<std::int64_t> parseWhole(std::string_view text, std::int64_t lowest, std::int64_t highest) {
    const std::optional<double> number = parseNumber(text);
    // Infinity equals its own floor, so it is the range test that refuses it. The range must be
    // tested before the cast below, because casting a double that does not fit std::int64_t is
    // undefined.
    if (!number || *number != std::floor(*number) || *number < static_cast<double>(lowest) ||
        *number > static_cast<double>(highest)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*number);
}

// Empty parts are kept: "a,,b" gives three parts, and an empty text gives one empty part. Callers
// rely on this to notice missing fields by count. The parts are views into the text, which must
// outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// Zero, negative and infinite numbers are refused. The option's name is passed in just for the
// message, so several options can share this check.
kit::Result<double> positiveNumber(std::string_view option, std::string_view text) {
    const std::optional<double> number = parseNumber(text);
    if (!number || !(*number > 0) || !std::isfinite(*number)) {
        return kit::failure(std::string(option) + " wants a positive number, not \"" + std::string(text) +
                            "\"");
    }
    return *number;
}

// The range 0 to 127 is checked first, so narrowing to 16 bits loses nothing.
kit::Result<std::int16_t> midiKey(std::string_view option, std::string_view text) {
    const std::optional<std::int64_t> key = parseWhole(text, 0, 127);
    if (!key) {
        return kit::failure(std::string(option) + " wants a key from 0 to 127, not \"" + std::string(text) +
                            "\"");
    }
    return static_cast<std::int16_t>(*key);
}

/// The commands that take an option, as bits.
enum Takers : unsigned { InfoTakes = 1, RenderTakes = 2, StateTakes = 4, ShowTakes = 8 };

struct OptionRule {
    std::string_view name;
    bool takesValue;
    // An OR of Takers bits. "--id", for example, has 2 | 8 | 4 = 14, so the bit of info (1) is
    // missing and info refuses it.
    unsigned takers;
};

/// The commands that play a take.
constexpr unsigned playing = RenderTakes | ShowTakes;

// The table decides which names exist, whether they take a value and which commands accept them;
// it does not store anything. A new option with a value also needs a branch in parseCli, whose
// chain has no final else: without one the value would be consumed and dropped.
constexpr OptionRule optionRules[]{
    {"--out", true, RenderTakes | StateTakes},
    {"--id", true, playing | StateTakes},
    {"--in", true, playing},
    {"--sidechain", true, playing},
    {"--rate", true, playing},
    {"--block", true, playing},
    {"--seconds", true, playing},
    {"--frames", true, RenderTakes},
    {"--bpm", true, playing},
    {"--kicks", true, playing},
    {"--notes", true, playing},
    {"--set", true, playing},
    {"--automate", true, playing},
    {"--state-in", true, playing},
    {"--state-out", true, playing},
    {"--offline", false, RenderTakes},
    {"--vst3", false, InfoTakes | RenderTakes | StateTakes},
    {"--size", true, ShowTakes},
    {"--click", true, ShowTakes},
    {"--right-click", true, ShowTakes},
    {"--until-file", true, ShowTakes},
};

// Help maps to 0, which shares no bit with a rule and so accepts no option. There is no default
// case, so compilers can warn when a new command is not handled here.
unsigned takerOf(CliCommand command) {
    switch (command) {
    case CliCommand::Info:
        return InfoTakes;
    case CliCommand::Render:
        return RenderTakes;
    case CliCommand::State:
        return StateTakes;
    case CliCommand::Show:
        return ShowTakes;
    case CliCommand::Help:
        break;
    }
    return 0;
}

// Exact match on the full name, dashes included. The pointer refers to the constant table, so it
// stays valid; null means that no command knows the option.
const OptionRule* findOption(std::string_view name) {
    for (const OptionRule& rule : optionRules) {
        if (rule.name == name) {
            return &rule;
        }
    }
    return nullptr;
}

} // namespace

std::optional<double> parseNumber(std::string_view text) {
    std::string_view rest;
    const std::optional<double> number = kit::readLeadingNumber(text, false, &rest);
    // Text left over after the number makes it invalid, so "12x" is refused. NaN is dropped here
    // as well, but infinity is not, which is why callers that need a finite number test for it
    // themselves.
    if (!number || !rest.empty() || std::isnan(*number)) {
        return std::nullopt;
    }
    return number;
}

// One bad item fails the whole list. "0:36:1:0.25,2:38:0.5:1" gives two notes, at beats 0 and 2.
// An empty text or a trailing comma yields an empty item, which has one field instead of four and
// is refused.
kit::Result<std::vector<NoteArg>> parseNotes(std::string_view text) {
    std::vector<NoteArg> notes;
    for (std::string_view item : split(text, ',')) {
        const std::vector<std::string_view> fields = split(item, ':');
        // Quotes the one item at fault, not the whole list, so that the user can find it in a long
        // argument.
        const auto bad = [&](std::string_view why) {
            return kit::failure("--notes: \"" + std::string(item) + "\" " + std::string(why));
        };
        if (fields.size() != 4) {
            return bad("is not beat:key:velocity:lengthBeats");
        }
        // All four fields are read first and then judged in their written order, so an item with
        // several errors reports the leftmost one.
        const std::optional<double> beat = parseNumber(fields[0]);
        const std::optional<std::int64_t> key = parseWhole(fields[1], 0, 127);
        const std::optional<double> velocity = parseNumber(fields[2]);
        const std::optional<double> length = parseNumber(fields[3]);
        if (!beat || !(*beat >= 0) || !std::isfinite(*beat)) {
            return bad("has no beat of 0 or later");
        }
        if (!key) {
            return bad("has no key from 0 to 127");
        }
        // The upper limit of 1 already keeps out infinity, so velocity needs no separate finite
        // test, unlike beat and length.
        if (!velocity || !(*velocity >= 0 && *velocity <= 1)) {
            return bad("has no velocity from 0 to 1");
        }
        if (!length || !(*length > 0) || !std::isfinite(*length)) {
            return bad("has no positive length");
        }
        notes.push_back({.beat = *beat,
                         .key = static_cast<std::int16_t>(*key),
                         .velocity = *velocity,
                         .lengthBeats = *length});
    }
    return notes;
}

kit::Result<AutomationArg> parseAutomation(std::string_view text) {
    const std::size_t at = text.find('@');
    // The search for "=" starts at the "@", so a parameter name may itself contain "=". In
    // "a=b@4=0.5" the "@" is at 3 and the "=" found is at 5, giving the parameter "a=b", beat 4
    // and value 0.5.
    const std::size_t equals = text.find('=', at == std::string_view::npos ? 0 : at);
    // Must come before the substr calls below, whose offsets mean something only when both marks
    // were found. An empty parameter name is refused too.
    if (at == std::string_view::npos || at == 0 || equals == std::string_view::npos) {
        return kit::failure("--automate: \"" + std::string(text) + "\" is not PARAM@beat=value");
    }
    const std::optional<double> beat = parseNumber(text.substr(at + 1, equals - at - 1));
    const std::optional<double> value = parseNumber(text.substr(equals + 1));
    // The beat must be finite and not negative, whereas the value may be negative: its range
    // belongs to the parameter, which is not known here.
    if (!beat || !(*beat >= 0) || !std::isfinite(*beat) || !value) {
        return kit::failure("--automate: \"" + std::string(text) + "\" is not PARAM@beat=value");
    }
    return AutomationArg{.param = std::string(text.substr(0, at)), .beat = *beat, .value = *value};
}

kit::Result<SizeArg> parseSize(std::string_view text) {
    const std::size_t by = text.find('x');
    const std::optional<std::int64_t> width =
        by == std::string_view::npos ? std::nullopt : parseWhole(text.substr(0, by), 1, maxEditorPixels);
    // Height is read only once width is valid, so by is a real position here and the single test
    // of height below covers both failures. "800x600" splits at 3 into 800 and 600; "800x600x2"
    // fails because "600x2" is not a number.
    const std::optional<std::int64_t> height =
        width ? parseWhole(text.substr(by + 1), 1, maxEditorPixels) : std::nullopt;
    if (!height) {
        return kit::failure("--size wants WIDTHxHEIGHT in pixels, not \"" + std::string(text) + "\"");
    }
    return SizeArg{.width = static_cast<std::uint32_t>(*width),
                   .height = static_cast<std::uint32_t>(*height)};
}

kit::Result<ClickArg> parseClick(std::string_view option, std::string_view text) {
    const auto bad = [&] {
        return kit::failure(std::string(option) + ": \"" + std::string(text) +
                            "\" is not X,Y or X,Y@SECONDS");
    };
    const std::size_t at = text.find('@');
    const std::vector<std::string_view> place = split(text.substr(0, at), ',');
    if (place.size() != 2) {
        return bad();
    }
    const std::optional<std::int64_t> x = parseWhole(place[0], 0, maxEditorPixels);
    const std::optional<std::int64_t> y = parseWhole(place[1], 0, maxEditorPixels);
    // The button follows from the option's name. atSeconds keeps its default of 1 unless an "@"
    // part replaces it below.
    ClickArg click{.right = option == "--right-click"};
    if (!x || !y) {
        return bad();
    }
    click.x = static_cast<std::int32_t>(*x);
    click.y = static_cast<std::int32_t>(*y);
    if (at != std::string_view::npos) {
        const std::optional<double> seconds = parseNumber(text.substr(at + 1));
        if (!seconds || !(*seconds >= 0) || !std::isfinite(*seconds)) {
            return bad();
        }
        click.atSeconds = *seconds;
    }
    return click;
}

// The text repeats facts kept elsewhere: the defaults 512, 120 and 1 come from CliOptions and
// ClickArg, and the options of each command from optionRules. Change them together.
std::string cliUsage() {
    return "usage: varlok-host info <module>\n"
           "       varlok-host render <module> --out FILE.wav [options]\n"
           "       varlok-host state <module> --out FILE [--id ID]\n"
           "       varlok-host show <module> [options]\n"
           "       varlok-host --help\n"
           "\n"
           "info lists the plug-ins of a module: ports, latency at 48000 Hz and parameters.\n"
           "state saves a plug-in's default state. info, render and state also take --vst3: the module\n"
           "(a .vst3 bundle or the binary itself) is then loaded through its VST3 entry points instead of\n"
           "its CLAP entry. render options:\n"
           "  --id ID                    the plug-in to create (default: the module's first); with --vst3\n"
           "                             its class name or class id\n"
           "  --in FILE.wav              the main input (default: silence)\n"
           "  --sidechain FILE.wav       the sidechain input (default: silence)\n"
           "  --rate HZ                  the sample rate (default: the input's, else 48000)\n"
           "  --block N                  frames per process call (default: 512)\n"
           "  --seconds S | --frames N   the length (default: the input's, else 2 seconds)\n"
           "  --bpm X                    the tempo; the song plays in 4/4 from beat 0 (default: 120)\n"
           "  --kicks KEY                a note on KEY at each beat, a sixteenth long, velocity 1\n"
           "  --notes LIST               notes as \"beat:key:velocity:lengthBeats,...\", velocity 0..1\n"
           "  --set NAME_OR_ID=TEXT      a parameter set through its text before the render (repeatable)\n"
           "  --automate NAME_OR_ID@BEAT=VALUE   a plain parameter value at a beat (repeatable)\n"
           "  --state-in FILE            a state loaded before the settings\n"
           "  --state-out FILE           the state saved after the render\n"
           "  --offline                  ask the plug-in to render offline\n"
           "  --vst3                     through the VST3 entry points\n"
           "\n"
           "show opens the plug-in's editor in a window (on Windows) and plays the take in real time while\n"
           "it is open; the window closes after the take's length (default: the input's, else 5 seconds).\n"
           "It takes render's options but --out, --frames, --offline and --vst3 (--state-out: the state\n"
           "saved once the editor is closed), and:\n"
           "  --size WxH                 the editor's size in pixels, as a host resizes it\n"
           "  --click X,Y[@S]            a left click at that pixel of the editor S seconds after it opened\n"
           "                             (default: 1; repeatable)\n"
           "  --right-click X,Y[@S]      the same with the right button\n"
           "  --until-file FILE          close the editor as soon as FILE exists (such as a picture that\n"
           "                             the editor writes), even before the take's end\n";
}

// Arguments are handled from left to right. When an option is repeated, a single value is replaced
// by the later one, while notes, settings, automation and clicks are appended.
kit::Result<CliOptions> parseCli(std::span<const std::string> args) {
    CliOptions options;
    // Help is looked for before anything else is checked, so it wins at any position, even after
    // an unknown command or in the place of an option's value.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            return options; // Help
        }
    }
    if (args.empty()) {
        return kit::failure("no command given (try --help)");
    }
    const std::string& command = args[0];
    if (command == "info") {
        options.command = CliCommand::Info;
    } else if (command == "render") {
        options.command = CliCommand::Render;
    } else if (command == "state") {
        options.command = CliCommand::State;
    } else if (command == "show") {
        options.command = CliCommand::Show;
    } else {
        return kit::failure("unknown command \"" + command + "\" (try --help)");
    }
    // Refusing a leading "--" makes "render --out a.wav" report the missing module instead of
    // taking "--out" for the module's name.
    if (args.size() < 2 || args[1].starts_with("--")) {
        return kit::failure(command + " wants a module file");
    }
    options.module = args[1];

    const bool rendering = options.command == CliCommand::Render;
    const bool saving = options.command == CliCommand::State;
    const unsigned taker = takerOf(options.command);
    for (std::size_t index = 2; index < args.size(); ++index) {
        std::string name = args[index];
        std::optional<std::string> attached;
        // Splits "--name=value" at the first "=". "--set=Gain=3" becomes the name "--set" and the
        // value "Gain=3", which the --set branch splits again. The value must be copied out before
        // resize cuts it off.
        if (const std::size_t equals = name.find('=');
            name.starts_with("--") && equals != std::string::npos) {
            attached = name.substr(equals + 1);
            name.resize(equals);
        }
        const OptionRule* rule = findOption(name);
        // Three cases share this message: a name not in the table, an option of another command
        // (such as --out for show), and a value attached to a flag. It quotes args[index] because
        // name may have been shortened above.
        if (rule == nullptr || (rule->takers & taker) == 0 || (attached && !rule->takesValue)) {
            return kit::failure("unknown option \"" + args[index] + "\" for " + command + " (try --help)");
        }
        // Flags end here. Any flag other than --vst3 sets offline, so a third flag in the table
        // would need its own case.
        if (!rule->takesValue) {
            (name == "--vst3" ? options.vst3 : options.offline) = true;
            continue;
        }
        // An attached value counts even when it is empty, as in "--id=". Otherwise the next
        // argument is the value, whatever it begins with.
        if (!attached && index + 1 >= args.size()) {
            return kit::failure(name + " wants a value");
        }
        // Advancing index here consumes the separate value, so the loop does not read it as an
        // option.
        const std::string value = attached ? *attached : args[++index];

        if (name == "--out") {
            options.out = value;
        } else if (name == "--id") {
            options.pluginId = value;
        } else if (name == "--in") {
            options.input = value;
        } else if (name == "--sidechain") {
            options.sidechain = value;
        } else if (name == "--state-in") {
            options.stateIn = value;
        } else if (name == "--state-out") {
            options.stateOut = value;
        } else if (name == "--until-file") {
            options.untilFile = value;
        } else if (name == "--rate") {
            auto rate = positiveNumber(name, value);
            if (!rate) {
                return kit::failure(rate.error());
            }
            options.sampleRateHz = *rate;
        } else if (name == "--bpm") {
            auto tempo = positiveNumber(name, value);
            if (!tempo) {
                return kit::failure(tempo.error());
            }
            options.tempoBpm = *tempo;
        } else if (name == "--seconds") {
            // Zero is allowed, so positiveNumber does not fit here.
            const std::optional<double> seconds = parseNumber(value);
            if (!seconds || !(*seconds >= 0) || !std::isfinite(*seconds)) {
                return kit::failure("--seconds wants a number of 0 or more, not \"" + value + "\"");
            }
            options.seconds = seconds;
        } else if (name == "--frames") {
            // The limit is 2 to the power 40. The 64-bit type is needed because shifting a plain
            // int that far is undefined.
            options.frames = parseWhole(value, 0, std::int64_t{1} << 40);
            if (!options.frames) {
                return kit::failure("--frames wants a whole number of 0 or more, not \"" + value + "\"");
            }
        } else if (name == "--block") {
            const std::optional<std::int64_t> frames = parseWhole(value, 1, 1 << 20);
            if (!frames) {
                return kit::failure("--block wants a whole number from 1 to 1048576, not \"" + value + "\"");
            }
            options.blockFrames = static_cast<std::uint32_t>(*frames);
        } else if (name == "--kicks") {
            auto key = midiKey(name, value);
            if (!key) {
                return kit::failure(key.error());
            }
            options.kicksKey = *key;
        } else if (name == "--notes") {
            auto notes = parseNotes(value);
            if (!notes) {
                return kit::failure(notes.error());
            }
            options.notes.insert(options.notes.end(), notes->begin(), notes->end());
        } else if (name == "--set") {
            // The first "=" ends the name, so the text may contain more of them or be empty.
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0) {
                return kit::failure("--set: \"" + value + "\" is not NAME_OR_ID=TEXT");
            }
            options.settings.push_back({.param = value.substr(0, equals), .text = value.substr(equals + 1)});
        } else if (name == "--automate") {
            auto automation = parseAutomation(value);
            if (!automation) {
                return kit::failure(automation.error());
            }
            options.automation.push_back(*automation);
        } else if (name == "--size") {
            auto size = parseSize(value);
            if (!size) {
                return kit::failure(size.error());
            }
            options.editorSize = *size;
        } else if (name == "--click" || name == "--right-click") {
            // Left and right clicks go into one list, which keeps their order relative to each
            // other.
            auto click = parseClick(name, value);
            if (!click) {
                return kit::failure(click.error());
            }
            options.clicks.push_back(*click);
        }
    }
    // Tested after the loop because --out may stand anywhere among the options. An empty value, as
    // in "--out=", counts as missing.
    if ((rendering || saving) && options.out.empty()) {
        return kit::failure(command + " wants --out FILE");
    }
    // Presence is what counts, so two zeros clash as well. Only render accepts both options, since
    // --frames is refused for the other commands.
    if (options.seconds && options.frames) {
        return kit::failure("--seconds and --frames exclude each other");
    }
    return options;
}

} // namespace testhost
