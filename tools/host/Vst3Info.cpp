/*
 * Loads a module and writes a text report on its classes to a stream. printVst3Info opens the
 * module and makes a fresh host and instance for each class, and printInstance then lists the
 * buses, activates the instance briefly to read its latency and lists the parameters. The other
 * helpers turn values into text. A class that cannot be made gets its error in the report and the
 * next one follows, while a module that cannot be loaded ends the call with a failure.
 */
#include "tools/host/Vst3Info.h"

#include "kit/NumberText.h"
#include "kit/vst3/Utf16.h"
#include "tools/host/Vst3Host.h"
#include "tools/host/Vst3Instance.h"
#include "tools/host/Vst3Module.h"

#include <cstring>
#include <ostream>

namespace testhost {
namespace {

constexpr double infoRateHz = 48000;
constexpr std::int32_t infoBlockFrames = 512;

std::string number(double value) {
    return kit::formatNumber("%g", value);
}

// Joins the texts of the set flags in the table's order, so V3_PARAM_IS_BYPASS with
// V3_PARAM_CAN_AUTOMATE gives "automatable, bypass". Bits without a table entry leave no trace,
// and a value with only such bits reads "none".
std::string paramFlagsText(std::int32_t flags) {
    struct Name {
        std::int32_t flag;
        const char* text;
    };
    static constexpr Name names[]{
        {V3_PARAM_CAN_AUTOMATE, "automatable"}, {V3_PARAM_READ_ONLY, "read-only"},
        {V3_PARAM_WRAP_AROUND, "wraps around"}, {V3_PARAM_IS_LIST, "list"},
        {V3_PARAM_IS_HIDDEN, "hidden"},         {V3_PARAM_PROGRAM_CHANGE, "program change"},
        {V3_PARAM_IS_BYPASS, "bypass"},
    };
    std::string text;
    for (const Name& name : names) {
        if ((flags & name.flag) != 0) {
            text += (text.empty() ? "" : ", ") + std::string(name.text);
        }
    }
    return text.empty() ? "none" : text;
}

void printBuses(const Vst3Instance& instance, std::ostream& out) {
    struct Kind {
        std::int32_t mediaType;
        std::int32_t direction;
        const char* title;
    };
    static constexpr Kind kinds[]{{V3_AUDIO, V3_INPUT, "audio inputs"},
                                  {V3_AUDIO, V3_OUTPUT, "audio outputs"},
                                  {V3_EVENT, V3_INPUT, "event inputs"},
                                  {V3_EVENT, V3_OUTPUT, "event outputs"}};
    for (const Kind& kind : kinds) {
        const std::vector<v3_bus_info> buses = instance.buses(kind.mediaType, kind.direction);
        out << "  " << kind.title << ": " << buses.size() << "\n";
        for (const v3_bus_info& bus : buses) {
            out << "    \"" << kit::vst3::fromUtf16(bus.bus_name, std::size(bus.bus_name)) << "\", "
                << bus.channel_count << " channels, " << (bus.bus_type == V3_MAIN ? "main" : "aux") << "\n";
        }
    }
}

void printInstance(Vst3Instance& instance, std::ostream& out) {
    printBuses(instance, out);
    // Setup has to come first, because the instance refuses it once active. A refusal of either
    // call leads to the else branch, where nothing is active and nothing needs undoing.
    if (instance.setup(infoRateHz, infoBlockFrames) && instance.activate()) {
        out << "  latency at " << number(infoRateHz) << " Hz: " << instance.latencyFrames() << " frames\n";
        instance.deactivate();
    } else {
        out << "  latency at " << number(infoRateHz) << " Hz: the plug-in refused to activate\n";
    }
    const std::vector<v3_param_info> params = instance.params();
    out << "  parameters: " << params.size() << "\n";
    for (const v3_param_info& info : params) {
        const double initial = info.default_normalised_value;
        // A step count of 0 is how VST3 marks a continuous parameter. The "?" stands in when the
        // plug-in gives no text for its default.
        out << "    id " << info.param_id << " \"" << paramTitle(info) << "\", " << info.step_count
            << " steps, default " << number(initial) << " (\""
            << instance.text(info.param_id, initial).value_or("?") << "\"), " << paramFlagsText(info.flags)
            << "\n";
    }
}

} // namespace

kit::Result<void> printVst3Info(const std::string& path, std::ostream& out) {
    auto module = Vst3Module::load(path);
    if (!module) {
        return kit::failure(module.error());
    }
    const std::vector<Vst3Class>& classes = (*module)->classes();
    const v3_factory_info& factory = (*module)->info();
    // The vendor is a fixed array, so strnlen bounds the read by its size even when no terminator
    // is found.
    out << "module " << path << ": " << classes.size() << " class" << (classes.size() == 1 ? "" : "es")
        << " by " << std::string(factory.vendor, strnlen(factory.vendor, sizeof factory.vendor)) << "\n";
    for (const Vst3Class& type : classes) {
        out << "class " << classIdText(type.classId) << ": \"" << type.name << "\" (" << type.category << ", "
            << (type.subCategories.empty() ? "no sub-categories" : type.subCategories) << ") by "
            << type.vendor << ", version " << type.version << ", " << type.sdkVersion << "\n";
        // Declared before the instance, so that it is destroyed after it: the instance's
        // destructor still calls into the plug-in, which was given this host's context and
        // handler.
        Vst3Host host;
        auto instance = Vst3Instance::create(**module, host, type);
        if (!instance) {
            out << "  " << instance.error() << "\n";
            continue;
        }
        printInstance(**instance, out);
    }
    return {};
}

} // namespace testhost
