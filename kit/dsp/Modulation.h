#pragma once

#include "kit/ParamStore.h"
#include "kit/Process.h"
#include "kit/StateText.h"
#include "kit/dsp/EnvelopeFollower.h"
#include "kit/dsp/Lfo.h"
#include "kit/dsp/ModMatrix.h"
#include "kit/dsp/Shape.h"
#include "kit/dsp/TripleBuffer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

/// The modulation engine a product holds by value: two LFOs, an envelope follower, the velocity and the key
/// of the last note, and up to eight macros move the parameters that routes and macro links target. Every
/// consumer reads parameters through `value`, which gives the modulated value where one exists.
///
/// Threads. The editor's matrix, the macro names and the LFO shapes belong to the main thread; matrix and
/// rendered shapes cross to the audio thread through one triple buffer each. Everything else is the audio
/// thread's. The source values and the knob positions are written by the audio thread and read by the
/// editor, relaxed: a stale value shows for one frame at most.
class Modulation {
public:
    static constexpr std::int32_t maxMacros = 8;
    static constexpr std::size_t maxMacroNameCharacters = 8;
    static constexpr std::size_t lfoCount = 2;
    using LfoTable = std::array<float, Shape::renderPoints>;

    /// [main-thread] Keeps the store; allocates everything it will ever use. `macroCount` is limited to 0..8.
    Modulation(ParamStore& store, ParamId firstModId, std::int32_t macroCount);

    // --- Audio thread ------------------------------------------------------------------------------------

    /// [audio-thread, or main-thread while inactive] Before the chain is prepared.
    void prepare(double sampleRateHz) noexcept;
    /// [audio-thread] Restarts the LFOs and the envelope, then `refresh`, so that settings read right after a
    /// reset (the first hit of a bounce) already carry the modulation.
    void reset() noexcept;
    /// [audio-thread] Sets the velocity and note sources and restarts the LFOs that retrigger. Called for
    /// every note-on of a sub-block, in time order, before `process`.
    void noteOn(std::int32_t key, float velocity) noexcept;
    /// [audio-thread] Once per sub-block: takes what the editor published, advances the sources over `frames`
    /// samples (the follower hears `left` and `right`) and works out every modulated value.
    void process(const Transport& transport, const float* left, const float* right,
                 std::uint32_t frames) noexcept;
    /// [audio-thread] Takes a newly published matrix and LFO tables and works out the modulated values from
    /// the sources as they stand, without advancing them. At reset (done by `reset`) and at the start of a
    /// piece while `matrixWaiting`, before settings are read.
    void refresh() noexcept;
    /// [audio-thread] The editor has published a matrix that the audio thread has not taken yet.
    [[nodiscard]] bool matrixWaiting() const noexcept { return matrixBuffer_.hasNew(); }
    /// [audio-thread] At a piece's start: a matrix published since the last piece takes effect before any
    /// setting is read from it.
    void refreshIfWaiting() noexcept {
        if (matrixWaiting()) {
            refresh();
        }
    }

    /// [audio-thread] The value every consumer reads: the modulated value while routes or links move the
    /// parameter, else the stored one; 0 for an id the table does not hold.
    [[nodiscard]] double value(ParamId id) const noexcept {
        const std::int32_t index = targets_.indexOf(id);
        if (index < 0) {
            return 0;
        }
        const auto i = static_cast<std::size_t>(index);
        return flags_[i] != 0 ? modulated_[i] : store_.value(id);
    }
    /// [audio-thread] The audio thread's matrix holds a route or a link: settings must be read every
    /// sub-block.
    [[nodiscard]] bool isActive() const noexcept { return !audioMatrix_.empty(); }
    /// [audio-thread] `value` of the ids first, first + 1, ... into `out`.
    void readValues(ParamId first, std::span<double> out) const noexcept;
    /// [audio-thread] The ids that the audio thread's routes and links move, each once. Between two
    /// sub-blocks only their values change, unless the matrix itself changes.
    [[nodiscard]] std::span<const ParamId> movedIds() const noexcept {
        return {movedIds_.data(), movedCount_};
    }
    /// [audio-thread] Grows by one whenever the audio thread takes a newly published matrix.
    [[nodiscard]] std::uint64_t matrixRevision() const noexcept { return matrixRevision_; }

    // --- Read by the editor without locks ----------------------------------------------------------------

