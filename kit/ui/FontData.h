#pragma once

#include <cstdint>
#include <span>

namespace kit::ui {

/// The typefaces embedded in the module (static TrueType files under the SIL Open Font License).
enum class Typeface : std::uint8_t {
    SpaceGroteskRegular,
    SpaceGroteskMedium,
    SpaceGroteskBold,
    JetBrainsMonoRegular,
    JetBrainsMonoMedium,
    IbmPlexSansRegular,
    IbmPlexSansMedium,
};

/// The font file's bytes, as read-only data of the module.
[[nodiscard]] std::span<const unsigned char> typefaceData(Typeface face) noexcept;

} // namespace kit::ui
