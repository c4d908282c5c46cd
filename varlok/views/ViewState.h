#pragma once

#include "kit/StateText.h"
#include "kit/dsp/Shape.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qov::varlok {

/// Where the chain window stands: page, large stage view, the curve being drawn, the EQ band tabs and the
/// curve slots' load errors. It lives in the plug-in object, so it outlives every rebuild of the editor;
/// every navigation step raises the generation, and the editor rebuilds when it sees a new one.
///
/// [main-thread] only.
struct ViewState {
    enum StageView : std::int32_t { Transfer = 0, InOut = 1, Spectrum = 2, Flow = 3 };

    std::int32_t page = 0;
    std::int32_t view = Transfer;
    std::int32_t drawing = -1; ///< curve slot being drawn, 0 "1a" .. 3 "2b"; -1 none
    bool freeDraw = false;
    std::array<std::int32_t, 2> eqBand{1, 1}; ///< selected band tab of the Pre EQ and of the EQ
    std::array<std::string, 4> slotText;      ///< last load error of each curve slot
    /// The curve choice and the content revision each slot had when its load error was kept; the error goes
    /// once either moves (another curve chosen, or the slot's drawing or file replaced).
    std::array<std::int32_t, 4> slotTextCurve{};
    std::array<std::uint64_t, 4> slotTextRevision{};
    std::int32_t generation = 0;
    kit::Shape shape;                ///< the curve editor's working copy of the drawn slot's shape
    std::int64_t shapeRevision = -1; ///< the slot revision that shape was copied at; -1 copies again

    /// The effect opens on the first chain page, which its first build picks.
    static ViewState forEffect() {
        ViewState state;
        state.page = -1;
        return state;
    }
    static ViewState forInstrument() {
        ViewState state;
        state.view = InOut;
        return state;
    }

    /// Appends "ui.page" and "ui.view".
    void save(std::vector<kit::StateValue>& values) const;
    /// Takes "ui.page" and "ui.view", ends curve drawing and raises the generation.
    void restore(const std::vector<kit::StateValue>& values);
};

} // namespace qov::varlok
