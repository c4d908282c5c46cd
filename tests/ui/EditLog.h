#pragma once

// What the host heard of a widget's edits: gesture begins, values and gesture ends, in order.

#include "kit/Plugin.h"
#include "tests/kit/TestProduct.h"

#include <clap/events.h>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace kit::ui::test {

struct Edit {
    char kind = 0; ///< 'B' gesture begin, 'V' value, 'E' gesture end
    ParamId id = 0;
    double value = 0; ///< for values
};

/// Everything the plug-in has queued for the host since the last call.
inline std::vector<Edit> takeEdits(Plugin& plugin) {
    testing::OutputList out;
    plugin.sendEdits(&out.record);
    std::vector<Edit> edits;
    for (std::size_t i = 0; i < out.events.size(); ++i) {
        const clap_event_header& header = out.at(i);
        if (header.type == CLAP_EVENT_PARAM_VALUE) {
            const auto& event = reinterpret_cast<const clap_event_param_value&>(header);
            edits.push_back({'V', event.param_id, event.value});
        } else {
            const auto& event = reinterpret_cast<const clap_event_param_gesture&>(header);
            edits.push_back({header.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? 'B' : 'E', event.param_id, 0});
        }
    }
    return edits;
}

/// The kinds in order, such as "BVVE".
inline std::string kinds(const std::vector<Edit>& edits) {
    std::string text;
    for (const Edit& edit : edits) {
        text.push_back(edit.kind);
    }
    return text;
}

/// Every end closes a gesture begun before it on the same parameter, every value lies inside one, and
/// none is left open.
inline bool balanced(const std::vector<Edit>& edits) {
    std::map<ParamId, int> open;
    for (const Edit& edit : edits) {
        int& depth = open[edit.id];
        if (edit.kind == 'B') {
            if (depth++ > 0) {
                return false;
            }
        } else if (edit.kind == 'E') {
            if (depth-- == 0) {
                return false;
            }
        } else if (depth == 0) {
            return false;
        }
    }
    for (const auto& [id, depth] : open) {
        if (depth != 0) {
            return false;
        }
    }
    return true;
}

} // namespace kit::ui::test
