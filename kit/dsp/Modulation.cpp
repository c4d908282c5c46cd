/*
 * Runs the modulation: LFOs, envelope follower, velocity and note become source values, and the
 * matrix turns these into offsets on the parameters it targets. The main thread edits its own
 * matrix and shapes and publishes copies; the audio thread takes them at the start of a sub-block
 * and works only on what it took. Source values and knob positions go out through relaxed atomics.
 * In each pass the sources must be published before the matrix is applied, because the matrix
 * reads them back from there.
 */
#include "kit/dsp/Modulation.h"

#include "kit/NumberText.h"
#include "kit/dsp/ModulationParams.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// One seed per LFO; they differ so that two sample-and-hold LFOs at the same cycle do not draw the
// same step.
constexpr std::array<std::uint64_t, Modulation::lfoCount> lfoSeeds{7937, 12034};

/// |x| limited to 1, bent by the route's curve, with the sign of x.
float shapeSource(float x, std::uint8_t curve) noexcept {
    // The curve works on the magnitude and the sign is put back at the end, so with Square -0.5
    // becomes -0.25, not 0.25. An unknown curve number behaves as Linear.
    const float a = std::min(std::fabs(x), 1.0f);
    float shaped = a;
    switch (static_cast<ModCurve>(curve)) {
    case ModCurve::Linear:
        break;
    case ModCurve::Square:
        shaped = a * a;
        break;
    case ModCurve::SquareRoot:
        shaped = std::sqrt(a);
        break;
    case ModCurve::Smoothstep:
        shaped = a * a * (3 - 2 * a);
        break;
    }
    return x < 0 ? -shaped : shaped;
}

} // namespace

// The per-parameter arrays are sized once from the store's definition count, and later code checks
// each entry's index against that count.
Modulation::Modulation(ParamStore& store, ParamId firstModId, std::int32_t macroCount)
    : store_(store), definitionCount_(store.size()),
      targets_(store.definitions(), firstModId, std::clamp(macroCount, 0, maxMacros)),
      sums_(definitionCount_, 0.0f), modulated_(definitionCount_, 0.0), flags_(definitionCount_, 0),
      storedSeen_(definitionCount_, 0.0), storedPositions_(definitionCount_, 0.0),
      positions_(definitionCount_, 0.0),
      knobPositions_(std::make_unique<std::atomic<float>[]>(definitionCount_)) {
    for (std::size_t i = 0; i < lfoCount; ++i) {
        lfos_[i].seed = lfoSeeds[i];
        // Rendered straight into the audio thread's tables, so the drawn wave has a shape before
        // anything is published.
        lfoShapes_[i].render(audioTables_[i]);
    }
    for (std::size_t i = 0; i < definitionCount_; ++i) {
        // -1 marks a parameter that nothing modulates; real positions lie in 0..1.
        knobPositions_[i].store(-1.0f, std::memory_order_relaxed);
    }
    for (std::atomic<float>& source : sources_) {
        source.store(0.0f, std::memory_order_relaxed);
    }
}

// --- Audio thread
// --------------------------------------------------------------------------------------------

void Modulation::prepare(double sampleRateHz) noexcept {
    for (Lfo& lfo : lfos_) {
        lfo.sampleRateHz = sampleRateHz;
        lfo.phase = 0;
        lfo.cycle = 0;
    }
    follower_.sampleRateHz = sampleRateHz;
    follower_.envelope = 0;
}

void Modulation::reset() noexcept {
    for (Lfo& lfo : lfos_) {
        lfo.phase = 0;
        lfo.cycle = 0;
    }
    follower_.envelope = 0;
    // Recomputes the targets at once, so they match the restarted LFOs and the emptied follower
    // without waiting for the next sub-block.
    refresh();
}

void Modulation::noteOn(std::int32_t key, float velocity) noexcept {
    // NaN would pass through the clamp unchanged, so anything not finite becomes 0 first.
    velocity_ = std::isfinite(velocity) ? std::clamp(velocity, 0.0f, 1.0f) : 0.0f;
    // Key 60 is the centre: 90 gives 0.5, 0 gives -1, and keys above 120 stay at 1.
    note_ = std::clamp(static_cast<float>(key - 60) / 60.0f, -1.0f, 1.0f);
    for (std::size_t i = 0; i < lfoCount; ++i) {
        if (stored(Lfo1Retrigger + lfoParamStride * static_cast<ParamId>(i)) > 0.5) {
            lfos_[i].restart();
        }
    }
}

