/*
 * Presents a CLAP plug-in to a VST3 host as one reference-counted object with several faces, each
 * pairing a call table with the component behind it. initialize creates the plug-in, fetches its
 * extensions and derives the buses from its ports; setActive sizes the buffers and activates it;
 * terminate undoes all of this in reverse dependency order. State travels through small adapters
 * from CLAP streams to the host's stream. Requests that must wait are kept in pending fields,
 * which terminate empties so that the component can be initialized again.
 */
#include "kit/vst3/Component.h"

#include "kit/vst3/Calls.h"
#include "kit/vst3/Utf16.h"
#include "kit/vst3/View.h"

#include <algorithm>
#include <limits>
#include <travesty/host.h>

namespace kit::vst3 {
namespace {

// Components in existence across the whole module, initialized or not; liveComponents holds only
// the initialized ones.
std::atomic<std::size_t> existing{0};

/// The objects that the module timer serves. [main-thread]
std::vector<Component*>& liveComponents() {
    static std::vector<Component*> live;
    return live;
}

template <class T> const T* extensionOf(const clap_plugin* plugin, const char* id) {
    return static_cast<const T*>(plugin->get_extension(plugin, id));
}

struct WriteContext {
    v3_bstream** stream = nullptr;
};

// anyRead tells the end of a stream from a stream that never worked, since a host may report both
// as a failed read.
struct ReadContext {
    v3_bstream** stream = nullptr;
    bool anyRead = false;
};

} // namespace

// --- FUnknown and IPluginBase
// ---------------------------------------------------------------------------------

v3_result V3_API componentQuery(void* face, const v3_tuid iid, void** object) {
    if (object == nullptr) {
        return invalidArgument;
    }
    *object = self(face).query(iid);
    // query has already added the caller's reference, so none is added here.
    return *object != nullptr ? resultOk : noInterface;
}

std::uint32_t V3_API componentAddRef(void* face) {
    return self(face).addRef();
}
std::uint32_t V3_API componentRelease(void* face) {
    return self(face).release();
}
v3_result V3_API componentInitialize(void* face, v3_funknown** context) {
    return self(face).initialize(context);
}
v3_result V3_API componentTerminate(void* face) {
    return self(face).terminate();
}

// Each face stores this, which is how self finds the component from whatever pointer the host
// passes; the object must therefore stay at its address. The thread noted here is provisional:
// initialize notes it again.
Component::Component(const clap_plugin_factory& factory, const clap_plugin_descriptor& descriptor)
    : componentFace_{&componentTable, this}, processorFace_{&processorTable, this},
      controllerFace_{&controllerTable, this},
      requirementsFace_{&requirementsTable, this}, unitFace_{&unitTable, this}, timerFace_{&timerTable, this},
      factory_(factory), descriptor_(descriptor), mainThread_(std::this_thread::get_id()) {
    installHostRecord();
    existing.fetch_add(1);
}

Component::~Component() {
    // Covers a host that drops its last reference without calling terminate. After a proper
    // terminate, this call finds no plug-in and does nothing more than check for host objects to
    // release.
    terminate();
    existing.fetch_sub(1);
}

std::size_t Component::count() noexcept {
    return existing.load();
}

void* Component::query(const v3_tuid iid) noexcept {
    void* found = nullptr;
    // FUnknown leads to the component face whichever face is asked, so a host that compares
    // FUnknown pointers sees one object.
    if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_plugin_base_iid) ||
        v3_tuid_match(iid, v3_component_iid)) {
        found = &componentFace_;
    } else if (v3_tuid_match(iid, v3_audio_processor_iid)) {
        found = &processorFace_;
    } else if (v3_tuid_match(iid, v3_edit_controller_iid)) {
        found = &controllerFace_;
    } else if (v3_tuid_match(iid, v3_process_context_requirements_iid)) {
        found = &requirementsFace_;
    } else if (v3_tuid_match(iid, v3_unit_information_iid)) {
        found = &unitFace_;
    } else if (v3_tuid_match(iid, v3_timer_handler_iid)) {
        found = &timerFace_;
    }
    // Success hands the caller a reference that it must release; an unknown interface leaves the
    // count alone.
    if (found != nullptr) {
        addRef();
    }
    return found;
}

