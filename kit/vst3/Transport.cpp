/*
 * Builds a CLAP transport event from the state that a VST3 host passes with a process call. Each
 * optional value is read only if its flag is set, and flags gather in a local that is stored at
 * the end. Order matters: tempo and time signature are settled first, since the bar number and the
 * loop's seconds are worked out from them.
 */
#include "kit/vst3/Transport.h"

#include <cmath>

namespace kit::vst3 {
namespace {

clap_beattime beats(double quarters) noexcept {
    // CLAP keeps beats as fixed-point integers, so the value is scaled and rounded to the nearest
    // step; a plain cast would cut towards zero.
    return static_cast<clap_beattime>(std::llround(quarters * static_cast<double>(CLAP_BEATTIME_FACTOR)));
}

clap_sectime seconds(double value) noexcept {
    return static_cast<clap_sectime>(std::llround(value * static_cast<double>(CLAP_SECTIME_FACTOR)));
}

bool has(const v3_process_context& context, std::uint32_t flag) noexcept {
    return (context.state & flag) != 0;
}

} // namespace

clap_event_transport toClapTransport(const v3_process_context& context, double fallbackRateHz) noexcept {
    clap_event_transport transport{};
    transport.header = {.size = sizeof(clap_event_transport),
                        .time = 0,
                        .space_id = CLAP_CORE_EVENT_SPACE_ID,
                        .type = CLAP_EVENT_TRANSPORT,
                        .flags = 0};
    std::uint32_t flags = CLAP_TRANSPORT_HAS_SECONDS_TIMELINE;
    if (has(context, V3_PROCESS_CTX_PLAYING)) {
        flags |= CLAP_TRANSPORT_IS_PLAYING;
    }
    if (has(context, V3_PROCESS_CTX_RECORDING)) {
        flags |= CLAP_TRANSPORT_IS_RECORDING;
    }
    if (has(context, V3_PROCESS_CTX_CYCLE_ACTIVE)) {
        flags |= CLAP_TRANSPORT_IS_LOOP_ACTIVE;
    }

    transport.tempo = 120;
    // Demanding a finite tempo above zero also keeps the divisions by tempo further down sound.
    if (has(context, V3_PROCESS_CTX_TEMPO_VALID) && std::isfinite(context.bpm) && context.bpm > 0) {
        flags |= CLAP_TRANSPORT_HAS_TEMPO;
        transport.tempo = context.bpm;
    }
    transport.tsig_num = 4;
    transport.tsig_denom = 4;
    // CLAP's signature fields are 16 bits wide, so a value of 65536 or more would wrap in the
    // casts below; such a signature counts as absent and 4/4 stays.
    const bool signature = has(context, V3_PROCESS_CTX_TIME_SIG_VALID) && context.time_sig_numerator > 0 &&
                           context.time_sig_numerator < 65536 && context.time_sig_denom > 0 &&
                           context.time_sig_denom < 65536;
    if (signature) {
        flags |= CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
        transport.tsig_num = static_cast<std::uint16_t>(context.time_sig_numerator);
        transport.tsig_denom = static_cast<std::uint16_t>(context.time_sig_denom);
    }
    if (has(context, V3_PROCESS_CTX_PROJECT_TIME_VALID) && std::isfinite(context.project_time_quarters)) {
        flags |= CLAP_TRANSPORT_HAS_BEATS_TIMELINE;
        transport.song_pos_beats = beats(context.project_time_quarters);
    }
    if (has(context, V3_PROCESS_CTX_BAR_POSITION_VALID) && std::isfinite(context.bar_position_quarters)) {
        flags |= CLAP_TRANSPORT_HAS_BEATS_TIMELINE;
        transport.bar_start = beats(context.bar_position_quarters);
        if (signature) {
            // Bar length in quarter notes: 6/8 gives 4.0 * 6 / 8 = 3. The leading 4.0 keeps the
            // division in floating point.
            const double barQuarters = 4.0 * transport.tsig_num / transport.tsig_denom;
            // Bars count from 0, and adding a half before the floor takes the nearest bar, so a
            // slightly low position does not fall into the bar before. In 6/8, 8.9999 quarters
            // still gives bar 3. The number assumes the current signature from the song's start,
            // and stays 0 without one.
            transport.bar_number =
                static_cast<std::int32_t>(std::floor(context.bar_position_quarters / barQuarters + 0.5));
        }
    }
    if (has(context, V3_PROCESS_CTX_CYCLE_VALID) && std::isfinite(context.cycle_start_quarters) &&
        std::isfinite(context.cycle_end_quarters)) {
        transport.loop_start_beats = beats(context.cycle_start_quarters);
        transport.loop_end_beats = beats(context.cycle_end_quarters);
    }
    // A context rate of zero or less falls back to the caller's; if that is no better, the
    // positions in seconds stay 0.
    const double rateHz = context.sample_rate > 0 ? context.sample_rate : fallbackRateHz;
    if (rateHz > 0) {
        const double position = static_cast<double>(context.project_time_in_samples) / rateHz;
        transport.song_pos_seconds = seconds(position);
        // Needs a tempo from the host, as the default of 120 would give invented times. At 120, a
        // loop start of 8 quarters becomes 8 * 60 / 120 = 4 seconds, as if the tempo held from the
        // start of the song.
        if (has(context, V3_PROCESS_CTX_CYCLE_VALID) && (flags & CLAP_TRANSPORT_HAS_TEMPO) != 0) {
            transport.loop_start_seconds = seconds(context.cycle_start_quarters * 60.0 / transport.tempo);
            transport.loop_end_seconds = seconds(context.cycle_end_quarters * 60.0 / transport.tempo);
        }
    }
    transport.flags = flags;
    return transport;
}

} // namespace kit::vst3
