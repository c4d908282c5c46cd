#pragma once

// What the host has heard of the editor's gestures so far, fed as it arrives: every begin opens a gesture on
// a parameter that has none open, every end closes one, and once the button is up none is left open.

#include "tests/ui/EditLog.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace stress {

class GestureLedger {
public:
    /// Takes the next edits in order; answers the first fault among them, or an empty text.
    std::string feed(const std::vector<kit::ui::test::Edit>& edits) {
        for (const kit::ui::test::Edit& edit : edits) {
            ++heard_;
            const std::string what = "parameter " + std::to_string(edit.id);
            if (edit.kind == 'B') {
                if (!open_.insert(edit.id).second) {
                    return "a second gesture begin on " + what + " while one is open";
                }
            } else if (edit.kind == 'E') {
                if (open_.erase(edit.id) == 0) {
                    return "a gesture end on " + what + " without a begin";
                }
            } else if (!open_.contains(edit.id)) {
                ++loose_[edit.id];
            }
        }
        return {};
    }

    /// The parameters whose gestures are open, as a text such as "12 55"; empty when none is.
    [[nodiscard]] std::string openGestures() const {
        std::string text;
        for (const kit::ParamId id : open_) {
            text += (text.empty() ? "" : " ") + std::to_string(id);
        }
        return text;
    }

    /// Values the host heard outside any gesture, by parameter.
    [[nodiscard]] const std::map<kit::ParamId, std::size_t>& looseValues() const noexcept { return loose_; }
    [[nodiscard]] std::size_t heard() const noexcept { return heard_; }

private:
    std::set<kit::ParamId> open_;
    std::map<kit::ParamId, std::size_t> loose_;
    std::size_t heard_ = 0;
};

} // namespace stress
