// State texts as a host hands them over: any bytes. A text that loads must save, load and save to the same
// bytes and then play without a sample that is not finite; one that does not load must leave the state as it
// was. Built once per product, with that product's entry.

#include "fuzz/ProductPlayer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Rig& r = fuzzing::rig();
    r.restart();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The stream's read size comes from the length, so short reads are tried too.
    const std::size_t chunk = size % 3 == 0 ? 1 : 4096;
    if (!r.player.load(text, chunk)) {
        fuzzing::faultOnDifference(r.initial, r.player.save(), "a refused state changed the plug-in");
        return 0;
    }
    r.player.checkRoundTrip();
    r.player.reset();
    r.player.play(8);
    return 0;
}
