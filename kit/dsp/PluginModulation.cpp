// The plug-in's side of a modulation drag: a source or macro key dropped onto a knob.

#include "kit/DragPayload.h"
#include "kit/Plugin.h"
#include "kit/dsp/Modulation.h"

#include <optional>

namespace kit {
namespace {

constexpr std::string_view modulationKind = "modulation";
// Macro payloads start well above the source numbers, so one index can carry either: 2 is a
// source, 102 is the macro with index 2.
constexpr std::int32_t firstMacroPayload = 100;

/// What a payload names: a source (0..4) or a macro (100 + index).
struct DropSource {
    bool isMacro = false;
    std::int32_t number = 0;
};

// Decides for both the drop test and the drop itself, so a knob that accepts a payload while it is
// dragged resolves it the same way on release. Empty for another kind of payload, a parameter that
// can't be a target, or an index in neither range.
std::optional<DropSource> dropSource(const Modulation& modulation, ParamId id,
                                     const ui::DragPayload& payload) {
    if (payload.kind != modulationKind || !modulation.targets().accepts(id)) {
        return std::nullopt;
    }
    if (payload.index >= 0 && payload.index < static_cast<std::int32_t>(modSourceCount)) {
        return DropSource{false, payload.index};
    }
    // Widened before the subtraction, so a very negative index can't overflow. Index 103 gives
    // macro 3, which is refused when the product has only three macros.
    const std::int64_t macro = static_cast<std::int64_t>(payload.index) - firstMacroPayload;
    if (macro >= 0 && macro < modulation.macroCount()) {
        return DropSource{true, static_cast<std::int32_t>(macro)};
    }
    return std::nullopt;
}

} // namespace

bool Plugin::acceptsModulationDrop(ParamId id, const ui::DragPayload& payload) {
    const Modulation* modulation = this->modulation();
    return modulation != nullptr && dropSource(*modulation, id, payload).has_value();
}

void Plugin::dropModulation(ParamId id, const ui::DragPayload& payload) {
    Modulation* modulation = this->modulation();
    if (modulation == nullptr) {
        return;
    }
    const std::optional<DropSource> source = dropSource(*modulation, id, payload);
    if (!source) {
        return;
    }
    ModMatrix& matrix = modulation->matrix();
    // The cast relies on dropSource having accepted the id, because indexOf is negative for an id
    // outside the table.
    const auto index = static_cast<std::uint32_t>(modulation->targets().indexOf(id));
    bool added = false;
    if (source->isMacro) {
        // The test for an existing link comes first and short-circuits, so dropping the same macro
        // again keeps the range the user has set. A new link covers 0 to 0.5.
        added = !matrix.hasLink(source->number, id) &&
                matrix.addLink({.macro = source->number, .param = id, .from = 0, .to = 0.5f, .index = index});
    } else {
        const auto number = static_cast<std::uint8_t>(source->number);
        // Likewise, a repeated drop leaves an existing route's amount and curve alone; a new one
        // starts linear at 0.25.
        added = !matrix.hasRoute(number, id) &&
                matrix.addRoute({.source = number,
                                 .param = id,
                                 .amount = 0.25f,
                                 .curve = static_cast<std::uint8_t>(ModCurve::Linear),
                                 .index = index});
    }
    // A duplicate or a refused add has changed nothing, so nothing is handed to the audio thread.
    if (added) {
        modulation->publishMatrix();
    }
}

// Asks the editor's matrix, so the answer changes with an edit, before the audio thread has taken
// it.
bool Plugin::isModulated(ParamId id) {
    const Modulation* modulation = this->modulation();
    return modulation != nullptr && modulation->span(id).any;
}

} // namespace kit
