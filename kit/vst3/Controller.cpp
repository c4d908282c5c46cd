// The edit controller: the CLAP plug-in's parameters in VST3's terms, the component handler and the editor.

#include "kit/vst3/Calls.h"
#include "kit/vst3/InputEvents.h"
#include "kit/vst3/Utf16.h"
#include "kit/vst3/View.h"

#include <clap/string-sizes.h>

namespace kit::vst3 {

// Entry points that the host calls through the controller's function table. Each one gets the face
// pointer that the host holds and, where it needs the object, turns it into the Component with
// self(). Parameter calls first look the id or index up in paramMap_, which leads to the CLAP id
// and to the conversion between VST3's normalised values and the plug-in's plain ones. The handler
// and view calls change members that the rest of the component uses, so they leave those
// consistent before they return.
struct ControllerCalls {
    // The controller's state lives in the component's, which is this same object: nothing to do.
    static v3_result V3_API setComponentState(void*, v3_bstream** stream) {
        return stream != nullptr ? resultOk : invalidArgument;
    }
    // The stream is only tested for null: nothing is read from it, so its position stays where the
    // host left it.
    static v3_result V3_API setState(void*, v3_bstream** stream) {
        return stream != nullptr ? resultOk : invalidArgument;
    }
    // Succeeds with nothing written, which matches setState reading nothing.
    static v3_result V3_API getState(void*, v3_bstream** stream) {
        return stream != nullptr ? resultOk : invalidArgument;
    }

    static std::int32_t V3_API getParameterCount(void* face) {
        return static_cast<std::int32_t>(self(face).paramMap_.size());
    }

    static v3_result V3_API getParameterInfo(void* face, std::int32_t index, v3_param_info* info) {
        const Component& component = self(face);
        // The sign is tested before the cast, because -1 would otherwise become the largest
        // std::size_t.
        const ParamEntry* entry =
            index >= 0 ? component.paramMap_.at(static_cast<std::size_t>(index)) : nullptr;
        if (info == nullptr || entry == nullptr) {
            return invalidArgument;
        }
        *info = v3_param_info{};
        ParamMap::fill(*entry, *info);
        // Both titles come from the same name, each bounded by its own array. std::size counts
        // UTF-16 units here, not bytes.
        toUtf16(entry->info.name, info->title, std::size(info->title));
        toUtf16(entry->info.name, info->short_title, std::size(info->short_title));
        return resultOk;
    }

    static v3_result V3_API getParameterStringForValue(void* face, v3_param_id id, double normalised,
                                                       v3_str_128 output) {
        const Component& component = self(face);
        const ParamEntry* entry = component.paramMap_.findVst(id);
        // params_ is null until the CLAP plug-in has been made, and value_to_text is tested on its
        // own before it is called.
        if (entry == nullptr || output == nullptr || component.params_ == nullptr ||
            component.params_->value_to_text == nullptr) {
            return invalidArgument;
        }
        char text[CLAP_NAME_SIZE] = {};
        // The plug-in knows the parameter by entry->info.id and expects a plain value, so neither
        // the host's id nor its normalised value is passed on as it came.
        if (!component.params_->value_to_text(component.plugin_, entry->info.id,
                                              ParamMap::toPlain(*entry, normalised), text, sizeof text)) {
            return resultFalse;
        }
        // Ends the text even if the plug-in filled the whole buffer, since toUtf16 gets no length
        // for its source.
        text[sizeof text - 1] = '\0';
        toUtf16(text, output, 128);
        return resultOk;
    }

    static v3_result V3_API getParameterValueForString(void* face, v3_param_id id, std::int16_t* input,
                                                       double* output) {
        const Component& component = self(face);
        const ParamEntry* entry = component.paramMap_.findVst(id);
        if (entry == nullptr || input == nullptr || output == nullptr || component.params_ == nullptr ||
            component.params_->text_to_value == nullptr) {
            return invalidArgument;
        }
        double plain = 0;
        // Building the string can allocate and throw, and an exception must not cross into the
        // host's code. On each failing path *output stays untouched.
        try {
            const std::string text = fromUtf16(input, 128);
            if (!component.params_->text_to_value(component.plugin_, entry->info.id, text.c_str(), &plain)) {
                return resultFalse;
            }
        } catch (...) {
            return internalError;
        }
        *output = ParamMap::toNormalised(*entry, plain);
        return resultOk;
    }

    // For an unknown id the value comes back unchanged, as this call has no way to report an
    // error.
    static double V3_API normalisedToPlain(void* face, v3_param_id id, double normalised) {
        const ParamEntry* entry = self(face).paramMap_.findVst(id);
        return entry != nullptr ? ParamMap::toPlain(*entry, normalised) : normalised;
    }

    static double V3_API plainToNormalised(void* face, v3_param_id id, double plain) {
        const ParamEntry* entry = self(face).paramMap_.findVst(id);
        return entry != nullptr ? ParamMap::toNormalised(*entry, plain) : plain;
    }

    // Asks the plug-in for its present value on every call; nothing is cached here. An unknown id,
    // absent params or a refused read all give 0, which a caller can't tell from a real 0.
    static double V3_API getParameterNormalised(void* face, v3_param_id id) {
        const Component& component = self(face);
        const ParamEntry* entry = component.paramMap_.findVst(id);
        double plain = 0;
        if (entry == nullptr || component.params_ == nullptr ||
            !component.params_->get_value(component.plugin_, entry->info.id, &plain)) {
            return 0;
        }
        return ParamMap::toNormalised(*entry, plain);
    }

