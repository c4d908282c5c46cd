#pragma once

#include "kit/Result.h"
#include "tools/host/Vst3Host.h"
#include "tools/host/Vst3Module.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <travesty/audio_processor.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <vector>

namespace testhost {

struct Vst3Note {
    std::int32_t offset = 0;
    bool on = true;
    std::int16_t channel = 0;
    std::int16_t pitch = 36;
    float velocity = 1; ///< 0..1
    std::int32_t noteId = -1;
    std::int32_t bus = 0;
};

/// A point of a parameter's change queue; points of one id form one queue, in their order.
struct Vst3Point {
    v3_param_id id = 0;
    std::int32_t offset = 0;
    double normalised = 0;
};

/// One process call. Each bus is the list of its channels' buffers.
struct Vst3Block {
    std::int32_t frames = 0;
    std::vector<std::vector<float*>> inputs;
    std::vector<std::vector<float*>> outputs;
    std::vector<Vst3Note> notes;
    std::vector<Vst3Point> points;
    std::optional<v3_process_context> context;   ///< absent: a null context
    bool withEventList = true;                   ///< false: null event and parameter lists
    std::vector<Vst3Point>* outPoints = nullptr; ///< null: no output parameter list
    std::int32_t sampleSize = V3_SAMPLE_32;
    std::int32_t processMode = V3_REALTIME;
};

/// How a state stream behaves on reading.
struct Vst3StreamLimits {
    std::int32_t maxBytesPerRead = std::numeric_limits<std::int32_t>::max();
    /// Once this many bytes were delivered, every read fails with nothing.
    std::optional<std::size_t> failAfterBytes;
    /// A read at the end fails with nothing instead of answering with 0 bytes, as some hosts' streams do.
    bool failAtEnd = false;
};

/// One VST3 plug-in object made by a module's factory, initialised with the host's context and handler.
/// Destruction stops processing, deactivates, terminates and releases it; the module and the host must
/// outlive it.
class Vst3Instance {
public:
    /// [main-thread] Errors: "cannot create CLASS", "CLASS is no audio processor", "CLASS has no edit
    /// controller", "the initialisation of CLASS failed".
    static kit::Result<std::unique_ptr<Vst3Instance>> create(const Vst3Module& module, Vst3Host& host,
                                                             const Vst3Class& type);

    Vst3Instance(const Vst3Instance&) = delete;
    Vst3Instance& operator=(const Vst3Instance&) = delete;
    ~Vst3Instance();

    [[nodiscard]] v3_component** component() const noexcept { return component_; }
    [[nodiscard]] v3_audio_processor** processor() const noexcept { return processor_; }
    [[nodiscard]] v3_edit_controller** controller() const noexcept { return controller_; }
    [[nodiscard]] const v3_component_cpp& componentCalls() const noexcept;
    [[nodiscard]] const v3_audio_processor_cpp& processorCalls() const noexcept;
    [[nodiscard]] const v3_edit_controller_cpp& controllerCalls() const noexcept;

    [[nodiscard]] std::vector<v3_bus_info> buses(std::int32_t mediaType, std::int32_t direction) const;

    /// [main-thread] Life cycle; each call is passed on only in a state that allows it.
    bool setup(double sampleRateHz, std::int32_t maxFrames, std::int32_t processMode = V3_REALTIME);
    bool activate();
    void deactivate();
    /// [audio-thread]
    bool startProcessing();
    void stopProcessing();
    [[nodiscard]] bool active() const noexcept { return active_; }
    [[nodiscard]] bool processing() const noexcept { return processing_; }
    [[nodiscard]] double sampleRateHz() const noexcept { return sampleRateHz_; }
    [[nodiscard]] std::int32_t maxFrames() const noexcept { return maxFrames_; }

    [[nodiscard]] std::vector<v3_param_info> params() const;
    /// By title, or else by the decimal id.
    [[nodiscard]] std::optional<v3_param_info> findParam(std::string_view titleOrId) const;
    [[nodiscard]] double toNormalised(v3_param_id id, double plain) const;
    [[nodiscard]] double toPlain(v3_param_id id, double normalised) const;
    [[nodiscard]] double normalised(v3_param_id id) const;
    [[nodiscard]] std::optional<std::string> text(v3_param_id id, double normalised) const;
    [[nodiscard]] std::optional<double> fromText(v3_param_id id, std::string_view text) const;

    [[nodiscard]] std::uint32_t latencyFrames() const;

    /// [main-thread] The component's saved bytes, or nothing when it refuses.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> saveState();
    /// [main-thread] What set_state answered.
    v3_result loadState(std::span<const std::uint8_t> bytes, const Vst3StreamLimits& limits = {});

    /// [audio-thread] One block, as it is: no checks of the instance's state.
    v3_result process(const Vst3Block& block);

private:
    Vst3Instance() = default;

    v3_component** component_ = nullptr;
    v3_audio_processor** processor_ = nullptr;
    v3_edit_controller** controller_ = nullptr;
    bool initialised_ = false;
    bool active_ = false;
    bool processing_ = false;
    double sampleRateHz_ = 0;
    std::int32_t maxFrames_ = 0;
};

/// The v3_param_info's title as UTF-8.
std::string paramTitle(const v3_param_info& info);

} // namespace testhost
