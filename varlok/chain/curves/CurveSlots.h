#pragma once

#include "kit/FileData.h"
#include "kit/StateText.h"
#include "kit/dsp/Shape.h"
#include "kit/dsp/TripleBuffer.h"
#include "varlok/chain/curves/CurvePair.h"
#include "varlok/chain/curves/CurveTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qov::varlok {

/// Where a distortion stage takes its curve pairs: the audio thread writes and reads it.
using CurvePairIntake = kit::dsp::TripleBuffer<CurvePair>;

/// Slots 1a, 1b, 2a, 2b: slot = 2 * stage + b, with b 0 for curve A and 1 for curve B.
inline constexpr std::size_t curveSlotCount = 4;
inline constexpr std::array<std::string_view, curveSlotCount> curveSlotNames{"1a", "1b", "2a", "2b"};

/// The slot of curve A (b = 0) or B (b = 1) of distortion stage 0 or 1: 2 x stage + b.
[[nodiscard]] constexpr std::size_t curveSlotIndex(int stage, int b) noexcept {
    return 2 * static_cast<std::size_t>(stage) + static_cast<std::size_t>(b);
}
/// The curve choices after the library's 0..40.
inline constexpr std::uint64_t drawnCurveChoice = 41;
inline constexpr std::uint64_t fileCurveChoice = 42;

/// What a slot holds besides its drawing: at most one of a curve file's text and a WAV file.
struct CurveSlot {
    std::string name;     ///< shown under the slot
    std::string fileText; ///< empty when the slot holds no curve file
    kit::FileData wav;    ///< empty when the slot holds no WAV
};

/// The drawn and file curves of the four slots, and the hand-over of every curve the distortion plays.
///
/// The main thread keeps the shapes and files, builds their tables (with auto gain) and publishes them
/// through one triple buffer per slot and kind; the audio thread takes them at `pullTables` and assembles the
/// pair of each stage that changed into the stage's intake. Nothing blocks, and the audio thread only copies
/// tables when something changed. All tables live in one block allocated at construction.
///
/// Threads: the main thread owns the shapes, slot records, editor tables and the revision and is the only
/// writer of the triple buffers; the audio thread is their only reader and owns the choices and force flag.
class CurveSlots {
public:
    /// [main-thread] Builds the library tables first, so that the audio thread never does.
    CurveSlots();
    ~CurveSlots();
    CurveSlots(const CurveSlots&) = delete;
    CurveSlots& operator=(const CurveSlots&) = delete;

    /// "curve." + slot name + "." + field, as in "curve.1a.drawn".
    static std::string stateKey(std::size_t slot, std::string_view field);

    // --- [main-thread] The editor and the state; slot is below curveSlotCount --------------------------

    /// Takes the shape and publishes its table; the curve editor calls it after every edit.
    void setDrawn(std::size_t slot, const kit::Shape& shape);
    void publishDrawn(std::size_t slot);
    void publishFile(std::size_t slot, const CurveValues& y);
    /// An empty text on success, else the message; the slot is unchanged on failure.
    std::string loadCurveText(std::size_t slot, std::string_view text, std::string_view fallbackName);
    std::string loadWav(std::size_t slot, const kit::FileData& file);
    /// The slot holds nothing; its file curve becomes the identity.
    void resetSlot(std::size_t slot);

    /// For drawing: the slot's drawn (41) or file (42) table as last published, else the library curve.
    [[nodiscard]] const CurveTable& table(std::size_t slot, std::uint64_t choice) const;
    [[nodiscard]] const kit::Shape& drawn(std::size_t slot) const { return drawn_[slot]; }
    [[nodiscard]] const CurveSlot& slot(std::size_t slot) const { return slots_[slot]; }
    /// Grows at every publish; views redraw their curves when it changes.
    [[nodiscard]] std::uint64_t revision() const noexcept { return revision_; }
    /// Grows whenever what one slot holds changes: its drawing is set, a file loads into it, it is emptied,
    /// or a state load gives it other content. A state load that brings back what it held leaves it.
    [[nodiscard]] std::uint64_t slotRevision(std::size_t slot) const noexcept { return slotRevisions_[slot]; }

    void saveState(std::vector<kit::StateText>& texts) const;
    /// Rebuilds all four slots; a slot without entries gets the straight line and no file. Messages are
    /// dropped: a file entry that no longer reads leaves its slot empty.
    void loadState(const std::vector<kit::StateText>& texts);

    // --- [audio-thread] --------------------------------------------------------------------------------

    /// Takes newly published tables and, for each stage whose curves changed (or all after `forcePull`),
    /// publishes its pair into the stage's intake. choices: the curve choice of slots 1a, 1b, 2a, 2b.
    void pullTables(CurvePairIntake& stage1, CurvePairIntake& stage2,
                    std::span<const std::uint64_t, curveSlotCount> choices) noexcept;
    /// The next pull hands both stages their pairs even when nothing changed (the chain's reset).
    void forcePull() noexcept { force_ = true; }

private:
    struct TableBlock;

    [[nodiscard]] const CurveTable& audioTable(std::size_t slot) const noexcept;
    void publishPair(CurvePairIntake& intake, std::size_t firstSlot) const noexcept;

    std::array<kit::Shape, curveSlotCount> drawn_;
    std::array<CurveSlot, curveSlotCount> slots_;
    std::unique_ptr<TableBlock> block_;
    std::uint64_t revision_ = 0;
    std::array<std::uint64_t, curveSlotCount> slotRevisions_{};
    std::array<std::uint64_t, curveSlotCount> currentChoice_{};
    bool force_ = true;
};

} // namespace qov::varlok
