#pragma once

#include <clap/events.h>
#include <travesty/audio_processor.h>

namespace kit::vst3 {

/// The song's transport from a VST3 process context. What the context marks valid comes across with
/// CLAP's matching flag; tempo and time signature otherwise read 120 and 4/4. The seconds timeline is
/// always there, from the project's sample position at the context's rate (or `fallbackRateHz`).
clap_event_transport toClapTransport(const v3_process_context& context, double fallbackRateHz) noexcept;

} // namespace kit::vst3
