/*
 * Splits each block at its note-ons: both halves are rendered up to the note's sample, the note
 * starts there, and rendering carries on to the block's end. Mapping and kick mode pick the half
 * and the pitch. A note that owes an offbeat leaves a countdown in pending_, which renderSpan
 * works off across blocks before it calls triggerOffbeat. Split and beat become sample counts when
 * a note starts, so a later tempo change does not move an offbeat already scheduled.
 */
#include "varlok/instrument/KickEngine.h"

#include "varlok/instrument/SettingMath.h"

#include <algorithm>
#include <cmath>

namespace qov::varlok {

namespace {

constexpr double defaultTempo = 140;
constexpr double offbeatFadeMs = 5;

} // namespace

KickEngine::KickEngine() {
    prepare(sampleRateHz_);
}

void KickEngine::prepare(double sampleRateHz) noexcept {
    sampleRateHz_ = sampleRateHz;
    for (KickHalf& half : halves_) {
        half.prepare(sampleRateHz);
    }
    main().applySettings(settings_.main);
    offbeat().applySettings(settings_.offbeat);
    reset();
}

void KickEngine::reset() noexcept {
    for (KickHalf& half : halves_) {
        half.silence();
    }
    pending_ = {};
}

void KickEngine::applySettings(const KickSettings& settings) noexcept {
    settings_ = settings;
    main().applySettings(settings.main);
    offbeat().applySettings(settings.offbeat);
}

void KickEngine::setTempo(double bpm) noexcept {
    // splitSamples and beatSamples divide by tempo_, so zero, negative, infinite and NaN tempos
    // are replaced before they are stored.
    tempo_ = std::isfinite(bpm) && bpm > 0 ? bpm : defaultTempo;
}

void KickEngine::setSample(Half half, const kit::SampleData* buffer) noexcept {
    if (buffer != nullptr && buffer->left.size() < 2) {
        buffer = nullptr;
    }
    KickHalf& target = halves_[halfIndex(half)];
    // The half's setSample cuts a running sample even for an unchanged pointer, so the same buffer
    // must not be passed on again.
    if (buffer != target.sample()) {
        target.setSample(buffer);
    }
}

std::uint32_t KickEngine::splitSamples() const noexcept {
    const double beats = splitBeats(settings_.split, settings_.splitFree);
    return std::max<std::uint32_t>(1, roundSamples(beats * 60 / tempo_ * sampleRateHz_));
}

std::uint32_t KickEngine::beatSamples() const noexcept {
    return std::max<std::uint32_t>(1, roundSamples(60 / tempo_ * sampleRateHz_));
}

void KickEngine::render(std::span<const kit::NoteEvent> events, float* out, std::uint32_t count) noexcept {
    std::fill(out, out + count, 0.0f);
    std::uint32_t position = 0;
    for (const kit::NoteEvent& event : events) {
        if (!event.on || event.key < 0) {
            continue;
        }
        // Keeps the time between position and count, so the unsigned differences cannot wrap. With
        // count 64, an event at 80 starts after sample 63 and is first heard in the next block.
        const std::uint32_t at = std::min(count, std::max(position, event.time));
        renderSpan(out + position, at - position);
        position = at;
        startNote(event);
    }
    renderSpan(out + position, count - position);
}

void KickEngine::startNote(const kit::NoteEvent& event) noexcept {
    const float velocity = event.velocity;
    if (static_cast<NoteMapping>(settings_.mapping) != NoteMapping::NoteToVoice) {
        noteOn(static_cast<float>(event.key), velocity, true);
    } else if (event.key == settings_.mainKey) {
        noteOn(settings_.main.key, velocity, false);
    } else if (event.key == settings_.offbeatKey && mode() != KickMode::OneWave) {
        // An offbeat still pending from before a mapping change would otherwise strike again after
        // this one.
        pending_.on = false;
        const float key = mode() == KickMode::Twice ? settings_.main.key : settings_.offbeat.key;
        triggerOffbeat(key + settings_.offbeatOffset, velocity);
    }
}

void KickEngine::noteOn(float pitch, float velocity, bool scheduleOffbeat) noexcept {
    // Drops the offbeat owed to the previous note, even one due on this very sample, because the
    // note starts before renderSpan looks at the countdown again.
    pending_.on = false;
    const std::uint32_t split = splitSamples();
    const std::uint32_t beat = beatSamples();
    if (offbeat().untilNext() && offbeat().isSounding()) {
        offbeat().shortenRelease(std::max<std::uint32_t>(1, samplesForMs(offbeatFadeMs, sampleRateHz_)));
    }
    if (mode() == KickMode::OneWave) {
        main().noteOn(pitch, velocity, main().untilNext() ? beat : 0);
        return;
    }
    main().noteOn(pitch, velocity, main().untilNext() ? (scheduleOffbeat ? split : beat) : 0);
    if (scheduleOffbeat) {
        pending_ = {
            .on = true, .countdown = split, .pitch = pitch + settings_.offbeatOffset, .velocity = velocity};
    }
}

void KickEngine::triggerOffbeat(float pitch, float velocity) noexcept {
    KickHalf& half = mode() == KickMode::Twice ? main() : offbeat();
    const std::uint32_t beat = beatSamples();
    // The offbeat lasts from the split to the next beat: at 48 kHz, 120 bpm and "1/16." that is
    // 24000 - 9000 = 15000 samples. The floor of 1 matters because noteOn takes 0 as ringing out.
    const std::uint32_t rest = std::max<std::uint32_t>(1, beat - std::min(splitSamples(), beat));
    half.noteOn(pitch, velocity, half.untilNext() ? rest : 0);
}

void KickEngine::renderSpan(float* out, std::uint32_t count) noexcept {
    while (count > 0) {
        // A pending offbeat counts down over the samples before its own, then starts on that one.
        if (pending_.on && pending_.countdown == 0) {
            pending_.on = false;
            triggerOffbeat(pending_.pitch, pending_.velocity);
        }
        std::uint32_t run = count;
        if (pending_.on) {
            // With 64 samples to render and a countdown of 20, 20 are rendered, the offbeat
            // starts, and 44 follow.
            run = std::min(run, pending_.countdown);
            pending_.countdown -= run;
        }
        offbeat().render(out, run);
        main().render(out, run);
        out += run;
        count -= run;
    }
}

} // namespace qov::varlok
