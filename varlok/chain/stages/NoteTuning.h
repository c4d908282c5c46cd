#pragma once

#include "varlok/chain/SmoothedValue.h"

#include <algorithm>
#include <cmath>

namespace qov::varlok {

/// How a tuned stage (Feedback, Ring, Comb) finds its note: a fixed MIDI note, or with `follow` the last
/// played key moved by `transpose`; either way then detuned by `cents`.
struct NoteTuning {
    float note = 33; ///< MIDI note number
    float cents = 0; ///< hundredths of a semitone
    bool follow = false;
    float transpose = 0; ///< semitones, used with follow
};

/// The key that Follow tunes to until the first note-on arrives: A1, where the note parameters start.
inline constexpr float keyBeforeAnyNote = 33;

/// The tuned note in MIDI note numbers, with fractions.
[[nodiscard]] inline float tunedNote(const NoteTuning& tuning, float lastKey) noexcept {
    return (tuning.follow ? lastKey + tuning.transpose : tuning.note) + tuning.cents / 100;
}

/// A tuned stage's pitch: its tuning and the last played key, and the glide that heads for their note,
/// moved by `offset` semitones.
class NoteGlide {
public:
    SmoothedValue note; ///< in MIDI note numbers

    /// [audio-thread] New tuning: the glide heads for its note.
    void tune(const NoteTuning& tuning, float offset = 0) noexcept {
        tuning_ = tuning;
        offset_ = offset;
        aim();
    }

    /// [audio-thread] A played key, which Follow tunes to.
    void noteOn(float key) noexcept {
        lastKey_ = key;
        aim();
    }

private:
    void aim() noexcept {
        const float target = tunedNote(tuning_, lastKey_) + offset_;
        if (std::isfinite(target)) {
            note.target = target;
        }
    }

    NoteTuning tuning_;
    float lastKey_ = keyBeforeAnyNote;
    float offset_ = 0;
};

/// The pitch of a note: 440 * 2^((note - 69) / 12) Hz.
[[nodiscard]] inline double noteHz(double note) noexcept {
    return 440 * std::exp2((note - 69) / 12);
}

/// The frequency of a tuned loop (Feedback, Comb): held to 20 Hz .. a quarter of the rate, so one period
/// always fits the line, which holds one period at 20 Hz.
[[nodiscard]] inline double loopHz(float note, double sampleRateHz) noexcept {
    return std::clamp(noteHz(note), 20.0, sampleRateHz / 4);
}

} // namespace qov::varlok
