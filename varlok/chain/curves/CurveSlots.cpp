/*
 * Keeps an editable drawing and an optional loaded file for each slot, and carries their tables
 * from the main thread to the audio thread. An edit or load updates the record, builds the table
 * into the editor's copy, and publishes another copy through the slot's triple buffer. On the
 * audio side pullTables takes what is new, notes each slot's choice, and publishes a complete pair
 * for a stage that changed. Saving and loading turn the same records into keyed texts and back,
 * and loading goes through the same load and publish functions as an edit.
 */
#include "varlok/chain/curves/CurveSlots.h"

#include "varlok/chain/curves/CurveFile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace qov::varlok {
namespace {

/// A name as the state keeps it: on one line (a file name may hold a line break on some systems).
std::string oneLine(std::string_view name) {
    std::string kept;
    for (const char c : name) {
        // Line breaks are dropped, not replaced by a space. This lets saveState write the name
        // without escaping it.
        if (c != '\n' && c != '\r') {
            kept += c;
        }
    }
    return kept;
}

// Covers only the record; loadState compares the drawing separately, through its text form.
bool sameContent(const CurveSlot& a, const CurveSlot& b) {
    return a.name == b.name && a.fileText == b.fileText && a.wav.name == b.wav.name &&
           a.wav.bytes == b.wav.bytes;
}

} // namespace

// The audio thread's own copy of a slot's table is the reader slot of its triple buffer: it stays put until
// the next take, so taking a table costs no copy.
struct CurveSlots::TableBlock {
    std::array<kit::dsp::TripleBuffer<CurveTable>, curveSlotCount> drawnBuffers;
    std::array<kit::dsp::TripleBuffer<CurveTable>, curveSlotCount> fileBuffers;
    // The main thread's own copies: a published write slot passes out of its hands, so the editor
    // could not read the table back from the buffer.
    std::array<CurveTable, curveSlotCount> editorDrawn;
    std::array<CurveTable, curveSlotCount> editorFile;
};

CurveSlots::CurveSlots() : block_(std::make_unique<TableBlock>()) {
    (void)libraryCurve(0);
    // Built once and copied into every slot, so the costly auto-gain sweep runs a single time
    // here.
    const CurveTable identity = makeCurveTable(defaultDrawnTable());
    for (std::size_t slot = 0; slot < curveSlotCount; ++slot) {
        drawn_[slot] = straightShape();
        // The third slot of each buffer is always filled by the writer before the reader can get it.
        for (auto* buffer : {&block_->drawnBuffers[slot], &block_->fileBuffers[slot]}) {
            buffer->writeSlot() = identity;
            buffer->readSlot() = identity;
        }
        block_->editorDrawn[slot] = identity;
        block_->editorFile[slot] = identity;
    }
}

// Defined here because destroying the unique_ptr needs the complete TableBlock, which the header
// only declares.
CurveSlots::~CurveSlots() = default;

// saveState and loadState both build their keys here, so changing the pattern or the slot names
// would leave existing states unread.
std::string CurveSlots::stateKey(std::size_t slot, std::string_view field) {
    return "curve." + std::string(curveSlotNames[slot]) + "." + std::string(field);
}

void CurveSlots::setDrawn(std::size_t slot, const kit::Shape& shape) {
    drawn_[slot] = shape;
    // The drawing must be stored first, as publishDrawn builds its table from drawn_.
    publishDrawn(slot);
    ++slotRevisions_[slot];
}

// Leaves the slot's own revision alone; the callers count that, which lets loadState treat several
// publishes as one change.
void CurveSlots::publishDrawn(std::size_t slot) {
    CurveTable& table = block_->editorDrawn[slot];
    table = makeCurveTable(drawnTable(drawn_[slot]));
    kit::dsp::TripleBuffer<CurveTable>& buffer = block_->drawnBuffers[slot];
    // The write slot may still hold an older table, so it is overwritten completely before it is
    // handed over.
    buffer.writeSlot() = table;
    buffer.publish();
    ++revision_;
}