void Modulation::process(const Transport& transport, const float* left, const float* right,
                         std::uint32_t frames) noexcept {
    // Comes first so that the whole sub-block uses one matrix and one set of tables.
    takePublished();
    std::array<float, modSourceCount> values{};
    for (std::size_t i = 0; i < lfoCount; ++i) {
        values[i] = lfos_[i].step(lfoSettings(i), transport, frames, audioTables_[i]);
    }
    follower_.setTimes(stored(EnvAttack), stored(EnvRelease));
    values[static_cast<std::size_t>(ModSource::Env)] = follower_.process(left, right, frames);
    values[static_cast<std::size_t>(ModSource::Vel)] = velocity_;
    values[static_cast<std::size_t>(ModSource::Note)] = note_;
    publishSources(values);
    applyMatrix();
}

// The same pass as process with time standing still: the LFOs are read without advancing and the
// follower is asked for its reading without new audio.
void Modulation::refresh() noexcept {
    takePublished();
    std::array<float, modSourceCount> values{};
    for (std::size_t i = 0; i < lfoCount; ++i) {
        values[i] = lfos_[i].value(lfoSettings(i).wave, audioTables_[i]);
    }
    values[static_cast<std::size_t>(ModSource::Env)] = follower_.reading();
    values[static_cast<std::size_t>(ModSource::Vel)] = velocity_;
    values[static_cast<std::size_t>(ModSource::Note)] = note_;
    publishSources(values);
    applyMatrix();
}

void Modulation::takePublished() noexcept {
    if (matrixBuffer_.take()) {
        audioMatrix_ = matrixBuffer_.readSlot();
        // Clearing the flags makes applyMatrix convert every target afresh. The knob positions are
        // cleared here because parameters that the new matrix no longer moves would otherwise keep
        // their last position.
        std::fill(flags_.begin(), flags_.end(), std::uint8_t{0});
        for (std::size_t i = 0; i < definitionCount_; ++i) {
            knobPositions_[i].store(-1.0f, std::memory_order_relaxed);
        }
        collectMovedIds();
        ++matrixRevision_;
    }
    for (std::size_t i = 0; i < lfoCount; ++i) {
        if (tableBuffers_[i].take()) {
            audioTables_[i] = tableBuffers_[i].readSlot();
        }
    }
}

void Modulation::collectMovedIds() noexcept {
    movedCount_ = 0;
    const auto add = [&](std::uint32_t index) {
        if (index >= definitionCount_) {
            return; // an entry of a table of another size, which applyMatrix ignores too
        }
        const ParamId id = targets_.definitions()[index].id;
        // Lists each id once, however many entries move it. A full matrix can add up to 8 + 32 =
        // 40 ids, so the array must hold that many.
        if (std::find(movedIds_.begin(), movedIds_.begin() + static_cast<std::ptrdiff_t>(movedCount_), id) ==
            movedIds_.begin() + static_cast<std::ptrdiff_t>(movedCount_)) {
            movedIds_[movedCount_++] = id;
        }
    };
    for (const ModRoute& route : audioMatrix_.activeRoutes()) {
        add(route.index);
    }
    for (const MacroLink& link : audioMatrix_.activeLinks()) {
        add(link.index);
    }
}

void Modulation::readValues(ParamId first, std::span<double> out) const noexcept {
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = value(first + static_cast<ParamId>(i));
    }
}

LfoSettings Modulation::lfoSettings(std::size_t lfo) const noexcept {
    // The LFOs' parameters lie in equal blocks, so the first LFO's ids plus a multiple of the
    // stride address the others.
    const ParamId at = lfoParamStride * static_cast<ParamId>(lfo);
    return {.rate = static_cast<std::int32_t>(stored(at + Lfo1Rate)),
            .hz = stored(at + Lfo1Hz),
            .wave = static_cast<std::int32_t>(stored(at + Lfo1Shape)),
            .retrigger = stored(at + Lfo1Retrigger) > 0.5};
}

void Modulation::publishSources(const std::array<float, modSourceCount>& values) noexcept {
    for (std::size_t i = 0; i < modSourceCount; ++i) {
        sources_[i].store(values[i], std::memory_order_relaxed);
    }
}

