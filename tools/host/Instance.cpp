/*
 * Drives one plug-in through its CLAP life: create and init, activate, start processing, process
 * blocks, then back down to destroy. The flags active_ and processing_ record how far it has got,
 * and the life-cycle methods check them, so an out-of-order request is refused or ignored instead
 * of reaching the plug-in. Calls that CLAP reserves for the audio thread are bracketed by
 * enterProcess and leaveProcess, which makes the host's thread check answer accordingly. The
 * remaining methods look up a plug-in extension and give an empty result or false when it is
 * absent.
 */
#include "tools/host/Instance.h"

#include "kit/NumberText.h"

#include <algorithm>
#include <clap/ext/latency.h>
#include <clap/ext/state.h>
#include <cstring>

namespace testhost {
namespace {

struct ReadContext {
    std::span<const std::uint8_t> bytes;
    ReadLimits limits;
    std::size_t position = 0;
};

// Serves the bytes in pieces, as a host stream may. With 10 bytes, failAfterBytes 6 and
// maxBytesPerRead 4, requests for 8 bytes return 4, then 2, then -1. Without the failure limit a
// read at the end returns 0, which CLAP takes as end of stream.
std::int64_t CLAP_ABI readState(const clap_istream* stream, void* buffer, std::uint64_t size) {
    auto& context = *static_cast<ReadContext*>(stream->ctx);
    std::size_t allowed = context.bytes.size() - context.position;
    if (context.limits.failAfterBytes) {
        if (context.position >= *context.limits.failAfterBytes) {
            return -1;
        }
        // The check above guarantees that the limit lies beyond position, so the subtraction
        // cannot wrap.
        allowed = std::min(allowed, *context.limits.failAfterBytes - context.position);
    }
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>({size, allowed, context.limits.maxBytesPerRead}));
    if (count > 0) {
        std::memcpy(buffer, context.bytes.data() + context.position, count);
    }
    context.position += count;
    return static_cast<std::int64_t>(count);
}

std::int64_t CLAP_ABI writeState(const clap_ostream* stream, const void* buffer, std::uint64_t size) {
    auto& bytes = *static_cast<std::vector<std::uint8_t>*>(stream->ctx);
    const auto* first = static_cast<const std::uint8_t*>(buffer);
    bytes.insert(bytes.end(), first, first + size);
    return static_cast<std::int64_t>(size);
}

} // namespace

kit::Result<std::unique_ptr<Instance>> Instance::create(const Module& module, Host& host,
                                                        std::string_view pluginId) {
    const clap_plugin_descriptor* descriptor = module.find(pluginId);
    // create_plugin needs a terminated C string, which a string_view does not promise.
    const std::string id(pluginId);
    const clap_plugin* plugin =
        descriptor != nullptr ? module.factory().create_plugin(&module.factory(), host.clap(), id.c_str())
                              : nullptr;
    if (plugin == nullptr) {
        return kit::failure("no plug-in with the id " + id);
    }
    std::unique_ptr<Instance> instance(new Instance(host, plugin));
    host.attach(plugin);
    // On failure the unique_ptr deletes the new instance on return, so its destructor destroys the
    // plug-in and detaches the host without extra code here.
    if (!plugin->init(plugin)) {
        return kit::failure("the init of " + id + " failed");
    }
    return instance;
}

// CLAP wants a plug-in deactivated before destroy. The host is used last, so it must outlive the
// instance.
Instance::~Instance() {
    deactivate();
    plugin_->destroy(plugin_);
    host_.attach(nullptr);
}

bool Instance::activate(double sampleRateHz, std::uint32_t minFrames, std::uint32_t maxFrames) {
    if (active_) {
        return false;
    }
    active_ = plugin_->activate(plugin_, sampleRateHz, minFrames, maxFrames);
    // maxFrames_ is what process checks block sizes against, so it changes only when the plug-in
    // has accepted it.
    if (active_) {
        sampleRateHz_ = sampleRateHz;
        maxFrames_ = maxFrames;
    }
    return active_;
}

