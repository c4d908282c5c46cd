#pragma once

#include "kit/Result.h"
#include "tools/host/Render.h"
#include "tools/host/Vst3Instance.h"

namespace testhost {

/// [main-thread] Renders a take through the VST3 entry, cut into the same blocks with the same events as
/// `render` cuts it: notes become note events of the event bus, parameter values (plain, CLAP ids) points of
/// their queues, normalised by the controller, and the transport the block's process context. The input
/// goes to the main input bus, the sidechain to the first aux bus. Sets up and activates the instance for the
/// job's rate and largest block if it is not active yet, and starts processing; `processMode` serves the
/// set-up and every block. A transport change inside a block has no VST3 form and fails the render.
kit::Result<Stereo> renderVst3(Vst3Instance& instance, const RenderJob& job,
                               std::int32_t processMode = V3_REALTIME);

/// The process context that a host sends for a block at `frame` with this transport.
v3_process_context toProcessContext(const clap_event_transport& transport, double sampleRateHz,
                                    std::int64_t frame);

} // namespace testhost