void Modulation::applyMatrix() noexcept {
    const std::span<const ModRoute> routes = audioMatrix_.activeRoutes();
    const std::span<const MacroLink> links = audioMatrix_.activeLinks();
    if (routes.empty() && links.empty()) {
        return;
    }
    // Entries carry the index they were made with; one from a table of another size is ignored.
    const auto valid = [&](std::uint32_t index) { return index < definitionCount_; };

    // Zeroes the targets' sums before anything is added, as several entries may share a target.
    // Only targets are touched, so the cost follows the number of entries, not of parameters.
    for (const ModRoute& route : routes) {
        if (valid(route.index)) {
            sums_[route.index] = 0;
        }
    }
    for (const MacroLink& link : links) {
        if (valid(link.index)) {
            sums_[link.index] = 0;
        }
    }
    for (const ModRoute& route : routes) {
        if (valid(route.index) && route.source < modSourceCount) {
            const float x = sources_[route.source].load(std::memory_order_relaxed);
            sums_[route.index] += shapeSource(x, route.curve) * route.amount;
        }
    }
    const std::int32_t macros = targets_.macroCount();
    for (const MacroLink& link : links) {
        if (valid(link.index) && link.macro >= 0 && link.macro < macros) {
            // Macros run 0..100. At 25, a link from 0.1 to 0.5 adds 0.1 + 0.4 * 0.25 = 0.2. The
            // stored value is used, so a macro moves links by where it is set.
            const auto macro = static_cast<float>(stored(Macro1 + static_cast<ParamId>(link.macro)) / 100);
            sums_[link.index] += link.from + (link.to - link.from) * macro;
        }
    }

    const std::span<const ParamDef> definitions = targets_.definitions();
    const auto settle = [&](std::uint32_t index) {
        const ParamDef& def = definitions[index];
        // The logarithmic ranges' conversions are dear: each runs again only when what it converts moved.
        const bool fresh = flags_[index] == 0;
        const double stored = store_.value(def.id);
        if (fresh || !(stored == storedSeen_[index])) {
            storedSeen_[index] = stored;
            storedPositions_[index] = def.normalize(stored);
        }
        // Clamped only after everything is summed: a position of 0.6 with offsets 0.8 and -0.5
        // ends at 0.9, whatever the order of the entries.
        const double position =
            std::clamp(storedPositions_[index] + static_cast<double>(sums_[index]), 0.0, 1.0);
        if (fresh || !(position == positions_[index])) {
            positions_[index] = position;
            modulated_[index] = def.denormalize(position); // clamped, and whole for OnOff and Choice
        }
        flags_[index] = 1;
        knobPositions_[index].store(static_cast<float>(position), std::memory_order_relaxed);
    };
    // A target with several entries is settled more than once; if its stored value has not moved,
    // the repeats find both cached values equal and convert nothing.
    for (const ModRoute& route : routes) {
        if (valid(route.index)) {
            settle(route.index);
        }
    }
    for (const MacroLink& link : links) {
        if (valid(link.index)) {
            settle(link.index);
        }
    }
}

std::array<float, modSourceCount> Modulation::sources() const noexcept {
    std::array<float, modSourceCount> values{};
    for (std::size_t i = 0; i < modSourceCount; ++i) {
        // Each load is atomic on its own, but the set is not a snapshot: values from two
        // neighbouring sub-blocks may mix.
        values[i] = sources_[i].load(std::memory_order_relaxed);
    }
    return values;
}

// --- Main thread
// ---------------------------------------------------------------------------------------------

void Modulation::publishMatrix() noexcept {
    // Copies the whole matrix, so edits to the main thread's own matrix reach the audio thread
    // only through this call.
    matrixBuffer_.writeSlot() = matrix_;
    matrixBuffer_.publish();
}

void Modulation::setLfoShape(std::size_t lfo, const Shape& shape) {
    if (lfo >= lfoCount) {
        return;
    }
    lfoShapes_[lfo] = shape;
    // The table must be complete in the write slot before it is published. Rendering happens here,
    // so the audio thread only copies the finished table.
    shape.render(tableBuffers_[lfo].writeSlot());
    tableBuffers_[lfo].publish();
}

std::string_view Modulation::macroName(std::int32_t macro) const noexcept {
    // The view points into the stored name and holds only until that name is replaced.
    return macro >= 0 && macro < macroCount() ? std::string_view(macroNames_[static_cast<std::size_t>(macro)])
                                              : std::string_view{};
}

void Modulation::setMacroName(std::int32_t macro, std::string_view text) {
    if (macro < 0 || macro >= macroCount()) {
        return;
    }
    // Builds a full copy before assigning, so the text may be a view of the very name being
    // replaced. Line breaks become spaces one for one, which leaves the length within the limit.
    std::string name(firstCharacters(text, maxMacroNameCharacters));
    std::ranges::replace_if(
        name, [](char c) { return c == '\n' || c == '\r'; }, ' ');
    macroNames_[static_cast<std::size_t>(macro)] = std::move(name);
}

} // namespace kit
