#pragma once

// The choice lists that several parameters share. Plain constant data, so tables that point at them can be
// built at compile time.

#include "varlok/chain/curves/CurveTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qov::varlok {

namespace detail {

inline constexpr std::size_t noteNameStride = 4; // the longest name is "C#-1"

struct NoteNameChars {
    std::array<char, 128 * noteNameStride> chars{};
    std::array<std::uint8_t, 128> sizes{};
};

constexpr NoteNameChars makeNoteNameChars() {
    constexpr std::array<std::string_view, 12> pitchClasses{"C",  "C#", "D",  "D#", "E",  "F",
                                                            "F#", "G",  "G#", "A",  "A#", "B"};
    NoteNameChars out{};
    for (std::size_t key = 0; key < 128; ++key) {
        std::size_t at = key * noteNameStride;
        for (const char c : pitchClasses[key % 12]) {
            out.chars[at++] = c;
        }
        const int octave = static_cast<int>(key / 12) - 1; // -1 .. 9
        if (octave < 0) {
            out.chars[at++] = '-';
            out.chars[at++] = '1';
        } else {
            out.chars[at++] = static_cast<char>('0' + octave);
        }
        out.sizes[key] = static_cast<std::uint8_t>(at - key * noteNameStride);
    }
    return out;
}

inline constexpr NoteNameChars noteNameChars = makeNoteNameChars();

constexpr std::array<std::string_view, 128> makeNoteNames() {
    std::array<std::string_view, 128> names{};
    for (std::size_t key = 0; key < 128; ++key) {
        names[key] = {noteNameChars.chars.data() + key * noteNameStride, noteNameChars.sizes[key]};
    }
    return names;
}

} // namespace detail

/// The MIDI keys 0..127 by name: pitch class and octave, "C-1" to "G9"; key 33 is "A1" (55 Hz).
inline constexpr std::array<std::string_view, 128> noteNames = detail::makeNoteNames();

/// The curve choices of the distortion stages: the library in its order (0..40), then the slot's drawn curve
/// (41) and its curve file (42), as the curve slots number them. A copy of the library's names, because the
/// library itself is built at run time; a test holds the two equal.
inline constexpr std::array<std::string_view, libraryCurveCount + 2> curveNames{
    "Soft Knee",   "Warm Round", "Arc",         "Sine Top",    "Diode",          "Late Knee",
    "Smooth Wall", "Crunch",     "Fuzz Wall",   "Brick",       "Rail",           "Gabber Wall",
    "Fold Once",   "Fold Twice", "Fold Deep",   "Sine Fold",   "Sine Fold Deep", "Bounce",
    "Cheb 3",      "Cheb 5",     "Wrap Saw",    "Wrap Tight",  "Half Rect",      "Full Rect",
    "Rect Soft",   "Soft Half",  "Octave Up",   "Lopsided",    "Tube Lean",      "Crossover",
    "Half Fold",   "1 Bit",      "Bit Crush 3", "Bit Crush 4", "Bit Crush 6",    "Bit Crush 8",
    "Stair 5",     "Stair 12",   "Mu Crush",    "Teeth",       "Broken Ladder",  "Drawn",
    "File"};

} // namespace qov::varlok