void CurveSlots::publishFile(std::size_t slot, const CurveValues& y) {
    CurveTable& table = block_->editorFile[slot];
    table = makeCurveTable(y);
    kit::dsp::TripleBuffer<CurveTable>& buffer = block_->fileBuffers[slot];
    buffer.writeSlot() = table;
    buffer.publish();
    ++revision_;
}

std::string CurveSlots::loadCurveText(std::size_t slot, std::string_view fileText,
                                      std::string_view fallbackName) {
    // The state keeps texts without carriage returns: the curve is read as it will be read back, so that a
    // return inside a line reads the same after a reload.
    std::string text(fileText);
    std::erase(text, '\r');
    const kit::Result<CurveFile> file = parseCurveFile(text);
    // Returns before anything is stored, so a text that does not parse leaves the slot and its
    // sound as they were.
    if (!file) {
        return file.error();
    }
    CurveSlot& record = slots_[slot];
    // The name inside the file wins; the fallback serves only when that is empty.
    record.name = oneLine(file->name.empty() ? fallbackName : std::string_view(file->name));
    record.fileText = std::move(text);
    // A slot holds one kind of file at a time, so a new curve text drops the WAV.
    record.wav = {};
    publishFile(slot, fileTable(*file));
    ++slotRevisions_[slot];
    return {};
}

std::string CurveSlots::loadWav(std::size_t slot, const kit::FileData& file) {
    const kit::Result<CurveValues> y = wavToCurve(file.bytes);
    if (!y) {
        return y.error();
    }
    CurveSlot& record = slots_[slot];
    record.name = oneLine(file.name);
    // saveState looks at the text first, so a text left over here would be saved in place of the
    // WAV.
    record.fileText.clear();
    record.wav = file;
    publishFile(slot, *y);
    ++slotRevisions_[slot];
    return {};
}

// The drawing is kept. Publishing the default table also replaces the old file curve for an audio
// thread that is playing it.
void CurveSlots::resetSlot(std::size_t slot) {
    slots_[slot] = {};
    publishFile(slot, defaultDrawnTable());
    ++slotRevisions_[slot];
}

// The reference points at a table that the next publish for the slot overwrites in place. Choices
// above 42 reach libraryCurve, which answers with curve 0.
const CurveTable& CurveSlots::table(std::size_t slot, std::uint64_t choice) const {
    if (choice == drawnCurveChoice) {
        return block_->editorDrawn[slot];
    }
    if (choice == fileCurveChoice) {
        return block_->editorFile[slot];
    }
    return libraryCurve(choice);
}

void CurveSlots::saveState(std::vector<kit::StateText>& texts) const {
    for (std::size_t slot = 0; slot < curveSlotCount; ++slot) {
        const CurveSlot& record = slots_[slot];
        // The drawing is written even when the slot also holds a file, since the two are
        // independent choices.
        texts.push_back({stateKey(slot, "drawn"), drawn_[slot].toText()});
        if (!record.fileText.empty()) {
            texts.push_back({stateKey(slot, "file"), kit::escapeText(record.fileText)});
            texts.push_back({stateKey(slot, "name"), record.name});
        } else if (!record.wav.bytes.empty()) {
            // No name entry goes with a WAV: on loading, loadWav takes the name from the file
            // data.
            texts.push_back({stateKey(slot, "wav"), kit::fileToText(record.wav)});
        }
    }
}

