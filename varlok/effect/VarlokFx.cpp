#include "varlok/effect/VarlokFx.h"

#include "varlok/effect/EffectParams.h"

#include <algorithm>

namespace qov {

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

std::uint32_t VarlokFx::latency() const { return varlok::Chain::latencySamples(sampleRate(), varlok::Chain::EffectMode); }

std::string VarlokFx::description() const {
    return "Distorts kicks for hardtekk, hardcore and gabber: Hits, Bass and Pre EQ shape the kick, two Disto "
           "stages bend it, Feedback, Ring, Comb and Phaser colour it, Gate, EQ and Limiter finish it. Press Delta "
           "to hear only what changed.";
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
    // A matrix published since the last piece takes effect before any setting is read from it.
    if (modulation_.matrixWaiting()) {
        modulation_.refresh();
    }
    const bool offlineRender = offline();
    const double beatsPerFrame = context.transport.tempo / (60 * sampleRate());
    for (std::uint32_t start = 0; start < context.frames; start += varlok::Chain::maxFrames) {
        const std::uint32_t n = std::min(varlok::Chain::maxFrames, context.frames - start);
        const std::uint32_t end = start + n;
        const auto inSubBlock = [&](const kit::NoteEvent& note) { return note.time >= start && note.time < end; };

        for (std::size_t i = 0; i < context.noteCount; ++i) {
            const kit::NoteEvent& note = context.notes[i];
            if (note.on && inSubBlock(note)) {
                modulation_.noteOn(note.key, note.velocity);
            }
        }
        kit::Transport transport = context.transport;
        if (transport.playing) {
            transport.songPosition += start * beatsPerFrame;
        }
        modulation_.process(transport, context.inLeft + start, context.inRight + start, n);

        std::array<kit::NoteEvent, varlok::ChainInputs::mostNotes> events;
        std::uint32_t eventCount = 0;
        for (std::size_t i = 0; i < context.noteCount; ++i) {
            const kit::NoteEvent& note = context.notes[i];
            if (!inSubBlock(note)) {
                continue;
            }
            if (note.on) {
                chain_.noteOn(note.key);
            }
            if (eventCount < events.size()) {
                events[eventCount] = note;
                events[eventCount].time = note.time - start;
                ++eventCount;
            }
        }
        if (start == 0 || modulation_.isActive()) {
            chain_.applyParams(transport, offlineRender, false);
        }
        const varlok::ChainInputs inputs{
            .sidechainLeft = context.sideLeft != nullptr ? context.sideLeft + start : nullptr,
            .sidechainRight = context.sideRight != nullptr ? context.sideRight + start : nullptr,
            .notes = events.data(),
            .noteCount = eventCount};
        chain_.process(context.inLeft + start, context.inRight + start, context.outLeft + start,
                       context.outRight + start, n, inputs);
    }
}

} // namespace qov

// The pages arrive with the chain window; until then the editor opens empty.
void qov::VarlokFx::buildView(kit::ui::View&) {}
