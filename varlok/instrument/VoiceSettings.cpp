/*
 * Builds each kick model by overwriting fields of a default VoiceSettings, so whatever a case
 * leaves out follows the defaults in the header, and a change there reaches the models too.
 */
#include "varlok/instrument/VoiceSettings.h"

namespace qov::varlok {

VoiceSettings voiceDefaults(std::int32_t model) noexcept {
    VoiceSettings v;
    // The enum has a fixed underlying type, so casting an unknown number is well defined and ends
    // in the default case.
    switch (static_cast<KickModel>(model)) {
    case KickModel::Model909:
        v.body.pitchCurve = 0.6f;
        v.body.envelope = {.attackMs = 0.3f, .holdMs = 10, .decayMs = 350, .decayCurve = 0.4f};
        v.clickLevelDb = -14;
        v.clickToneHz = 2500;
        v.clickLengthMs = 1.5f;
        v.clickNoise = 0.4f;
        v.noiseOn = true;
        v.noiseLevelDb = -28;
        v.noiseFreqHz = 6000;
        v.noiseWidth = 0.6f;
        v.noiseEnvelope.attackMs = 0.3f;
        v.noiseEnvelope.decayMs = 30;
        break;
    case KickModel::Gabber:
        v.body.drive = 0.3f;
        v.body.pitchAmount = 36;
        v.body.pitchTimeMs = 90;
        // Set field by field, which keeps the default attack of 0.5 ms.
        v.body.envelope.holdMs = 150;
        v.body.envelope.decayMs = 600;
        v.body.envelope.decayCurve = -0.2f;
        v.clickLevelDb = -14;
        v.clickToneHz = 1500;
        v.clickLengthMs = 3;
        v.clickNoise = 0.2f;
        break;
    case KickModel::Hardstyle:
        v.body.levelDb = -3;
        v.body.drive = 0.2f;
        v.body.pitchAmount = 40;
        v.body.pitchTimeMs = 25;
        v.body.pitchCurve = 0.7f;
        v.body.envelope = {.attackMs = 0.2f, .holdMs = 15, .decayMs = 90, .decayCurve = 0.6f};
        // Replaces the whole layer: tune and drive, not named here, are 0, and the wave is null.
        // The tail lasts 10 + 200 + 500 = 710 ms against the body's 105.2 ms.
        v.tail = {.on = true,
                  .levelDb = -6,
                  .pitchAmount = 3,
                  .pitchTimeMs = 150,
                  .pitchCurve = 0.3f,
                  .envelope = {.attackMs = 10, .holdMs = 200, .decayMs = 500, .decayCurve = 0.2f}};
        v.clickToneHz = 4000;
        v.clickLengthMs = 1.5f;
        v.clickNoise = 0.5f;
        break;
    default:
        break;
    }
    return v;
}

} // namespace qov::varlok
