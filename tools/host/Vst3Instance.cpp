/*
 * Drives one plug-in object through its VST3 interfaces and plays the host's part in each call.
 * create collects the component, processor and controller interfaces and initialises the object;
 * setup, activate and startProcessing are meant to follow in that order, and the destructor undoes
 * whatever was reached. The flags active_ and processing_ carry the state between these calls, and
 * processing_ is true only while active_ is. For state and audio calls, small structs on the stack
 * act as the streams, event lists and parameter changes that the plug-in reads and fills through
 * tables of functions.
 */
#include "tools/host/Vst3Instance.h"

#include "kit/NumberText.h"
#include "kit/vst3/Utf16.h"
#include "kit/vst3/Vst3Extra.h"

#include <algorithm>
#include <cstring>

namespace testhost {

using namespace kit::vst3;

namespace {

// The host's objects of one call, on the caller's stack: counting references would change nothing.
std::uint32_t V3_API noCount(void*) {
    // A constant other than 0, so that a release never looks like the last one.
    return 1;
}

// Answers for the base interface and for the one that Object::iid() names, which is why each
// struct below has a static iid(). Both share one address, so the object itself is the answer. On
// a refusal out is set to null, so the caller is not left with an old pointer.
template <class Object> v3_result V3_API queryOwn(void* object, const v3_tuid iid, void** out) {
    if (out == nullptr) {
        return invalidArgument;
    }
    if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, Object::iid())) {
        *out = object;
        return resultOk;
    }
    *out = nullptr;
    return noInterface;
}

// This struct and the three after it are handed to the plug-in by casting their address to an
// interface pointer. The table must therefore stay the first member: the plug-in reads the first
// pointer of the object to find the functions, and passes the same address back as self.
struct EventList {
    const v3_event_list_cpp* table;
    std::vector<v3_event> events;

    static const std::uint8_t* iid() { return v3_event_list_iid; }
    static EventList& of(void* self) { return *static_cast<EventList*>(self); }
    static std::uint32_t V3_API count(void* self) {
        return static_cast<std::uint32_t>(of(self).events.size());
    }
    static v3_result V3_API get(void* self, std::int32_t index, v3_event* event) {
        const EventList& list = of(self);
        if (event == nullptr || index < 0 || static_cast<std::size_t>(index) >= list.events.size()) {
            return invalidArgument;
        }
        *event = list.events[static_cast<std::size_t>(index)];
        return resultOk;
    }
    static v3_result V3_API add(void* self, v3_event* event) {
        if (event == nullptr) {
            return invalidArgument;
        }
        of(self).events.push_back(*event);
        return resultOk;
    }
    // The entries follow the binary interface: query, add a reference, release, then the
    // interface's own functions. The plug-in calls them by their place in the table.
    static constexpr v3_event_list_cpp calls{{queryOwn<EventList>, noCount, noCount}, {count, get, add}};
};

// The changes of one parameter within a block, as pairs of sample offset and normalised value.
struct Queue {
    const v3_param_value_queue_cpp* table;
    v3_param_id id = 0;
    std::vector<std::pair<std::int32_t, double>> points;

    static const std::uint8_t* iid() { return v3_param_value_queue_iid; }
    static Queue& of(void* self) { return *static_cast<Queue*>(self); }
    static v3_param_id V3_API paramId(void* self) { return of(self).id; }
    static std::int32_t V3_API count(void* self) { return static_cast<std::int32_t>(of(self).points.size()); }
    static v3_result V3_API get(void* self, std::int32_t index, std::int32_t* offset, double* value) {
        const Queue& queue = of(self);
        if (offset == nullptr || value == nullptr || index < 0 ||
            static_cast<std::size_t>(index) >= queue.points.size()) {
            return invalidArgument;
        }
        *offset = queue.points[static_cast<std::size_t>(index)].first;
        *value = queue.points[static_cast<std::size_t>(index)].second;
        return resultOk;
    }
    // Appends without sorting by offset or merging equal offsets, so the index reported is that of
    // the last point: the third point added gets 2.
    static v3_result V3_API add(void* self, std::int32_t offset, double value, std::int32_t* index) {
        Queue& queue = of(self);
        queue.points.emplace_back(offset, value);
        if (index != nullptr) {
            *index = static_cast<std::int32_t>(queue.points.size() - 1);
        }
        return resultOk;
    }
    static constexpr v3_param_value_queue_cpp calls{{queryOwn<Queue>, noCount, noCount},
                                                    {paramId, count, get, add}};
};

