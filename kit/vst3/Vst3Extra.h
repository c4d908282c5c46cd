#pragma once

// What the packaged VST3 C interface lacks: result codes as plain constants, a few numbers, tables with their
// inherited slots for the interfaces that come without one, the context-menu interfaces, and the CLAP tail
// extension. Every table begins with the three FUnknown slots; every method takes the object first.

#include <clap/plugin.h>
#include <cstdint>
#include <travesty/base.h>
#include <travesty/bstream.h>
#include <travesty/edit_controller.h>
#include <travesty/view.h>

namespace kit::vst3 {

// Result codes, each cast once: on Windows the error values are unsigned enumerators.
inline constexpr v3_result resultOk = V3_OK;
inline constexpr v3_result resultTrue = V3_TRUE;
inline constexpr v3_result resultFalse = V3_FALSE;
inline constexpr v3_result noInterface = static_cast<v3_result>(V3_NO_INTERFACE);
inline constexpr v3_result invalidArgument = static_cast<v3_result>(V3_INVALID_ARG);
inline constexpr v3_result notImplemented = static_cast<v3_result>(V3_NOT_IMPLEMENTED);
inline constexpr v3_result internalError = static_cast<v3_result>(V3_INTERNAL_ERR);
inline constexpr v3_result notInitialized = static_cast<v3_result>(V3_NOT_INITIALIZED);

inline constexpr char audioModuleClass[] = "Audio Module Class";
inline constexpr char editorViewName[] = "editor";
inline constexpr char sdkVersionText[] = "VST 3.7.13";
inline constexpr std::int32_t factoryFlagUnicode = 0x10;
inline constexpr std::int32_t manyInstances = 0x7FFFFFFF;
inline constexpr std::uint64_t monoArrangement = 1u << 19;
inline constexpr std::uint64_t stereoArrangement = 3; // left and right
inline constexpr std::uint32_t infiniteTail = 0xFFFFFFFF;
/// Project time, bar position, tempo, time signature and transport state.
inline constexpr std::uint32_t contextNeeds = 0x4CC;

/// One interface of an object, as the host holds it: the pointer to the interface's table, then the object.
/// The host's object pointer is the address of `table`.
template <class Owner> struct Face {
    const void* table;
    Owner* owner;
};

template <class Owner> Owner* ownerOf(void* self) noexcept {
    return static_cast<Face<Owner>*>(self)->owner;
}

/// The table of a host object, for calls: `tableOf<StreamTable>(stream).stream.read(stream, ...)`.
template <class Table, class Object> const Table& tableOf(Object** object) noexcept {
    return **reinterpret_cast<Table* const*>(object);
}

struct StreamTable : v3_funknown {
    v3_bstream stream;
};
struct ComponentHandlerTable : v3_funknown {
    v3_component_handler handler;
};
struct ComponentHandler2Table : v3_funknown {
    v3_component_handler2 handler;
};

// --- Context menus -----------------------------------------------------------------------------------------

/// An item of a host's context menu (264 bytes).
struct ContextMenuItem {
    std::int16_t name[128]; ///< UTF-16
    std::int32_t tag;
    std::int32_t flags;
};
static_assert(sizeof(ContextMenuItem) == 264);

// Item flags. The group values contain the others' bits: test them first.
inline constexpr std::int32_t menuSeparator = 1;
inline constexpr std::int32_t menuDisabled = 2;
inline constexpr std::int32_t menuChecked = 4;
inline constexpr std::int32_t menuGroupStart = 10;
inline constexpr std::int32_t menuGroupEnd = 17;

struct ContextMenuTargetTable : v3_funknown {
    v3_result(V3_API* executeMenuItem)(void* self, std::int32_t tag);
};

struct ContextMenuTable : v3_funknown {
    std::int32_t(V3_API* getItemCount)(void* self);
    /// `target` receives the item's target object, which may be null.
    v3_result(V3_API* getItem)(void* self, std::int32_t index, ContextMenuItem* item, void** target);
    v3_result(V3_API* addItem)(void* self, const ContextMenuItem* item, void* target);
    v3_result(V3_API* removeItem)(void* self, const ContextMenuItem* item, void* target);
    v3_result(V3_API* popup)(void* self, std::int32_t x, std::int32_t y);
};

/// Asked of the component handler; derives from FUnknown only.
struct ComponentHandler3Table : v3_funknown {
    /// The menu for a parameter (or for the whole plug-in when `paramId` is null); the caller releases it.
    void*(V3_API* createContextMenu)(void* self, void* plugView, const v3_param_id* paramId);
};

static constexpr const v3_tuid componentHandler3Iid = V3_ID(0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB);
static constexpr const v3_tuid contextMenuIid = V3_ID(0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D);
static constexpr const v3_tuid contextMenuTargetIid = V3_ID(0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D);

// --- CLAP's tail extension, which the packaged CLAP headers lack
// ------------------------------------------------

inline constexpr char clapExtTail[] = "clap.tail";
struct ClapPluginTail {
    /// Frames; INT32_MAX or more means an endless tail. [main-thread, audio-thread]
    std::uint32_t(CLAP_ABI* get)(const clap_plugin* plugin);
};

} // namespace kit::vst3
