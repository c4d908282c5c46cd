#pragma once

#include "kit/ClapExtra.h"
#include "kit/vst3/EditRing.h"
#include "kit/vst3/HostMenu.h"
#include "kit/vst3/InputEvents.h"
#include "kit/vst3/ParamMap.h"
#include "kit/vst3/Vst3Extra.h"

#include <atomic>
#include <chrono>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <travesty/audio_processor.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/unit.h>
#include <travesty/view.h>
#include <vector>

namespace kit::vst3 {

class View;

/// One VST3 plug-in object around one CLAP plug-in: component, audio processor and edit controller in one
/// (with process-context requirements and unit info), as hosts expect of a single-component effect. It drives
/// the CLAP plug-in through its own entry and offers it a CLAP host record, whose calls it turns into the
/// host's: edits, restarts, the dirty mark, resizes and context menus reach the host on the UI thread.
///
/// Threads: the UI thread (the one that initialised it) makes every call but set_processing and process,
/// which come on the audio thread. Calls into the CLAP plug-in's process, flush and start/stop never overlap:
/// a gate word decides who may enter, and the audio thread never waits at it.
class Component {
public:
    /// [main-thread] A new object with one reference. The CLAP plug-in is made by `initialize`.
    Component(const clap_plugin_factory& factory, const clap_plugin_descriptor& descriptor);
    ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    /// The object as seen through `iid`, with a reference added; null for an interface it lacks.
    void* query(const v3_tuid iid) noexcept;
    std::uint32_t addRef() noexcept;
    std::uint32_t release() noexcept;

    /// [main-thread] Every live object's tick: the module timer's work.
    static void tickAll() noexcept;
    /// How many objects exist, initialised or not.
    static std::size_t count() noexcept;
    /// [main-thread] The host calls that are due, then the CLAP plug-in's timers.
    void tick() noexcept;

    // --- For the view ------------------------------------------------------------------------------------

    [[nodiscard]] const clap_plugin* plugin() const noexcept { return plugin_; }
    [[nodiscard]] const clap_plugin_gui* gui() const noexcept { return gui_; }
    [[nodiscard]] bool isMainThread() const noexcept;
    /// The view that the host holds now, or null; the view tells when it goes.
    void setView(View* view) noexcept;
    void viewRemoved(View* view) noexcept;
    void dropMenu() noexcept { menu_.drop(); }
    /// A run loop offered by the view's frame (Linux hosts): the tick runs on it until the frame goes.
    void useFrameRunLoop(v3_run_loop** loop) noexcept;

    // --- For the host's calls
    // -------------------------------------------------------------------------------

    /// [main-thread] Makes and initialises the CLAP plug-in; false when done already or when it fails.
    v3_result initialize(v3_funknown** context);
    /// [main-thread] Ends the CLAP plug-in and lets go of the host's objects; may be called again.
    v3_result terminate();

private:
    friend struct ComponentCalls;
    friend struct ProcessorCalls;
    friend struct ControllerCalls;
    friend struct HostCalls;

    struct Bus {
        std::uint32_t port = 0;     ///< the CLAP port's index
        std::uint32_t channels = 0; ///< 16 for the event bus
        std::string name;
        bool main = true;
        bool active = true;
    };

    struct ClapTimer {
        clap_id id = CLAP_INVALID_ID;
        std::chrono::milliseconds period{0};
        std::chrono::steady_clock::time_point next; ///< when it is due
    };

    /// Every channel of one CLAP port for one block.
    struct PortScratch {
        std::vector<std::vector<float>> own; ///< the port's own buffers, one per channel
        std::vector<float*> pointers;        ///< what the plug-in is handed
    };

    // Life cycle [main-thread]
    void installHostRecord() noexcept;
    v3_result setActive(bool active);
    void readPorts();
    void prepareScratch();
    void releaseHostObjects() noexcept;

    // State [main-thread]
    v3_result saveState(v3_bstream** stream);
    v3_result loadState(v3_bstream** stream);

    // Processing [audio-thread]
    v3_result setProcessing(bool processing);
    v3_result process(v3_process_data* data) noexcept;
    void silence(const v3_process_data& data) noexcept;
    void bindInputs(const v3_process_data& data, std::uint32_t frames) noexcept;
    void bindOutputs(const v3_process_data& data) noexcept;
    /// [main-thread] A flush with `in` while no block runs; false when a block runs or there is no flush.
    bool flushOnMain(const clap_input_events* in);
    bool enterGate() noexcept;
    void leaveGate() noexcept;

