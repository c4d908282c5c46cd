#pragma once

// The tables that the host calls through. Each is defined beside the code it calls, by a struct of that file
// that the component befriends.

#include "kit/vst3/Component.h"

namespace kit::vst3 {

extern const v3_component_cpp componentTable;
extern const v3_unit_information_cpp unitTable;
extern const v3_audio_processor_cpp processorTable;
extern const v3_process_context_requirements_cpp requirementsTable;
extern const v3_edit_controller_cpp controllerTable;
extern const v3_timer_handler_cpp timerTable;

// The FUnknown and IPluginBase slots, which every face of the component shares.
v3_result V3_API componentQuery(void* face, const v3_tuid iid, void** object);
std::uint32_t V3_API componentAddRef(void* face);
std::uint32_t V3_API componentRelease(void* face);
v3_result V3_API componentInitialize(void* face, v3_funknown** context);
v3_result V3_API componentTerminate(void* face);

inline constexpr v3_funknown componentUnknown{componentQuery, componentAddRef, componentRelease};
inline constexpr v3_plugin_base componentBase{componentInitialize, componentTerminate};

inline Component& self(void* face) noexcept {
    return *ownerOf<Component>(face);
}

} // namespace kit::vst3
