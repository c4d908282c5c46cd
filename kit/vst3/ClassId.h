#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <travesty/base.h>

namespace kit::vst3 {

/// A UUID's 16 bytes in the order they are written.
using Uuid = std::array<std::uint8_t, 16>;

/// The name-based (version 5) UUID of a name in the DNS namespace: the VST3 class id of the CLAP plug-in with
/// that id, so that the class id stays put as long as the CLAP id does.
Uuid nameUuid(std::string_view name);

/// The UUID as a VST3 class id in this platform's memory order: Windows keeps the first three groups
/// little-endian (COM's GUID), other platforms keep the written order.
void toTuid(const Uuid& uuid, v3_tuid out) noexcept;

} // namespace kit::vst3