    // Edits to the host
    /// [audio-thread or main-thread] What the CLAP plug-in pushes out of process or flush.
    void fromPlugin(const clap_event_header& event, v3_param_changes** outParams,
                    bool onAudioThread) noexcept;
    /// [main-thread]
    void deliverEdit(const HostEdit& edit) noexcept;
    void serviceHost() noexcept;
    void restartComponent(std::int32_t flags) noexcept;
    bool requestResize(std::uint32_t width, std::uint32_t height) noexcept;
    void checkLatency() noexcept;
    void registerRunLoop(v3_run_loop** loop, bool fromFrame) noexcept;
    void unregisterRunLoop() noexcept;

    // Faces: what the host's object pointers point at.
    Face<Component> componentFace_;
    Face<Component> processorFace_;
    Face<Component> controllerFace_;
    Face<Component> requirementsFace_;
    Face<Component> unitFace_;
    Face<Component> timerFace_;
    std::atomic<std::uint32_t> references_{1};

    const clap_plugin_factory& factory_;
    const clap_plugin_descriptor& descriptor_;
    clap_host hostRecord_{};
    std::string hostName_;

    // The host's objects, each holding a reference of ours.
    v3_funknown** context_ = nullptr;
    v3_component_handler** handler_ = nullptr;
    v3_component_handler2** handler2_ = nullptr;
    v3_run_loop** runLoop_ = nullptr;
    bool runLoopFromFrame_ = false;
    View* view_ = nullptr;

    // The CLAP plug-in and its extensions.
    const clap_plugin* plugin_ = nullptr;
    const clap_plugin_params* params_ = nullptr;
    const clap_plugin_state* state_ = nullptr;
    const clap_plugin_audio_ports* audioPorts_ = nullptr;
    const clap_plugin_note_ports* notePorts_ = nullptr;
    const clap_plugin_latency* latency_ = nullptr;
    const clap_plugin_render* render_ = nullptr;
    const clap_plugin_gui* gui_ = nullptr;
    const clap_plugin_timer_support* timerSupport_ = nullptr;
    const ClapPluginTail* tail_ = nullptr;

    // Set up by the host [main-thread]
    double sampleRateHz_ = 44100;
    std::int32_t maxFrames_ = 1024;
    std::int32_t processMode_ = V3_REALTIME;
    std::int32_t activeMaxFrames_ = 0; ///< the block size that the activation was made for
    bool active_ = false;
    std::vector<Bus> inputBuses_;
    std::vector<Bus> outputBuses_;
    std::vector<clap_audio_port_info> inputPorts_;
    std::vector<clap_audio_port_info> outputPorts_;
    bool eventInput_ = false;
    std::string eventInputName_;
    ParamMap paramMap_;

    // The gate: bit 0 while processing is on, bit 1 while someone is inside the plug-in's process or flush.
    static constexpr std::uint32_t gateProcessing = 1;
    static constexpr std::uint32_t gateBusy = 2;
    std::atomic<std::uint32_t> gate_{0};
    std::thread::id mainThread_;
    std::atomic<std::thread::id> audioThread_;

    // Block storage, sized at activation [audio-thread]
    InputEvents inputEvents_;
    std::vector<PortScratch> inputScratch_;
    std::vector<PortScratch> outputScratch_;
    std::vector<float> zeros_;
    std::vector<clap_audio_buffer> inputBuffers_;
    std::vector<clap_audio_buffer> outputBuffers_;
    clap_event_transport transport_{};
    std::int64_t steadyFrames_ = 0;

    // Host calls waiting for the UI thread [any-thread writes, main-thread reads]
    EditRing edits_;
    std::atomic<std::int32_t> pendingRestart_{0};
    std::atomic<bool> pendingDirty_{false};
    std::atomic<bool> pendingCallback_{false};
    std::atomic<bool> pendingFlush_{false};
    std::atomic<std::uint64_t> pendingResize_{0}; ///< bit 63 set: width << 32 | height waits
    std::atomic<bool> pendingParamRebuild_{false};
    bool latencyChanged_ = false;
    /// What the host last read through get_latency_samples; nothing while it never asked.
    std::optional<std::uint32_t> reportedLatency_;
    /// A latency restart went out and the host has not read the number since.
    bool latencyRestartSent_ = false;
    bool servicing_ = false;
    std::vector<v3_param_id> gestures_; ///< parameters between begin_edit and end_edit
    std::vector<HostEdit> mainEdits_;   ///< what a flush on the main thread put out

    std::vector<ClapTimer> timers_;
    clap_id nextTimerId_ = 1;
    HostMenu menu_;
};

} // namespace kit::vst3