struct Changes {
    const v3_param_changes_cpp* table;
    // Held by pointer, because get and add give out the address of a Queue and the plug-in may
    // keep using it while further queues are added. Queues stored by value would move when the
    // vector grows.
    std::vector<std::unique_ptr<Queue>> queues;

    static const std::uint8_t* iid() { return v3_param_changes_iid; }
    static Changes& of(void* self) { return *static_cast<Changes*>(self); }
    static std::int32_t V3_API count(void* self) { return static_cast<std::int32_t>(of(self).queues.size()); }
    static v3_param_value_queue** V3_API get(void* self, std::int32_t index) {
        Changes& changes = of(self);
        if (index < 0 || static_cast<std::size_t>(index) >= changes.queues.size()) {
            return nullptr;
        }
        return reinterpret_cast<v3_param_value_queue**>(
            changes.queues[static_cast<std::size_t>(index)].get());
    }
    // Finds the queue of an id or makes an empty one, so that an id has a single queue. Adding the
    // ids 5, 9 and 5 to an empty list reports the indices 0, 1 and 0.
    static v3_param_value_queue** V3_API add(void* self, v3_param_id* id, std::int32_t* index) {
        Changes& changes = of(self);
        if (id == nullptr) {
            return nullptr;
        }
        for (std::size_t i = 0; i < changes.queues.size(); ++i) {
            if (changes.queues[i]->id == *id) {
                if (index != nullptr) {
                    *index = static_cast<std::int32_t>(i);
                }
                return reinterpret_cast<v3_param_value_queue**>(changes.queues[i].get());
            }
        }
        changes.queues.push_back(std::make_unique<Queue>(Queue{&Queue::calls, *id, {}}));
        if (index != nullptr) {
            *index = static_cast<std::int32_t>(changes.queues.size() - 1);
        }
        return reinterpret_cast<v3_param_value_queue**>(changes.queues.back().get());
    }
    static constexpr v3_param_changes_cpp calls{{queryOwn<Changes>, noCount, noCount}, {count, get, add}};
};

// A byte stream in memory for the plug-in's state. The position stays within 0 and bytes.size(),
// which read relies on when it subtracts one from the other without a check.
struct MemoryStream {
    const StreamTable* table;
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    Vst3StreamLimits limits;