// Stops processing first, since CLAP forbids deactivating a plug-in that is still processing; on
// an inactive instance nothing reaches the plug-in.
void Instance::deactivate() {
    stopProcessing();
    if (active_) {
        plugin_->deactivate(plugin_);
        active_ = false;
    }
}

// Returns whether the plug-in is processing now, so a repeated call gives true without a second
// start_processing, and a call before activate gives false.
bool Instance::startProcessing() {
    if (active_ && !processing_) {
        host_.enterProcess();
        processing_ = plugin_->start_processing(plugin_);
        host_.leaveProcess();
    }
    return processing_;
}

void Instance::stopProcessing() {
    if (processing_) {
        host_.enterProcess();
        plugin_->stop_processing(plugin_);
        host_.leaveProcess();
        processing_ = false;
    }
}

void Instance::reset() {
    if (active_) {
        host_.enterProcess();
        plugin_->reset(plugin_);
        host_.leaveProcess();
    }
}

// Ports whose get fails are left out, so a position in the result can be lower than the plug-in's
// own port index. notePorts works alike.
std::vector<clap_audio_port_info> Instance::audioPorts(bool isInput) const {
    std::vector<clap_audio_port_info> ports;
    const auto* extension = this->extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
    if (extension == nullptr) {
        return ports;
    }
    const std::uint32_t count = extension->count(plugin_, isInput);
    for (std::uint32_t index = 0; index < count; ++index) {
        clap_audio_port_info info{};
        if (extension->get(plugin_, index, isInput, &info)) {
            ports.push_back(info);
        }
    }
    return ports;
}

std::vector<clap_note_port_info> Instance::notePorts(bool isInput) const {
    std::vector<clap_note_port_info> ports;
    const auto* extension = this->extension<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS);
    if (extension == nullptr) {
        return ports;
    }
    const std::uint32_t count = extension->count(plugin_, isInput);
    for (std::uint32_t index = 0; index < count; ++index) {
        clap_note_port_info info{};
        if (extension->get(plugin_, index, isInput, &info)) {
            ports.push_back(info);
        }
    }
    return ports;
}

std::vector<clap_param_info> Instance::params() const {
    std::vector<clap_param_info> infos;
    const auto* extension = this->extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    if (extension == nullptr) {
        return infos;
    }
    const std::uint32_t count = extension->count(plugin_);
    for (std::uint32_t index = 0; index < count; ++index) {
        clap_param_info info{};
        if (extension->get_info(plugin_, index, &info)) {
            // The arrays are filled by the plug-in, so the last byte is forced to zero before
            // findParam compares the name as a C string.
            info.name[sizeof(info.name) - 1] = '\0';
            info.module[sizeof(info.module) - 1] = '\0';
            infos.push_back(info);
        }
    }
    return infos;
}

// Names go before ids: "7" first matches a parameter named "7" and only then the one with id 7.
// Among equal names the first listed wins.
std::optional<clap_param_info> Instance::findParam(std::string_view nameOrId) const {
    const std::vector<clap_param_info> infos = params();
    for (const clap_param_info& info : infos) {
        if (nameOrId == info.name) {
            return info;
        }
    }
    std::string_view rest;
    const std::optional<double> id = kit::readLeadingNumber(nameOrId, false, &rest);
    // The number has to be the entire text, so "7x" finds nothing by id.
    if (id && rest.empty()) {
        for (const clap_param_info& info : infos) {
            // A double holds each 32-bit id exactly, so the comparison needs no tolerance, and 7.5
            // matches no id.
            if (static_cast<double>(info.id) == *id) {
                return info;
            }
        }
    }
    return std::nullopt;
}

