/*
 * Registers the embedded typefaces with a NanoVG context under the names that drawing code asks
 * for. One constant table feeds both the registration and the list handed to callers, so the two
 * cannot disagree.
 */
#include "kit/ui/Fonts.h"

#include <array>

namespace kit::ui {

namespace {

// A row may name only a fallback from an earlier row, because NanoVG looks both names up when they
// are linked.
constexpr std::array faces{
    FontFace{fonts::fallbackRegular, Typeface::IbmPlexSansRegular, nullptr},
    FontFace{fonts::fallbackMedium, Typeface::IbmPlexSansMedium, nullptr},
    FontFace{fonts::text, Typeface::SpaceGroteskRegular, fonts::fallbackRegular},
    FontFace{fonts::textMedium, Typeface::SpaceGroteskMedium, fonts::fallbackMedium},
    FontFace{fonts::textBold, Typeface::SpaceGroteskBold, fonts::fallbackMedium},
    FontFace{fonts::mono, Typeface::JetBrainsMonoRegular, fonts::fallbackRegular},
    FontFace{fonts::monoMedium, Typeface::JetBrainsMonoMedium, fonts::fallbackMedium},
};

} // namespace

std::span<const FontFace> fontFaces() noexcept {
    return faces;
}

bool registerFonts(NVGcontext* context) {
    bool complete = true;
    for (const FontFace& face : faces) {
        const std::span<const unsigned char> data = typefaceData(face.typeface);
        // NanoVG takes a mutable pointer but with freeData 0 it neither writes nor frees the bytes.
        auto* bytes = const_cast<unsigned char*>(data.data());
        // A refused face has no name to hang a fallback on, so that step is skipped; the loop goes
        // on and the remaining faces still register.
        if (nvgCreateFontMem(context, face.name, bytes, static_cast<int>(data.size()), 0) < 0) {
            complete = false;
            continue;
        }
        if (face.fallback != nullptr && nvgAddFallbackFont(context, face.name, face.fallback) == 0) {
            complete = false;
        }
    }
    return complete;
}

} // namespace kit::ui
