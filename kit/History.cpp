/*
 * Undo and redo as two stacks of whole snapshots: the caller hands in the current state and gets
 * back the one to restore, while the current one moves to the opposite stack. Recording a new step
 * empties the redo stack. The undo stack is cut from its oldest end, by step count and then by
 * estimated bytes.
 */
#include "kit/Snapshot.h"

#include <algorithm>
#include <utility>

namespace kit {
namespace {

/// True when `older` holds an entry pointing at this very string.
bool holdsString(const Snapshot& older, const std::shared_ptr<const std::string>& text) {
    return std::ranges::any_of(older.texts, [&](const SharedText& entry) { return entry.text == text; });
}

} // namespace

void History::record(Snapshot before) {
    undo_.push_back(std::move(before));
    redo_.clear();
    trim();
}

void History::trim() {
    while (undo_.size() > maxSteps) {
        undo_.pop_front();
    }
    // The newest step stays even when it alone exceeds the budget. The estimate is redone after
    // each drop, because a text shared with the dropped step then counts for its neighbour.
    while (undo_.size() >= 2 && estimatedBytes() > budget_) {
        undo_.pop_front();
    }
}

std::optional<Snapshot> History::undo(Snapshot current) {
    if (undo_.empty()) {
        return std::nullopt;
    }
    Snapshot step = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(std::move(current));
    return step;
}

std::optional<Snapshot> History::redo(Snapshot current) {
    if (redo_.empty()) {
        return std::nullopt;
    }
    Snapshot step = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(std::move(current));
    trim();
    return step;
}

void History::clear() {
    undo_.clear();
    redo_.clear();
}

// Each step is compared only with the next older one: a 10 MB string held by three steps in a row
// counts once, but held by the first and third alone it counts twice.
std::uint64_t History::estimatedBytes() const {
    std::uint64_t bytes = 0;
    const Snapshot* older = nullptr;
    for (const Snapshot& step : undo_) {
        bytes += step.paramsText.size();
        for (const SharedText& entry : step.texts) {
            bytes += entry.key.size();
            const bool sharedWithOlder =
                older != nullptr && entry.text != nullptr && holdsString(*older, entry.text);
            if (!sharedWithOlder && entry.text != nullptr) {
                bytes += entry.text->size();
            }
        }
        older = &step;
    }
    return bytes;
}

} // namespace kit
