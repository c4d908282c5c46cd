/*
 * Holds plain C declarations that the plug-in and the host share in binary form, so field order,
 * types and numeric values must stay as they are. The two sides find each other's tables by id
 * string: the plug-in hands out clap_plugin_render, the host clap_host_context_menu. For a menu,
 * populate passes items to the builder's add_item, and the chosen action_id goes back through
 * perform.
 */
#pragma once

// What CLAP 1.2.6 has and the packaged 1.1.1 headers lack: the enum flag, the render extension and the
// host's context-menu extension. Layouts follow the published ABI (natural alignment, cdecl callbacks).

#include <clap/host.h>
#include <clap/id.h>
#include <clap/plugin.h>
#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// The version that the entry, the descriptors and the host record report.
#define KIT_CLAP_VERSION_INIT                                                                                \
    { 1, 2, 6 }

/// A stepped parameter each of whose steps has a text of its own.
#define CLAP_PARAM_IS_ENUM (1u << 16)

// Each source file that includes this gets its own copy, so ids must be compared by text and not
// by address.
static const char CLAP_EXT_RENDER[] = "clap.render";
enum { CLAP_RENDER_REALTIME = 0, CLAP_RENDER_OFFLINE = 1 };
// Fixes the width at 32 bits, which a plain C enum would leave to the compiler.
typedef int32_t clap_plugin_render_mode;

typedef struct clap_plugin_render {
    bool(CLAP_ABI* has_hard_realtime_requirement)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* set)(const clap_plugin_t* plugin, clap_plugin_render_mode mode);
} clap_plugin_render_t;

static const char CLAP_EXT_CONTEXT_MENU[] = "clap.context-menu/1";
// A host may offer the interface under this draft id instead.
static const char CLAP_EXT_CONTEXT_MENU_COMPAT[] = "clap.context-menu.draft/0";

enum { CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL = 0, CLAP_CONTEXT_MENU_TARGET_KIND_PARAM = 1 };

typedef struct clap_context_menu_target {
    uint32_t kind;
    // Names a parameter when kind is PARAM; GLOBAL needs no id.
    clap_id id;
} clap_context_menu_target_t;

// Items arrive as a flat sequence, so each BEGIN_SUBMENU needs a matching END_SUBMENU.
enum {
    CLAP_CONTEXT_MENU_ITEM_ENTRY = 0,
    CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY = 1,
    CLAP_CONTEXT_MENU_ITEM_SEPARATOR = 2,
    CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU = 3,
    CLAP_CONTEXT_MENU_ITEM_END_SUBMENU = 4,
    CLAP_CONTEXT_MENU_ITEM_TITLE = 5,
};
typedef uint32_t clap_context_menu_item_kind_t;

typedef struct clap_context_menu_entry {
    const char* label;
    bool is_enabled;
    clap_id action_id;
} clap_context_menu_entry_t;

typedef struct clap_context_menu_check_entry {
    const char* label;
    bool is_enabled;
    bool is_checked;
    clap_id action_id;
} clap_context_menu_check_entry_t;

typedef struct clap_context_menu_submenu {
    const char* label;
    bool is_enabled;
} clap_context_menu_submenu_t;

typedef struct clap_context_menu_item_title {
    const char* title;
    bool is_enabled;
} clap_context_menu_item_title_t;

typedef struct clap_context_menu_builder {
    void* ctx;
    // item_data is untyped: it must point to the struct that fits item_kind, and is null for a
    // separator or the end of a submenu.
    bool(CLAP_ABI* add_item)(const struct clap_context_menu_builder* builder,
                             clap_context_menu_item_kind_t item_kind, const void* item_data);
    bool(CLAP_ABI* supports)(const struct clap_context_menu_builder* builder,
                             clap_context_menu_item_kind_t item_kind);
} clap_context_menu_builder_t;

typedef struct clap_host_context_menu {
    bool(CLAP_ABI* populate)(const clap_host_t* host, const clap_context_menu_target_t* target,
                             const clap_context_menu_builder_t* builder);
    bool(CLAP_ABI* perform)(const clap_host_t* host, const clap_context_menu_target_t* target,
                            clap_id action_id);
    // Ask this before popup, as not every host can show a menu itself.
    bool(CLAP_ABI* can_popup)(const clap_host_t* host);
    bool(CLAP_ABI* popup)(const clap_host_t* host, const clap_context_menu_target_t* target,
                          int32_t screen_index, int32_t x, int32_t y);
} clap_host_context_menu_t;

#ifdef __cplusplus
}
#endif
