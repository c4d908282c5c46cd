#pragma once

#include "kit/Process.h"
#include "varlok/chain/stages/ChainInputs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace qov::varlok {

/// What both products hand on for one sub-block [start, end) of a piece.
struct SubBlock {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    /// The piece's transport, its song position moved to the sub-block's first frame while it runs.
    kit::Transport transport;
    /// The sub-block's first 64 notes, on and off, with times from its start. Only the first `noteCount`
    /// are set: a sub-block seldom holds a note, and clearing all 64 every 32 frames would cost more than
    /// the rest of the hand-over.
    struct Notes {
        union {
            std::array<kit::NoteEvent, ChainInputs::mostNotes> events;
        };
        Notes() noexcept {}
        [[nodiscard]] kit::NoteEvent* data() noexcept { return events.data(); }
        [[nodiscard]] const kit::NoteEvent* data() const noexcept { return events.data(); }
    };
    Notes notes;
    std::uint32_t noteCount = 0;

    SubBlock(const kit::ProcessContext& context, std::uint32_t first, std::uint32_t last,
             double sampleRateHz) noexcept
        : start(first), end(last), transport(context.transport) {
        if (transport.playing) {
            transport.songPosition += start * (transport.tempo / (60 * sampleRateHz));
        }
        for (std::size_t i = 0; i < context.noteCount && noteCount < ChainInputs::mostNotes; ++i) {
            if (holds(context.notes[i])) {
                kit::NoteEvent& note = *std::construct_at(&notes.events[noteCount], context.notes[i]);
                note.time -= start;
                ++noteCount;
            }
        }
    }

    /// A note of the piece that falls inside this sub-block.
    [[nodiscard]] bool holds(const kit::NoteEvent& note) const noexcept {
        return note.time >= start && note.time < end;
    }
};

} // namespace qov::varlok
