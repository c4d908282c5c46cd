#pragma once

#include "kit/Result.h"
#include "tools/host/CliArgs.h"
#include "tools/host/Instance.h"
#include "tools/host/Render.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace testhost {

struct ShowSettings {
    std::optional<SizeArg> size; ///< absent: the editor's own
    std::vector<ClickArg> clicks;
    /// Once this file exists, the editor closes and the take stops, whether or not it has played.
    std::optional<std::filesystem::path> untilFile;
};

/// What a show did.
struct ShowReport {
    std::uint32_t width = 0; ///< the editor's size when it opened (after --size), in pixels
    std::uint32_t height = 0;
    std::int64_t playedFrames = 0;
};

/// [main-thread] Opens the instance's editor in a host window, plays the take in real time on an audio
/// thread while it is open and closes the editor once the take has played. Meanwhile the main thread
/// fires the plug-in's timers, runs its main-thread callbacks, dispatches the window messages, makes the
/// clicks when they are due and keeps the host window at the editor's size. The host window is repainted at
/// every tick, so that the editor draws a frame at each one whether or not anything changed: its frame
/// counts, and so its pictures, then follow the clock. Windows only; elsewhere it answers that there is no
/// editor window.
kit::Result<ShowReport> showEditor(Instance& instance, const RenderJob& job, const ShowSettings& settings);

} // namespace testhost
