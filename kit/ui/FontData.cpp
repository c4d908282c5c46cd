/*
 * Embeds the font files in the module at build time and maps each typeface to its bytes. An
 * embedding macro emits a pair of labels around every file, and the lookup turns such a pair into
 * a span. Nothing is copied or loaded at run time: the spans point into the module's image and are
 * valid only while it stays loaded.
 */
#include "kit/ui/FontData.h"

// The font files go into the module's read-only data with the assembler's .incbin; KIT_FONT_DIR names the
// folder that the build fetched them into.
#ifndef KIT_FONT_DIR
#error "KIT_FONT_DIR must name the folder of the font packages"
#endif

#if defined(_WIN32)
// The section is switched without being saved, so the end macro has to return to .text explicitly;
// otherwise whatever the assembler reads next would land in the read-only data.
#define KIT_FONT_SECTION ".section .rdata,\"dr\"\n"
// Empty here because .hidden is a directive for ELF symbols.
#define KIT_FONT_LOCAL(symbol)
#define KIT_FONT_END ".text\n"
#else
// Pushing saves the section that was active, and the matching pop restores it, so the surrounding
// output is undisturbed.
#define KIT_FONT_SECTION ".pushsection .rodata\n"
// The labels are global so that the C++ declarations can link to them; hidden visibility keeps
// them out of the module's exported symbols.
#define KIT_FONT_LOCAL(symbol) ".hidden " #symbol "\n"
#define KIT_FONT_END ".popsection\n"
#endif

// Defines symbol and symbol_end around the file's bytes.
// clang-format off
// NOLINTBEGIN(bugprone-macro-parentheses): the arguments are names and file names, not expressions
#define KIT_EMBED_FONT(symbol, file)                                                                         \
    extern "C" const unsigned char symbol[];                                                                 \
    extern "C" const unsigned char symbol##_end[];                                                           \
    __asm__(KIT_FONT_SECTION                                                                                 \
            ".balign 16\n"                                                                                   \
            ".globl " #symbol "\n"                                                                           \
            KIT_FONT_LOCAL(symbol)                                                                           \
            #symbol ":\n"                                                                                    \
            ".incbin \"" KIT_FONT_DIR "/" file "\"\n"                                                        \
            ".globl " #symbol "_end\n"                                                                       \
            KIT_FONT_LOCAL(symbol##_end)                                                                     \
            #symbol "_end:\n"                                                                                \
            KIT_FONT_END)
// NOLINTEND(bugprone-macro-parentheses)
// clang-format on

KIT_EMBED_FONT(kit_font_space_grotesk_regular, "space-grotesk/400Regular/SpaceGrotesk_400Regular.ttf");
// A further font needs a line like this and a case in typefaceData. The symbol is declared extern
// "C", so its name is not mangled and matches the assembler's label.
KIT_EMBED_FONT(kit_font_space_grotesk_medium, "space-grotesk/500Medium/SpaceGrotesk_500Medium.ttf");
KIT_EMBED_FONT(kit_font_space_grotesk_bold, "space-grotesk/700Bold/SpaceGrotesk_700Bold.ttf");
KIT_EMBED_FONT(kit_font_jetbrains_mono_regular, "jetbrains-mono/400Regular/JetBrainsMono_400Regular.ttf");
KIT_EMBED_FONT(kit_font_jetbrains_mono_medium, "jetbrains-mono/500Medium/JetBrainsMono_500Medium.ttf");
KIT_EMBED_FONT(kit_font_ibm_plex_sans_regular, "ibm-plex-sans/400Regular/IBMPlexSans_400Regular.ttf");
KIT_EMBED_FONT(kit_font_ibm_plex_sans_medium, "ibm-plex-sans/500Medium/IBMPlexSans_500Medium.ttf");

namespace kit::ui {

namespace {

std::span<const unsigned char> bytes(const unsigned char* begin, const unsigned char* end) noexcept {
    // The end label stands one past the last byte, so the two pointers form a half-open range
    // whose length is the file's size.
    return {begin, end};
}

} // namespace

std::span<const unsigned char> typefaceData(Typeface face) noexcept {
    // There is no default case, which lets the compiler warn about an enumerator that has no font.
    switch (face) {
    case Typeface::SpaceGroteskRegular:
        return bytes(kit_font_space_grotesk_regular, kit_font_space_grotesk_regular_end);
    case Typeface::SpaceGroteskMedium:
        return bytes(kit_font_space_grotesk_medium, kit_font_space_grotesk_medium_end);
    case Typeface::SpaceGroteskBold:
        return bytes(kit_font_space_grotesk_bold, kit_font_space_grotesk_bold_end);
    case Typeface::JetBrainsMonoRegular:
        return bytes(kit_font_jetbrains_mono_regular, kit_font_jetbrains_mono_regular_end);
    case Typeface::JetBrainsMonoMedium:
        return bytes(kit_font_jetbrains_mono_medium, kit_font_jetbrains_mono_medium_end);
    case Typeface::IbmPlexSansRegular:
        return bytes(kit_font_ibm_plex_sans_regular, kit_font_ibm_plex_sans_regular_end);
    case Typeface::IbmPlexSansMedium:
        return bytes(kit_font_ibm_plex_sans_medium, kit_font_ibm_plex_sans_medium_end);
    }
    // Reached only by a value outside the cases above; the caller gets an empty span.
    return {};
}

} // namespace kit::ui