    static const std::uint8_t* iid() { return v3_bstream_iid; }
    static MemoryStream& of(void* self) { return *static_cast<MemoryStream*>(self); }
    // Delivers as much as the stream's end, the request and the limits allow; a short read is
    // still resultOk. With 10 bytes, failAfterBytes 6 and maxBytesPerRead 4, requests of 8 bytes
    // deliver 4, then 2, and the third fails.
    static v3_result V3_API read(void* self, void* buffer, std::int32_t size, std::int32_t* got) {
        MemoryStream& stream = of(self);
        if (got != nullptr) {
            *got = 0;
        }
        if (buffer == nullptr || size < 0) {
            return invalidArgument;
        }
        std::size_t allowed = stream.bytes.size() - stream.position;
        if (stream.limits.failAfterBytes) {
            // The limit is compared with the position, not with a separate count of bytes read, so
            // seeking back below it makes reads succeed again.
            if (stream.position >= *stream.limits.failAfterBytes) {
                return resultFalse;
            }
            allowed = std::min(allowed, *stream.limits.failAfterBytes - stream.position);
        }
        // The per-read limit is raised to at least 1 before the cast: 0 would deliver nothing for
        // ever, and a negative value would turn into a huge unsigned one.
        const std::size_t count =
            std::min({allowed, static_cast<std::size_t>(size),
                      static_cast<std::size_t>(std::max(stream.limits.maxBytesPerRead, 1))});
        // The count can be 0 for a request above 0 only at the end of the bytes, since the other
        // limits leave at least 1 here. A request for 0 bytes still succeeds.
        if (count == 0 && size > 0 && stream.limits.failAtEnd) {
            return resultFalse;
        }
        std::memcpy(buffer, stream.bytes.data() + stream.position, count);
        stream.position += count;
        if (got != nullptr) {
            *got = static_cast<std::int32_t>(count);
        }
        return resultOk;
    }
    static v3_result V3_API write(void* self, void* buffer, std::int32_t size, std::int32_t* written) {
        MemoryStream& stream = of(self);
        if (buffer == nullptr || size < 0) {
            return invalidArgument;
        }
        const auto* first = static_cast<const std::uint8_t*>(buffer);
        stream.bytes.insert(stream.bytes.end(), first, first + size);
        stream.position = stream.bytes.size();
        if (written != nullptr) {
            *written = size;
        }
        return resultOk;
    }
    // A mode other than V3_SEEK_SET and V3_SEEK_CUR counts from the end: with 10 bytes, -3 leads
    // to 7. The end itself is a valid target, anything beyond it is refused, and a refusal leaves
    // the position as it was.
    static v3_result V3_API seek(void* self, std::int64_t position, std::int32_t mode, std::int64_t* result) {
        MemoryStream& stream = of(self);
        const std::int64_t base = mode == V3_SEEK_SET   ? 0
                                  : mode == V3_SEEK_CUR ? static_cast<std::int64_t>(stream.position)
                                                        : static_cast<std::int64_t>(stream.bytes.size());
        const std::int64_t target = base + position;
        if (target < 0 || target > static_cast<std::int64_t>(stream.bytes.size())) {
            return invalidArgument;
        }
        stream.position = static_cast<std::size_t>(target);
        if (result != nullptr) {
            *result = target;
        }
        return resultOk;
    }
    static v3_result V3_API tell(void* self, std::int64_t* position) {
        if (position == nullptr) {
            return invalidArgument;
        }
        *position = static_cast<std::int64_t>(of(self).position);
        return resultOk;
    }
    // read and write have the same signature, so swapping them here would still compile.
    static constexpr StreamTable calls{{queryOwn<MemoryStream>, noCount, noCount}, {read, write, seek, tell}};
};

} // namespace

std::string paramTitle(const v3_param_info& info) {
    return fromUtf16(info.title, std::size(info.title));
}

// Builds the instance step by step, with the unique_ptr owning it from the start. On an early
// return the destructor releases the interfaces gathered so far, and it calls terminate only if
// initialised_ was set.
kit::Result<std::unique_ptr<Vst3Instance>> Vst3Instance::create(const Vst3Module& module, Vst3Host& host,
                                                                const Vst3Class& type) {
    v3_plugin_factory** factory = module.factory();
    std::unique_ptr<Vst3Instance> instance(new Vst3Instance());
    void* object = nullptr;
    if (v3_cpp_obj(factory)->create_instance(factory, type.classId, v3_component_iid, &object) != resultOk ||
        object == nullptr) {
        return kit::failure("cannot create " + type.name);
    }
    instance->component_ = static_cast<v3_component**>(object);
    // Each interface lands in a local first, so that the plug-in is never handed the address of a member.
    v3_audio_processor** processor = nullptr;
    const bool isProcessor =
        v3_cpp_obj_query_interface(instance->component_, v3_audio_processor_iid, &processor) == resultOk;
    instance->processor_ = processor;
    if (!isProcessor || processor == nullptr) {
        return kit::failure(type.name + " is no audio processor");
    }
    // The controller is asked of the component itself, so a class whose controller is a separate
    // object ends here with an error.
    v3_edit_controller** controller = nullptr;
    const bool isController =
        v3_cpp_obj_query_interface(instance->component_, v3_edit_controller_iid, &controller) == resultOk;
    instance->controller_ = controller;
    if (!isController || controller == nullptr) {
        return kit::failure(type.name + " has no edit controller");
    }
    if (instance->componentCalls().base.initialize(instance->component_, host.context()) != resultOk) {
        return kit::failure("the initialisation of " + type.name + " failed");
    }
    // Set only after initialize has succeeded, because this flag decides whether the destructor
    // takes back the handler and calls terminate.
    instance->initialised_ = true;
    instance->controllerCalls().ctrl.set_component_handler(instance->controller_, host.handler());
    return instance;
}

