/*
 * Drives the instrument's audio path: a host buffer is cut into sub-blocks of at most
 * Chain::maxFrames, and each passes through the kick engine, the modulation and the chain in that
 * order. The kick's settings are built from modulated parameters held in a cache, so a later
 * sub-block in which none of them moved skips the rebuild. Drawn waves and samples arrive from
 * outside the audio path as published buffers, which are taken at the start of a process call or
 * on reset. The saved texts cover the modulation, the curves, the samples and the waves.
 */
#include "varlok/instrument/Varlok.h"

#include "varlok/chain/SubBlock.h"
#include "varlok/instrument/InstrumentDice.h"
#include "varlok/instrument/InstrumentParams.h"
#include "varlok/instrument/InstrumentPresets.h"
#include "varlok/instrument/KickSettingsFromParams.h"

#include <algorithm>

namespace qov {
namespace {

// Indexed by half. loadTexts() matches these keys exactly, so renaming one would cut saved states
// off from their waves.
constexpr std::array<std::string_view, varlok::halfCount> waveKeys{"wave.main", "wave.offbeat"};

} // namespace

// The chain takes a reference to the modulation, so modulation_ has to stay declared before chain_
// in the class. Both waves are published here because wavesInUse_ starts out null and is filled
// only from published tables.
Varlok::Varlok(const clap_host* host)
    : Plugin(host, &instrumentDescriptor(), varlok::instrumentParams()),
      modulation_(params(), varlok::firstInstrumentModParam, kit::Modulation::maxMacros),
      chain_(modulation_, varlok::Chain::InstrumentMode) {
    publishWave(varlok::Half::Main);
    publishWave(varlok::Half::Offbeat);
}

void Varlok::activate(double sampleRateHz) {
    modulation_.prepare(sampleRateHz);
    chain_.prepare(sampleRateHz);
    engine_.prepare(sampleRateHz);
    outputScope_.prepare(sampleRateHz);
    for (kit::SampleSlot& slot : samples_) {
        slot.setHostRate(sampleRateHz);
    }
    // Last, because it already applies settings that depend on the rates handed out above.
    reset();
}

void Varlok::reset() {
    // The modulation's reset also works out the modulated values, so the settings below already carry them.
    modulation_.reset();
    chain_.reset(offline());
    // The tables have to be taken first: the kick settings are built from wavesInUse_.
    pullPublished();
    applyKickSettings(true);
    engine_.reset();
}

std::uint32_t Varlok::latency() const {
    return varlok::Chain::latencySamples(sampleRate(), varlok::Chain::InstrumentMode);
}

std::string Varlok::description() const {
    return "Plays a hardtekk kick from every note: the main kick, then the offbeat after the split, "
           "each from the synth, a sample (drop a WAV on its slot) or a drawn wave - into the same "
           "chain as Varlok FX. Press Delta to hear only what the chain adds.";
}

std::span<const kit::FactoryPreset> Varlok::factoryPresets() const {
    return varlok::instrumentPresets();
}
void Varlok::randomize(std::uint32_t seed) {
    varlok::randomizeInstrument(*this, seed);
}
void Varlok::mutate(std::uint32_t seed) {
    varlok::mutateInstrument(*this, seed);
}

// --- Texts ------------------------------------------------------------------------------------------------

void Varlok::saveTexts(std::vector<kit::StateText>& texts) const {
    modulation_.saveState(texts);
    chain_.curveSlots().saveState(texts);
    for (const kit::SampleSlot& slot : samples_) {
        slot.saveTexts(texts);
    }
    for (std::size_t half = 0; half < varlok::halfCount; ++half) {
        texts.push_back({std::string(waveKeys[half]), waves_[half].toText()});
    }
}

void Varlok::loadTexts(const std::vector<kit::StateText>& texts) {
    modulation_.loadState(texts);
    chain_.curveSlots().loadState(texts);
    for (kit::SampleSlot& slot : samples_) {
        slot.loadTexts(texts);
    }
    for (std::size_t half = 0; half < varlok::halfCount; ++half) {
        // Starts from a default shape, so a state without this half's key resets the wave instead
        // of keeping the current one. With the key present twice, the later text that parses wins.
        kit::Shape shape;
        for (const kit::StateText& entry : texts) {
            if (entry.key == waveKeys[half]) {
                shape.parse(entry.text); // a text that does not parse leaves the last good one
            }
        }
        waves_[half] = shape;
        publishWave(static_cast<varlok::Half>(half));
    }
}

// --- Hand-overs -------------------------------------------------------------------------------------------

void Varlok::publishWave(varlok::Half half) {
    const std::size_t i = varlok::halfIndex(half);
    // The table is written in full before publish() offers it to the reader.
    waves_[i].render(waveTables_[i].writeSlot());
    waveTables_[i].publish();
}

void Varlok::pullPublished() noexcept {
    for (std::size_t half = 0; half < varlok::halfCount; ++half) {
        if (waveTables_[half].take()) {
            // The read slot can be another one after a take, so the pointer is renewed each time.
            wavesInUse_[half] = &waveTables_[half].readSlot();
        }
    }
    for (std::size_t half = 0; half < varlok::halfCount; ++half) {
        if (samples_[half].takePublished()) {
            engine_.setSample(static_cast<varlok::Half>(half), &samples_[half].published());
        }
    }
}

void Varlok::applyKickSettings(bool everything) noexcept {
    if (everything) {
        kickParams_.readAll(modulation_);
    } else if (!kickParams_.readMoved(modulation_)) {
        return; // nothing the kick reads has moved since the last sub-block
    }
    engine_.applySettings(
        varlok::kickSettings(varlok::KickParamReader(kickParams_), wavesInUse_, kickSettings_));
}

// --- Audio ------------------------------------------------------------------------------------------------

void Varlok::process(kit::ProcessContext& context) {
    pullPublished();
    modulation_.refreshIfWaiting();
    engine_.setTempo(context.transport.tempo);
    const bool offlineRender = offline();
    for (std::uint32_t start = 0; start < context.frames; start += varlok::Chain::maxFrames) {
        const std::uint32_t n = std::min(varlok::Chain::maxFrames, context.frames - start);
        const varlok::SubBlock block(context, start, start + n, sampleRate());
        // Every note-on of the sub-block counts here, also those beyond the 64 handed to the engine.
        for (std::size_t i = 0; i < context.noteCount; ++i) {
            const kit::NoteEvent& note = context.notes[i];
            if (note.on && block.holds(note)) {
                modulation_.noteOn(note.key, note.velocity);
                chain_.noteOn(note.key);
            }
        }
        const bool readSettings = start == 0 || modulation_.isActive();
        if (readSettings) {
            // The first sub-block reads everything, moved or not: pullPublished() may have
            // switched a wave table, which a check of the parameters alone would miss. Later
            // sub-blocks get here only while the modulation is active, and then rebuild only if a
            // kick parameter moved.
            applyKickSettings(start == 0);
        }
        std::array<float, varlok::Chain::maxFrames> voice{};
        engine_.render(std::span(block.notes.data(), block.noteCount), voice.data(), n);
        // Takes the rendered kick as its input, so it has to follow the engine. The kick settings
        // above are therefore read before this sub-block's modulation step, the chain's values
        // below after it.
        modulation_.process(block.transport, voice.data(), voice.data(), n);
        // The full parameter pass runs once per call; later sub-blocks only follow the modulation,
        // and with none active the chain keeps what it has.
        if (start == 0) {
            chain_.applyParams(block.transport, offlineRender, false);
        } else if (readSettings) {
            chain_.applyModulation(block.transport, offlineRender);
        }
        chain_.process(voice.data(), voice.data(), context.outLeft + start, context.outRight + start, n, {});
    }
    outputScope_.write(context.outLeft, context.outRight, context.frames, context.transport);
}

} // namespace qov