    /// [any-thread] The five source values of the last sub-block, in ModSource order.
    [[nodiscard]] std::array<float, modSourceCount> sources() const noexcept;
    /// [any-thread] The normalised modulated position of the definition at `index`, or -1 when unmodulated.
    [[nodiscard]] float knobPosition(std::size_t index) const noexcept {
        return index < definitionCount_ ? knobPositions_[index].load(std::memory_order_relaxed) : -1.0f;
    }

    // --- Main thread -------------------------------------------------------------------------------------

    /// [main-thread] The editor's matrix, changed in place; publish after every change.
    [[nodiscard]] ModMatrix& matrix() noexcept { return matrix_; }
    [[nodiscard]] const ModMatrix& matrix() const noexcept { return matrix_; }
    /// [main-thread] Hands the editor's matrix to the audio thread, which takes it at its next sub-block.
    void publishMatrix() noexcept;
    /// [main-thread] Keeps the shape and hands its rendered table to the audio thread. `lfo` is 0 or 1.
    void setLfoShape(std::size_t lfo, const Shape& shape);
    [[nodiscard]] const Shape& lfoShape(std::size_t lfo) const noexcept {
        return lfoShapes_[lfo < lfoCount ? lfo : 0];
    }
    /// [main-thread] The macro's name; empty for an index outside the macros.
    [[nodiscard]] std::string_view macroName(std::int32_t macro) const noexcept;
    /// [main-thread] The first 8 characters of `text` (UTF-8), line breaks turned into blanks; nothing
    /// outside the macros.
    void setMacroName(std::int32_t macro, std::string_view text);
    /// [main-thread] The reach of the editor's routes and links on one parameter.
    [[nodiscard]] ModSpan span(ParamId id) const noexcept { return matrix_.span(id); }

    /// [main-thread] "mod", "mod.lfo1", "mod.lfo2", and "macro.<n>.name" for every named macro.
    void saveState(std::vector<StateText>& texts) const;
    /// [main-thread] Clears the matrix, the shapes and the names, takes what `texts` hold and publishes.
    void loadState(const std::vector<StateText>& texts);

    [[nodiscard]] const ModTargets& targets() const noexcept { return targets_; }
    [[nodiscard]] ParamId firstModId() const noexcept { return targets_.firstModId(); }
    [[nodiscard]] std::int32_t macroCount() const noexcept { return targets_.macroCount(); }
    [[nodiscard]] const ParamStore& store() const noexcept { return store_; }

private:
    void takePublished() noexcept;
    [[nodiscard]] LfoSettings lfoSettings(std::size_t lfo) const noexcept;
    void publishSources(const std::array<float, modSourceCount>& values) noexcept;
    void applyMatrix() noexcept;
    void collectMovedIds() noexcept;
    [[nodiscard]] double stored(ParamId offset) const noexcept {
        return store_.value(targets_.firstModId() + offset);
    }

    ParamStore& store_;
    std::size_t definitionCount_;
    ModTargets targets_;

    ModMatrix matrix_;
    std::array<std::string, maxMacros> macroNames_;
    std::array<Shape, lfoCount> lfoShapes_;

    dsp::TripleBuffer<ModMatrix> matrixBuffer_;
    std::array<dsp::TripleBuffer<LfoTable>, lfoCount> tableBuffers_;

    ModMatrix audioMatrix_;
    std::array<LfoTable, lfoCount> audioTables_{};
    std::array<Lfo, lfoCount> lfos_;
    EnvelopeFollower follower_;
    float velocity_ = 0;
    float note_ = 0;
    std::vector<float> sums_;
    std::vector<double> modulated_;
    std::vector<std::uint8_t> flags_;
    // What each modulated value was worked out from, so that only what changed is worked out again: the
    // stored value and its normalised position, and the modulated position.
    std::vector<double> storedSeen_;
    std::vector<double> storedPositions_;
    std::vector<double> positions_;
    std::array<ParamId, ModMatrix::maxRoutes + ModMatrix::maxLinks> movedIds_{};
    std::size_t movedCount_ = 0;
    std::uint64_t matrixRevision_ = 0;
    std::unique_ptr<std::atomic<float>[]> knobPositions_;
    std::array<std::atomic<float>, modSourceCount> sources_{};
};

/// The macro's name, or "M1" .. "M8" while it has none.
[[nodiscard]] std::string macroLabel(const Modulation& modulation, std::int32_t macro);
/// "macro.<macro + 1>.name": the macro's name in the state text.
[[nodiscard]] std::string macroNameKey(std::int32_t macro);

} // namespace kit