// Undoes create in reverse. The handler is taken away while the controller is still initialised,
// and the references go last because terminate and the calls before it need the interfaces. After
// a failed create some pointers are still null, hence the checks.
Vst3Instance::~Vst3Instance() {
    deactivate();
    if (initialised_) {
        controllerCalls().ctrl.set_component_handler(controller_, nullptr);
        componentCalls().base.terminate(component_);
    }
    if (controller_ != nullptr) {
        v3_cpp_obj_unref(controller_);
    }
    if (processor_ != nullptr) {
        v3_cpp_obj_unref(processor_);
    }
    if (component_ != nullptr) {
        v3_cpp_obj_unref(component_);
    }
}

// An interface pointer leads to an object whose first member points to the function table, so two
// dereferences reach the table. The pointer must not be null, which holds for any instance that
// create returned; the next two methods work alike.
const v3_component_cpp& Vst3Instance::componentCalls() const noexcept {
    return **reinterpret_cast<v3_component_cpp* const*>(component_);
}
const v3_audio_processor_cpp& Vst3Instance::processorCalls() const noexcept {
    return **reinterpret_cast<v3_audio_processor_cpp* const*>(processor_);
}
const v3_edit_controller_cpp& Vst3Instance::controllerCalls() const noexcept {
    return **reinterpret_cast<v3_edit_controller_cpp* const*>(controller_);
}

// A bus whose info the plug-in refuses is left out, so a place in the result need not be the
// plug-in's bus index: if index 1 of 3 is refused, the second entry is bus 2.
std::vector<v3_bus_info> Vst3Instance::buses(std::int32_t mediaType, std::int32_t direction) const {
    std::vector<v3_bus_info> found;
    const std::int32_t count = componentCalls().comp.get_bus_count(component_, mediaType, direction);
    for (std::int32_t index = 0; index < count; ++index) {
        v3_bus_info info{};
        if (componentCalls().comp.get_bus_info(component_, mediaType, direction, index, &info) == resultOk) {
            found.push_back(info);
        }
    }
    return found;
}

// VST3 allows a new setup only while the component is inactive, so an active instance refuses it
// without asking the plug-in. The rate and block size are remembered only once accepted; after a
// refusal the former values stay.
bool Vst3Instance::setup(double sampleRateHz, std::int32_t maxFrames, std::int32_t processMode) {
    if (active_) {
        return false;
    }
    v3_process_setup setup{processMode, V3_SAMPLE_32, maxFrames, sampleRateHz};
    if (processorCalls().proc.setup_processing(processor_, &setup) != resultOk) {
        return false;
    }
    sampleRateHz_ = sampleRateHz;
    maxFrames_ = maxFrames;
    return true;
}

// Returns the state reached, not whether a change was made: a second call on an active instance
// returns true without a call to the plug-in. After a refusal it can be tried again.
bool Vst3Instance::activate() {
    if (!active_) {
        active_ = componentCalls().comp.set_active(component_, 1) == resultOk;
    }
    return active_;
}

// Processing has to stop before the component is made inactive. The plug-in's answer is not looked
// at, and the instance counts as inactive afterwards; calling this again does nothing.
void Vst3Instance::deactivate() {
    stopProcessing();
    if (active_) {
        componentCalls().comp.set_active(component_, 0);
        active_ = false;
    }
}

// Needs an active instance and otherwise returns false. An answer other than resultOk leaves
// processing_ false, and then stopProcessing makes no call either.
bool Vst3Instance::startProcessing() {
    if (active_ && !processing_) {
        processing_ = processorCalls().proc.set_processing(processor_, 1) == resultOk;
    }
    return processing_;
}