void CurveSlots::loadState(const std::vector<kit::StateText>& texts) {
    for (std::size_t slot = 0; slot < curveSlotCount; ++slot) {
        const std::string drawnKey = stateKey(slot, "drawn");
        const std::string fileKey = stateKey(slot, "file");
        const std::string nameKey = stateKey(slot, "name");
        const std::string wavKey = stateKey(slot, "wav");
        // Taken out to compare with what the state brings; a file entry that fails resets the slot anyway.
        const CurveSlot before = std::exchange(slots_[slot], {});
        const std::string drawnBefore = drawn_[slot].toText();
        const std::uint64_t revisionBefore = slotRevisions_[slot];

        kit::Shape shape = straightShape();
        std::string name;
        // The name needs a pass of its own, because saveState writes the file entry before the
        // name entry and loadCurveText needs the name as its fallback.
        for (const kit::StateText& entry : texts) {
            if (entry.key == nameKey) {
                name = entry.text;
            }
        }
        bool loaded = false;
        for (const kit::StateText& entry : texts) {
            if (entry.key == drawnKey) {
                // Parsed into a temporary, so a drawing that does not read leaves the straight
                // line in place.
                kit::Shape parsed;
                if (parsed.parse(entry.text)) {
                    shape = parsed;
                }
            } else if (entry.key == fileKey) {
                loaded = loadCurveText(slot, kit::unescapeText(entry.text), name).empty();
            } else if (entry.key == wavKey) {
                const std::optional<kit::FileData> file = kit::fileFromText(entry.text);
                // If a slot has several file or WAV entries, the last one decides whether it
                // counts as loaded.
                loaded = file && loadWav(slot, *file).empty();
            }
        }
        drawn_[slot] = shape;
        publishDrawn(slot);
        // Also runs for a slot with no file entry, so the file curve of the previous state does
        // not keep playing.
        if (!loaded) {
            resetSlot(slot);
        }
        // The whole reload is one change of the slot, and none when it brings back what the slot held.
        const bool same = sameContent(slots_[slot], before) && drawn_[slot].toText() == drawnBefore;
        // Overwrites the steps counted by the loads and the reset above: from 7 the slot ends at 7
        // with the same content and at 8 otherwise. The overall revision still grows, as tables
        // were published.
        slotRevisions_[slot] = same ? revisionBefore : revisionBefore + 1;
    }
}

// Reads the choice stored by pullTables, not the caller's, so that has to be updated first. The
// reference into a buffer holds until the next take.
const CurveTable& CurveSlots::audioTable(std::size_t slot) const noexcept {
    const std::uint64_t choice = currentChoice_[slot];
    if (choice == drawnCurveChoice) {
        return block_->drawnBuffers[slot].readSlot();
    }
    if (choice == fileCurveChoice) {
        return block_->fileBuffers[slot].readSlot();
    }
    return libraryCurve(choice);
}

void CurveSlots::publishPair(CurvePairIntake& intake, std::size_t firstSlot) const noexcept {
    const CurveTable& a = audioTable(firstSlot);
    const CurveTable& b = audioTable(firstSlot + 1);
    CurvePair& pair = intake.writeSlot();
    pair.a = a.y;
    pair.b = b.y;
    // The gains were computed on the main thread with the table; here they are only copied. A
    // whole pair is about 34 KB, which is why an unchanged stage is skipped.
    pair.autoGainA = a.autoGainDb;
    pair.autoGainB = b.autoGainDb;
    intake.publish();
}

void CurveSlots::pullTables(CurvePairIntake& stage1, CurvePairIntake& stage2,
                            std::span<const std::uint64_t, curveSlotCount> choices) noexcept {
    std::array<bool, 2> changed{};
    for (std::size_t slot = 0; slot < curveSlotCount; ++slot) {
        // Slots 0 and 1 belong to the first stage, 2 and 3 to the second.
        bool& stageChanged = changed[slot / 2];
        const std::uint64_t choice = choices[slot];
        // The take comes first in the condition, so a new table is taken in even while the slot
        // plays something else. It then marks no change; a later switch to the drawing does so
        // through the choice.
        if (block_->drawnBuffers[slot].take() && choice == drawnCurveChoice) {
            stageChanged = true;
        }
        if (block_->fileBuffers[slot].take() && choice == fileCurveChoice) {
            stageChanged = true;
        }
        if (choice != currentChoice_[slot]) {
            currentChoice_[slot] = choice;
            stageChanged = true;
        }
    }
    // force_ starts as true, so the first pull fills both intakes even if the choices equal the
    // initial zeros. One changed slot republishes its stage's whole pair, because A and B travel
    // as one block.
    if (changed[0] || force_) {
        publishPair(stage1, 0);
    }
    if (changed[1] || force_) {
        publishPair(stage2, 2);
    }
    // Cleared only after both stages have seen it.
    force_ = false;
}

} // namespace qov::varlok
