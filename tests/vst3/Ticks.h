#pragma once

#include "tools/host/Vst3Host.h"

namespace testhost {

/// Lets the UI thread's timers run `ticks` times: on Windows the module's own timer, by handling this
/// thread's messages for that many timer periods; elsewhere the host's run loop, fired by hand.
void letTimersRun(Vst3Host& host, int ticks);

} // namespace testhost
