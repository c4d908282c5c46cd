/*
 * Undo, redo, the A/B slots and the random settings all work by capturing and applying whole
 * snapshots. Edits nest: the outermost beginEdit keeps the setting in pending_, and the matching
 * endEdit records it if parameters or texts differ by then. Undo, redo, copy and switch drop a
 * pending snapshot before they capture the current setting.
 */
#include "kit/Plugin.h"

#include <chrono>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <random>

namespace kit {
namespace {

/// A fresh seed from the system's random device; a device that fails still gives a usable seed.
std::uint32_t randomSeed() {
    try {
        std::random_device device;
        return device();
    } catch (...) {
        return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

} // namespace

Snapshot Plugin::snapshot(const Snapshot* base) const {
    std::vector<StateText> texts;
    saveTexts(texts);
    const Snapshot* sharedBase = base;
    // Without a given base the newest undo step serves, so unchanged texts share its strings.
    if (sharedBase == nullptr && !history_.undoSteps().empty()) {
        sharedBase = &history_.undoSteps().back();
    }
    return Snapshot::make(writeState(params_, {}, {}), texts, presetName_, sharedBase);
}

// `current` must be the setting in place before the call: texts are loaded only where they differ
// from it. Returns whether they did, which undo and redo use to decide on marking the state dirty.
bool Plugin::applySnapshot(const Snapshot& target, const Snapshot& current) {
    std::vector<StateValue> ignored;
    readState(target.paramsText, params_, ignored, nullptr);
    const bool textsChange = !target.sameTexts(current);
    if (textsChange) {
        loadTexts(target.textList());
    }
    presetName_ = target.presetName;
    requestRescan(CLAP_PARAM_RESCAN_VALUES);
    return textsChange;
}

void Plugin::markStateDirty() const {
    // The host sees parameter changes for itself; a sample, a drawing or an A/B slot it would not.
    if (const auto* state = hostExtension<clap_host_state>(CLAP_EXT_STATE); state && state->mark_dirty) {
        state->mark_dirty(host_);
    }
}

void Plugin::beginEdit() {
    if (editDepth_++ == 0) {
        pending_ = snapshot(nullptr);
    }
}

void Plugin::endEdit() {
    if (editDepth_ == 0) {
        return;
    }
    // The depth drops even when undo or a slot change has discarded pending_, so nested calls stay
    // balanced.
    if (--editDepth_ > 0 || !pending_) {
        return;
    }
    const Snapshot current = snapshot(&*pending_);
    const bool textsChanged = !current.sameTexts(*pending_);
    // A changed preset name alone records no step.
    if (current.paramsText != pending_->paramsText || textsChanged) {
        history_.record(std::move(*pending_));
    }
    pending_.reset();
    if (textsChanged) {
        markStateDirty();
    }
}

void Plugin::endAllEdits() {
    if (editDepth_ > 0) {
        // Whatever the depth, one endEdit now closes the whole edit as a single step.
        editDepth_ = 1;
        endEdit();
    }
}

void Plugin::undo() {
    pending_.reset();
    const Snapshot current = snapshot(nullptr);
    if (const std::optional<Snapshot> target = history_.undo(current);
        target && applySnapshot(*target, current)) {
        markStateDirty();
    }
}

void Plugin::redo() {
    pending_.reset();
    const Snapshot current = snapshot(nullptr);
    if (const std::optional<Snapshot> target = history_.redo(current);
        target && applySnapshot(*target, current)) {
        markStateDirty();
    }
}

void Plugin::copyToOther() {
    pending_.reset();
    // The overwritten setting goes into the other slot's own history, so it can be undone there
    // after a switch.
    if (other_) {
        otherHistory_.record(std::move(*other_));
    }
    other_ = snapshot(nullptr);
    markStateDirty(); // the other slot travels in the state
}

void Plugin::switchAB() {
    pending_.reset();
    Snapshot current = snapshot(nullptr);
    // On a first switch without a copy the live setting stays, and both slots start out equal.
    if (other_) {
        applySnapshot(*other_, current);
    }
    other_ = std::move(current);
    std::swap(history_, otherHistory_);
    onB_ = !onB_;
    markStateDirty();
}

void Plugin::diceSetting() {
    beginEdit();
    // The step was captured before this, with the old preset name, so undoing it restores the name
    // too.
    randomize(randomSeed());
    presetName_.clear();
    endEdit();
}

void Plugin::mutateSetting() {
    beginEdit();
    mutate(randomSeed());
    presetName_.clear();
    endEdit();
}

} // namespace kit
