#pragma once

// What a test can make the probe module do, beside what its host asks: a table that the module exports as
// `probe_control`. Everything acts on the module's latest plug-in and is called on the host's main thread,
// except where a member says otherwise.

#include <cstdint>

extern "C" {

struct ProbeControl {
    /// Queues an edit of the plug-in's own and asks the host for a flush (or, with `onProcess`, keeps it for
    /// the next block). A value is plain.
    void (*beginGesture)(std::uint32_t paramId, bool onProcess);
    void (*setValue)(std::uint32_t paramId, double value, bool onProcess);
    void (*endGesture)(std::uint32_t paramId, bool onProcess);
    void (*markDirty)();
    void (*requestRestart)();
    /// From the main thread, or from a thread of its own when `offThread`; the host's answer.
    bool (*requestResize)(std::uint32_t width, std::uint32_t height, bool offThread);
    bool (*requestShow)();
    /// Builds the host's context menu (for a parameter, or global when `global`) and logs its items.
    bool (*populateMenu)(std::uint32_t paramId, bool global);
    bool (*performMenu)(std::uint32_t actionId);
    /// Whether the host's thread check calls this the main thread.
    bool (*onMainThread)();
    /// What the plug-in saw, one line per call, and how often its timer fired.
    const char* (*log)();
    void (*clearLog)();
    std::uint32_t (*timerTicks)();
};
}
