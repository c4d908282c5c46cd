#pragma once

#include "kit/ClapExtra.h"
#include "kit/Result.h"
#include "tools/host/Events.h"
#include "tools/host/Host.h"
#include "tools/host/Module.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testhost {

/// How a load stream hands out the state: "streams that move a byte at a time" and streams that break.
struct ReadLimits {
    std::size_t maxBytesPerRead = std::numeric_limits<std::size_t>::max();
    /// Once this many bytes were delivered, every further read answers -1.
    std::optional<std::size_t> failAfterBytes;
};

/// One process call. Each port is the list of its channels' buffers; outputs may be the inputs (in place).
struct ProcessBlock {
    std::uint32_t frames = 0;
    std::vector<std::vector<float*>> inputs;
    std::vector<std::vector<float*>> outputs;
    const EventList* events = nullptr;               ///< null: no input events
    EventList* outEvents = nullptr;                  ///< null: the plug-in's output is accepted and dropped
    const clap_event_transport* transport = nullptr; ///< null: the host has no transport
    std::int64_t steadyTime = -1;
};

/// One plug-in instance, made by the module's factory for a host. Destruction stops processing,
/// deactivates and destroys it. The module and the host must outlive it.
class Instance {
public:
    /// [main-thread] Creates and initialises. Errors: "no plug-in with the id ID", "the init of ID failed".
    static kit::Result<std::unique_ptr<Instance>> create(const Module& module, Host& host,
                                                         std::string_view pluginId);

    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance();

    [[nodiscard]] const clap_plugin* plugin() const noexcept { return plugin_; }
    [[nodiscard]] Host& host() const noexcept { return host_; }
    /// The plug-in's extension of that type, or null.
    template <class T> [[nodiscard]] const T* extension(const char* id) const {
        return static_cast<const T*>(plugin_->get_extension(plugin_, id));
    }

    /// [main-thread] Life cycle; each call is passed on only in a state that allows it.
    bool activate(double sampleRateHz, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    /// [audio-thread]
    bool startProcessing();
    void stopProcessing();
    void reset();
    [[nodiscard]] bool active() const noexcept { return active_; }
    [[nodiscard]] bool processing() const noexcept { return processing_; }
    [[nodiscard]] double sampleRateHz() const noexcept { return sampleRateHz_; }
    [[nodiscard]] std::uint32_t maxFrames() const noexcept { return maxFrames_; }

    /// [main-thread] Empty without the extension.
    [[nodiscard]] std::vector<clap_audio_port_info> audioPorts(bool isInput) const;
    [[nodiscard]] std::vector<clap_note_port_info> notePorts(bool isInput) const;

    /// [main-thread] Parameters; empty or nothing without the extension or when the plug-in says no.
    [[nodiscard]] std::vector<clap_param_info> params() const;
    /// By exact name first, then by a decimal id.
    [[nodiscard]] std::optional<clap_param_info> findParam(std::string_view nameOrId) const;
    [[nodiscard]] std::optional<double> paramValue(clap_id paramId) const;
    [[nodiscard]] std::optional<std::string> valueToText(clap_id paramId, double value) const;
    [[nodiscard]] std::optional<double> textToValue(clap_id paramId, const std::string& text) const;
    /// [main-thread, or audio-thread while processing] params flush: the events go in, what the plug-in
    /// pushes comes back.
    EventList flushParams(const EventList& in);

    /// [main-thread] Nothing without the extension.
    [[nodiscard]] std::optional<std::uint32_t> latencyFrames() const;
    /// [main-thread] False without the extension or when the plug-in refuses the mode.
    bool setRenderMode(clap_plugin_render_mode mode);

    /// [main-thread] The saved bytes, or nothing when the plug-in has no state or its save fails.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> saveState();
    /// [main-thread] What the plug-in's load answered; false without the extension.
    bool loadState(std::span<const std::uint8_t> bytes, const ReadLimits& limits = {});

    /// [audio-thread] One block; CLAP_PROCESS_ERROR without calling the plug-in unless it is processing and
    /// the block fits the activation.
    clap_process_status process(const ProcessBlock& block);

private:
    Instance(Host& host, const clap_plugin* plugin) : host_(host), plugin_(plugin) {}

    Host& host_;
    const clap_plugin* plugin_;
    bool active_ = false;
    bool processing_ = false;
    double sampleRateHz_ = 0;
    std::uint32_t maxFrames_ = 0;
    EventList emptyEvents_;
    EventList droppedEvents_;
    std::vector<clap_audio_buffer> inputBuffers_;
    std::vector<clap_audio_buffer> outputBuffers_;
};

} // namespace testhost