std::optional<double> Instance::paramValue(clap_id paramId) const {
    const auto* extension = this->extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    double value = 0;
    if (extension == nullptr || !extension->get_value(plugin_, paramId, &value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> Instance::valueToText(clap_id paramId, double value) const {
    const auto* extension = this->extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    char text[CLAP_NAME_SIZE] = {};
    if (extension == nullptr || !extension->value_to_text(plugin_, paramId, value, text, sizeof(text))) {
        return std::nullopt;
    }
    text[sizeof(text) - 1] = '\0';
    return std::string(text);
}

std::optional<double> Instance::textToValue(clap_id paramId, const std::string& text) const {
    const auto* extension = this->extension<clap_plugin_params>(CLAP_EXT_PARAMS);
    double value = 0;
    if (extension == nullptr || !extension->text_to_value(plugin_, paramId, text.c_str(), &value)) {
        return std::nullopt;
    }
    return value;
}

EventList Instance::flushParams(const EventList& in) {
    EventList out;
    if (const auto* extension = this->extension<clap_plugin_params>(CLAP_EXT_PARAMS)) {
        extension->flush(plugin_, in.input(), out.output());
    }
    return out;
}

std::optional<std::uint32_t> Instance::latencyFrames() const {
    const auto* extension = this->extension<clap_plugin_latency>(CLAP_EXT_LATENCY);
    if (extension == nullptr) {
        return std::nullopt;
    }
    return extension->get(plugin_);
}

bool Instance::setRenderMode(clap_plugin_render_mode mode) {
    const auto* extension = this->extension<clap_plugin_render>(CLAP_EXT_RENDER);
    return extension != nullptr && extension->set(plugin_, mode);
}

std::optional<std::vector<std::uint8_t>> Instance::saveState() {
    const auto* extension = this->extension<clap_plugin_state>(CLAP_EXT_STATE);
    std::vector<std::uint8_t> bytes;
    const clap_ostream stream{.ctx = &bytes, .write = &writeState};
    if (extension == nullptr || !extension->save(plugin_, &stream)) {
        return std::nullopt;
    }
    return bytes;
}

bool Instance::loadState(std::span<const std::uint8_t> bytes, const ReadLimits& limits) {
    const auto* extension = this->extension<clap_plugin_state>(CLAP_EXT_STATE);
    ReadContext context{.bytes = bytes, .limits = limits};
    // With 0 each read would return 0, which the plug-in would take as the end of the state.
    context.limits.maxBytesPerRead = std::max<std::size_t>(context.limits.maxBytesPerRead, 1);
    const clap_istream stream{.ctx = &context, .read = &readState};
    return extension != nullptr && extension->load(plugin_, &stream);
}

clap_process_status Instance::process(const ProcessBlock& block) {
    // The plug-in was told maxFrames_ in activate and may have sized its memory by it, so a larger
    // block is refused before it gets there.
    if (!processing_ || block.frames > maxFrames_) {
        return CLAP_PROCESS_ERROR;
    }
    const auto toBuffers = [](const std::vector<std::vector<float*>>& ports,
                              std::vector<clap_audio_buffer>& into) {
        // Each buffer record is zeroed again for the block, so data64, latency and the constant
        // mask do not carry over from the one before.
        into.assign(ports.size(), clap_audio_buffer{});
        for (std::size_t port = 0; port < ports.size(); ++port) {
            // The plug-in reads the channel list through a mutable pointer, never writes it.
            into[port].data32 = const_cast<float**>(ports[port].data());
            into[port].channel_count = static_cast<std::uint32_t>(ports[port].size());
        }
    };
    toBuffers(block.inputs, inputBuffers_);
    toBuffers(block.outputs, outputBuffers_);
    // Cleared per block, or events that the caller did not ask for would pile up over a long run.
    droppedEvents_.clear();

    // Null event lists are replaced by an empty or a throwaway one, because CLAP lets the plug-in
    // use both pointers unchecked.
    const clap_process process{
        .steady_time = block.steadyTime,
        .frames_count = block.frames,
        .transport = block.transport,
        .audio_inputs = inputBuffers_.data(),
        .audio_outputs = outputBuffers_.data(),
        .audio_inputs_count = static_cast<std::uint32_t>(inputBuffers_.size()),
        .audio_outputs_count = static_cast<std::uint32_t>(outputBuffers_.size()),
        .in_events = (block.events != nullptr ? block.events : &emptyEvents_)->input(),
        .out_events = (block.outEvents != nullptr ? block.outEvents : &droppedEvents_)->output(),
    };
    host_.enterProcess();
    const clap_process_status status = plugin_->process(plugin_, &process);
    host_.leaveProcess();
    return status;
}

} // namespace testhost