void Vst3Instance::stopProcessing() {
    if (processing_) {
        processorCalls().proc.set_processing(processor_, 0);
        processing_ = false;
    }
}

std::vector<v3_param_info> Vst3Instance::params() const {
    std::vector<v3_param_info> infos;
    const std::int32_t count = controllerCalls().ctrl.get_parameter_count(controller_);
    for (std::int32_t index = 0; index < count; ++index) {
        v3_param_info info{};
        if (controllerCalls().ctrl.get_parameter_info(controller_, index, &info) == resultOk) {
            infos.push_back(info);
        }
    }
    return infos;
}

// Titles are tried before ids, so a parameter titled "7" wins over the one with id 7. Among equal
// titles the first in the plug-in's order is returned.
std::optional<v3_param_info> Vst3Instance::findParam(std::string_view titleOrId) const {
    const std::vector<v3_param_info> infos = params();
    for (const v3_param_info& info : infos) {
        if (paramTitle(info) == titleOrId) {
            return info;
        }
    }
    std::string_view rest;
    const std::optional<double> id = kit::readLeadingNumber(titleOrId, false, &rest);
    // Text left over after the number rules out an id. The comparison is made in double, which
    // holds every 32-bit id exactly, so a number with a fraction matches none instead of being cut
    // to a whole one.
    if (id && rest.empty()) {
        for (const v3_param_info& info : infos) {
            if (static_cast<double>(info.param_id) == *id) {
                return info;
            }
        }
    }
    return std::nullopt;
}

double Vst3Instance::toNormalised(v3_param_id id, double plain) const {
    return controllerCalls().ctrl.plain_parameter_to_normalised(controller_, id, plain);
}

double Vst3Instance::toPlain(v3_param_id id, double normalised) const {
    return controllerCalls().ctrl.normalised_parameter_to_plain(controller_, id, normalised);
}

double Vst3Instance::normalised(v3_param_id id) const {
    return controllerCalls().ctrl.get_parameter_normalised(controller_, id);
}

std::optional<std::string> Vst3Instance::text(v3_param_id id, double normalised) const {
    v3_str_128 text{};
    if (controllerCalls().ctrl.get_parameter_string_for_value(controller_, id, normalised, text) !=
        resultOk) {
        return std::nullopt;
    }
    return fromUtf16(text, std::size(text));
}

// The text goes through a fixed UTF-16 buffer, as the interface takes a v3_str_128. The value is
// returned only if the plug-in accepts the text, so the initial 0 is never mistaken for a result.
std::optional<double> Vst3Instance::fromText(v3_param_id id, std::string_view text) const {
    v3_str_128 wide{};
    toUtf16(text, wide, std::size(wide));
    double value = 0;
    if (controllerCalls().ctrl.get_parameter_value_for_string(controller_, id, wide, &value) != resultOk) {
        return std::nullopt;
    }
    return value;
}

std::uint32_t Vst3Instance::latencyFrames() const {
    return processorCalls().proc.get_latency_samples(processor_);
}

// The stream lives only for this call, and the bytes are copied out of it. Whatever the plug-in
// wrote before a refusal is dropped.
std::optional<std::vector<std::uint8_t>> Vst3Instance::saveState() {
    MemoryStream stream{&MemoryStream::calls, {}, 0, {}};
    if (componentCalls().comp.get_state(component_, reinterpret_cast<v3_bstream**>(&stream)) != resultOk) {
        return std::nullopt;
    }
    return stream.bytes;
}

v3_result Vst3Instance::loadState(std::span<const std::uint8_t> bytes, const Vst3StreamLimits& limits) {
    // The bytes are copied into the stream, so the caller's span is not touched. Reading starts at
    // position 0 under the given limits.
    MemoryStream stream{&MemoryStream::calls, {bytes.begin(), bytes.end()}, 0, limits};
    return componentCalls().comp.set_state(component_, reinterpret_cast<v3_bstream**>(&stream));
}