std::uint32_t Component::addRef() noexcept {
    // Relaxed order is enough for adding: the caller already holds a reference, so the object
    // cannot vanish meanwhile.
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t Component::release() noexcept {
    // Acquire and release order makes the other threads' last writes visible before the delete.
    // The count is kept in a local because no member may be touched afterwards.
    const std::uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

bool Component::isMainThread() const noexcept {
    const std::thread::id here = std::this_thread::get_id();
    // A host may process on the thread that initialized the component. While audioThread_ names
    // that thread, it counts as the audio thread and the answer is no.
    return here == mainThread_ && audioThread_.load(std::memory_order_acquire) != here;
}

void Component::tickAll() noexcept {
    // A copy, each held for its tick: a host call may end any of them.
    const std::vector<Component*> live = liveComponents();
    for (Component* component : live) {
        // The list is looked up afresh at each step, since the previous tick may have removed
        // components. A pointer from the copy is only compared, not followed, until it is found
        // there.
        const std::vector<Component*>& now = liveComponents();
        if (std::find(now.begin(), now.end(), component) == now.end()) {
            continue;
        }
        // Without this reference, a tick in which the host drops its last one would delete the
        // component while its own code still runs.
        component->addRef();
        component->tick();
        component->release();
    }
}

// --- Life cycle
// -------------------------------------------------------------------------------------------------

v3_result Component::initialize(v3_funknown** context) {
    // A second initialize without a terminate is refused before anything changes.
    if (plugin_ != nullptr) {
        return resultFalse;
    }
    mainThread_ = std::this_thread::get_id();
    hostName_.clear();
    if (context != nullptr) {
        // The context is kept beyond this call, so it needs a reference of its own;
        // releaseHostObjects gives it back. The application interface below is needed only for the
        // name and is released at once.
        v3_cpp_obj_ref(context);
        context_ = context;
        v3_host_application** application = nullptr;
        if (v3_cpp_obj_query_interface(context, v3_host_application_iid, &application) == resultOk &&
            application != nullptr) {
            v3_str_128 name{};
            if (v3_cpp_obj(application)->get_name(application, name) == resultOk) {
                hostName_ = fromUtf16(name, std::size(name));
            }
            v3_cpp_obj_unref(application);
        }
    }
    if (hostName_.empty()) {
        hostName_ = "VST3 host";
    }
    // The record points into hostName_, so that string must not change while the plug-in lives. It
    // is rewritten only by initialize, which refuses to run with a plug-in present.
    hostRecord_.name = hostName_.c_str();

    plugin_ = factory_.create_plugin(&factory_, &hostRecord_, descriptor_.id);
    if (plugin_ == nullptr) {
        releaseHostObjects();
        return resultFalse;
    }
    // A plug-in whose init fails must still be destroyed. Host objects are released on both
    // failure paths, so a failed initialize leaves no references behind.
    if (!plugin_->init(plugin_)) {
        plugin_->destroy(plugin_);
        plugin_ = nullptr;
        releaseHostObjects();
        return resultFalse;
    }
    // CLAP allows extensions to be fetched only once init has been called. A pointer stays null
    // when the plug-in lacks the extension, so each use has to test for it. readPorts and the
    // parameter map below depend on these pointers.
    params_ = extensionOf<clap_plugin_params>(plugin_, CLAP_EXT_PARAMS);
    state_ = extensionOf<clap_plugin_state>(plugin_, CLAP_EXT_STATE);
    audioPorts_ = extensionOf<clap_plugin_audio_ports>(plugin_, CLAP_EXT_AUDIO_PORTS);
    notePorts_ = extensionOf<clap_plugin_note_ports>(plugin_, CLAP_EXT_NOTE_PORTS);
    latency_ = extensionOf<clap_plugin_latency>(plugin_, CLAP_EXT_LATENCY);
    render_ = extensionOf<clap_plugin_render>(plugin_, CLAP_EXT_RENDER);
    gui_ = extensionOf<clap_plugin_gui>(plugin_, CLAP_EXT_GUI);
    timerSupport_ = extensionOf<clap_plugin_timer_support>(plugin_, CLAP_EXT_TIMER_SUPPORT);
    tail_ = extensionOf<ClapPluginTail>(plugin_, clapExtTail);
    readPorts();
    paramMap_.rebuild(plugin_, params_);
    // The host may have chosen offline mode before there was a plug-in to tell, so the choice is
    // passed on here.
    if (render_ != nullptr && processMode_ == V3_OFFLINE) {
        render_->set(plugin_, CLAP_RENDER_OFFLINE);
    }
    // Joined only after every step that can fail, so tickAll does not meet a half-built component
    // and the failure paths have nothing to remove.
    liveComponents().push_back(this);
#ifndef _WIN32
    // Linux hosts keep the UI thread's timers in a run loop; on Windows the module's own timer ticks.
    if (context_ != nullptr) {
        v3_run_loop** loop = nullptr;
        if (v3_cpp_obj_query_interface(context_, v3_run_loop_iid, &loop) == resultOk && loop != nullptr) {
            registerRunLoop(loop, false);
            v3_cpp_obj_unref(loop);
        }
    }
#endif
    serviceHost();
    return resultOk;
}

v3_result Component::terminate() {
    // Reached by a repeated call, by the destructor after terminate, or when initialize never
    // succeeded.
    if (plugin_ == nullptr) {
        releaseHostObjects();
        return resultOk;
    }
    // Deactivation needs plugin_ and its extensions, so it precedes everything that clears them.
    setActive(false);
    // The view is told while the plug-in still exists, then forgotten; it is not deleted here.
    if (view_ != nullptr) {
        view_->componentGone();
        view_ = nullptr;
    }
    menu_.drop();
    unregisterRunLoop();
    auto& live = liveComponents();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The members are cleared before destroy is called through a local copy, so a host callback
    // made from inside destroy finds no plug-in to call back into.
    const clap_plugin* plugin = plugin_;
    plugin_ = nullptr;
    params_ = nullptr;
    state_ = nullptr;
    audioPorts_ = nullptr;
    notePorts_ = nullptr;
    latency_ = nullptr;
    render_ = nullptr;
    gui_ = nullptr;
    timerSupport_ = nullptr;
    tail_ = nullptr;
    plugin->destroy(plugin);
    // Emptied after destroy, because the plug-in may still use its host callbacks while it is
    // being destroyed.
    timers_.clear();
    gestures_.clear();
    paramMap_.rebuild(nullptr, nullptr);
    inputBuses_.clear();
    outputBuses_.clear();
    HostEdit dropped;
    // Edits still queued belong to the plug-in that is gone; they are popped and dropped so that a
    // later initialize does not send them to the host.
    while (edits_.pop(dropped)) {
    }
    pendingRestart_.store(0);
    pendingDirty_.store(false);
    pendingCallback_.store(false);
    pendingFlush_.store(false);
    pendingResize_.store(0);
    releaseHostObjects();
    return resultOk;
}

void Component::releaseHostObjects() noexcept {
    // The run loop goes first, so that the host's timer stops calling before the objects that a
    // tick may use are released. Every pointer is nulled once released, which makes repeated calls
    // harmless.
    unregisterRunLoop();
    if (handler2_ != nullptr) {
        v3_cpp_obj_unref(handler2_);
        handler2_ = nullptr;
    }
    if (handler_ != nullptr) {
        v3_cpp_obj_unref(handler_);
        handler_ = nullptr;
    }
    if (context_ != nullptr) {
        v3_cpp_obj_unref(context_);
        context_ = nullptr;
    }
}

// Ports keep the order and index of the CLAP plug-in, while buses take the order that VST3 wants;
// each bus remembers its port's index to connect the two.
void Component::readPorts() {
    inputPorts_.clear();
    outputPorts_.clear();
    inputBuses_.clear();
    outputBuses_.clear();
    for (const bool isInput : {true, false}) {
        std::vector<clap_audio_port_info>& ports = isInput ? inputPorts_ : outputPorts_;
        std::vector<Bus>& buses = isInput ? inputBuses_ : outputBuses_;
        const std::uint32_t count = audioPorts_ != nullptr ? audioPorts_->count(plugin_, isInput) : 0;
        for (std::uint32_t index = 0; index < count; ++index) {
            clap_audio_port_info info{};
            // A port that cannot be read keeps its place as an entry without channels. Skipping it
            // would shift the index of all later ports.
            if (!audioPorts_->get(plugin_, index, isInput, &info)) {
                info = clap_audio_port_info{};
                info.id = CLAP_INVALID_ID;
                info.in_place_pair = CLAP_INVALID_ID;
            }
            // The name is read as a C string when the bus is made, so it is terminated here even
            // if the plug-in filled the whole array.
            info.name[sizeof info.name - 1] = '\0';
            ports.push_back(info);
        }
        // The main bus first, as VST3 wants: the first port flagged main; the others follow as aux buses.
        std::size_t mainPort = ports.size();
        // The value ports.size() means that none is found, and the loop stops at the first flagged
        // port. With a side chain as port 0 and the main input as port 1, the buses become port 1
        // (main), port 0 (aux). Without any flagged port, all become aux buses in their own order.
        for (std::size_t index = 0; index < ports.size() && mainPort == ports.size(); ++index) {
            mainPort = (ports[index].flags & CLAP_AUDIO_PORT_IS_MAIN) != 0 ? index : mainPort;
        }
        const auto add = [&](std::size_t index, bool isMain) {
            buses.push_back({.port = static_cast<std::uint32_t>(index),
                             .channels = ports[index].channel_count,
                             .name = ports[index].name,
                             .main = isMain});
        };
        if (mainPort < ports.size()) {
            add(mainPort, true);
        }
        for (std::size_t index = 0; index < ports.size(); ++index) {
            if (index != mainPort) {
                add(index, false);
            }
        }
    }
    eventInput_ = false;
    // Any number of note ports gives a single event bus, named after the first one. strnlen copes
    // with a name that fills its array without a terminator.
    if (notePorts_ != nullptr && notePorts_->count(plugin_, true) > 0) {
        clap_note_port_info info{};
        eventInput_ = true;
        eventInputName_ = notePorts_->get(plugin_, 0, true, &info)
                              ? std::string(info.name, strnlen(info.name, sizeof info.name))
                              : "Notes";
    }
}

// Sizes all buffers from maxFrames_ before activation. A stereo port at 512 frames gets two
// channels of 512 zeros and two null channel pointers.
void Component::prepareScratch() {
    const auto frames = static_cast<std::size_t>(maxFrames_);
    zeros_.assign(frames, 0.0f);
    const auto prepare = [&](const std::vector<clap_audio_port_info>& ports,
                             std::vector<PortScratch>& scratch) {
        scratch.assign(ports.size(), PortScratch{});
        for (std::size_t port = 0; port < ports.size(); ++port) {
            scratch[port].own.assign(ports[port].channel_count, std::vector<float>(frames, 0.0f));
            scratch[port].pointers.assign(ports[port].channel_count, nullptr);
        }
    };
    prepare(inputPorts_, inputScratch_);
    prepare(outputPorts_, outputScratch_);
    inputBuffers_.assign(inputPorts_.size(), clap_audio_buffer{});
    outputBuffers_.assign(outputPorts_.size(), clap_audio_buffer{});
}

v3_result Component::setActive(bool active) {
    // Switching off without a plug-in succeeds, as there is nothing to stop; switching on cannot.
    if (plugin_ == nullptr) {
        return active ? notInitialized : resultOk;
    }
    // A repeated request succeeds without reaching the plug-in: CLAP does not allow activating an
    // active plug-in or deactivating an inactive one.
    if (active == active_) {
        return resultOk;
    }
    if (!active) {
        // CLAP wants processing stopped before deactivate.
        setProcessing(false);
        plugin_->deactivate(plugin_);
        active_ = false;
        // A rebuild of the parameter map that was put off is made up for now that the plug-in is
        // inactive; exchange takes the request and clears it in one step.
        if (pendingParamRebuild_.exchange(false)) {
            paramMap_.rebuild(plugin_, params_);
        }
        serviceHost();
        return resultOk;
    }
    prepareScratch();
    // Cleared before activate, so that only a change reported during this activation is left for
    // checkLatency.
    latencyChanged_ = false;
    // Blocks from 1 to maxFrames_ frames are promised. On failure active_ stays false, so the host
    // may try again.
    if (!plugin_->activate(plugin_, sampleRateHz_, 1, static_cast<std::uint32_t>(maxFrames_))) {
        return resultFalse;
    }
    active_ = true;
    // Records the block size that this activation and its buffers were made for, apart from
    // maxFrames_.
    activeMaxFrames_ = maxFrames_;
    steadyFrames_ = 0;
    // Comes after active_ is set, since checkLatency does nothing for an inactive component.
    checkLatency();
    serviceHost();
    return resultOk;
}

void Component::checkLatency() noexcept {
    // The plug-in says that it changed at every activation; the host hears of it only when the number differs
    // from the one it read, and not while it answers a latency restart, after which it reads anyway.
    if (!latencyChanged_ || !active_) {
        return;
    }
    latencyChanged_ = false;
    // If the host read 64 and the plug-in now says 128, a restart is requested; if it still says
    // 64, or the host has not read a latency yet, nothing is sent. The mark of a restart already
    // sent is used up here, so the next change is compared again. fetch_or keeps other restart
    // flags that are waiting.
    const std::uint32_t frames = latency_ != nullptr ? latency_->get(plugin_) : 0;
    if (latencyRestartSent_) {
        latencyRestartSent_ = false;
    } else if (reportedLatency_ && frames != *reportedLatency_) {
        pendingRestart_.fetch_or(V3_RESTART_LATENCY_CHANGED);
    }
}

// --- State
// --------------------------------------------------------------------------------------------------------

v3_result Component::saveState(v3_bstream** stream) {
    if (stream == nullptr) {
        return invalidArgument;
    }
    if (plugin_ == nullptr) {
        return notInitialized;
    }
    if (state_ == nullptr) {
        return notImplemented;
    }
    WriteContext context{stream};
    const clap_ostream out{
        .ctx = &context,
        .write = [](const clap_ostream* clapStream, const void* buffer, std::uint64_t size) -> std::int64_t {
            auto& writing = *static_cast<WriteContext*>(clapStream->ctx);
            // VST3 counts bytes in 32 signed bits, so a call passes on at most 1 << 30 bytes, 1
            // GiB. CLAP allows partial writes: a 3 GiB buffer takes three calls.
            const auto chunk = static_cast<std::int32_t>(std::min<std::uint64_t>(size, 1 << 30));
            std::int32_t written = 0;
            if (chunk == 0) {
                return 0;
            }
            // A stream that reports success but writes nothing is treated as an error too; a
            // plug-in that repeats the write until all is gone would otherwise not finish.
            if (tableOf<StreamTable>(writing.stream)
                        .stream.write(writing.stream, const_cast<void*>(buffer), chunk, &written) !=
                    resultOk ||
                written <= 0) {
                return -1;
            }
            // A host that claims more than it was given must not push the plug-in's position past
            // the buffer.
            return std::min(written, chunk);
        },
    };
    const bool saved = state_->save(plugin_, &out);
    serviceHost();
    return saved ? resultOk : resultFalse;
}

v3_result Component::loadState(v3_bstream** stream) {
    if (stream == nullptr) {
        return invalidArgument;
    }
    if (plugin_ == nullptr) {
        return notInitialized;
    }
    if (state_ == nullptr) {
        return notImplemented;
    }
    ReadContext context{stream};
    const clap_istream in{
        .ctx = &context,
        .read = [](const clap_istream* clapStream, void* buffer, std::uint64_t size) -> std::int64_t {
            auto& reading = *static_cast<ReadContext*>(clapStream->ctx);
            const auto chunk = static_cast<std::int32_t>(std::min<std::uint64_t>(size, 1 << 30));
            std::int32_t got = 0;
            if (chunk == 0) {
                return 0;
            }
            const v3_result result =
                tableOf<StreamTable>(reading.stream).stream.read(reading.stream, buffer, chunk, &got);
            // The host's count is forced into the range of the request before it is used. A failed
            // read that still brought bytes delivers them; only one without bytes is judged as end
            // or error below.
            got = std::clamp(got, 0, chunk);
            if (result != resultOk && got == 0) {
                // Some hosts' streams fail a read at their end instead of returning nothing.
                return reading.anyRead ? 0 : -1;
            }
            // From now on, a failed read without bytes means the end of the stream, 0, not an
            // error, -1.
            reading.anyRead = reading.anyRead || got > 0;
            return got;
        },
    };
    const bool loaded = state_->load(plugin_, &in);
    serviceHost();
    return loaded ? resultOk : resultFalse;
}

// --- IComponent
// ---------------------------------------------------------------------------------------------------

struct ComponentCalls {
    // Null stands for a media type or direction without audio buses; callers must test for it.
    // Event buses are handled apart, before this is called.
    static const std::vector<Component::Bus>* buses(Component& component, std::int32_t type,
                                                    std::int32_t direction) {
        if (type != V3_AUDIO || (direction != V3_INPUT && direction != V3_OUTPUT)) {
            return nullptr;
        }
        return direction == V3_INPUT ? &component.inputBuses_ : &component.outputBuses_;
    }

    // Component and controller are one object here, reached through query, so there is no separate
    // controller class to name.
    static v3_result V3_API getControllerClassId(void*, v3_tuid) { return notImplemented; }
    static v3_result V3_API setIoMode(void*, std::int32_t) { return notImplemented; }

    static std::int32_t V3_API getBusCount(void* face, std::int32_t type, std::int32_t direction) {
        Component& component = self(face);
        if (type == V3_EVENT) {
            return direction == V3_INPUT && component.eventInput_ ? 1 : 0;
        }
        const std::vector<Component::Bus>* list = buses(component, type, direction);
        return list != nullptr ? static_cast<std::int32_t>(list->size()) : 0;
    }

    static v3_result V3_API getBusInfo(void* face, std::int32_t type, std::int32_t direction,
                                       std::int32_t index, v3_bus_info* info) {
        Component& component = self(face);
        // The index is checked for its sign first, since it is cast to an unsigned type further
        // down.
        if (info == nullptr || index < 0) {
            return invalidArgument;
        }
        *info = v3_bus_info{};
        info->media_type = type;
        info->direction = direction;
        info->flags = V3_DEFAULT_ACTIVE;
        if (type == V3_EVENT) {
            if (direction != V3_INPUT || !component.eventInput_ || index != 0) {
                return invalidArgument;
            }
            // One event channel for each of the 16 MIDI channels.
            info->channel_count = 16;
            info->bus_type = V3_MAIN;
            toUtf16(component.eventInputName_, info->bus_name, std::size(info->bus_name));
            return resultOk;
        }
        const std::vector<Component::Bus>* list = buses(component, type, direction);
        if (list == nullptr || static_cast<std::size_t>(index) >= list->size()) {
            return invalidArgument;
        }
        const Component::Bus& bus = (*list)[static_cast<std::size_t>(index)];
        info->channel_count = static_cast<std::int32_t>(bus.channels);
        info->bus_type = bus.main ? V3_MAIN : V3_AUX;
        toUtf16(bus.name, info->bus_name, std::size(info->bus_name));
        return resultOk;
    }

    static v3_result V3_API getRoutingInfo(void*, v3_routing_info*, v3_routing_info*) {
        return notImplemented;
    }

    static v3_result V3_API activateBus(void* face, std::int32_t type, std::int32_t direction,
                                        std::int32_t index, v3_bool state) {
        Component& component = self(face);
        if (type == V3_EVENT) {
            // Accepted for the one event bus, but its state is not recorded.
            return direction == V3_INPUT && component.eventInput_ && index == 0 ? resultOk : invalidArgument;
        }
        // buses returns a const list for the callers that only read; the component itself is not
        // const, so the cast permits a valid write.
        auto* list = const_cast<std::vector<Component::Bus>*>(buses(component, type, direction));
        if (list == nullptr || index < 0 || static_cast<std::size_t>(index) >= list->size()) {
            return invalidArgument;
        }
        (*list)[static_cast<std::size_t>(index)].active = state != 0;
        return resultOk;
    }

    static v3_result V3_API setActive(void* face, v3_bool state) { return self(face).setActive(state != 0); }
    // The names are the host's: setState means that the plug-in loads, getState that it saves.
    static v3_result V3_API setState(void* face, v3_bstream** stream) { return self(face).loadState(stream); }
    static v3_result V3_API getState(void* face, v3_bstream** stream) { return self(face).saveState(stream); }

    // --- IUnitInfo: one root unit, no programs ---

    static std::int32_t V3_API getUnitCount(void*) { return 1; }
    static v3_result V3_API getUnitInfo(void*, std::int32_t index, v3_unit_info* info) {
        if (info == nullptr || index != 0) {
            return invalidArgument;
        }
        *info = v3_unit_info{};
        // The root has id 0; -1 stands for no parent and no program list.
        info->id = 0;
        info->parent_unit_id = -1;
        info->program_list_id = -1;
        toUtf16("Root", info->name, std::size(info->name));
        return resultOk;
    }
    static std::int32_t V3_API getProgramListCount(void*) { return 0; }
    static v3_result V3_API getProgramListInfo(void*, std::int32_t, v3_program_list_info*) {
        return invalidArgument;
    }
    static v3_result V3_API getProgramName(void*, std::int32_t, std::int32_t, v3_str_128) {
        return invalidArgument;
    }
    static v3_result V3_API getProgramInfo(void*, std::int32_t, std::int32_t, const char*, v3_str_128) {
        return invalidArgument;
    }
    static v3_result V3_API hasProgramPitchNames(void*, std::int32_t, std::int32_t) { return resultFalse; }
    static v3_result V3_API getProgramPitchName(void*, std::int32_t, std::int32_t, std::int16_t, v3_str_128) {
        return resultFalse;
    }
    static std::int32_t V3_API getSelectedUnit(void*) { return 0; }
    // Only the root unit can be selected, so nothing needs storing.
    static v3_result V3_API selectUnit(void*, std::int32_t unit) {
        return unit == 0 ? resultOk : invalidArgument;
    }
    // Every bus belongs to the root unit, so the arguments are not checked.
    static v3_result V3_API getUnitByBus(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                         std::int32_t* unit) {
        if (unit == nullptr) {
            return invalidArgument;
        }
        *unit = 0;
        return resultOk;
    }
    static v3_result V3_API setUnitProgramData(void*, std::int32_t, std::int32_t, v3_bstream**) {
        return notImplemented;
    }
};

// The order is that of the VST3 interface's slots and must not change: setState and getState have
// the same signature, so swapping them would compile and make the host load where it means to
// save.
const v3_component_cpp componentTable{
    componentUnknown,
    componentBase,
    {ComponentCalls::getControllerClassId, ComponentCalls::setIoMode, ComponentCalls::getBusCount,
     ComponentCalls::getBusInfo, ComponentCalls::getRoutingInfo, ComponentCalls::activateBus,
     ComponentCalls::setActive, ComponentCalls::setState, ComponentCalls::getState},
};

// The unit interface derives straight from FUnknown, so unlike the component table it has no
// IPluginBase slots.
const v3_unit_information_cpp unitTable{
    componentUnknown,
    {ComponentCalls::getUnitCount, ComponentCalls::getUnitInfo, ComponentCalls::getProgramListCount,
     ComponentCalls::getProgramListInfo, ComponentCalls::getProgramName, ComponentCalls::getProgramInfo,
     ComponentCalls::hasProgramPitchNames, ComponentCalls::getProgramPitchName,
     ComponentCalls::getSelectedUnit, ComponentCalls::selectUnit, ComponentCalls::getUnitByBus,
     ComponentCalls::setUnitProgramData},
};

} // namespace kit::vst3