    /// The plug-in hears the host's values through the blocks; while none run, a flush takes this one there.
    static v3_result V3_API setParameterNormalised(void* face, v3_param_id id, double normalised) {
        Component& component = self(face);
        const ParamEntry* entry = component.paramMap_.findVst(id);
        if (entry == nullptr) {
            return invalidArgument;
        }
        // Only the processing bit is tested: gate values 1 and 3 skip the flush, 0 and 2 go on to
        // flushOnMain, which itself refuses while a block runs. A known id gets resultOk in each
        // case.
        if ((component.gate_.load() & Component::gateProcessing) == 0 && component.isMainThread()) {
            clap_event_param_value event{};
            event.header = {.size = sizeof event,
                            .time = 0,
                            .space_id = CLAP_CORE_EVENT_SPACE_ID,
                            .type = CLAP_EVENT_PARAM_VALUE,
                            .flags = 0};
            event.param_id = entry->info.id;
            event.cookie = entry->info.cookie;
            // In CLAP, -1 in these four fields is a wildcard, so the value applies to the whole
            // parameter and not to a single note.
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = ParamMap::toPlain(*entry, normalised);
            // A one-event list on the stack: size is 1, index 0 gives the header and any other
            // index null. The lambdas capture nothing, so they convert to plain function pointers
            // and reach the event through ctx. Event and list live only until this block ends, so
            // neither may be kept after the flush.
            const clap_input_events one{
                &event, [](const clap_input_events*) noexcept -> std::uint32_t { return 1; },
                [](const clap_input_events* list, std::uint32_t index) noexcept -> const clap_event_header* {
                    return index == 0 ? &static_cast<const clap_event_param_value*>(list->ctx)->header
                                      : nullptr;
                }};
            component.flushOnMain(&one);
        }
        return resultOk;
    }

    static v3_result V3_API setComponentHandler(void* face, v3_component_handler** handler) {
        Component& component = self(face);
        // Setting the same handler again must not reach the releases below: they could drop the
        // last reference before the new one is taken. It also leaves open gestures alone.
        if (handler == component.handler_) {
            return resultOk;
        }
        if (component.handler2_ != nullptr) {
            v3_cpp_obj_unref(component.handler2_);
            component.handler2_ = nullptr;
        }
        if (component.handler_ != nullptr) {
            v3_cpp_obj_unref(component.handler_);
            component.handler_ = nullptr;
        }
        // The open gestures were begun with the previous handler, so the next one starts with
        // none.
        component.gestures_.clear();
        if (handler != nullptr) {
            v3_cpp_obj_ref(handler);
            component.handler_ = handler;
            v3_component_handler2** second = nullptr;
            // A successful query adds a reference, which handler2_ keeps until the next change of
            // handler. If the host lacks the interface, handler2_ stays null.
            if (v3_cpp_obj_query_interface(handler, v3_component_handler2_iid, &second) == resultOk) {
                component.handler2_ = second;
            }
#ifndef _WIN32
            v3_run_loop** loop = nullptr;
            if (v3_cpp_obj_query_interface(handler, v3_run_loop_iid, &loop) == resultOk && loop != nullptr) {
                // false marks the loop as coming from the handler and not from a view's frame. The
                // query's own reference is dropped right after, so registering has to take one for
                // whatever it keeps.
                component.registerRunLoop(loop, false);
                v3_cpp_obj_unref(loop);
            }
#endif
        }
        // Runs after the swap, and for a null handler too, so that it works with the new handler_
        // and never with a released one.
        component.serviceHost();
        return resultOk;
    }

    static v3_plugin_view** V3_API createView(void* face, const char* name) {
        Component& component = self(face);
        // One view at a time: while view_ is set, a further request gets null. So does any other
        // view name, and a call made before the plug-in exists or when it has no GUI.
        if (name == nullptr || std::string_view(name) != editorViewName || component.plugin_ == nullptr ||
            component.gui_ == nullptr || component.view_ != nullptr) {
            return nullptr;
        }
        try {
            auto* view = new View(component);
            // Recorded before the pointer goes out to the host, so the next createView already
            // sees it.
            component.setView(view);
            return static_cast<v3_plugin_view**>(view->object());
        } catch (...) {
            return nullptr;
        }
    }
};

// The entries are matched by position, so their order must follow the interface's. The compiler
// can't catch every swap: normalisedToPlain and plainToNormalised, for instance, have the same
// signature.
const v3_edit_controller_cpp controllerTable{
    componentUnknown,
    componentBase,
    {ControllerCalls::setComponentState, ControllerCalls::setState, ControllerCalls::getState,
     ControllerCalls::getParameterCount, ControllerCalls::getParameterInfo,
     ControllerCalls::getParameterStringForValue, ControllerCalls::getParameterValueForString,
     ControllerCalls::normalisedToPlain, ControllerCalls::plainToNormalised,
     ControllerCalls::getParameterNormalised, ControllerCalls::setParameterNormalised,
     ControllerCalls::setComponentHandler, ControllerCalls::createView},
};

} // namespace kit::vst3
