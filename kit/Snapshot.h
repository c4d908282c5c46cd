#pragma once

#include "kit/StateText.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

/// One text entry of a snapshot. Snapshots that hold the same text for a key share one string, so an undo
/// step that leaves a large text (a sample's Base64) alone costs only its key.
struct SharedText {
    std::string key;
    std::shared_ptr<const std::string> text;
};

/// A whole setting: the parameters as a state text, the product's texts and the preset name.
struct Snapshot {
    std::string paramsText;
    std::vector<SharedText> texts;
    std::string presetName;

    /// Shares each text with the first entry of `base` that has the same key and an equal text.
    static Snapshot make(std::string paramsText, const std::vector<StateText>& texts, std::string presetName,
                         const Snapshot* base);
    /// Splits a full state text: "text." lines become entries, all other lines make up paramsText.
    static Snapshot parse(std::string_view fullText, const Snapshot* base);

    [[nodiscard]] std::string toText() const;
    [[nodiscard]] std::vector<StateText> textList() const;
    /// Same keys and texts entry by entry; a shared string counts as equal without comparing.
    [[nodiscard]] bool sameTexts(const Snapshot& other) const;
};

/// The undo and redo steps of one A/B slot, trimmed to 64 steps and a byte budget.
class History {
public:
    static constexpr std::size_t maxSteps = 64;
    static constexpr std::uint64_t defaultBudgetBytes = 256ull * 1024 * 1024;

    explicit History(std::uint64_t budgetBytes = defaultBudgetBytes) : budget_(budgetBytes) {}

    void record(Snapshot before);
    /// The step to return to, with `current` kept for redo; nothing when there is nothing to undo.
    std::optional<Snapshot> undo(Snapshot current);
    std::optional<Snapshot> redo(Snapshot current);
    void clear();
    void trim();

    [[nodiscard]] const std::deque<Snapshot>& undoSteps() const noexcept { return undo_; }
    [[nodiscard]] const std::vector<Snapshot>& redoSteps() const noexcept { return redo_; }
    /// Bytes held by the undo steps, counting a text shared with the next older step once.
    [[nodiscard]] std::uint64_t estimatedBytes() const;

private:
    std::uint64_t budget_;
    std::deque<Snapshot> undo_;
    std::vector<Snapshot> redo_;
};

} // namespace kit
