/*
 * Derives a stable UUID from a name with SHA-1 and lays it out as the bytes of a VST3 class id, so
 * that equal names give equal ids.
 */
#include "kit/vst3/ClassId.h"

#include "kit/vst3/Sha1.h"

#include <algorithm>
#include <vector>

namespace kit::vst3 {

Uuid nameUuid(std::string_view name) {
    // 6ba7b810-9dad-11d1-80b4-00c04fd430c8, RFC 4122's namespace for domain names.
    static constexpr Uuid dnsNamespace{0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                                       0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
    std::vector<std::uint8_t> bytes(dnsNamespace.begin(), dnsNamespace.end());
    bytes.insert(bytes.end(), name.begin(), name.end());
    const auto digest = sha1(bytes);
    Uuid uuid{};
    // SHA-1 gives 20 bytes; the last four are dropped.
    std::copy_n(digest.begin(), uuid.size(), uuid.begin());
    uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x50); // version 5
    uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80); // RFC 4122 variant
    return uuid;
}

void toTuid(const Uuid& uuid, v3_tuid out) noexcept {
    std::copy(uuid.begin(), uuid.end(), out);
    // The bytes 6b a7 b8 10 9d ad 11 d1 become 10 b8 a7 6b ad 9d d1 11; the other eight stay.
    if constexpr (V3_COM_COMPAT) {
        std::reverse(out, out + 4);
        std::reverse(out + 4, out + 6);
        std::reverse(out + 6, out + 8);
    }
}

} // namespace kit::vst3