// Turns the block into the C structures of one process call. Everything they point to is a local
// or belongs to the block, so it stays valid until the plug-in returns.
v3_result Vst3Instance::process(const Vst3Block& block) {
    // Only pointers are copied, so the plug-in works directly on the caller's samples. A silence
    // bitset of 0 marks no channel as silent.
    const auto toBuffers = [](const std::vector<std::vector<float*>>& buses) {
        std::vector<v3_audio_bus_buffers> buffers(buses.size());
        for (std::size_t bus = 0; bus < buses.size(); ++bus) {
            buffers[bus].num_channels = static_cast<std::int32_t>(buses[bus].size());
            buffers[bus].channel_silence_bitset = 0;
            buffers[bus].channel_buffers_32 = const_cast<float**>(buses[bus].data());
        }
        return buffers;
    };
    std::vector<v3_audio_bus_buffers> inputs = toBuffers(block.inputs);
    std::vector<v3_audio_bus_buffers> outputs = toBuffers(block.outputs);

    EventList events{&EventList::calls, {}};
    for (const Vst3Note& note : block.notes) {
        v3_event event{};
        event.bus_index = note.bus;
        event.sample_offset = note.offset;
        event.type = note.on ? V3_EVENT_NOTE_ON : V3_EVENT_NOTE_OFF;
        // The fields are set by position, and the two structs order them differently: a note-on
        // has tuning, velocity, length and note id after the pitch, a note-off has velocity, note
        // id and tuning. Notes keep the block's order and are not sorted by offset.
        if (note.on) {
            event.note_on = {note.channel, note.pitch, 0.0f, note.velocity, 0, note.noteId};
        } else {
            event.note_off = {note.channel, note.pitch, note.velocity, note.noteId, 0.0f};
        }
        events.events.push_back(event);
    }
    Changes changes{&Changes::calls, {}};
    for (const Vst3Point& point : block.points) {
        v3_param_id id = point.id;
        std::int32_t index = 0;
        // Called directly, not through the table, but with the same grouping that a plug-in would
        // get: points with the ids 5, 9 and 5 make two queues, the first with two points.
        v3_param_value_queue** queue = Changes::add(&changes, &id, &index);
        // This overwrites index with the place of the point in its queue; neither value is used
        // here.
        Queue::add(queue, point.offset, point.normalised, &index);
    }
    Changes outChanges{&Changes::calls, {}};
    // A copy, since the block is const and the interface takes a pointer that is not. Without a
    // context the copy is a zeroed one, and the plug-in gets null instead.
    v3_process_context context = block.context.value_or(v3_process_context{});

    v3_process_data data{};
    data.process_mode = block.processMode;
    data.symbolic_sample_size = block.sampleSize;
    data.nframes = block.frames;
    data.num_input_buses = static_cast<std::int32_t>(inputs.size());
    data.num_output_buses = static_cast<std::int32_t>(outputs.size());
    // A block without buses passes null, not whatever data() returns for an empty vector.
    data.inputs = inputs.empty() ? nullptr : inputs.data();
    data.outputs = outputs.empty() ? nullptr : outputs.data();
    data.input_params = block.withEventList ? reinterpret_cast<v3_param_changes**>(&changes) : nullptr;
    data.output_params =
        block.outPoints != nullptr ? reinterpret_cast<v3_param_changes**>(&outChanges) : nullptr;
    data.input_events = block.withEventList ? reinterpret_cast<v3_event_list**>(&events) : nullptr;
    data.output_events = nullptr;
    data.ctx = block.context ? &context : nullptr;
    const v3_result result = processorCalls().proc.process(processor_, &data);
    // Output points are appended to the caller's vector, which is not cleared first, and this
    // happens whatever the result was. They come queue by queue in the order the plug-in made the
    // queues, not sorted by offset across parameters.
    if (block.outPoints != nullptr) {
        for (const auto& queue : outChanges.queues) {
            for (const auto& [offset, value] : queue->points) {
                block.outPoints->push_back({queue->id, offset, value});
            }
        }
    }
    return result;
}

} // namespace testhost
