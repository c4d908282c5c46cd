#pragma once

// The product of the entry file linked in, made by its creator behind the silent host, and what each block
// of a drive through its CLAP record needs: a playing transport, a falling kick and somewhere for the
// output events to go.

#include "kit/Plugin.h"
#include "tests/varlok/SilentHost.h"

#include <clap/events.h>
#include <clap/plugin.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

namespace qov::testing {

/// Destroys a plug-in through its record, as a host does: the record's destroy deletes it.
struct DestroyThroughRecord {
    void operator()(kit::Plugin* plugin) const noexcept {
        const clap_plugin* record = plugin->clapPlugin();
        record->destroy(record);
    }
};
using OwnedProduct = std::unique_ptr<kit::Plugin, DestroyThroughRecord>;

/// [main-thread] The product, made and not yet initialised.
inline OwnedProduct makeProduct() {
    return OwnedProduct(kit::product().create(silentHost()));
}

/// The tempo of every drive.
constexpr double drivenBpm = 150;

/// The transport of a song playing at 150 bpm in 4/4, `positionFrames` in.
inline clap_event_transport playingTransport(std::uint64_t positionFrames, double rateHz) noexcept {
    clap_event_transport transport{};
    transport.header = {sizeof transport, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                      CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
    transport.tempo = drivenBpm;
    transport.song_pos_beats = static_cast<clap_beattime>(static_cast<double>(positionFrames) * drivenBpm /
                                                          (60 * rateHz) * CLAP_BEATTIME_FACTOR);
    transport.tsig_num = 4;
    transport.tsig_denom = 4;
    return transport;
}

/// A sine kick falling from 180 Hz to 50 Hz, `t` seconds after it starts, fading at `decayPerSecond`.
inline float fallingKick(double t, double decayPerSecond) noexcept {
    return static_cast<float>(0.8 * std::exp(-t * decayPerSecond) *
                              std::sin(2 * std::numbers::pi * (50 + 130 * std::exp(-t * 30)) * t));
}

/// Output events that go nowhere.
inline constexpr clap_output_events droppedEvents{
    nullptr, [](const clap_output_events*, const clap_event_header*) { return true; }};

} // namespace qov::testing
