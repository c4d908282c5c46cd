/*
 * Runs the effect by cutting each host block into sub-blocks and passing them first through the
 * modulation engine, then through the chain. Both are prepared and reset together, and both save
 * to and load from the same list of state texts. Within a sub-block the order is fixed: note-ons,
 * modulation, retuning, then audio.
 */
#include "varlok/effect/VarlokFx.h"

#include "varlok/chain/SubBlock.h"
#include "varlok/effect/EffectParams.h"

#include <algorithm>

namespace qov {

// modulation_ must stay declared before chain_, whose constructor is handed it.
VarlokFx::VarlokFx(const clap_host* host)
    : Plugin(host, &effectDescriptor(), varlok::effectParams()),
      modulation_(params(), varlok::effectFirstModParam, kit::Modulation::maxMacros),
      chain_(modulation_, varlok::Chain::EffectMode) {}

void VarlokFx::activate(double sampleRateHz) {
    modulation_.prepare(sampleRateHz);
    chain_.prepare(sampleRateHz);
    reset();
}

void VarlokFx::reset() {
    modulation_.reset();
    chain_.reset(offline());
}

std::uint32_t VarlokFx::latency() const {
    // Uses the same mode as the chain built in the constructor; the two must agree, or the host
    // would be told the wrong delay.
    return varlok::Chain::latencySamples(sampleRate(), varlok::Chain::EffectMode);
}

std::string VarlokFx::description() const {
    return "Distorts kicks for hardtekk, hardcore and gabber: Hits, Bass and Pre EQ shape the kick, "
           "two Disto stages bend it, Feedback, Ring, Comb and Phaser colour it, Gate, EQ and "
           "Limiter finish it. Press Delta to hear only what changed.";
}

void VarlokFx::saveTexts(std::vector<kit::StateText>& texts) const {
    modulation_.saveState(texts);
    chain_.curveSlots().saveState(texts);
}

void VarlokFx::loadTexts(const std::vector<kit::StateText>& texts) {
    modulation_.loadState(texts);
    chain_.curveSlots().loadState(texts);
}

void VarlokFx::process(kit::ProcessContext& context) {
    if (context.frames == 0) {
        return;
    }
    modulation_.refreshIfWaiting();
    const bool offlineRender = offline();
    // The last sub-block takes what is left: were maxFrames 32, 100 frames would run as 32, 32, 32
    // and 4.
    for (std::uint32_t start = 0; start < context.frames; start += varlok::Chain::maxFrames) {
        const std::uint32_t n = std::min(varlok::Chain::maxFrames, context.frames - start);
        const varlok::SubBlock block(context, start, start + n, sampleRate());
        // Velocity, note and retriggers come before the modulation runs; the chain is retuned after it.
        // Every note-on counts, also those beyond the 64 handed to the chain.
        for (std::size_t i = 0; i < context.noteCount; ++i) {
            const kit::NoteEvent& note = context.notes[i];
            if (note.on && block.holds(note)) {
                modulation_.noteOn(note.key, note.velocity);
            }
        }
        // Runs before the chain writes this stretch, so it still reads the untouched input when
        // the host uses one buffer for input and output.
        modulation_.process(block.transport, context.inLeft + start, context.inRight + start, n);
        for (std::size_t i = 0; i < context.noteCount; ++i) {
            const kit::NoteEvent& note = context.notes[i];
            if (note.on && block.holds(note)) {
                chain_.noteOn(note.key);
            }
        }
        // The full parameter pass runs once per host block. Later sub-blocks are retuned only
        // while modulation is active, since otherwise nothing has moved their values.
        if (start == 0) {
            chain_.applyParams(block.transport, offlineRender, false);
        } else if (modulation_.isActive()) {
            chain_.applyModulation(block.transport, offlineRender);
        }
        // An absent sidechain has to stay null for the chain; adding the offset to it would make a
        // pointer that looks valid.
        const varlok::ChainInputs inputs{
            .sidechainLeft = context.sideLeft != nullptr ? context.sideLeft + start : nullptr,
            .sidechainRight = context.sideRight != nullptr ? context.sideRight + start : nullptr,
            .notes = block.notes.data(),
            .noteCount = block.noteCount};
        chain_.process(context.inLeft + start, context.inRight + start, context.outLeft + start,
                       context.outRight + start, n, inputs);
    }
}

} // namespace qov
