/*
 * Holds the help sentences as compile-time string views, which ChainParams.cpp puts into the
 * parameter definitions it builds. The views point at string literals with static storage, so a
 * copied view stays valid, and inline lets several sources include the header and share one object
 * per text. Many texts quote limits, note values or choice names that are set elsewhere, so a
 * change in the tables has to be followed here by hand. An empty text in the effect's table stops
 * the build, because that table is checked at compile time.
 */
#pragma once

// The help cards of the chain's parameters: what a control does to the sound and how to set it by ear.
// Controls that do the same job share a text: both EQs, both distortion stages (except their switches), the
// bands of an EQ, the band switches and drives of the distortion, and the tuning of Feedback, Ring and Comb.

#include <string_view>

namespace qov::varlok::paramHelp {

// --- Input, output, mix ---
inline constexpr std::string_view inputGain =
    "The level going into the chain. Raise it to drive every stage harder, lower it to tame a hot track.";
// Relies on the chain's order, in which the output gain comes before the limiter; swapping the two
// would make the sentence untrue.
inline constexpr std::string_view outputGain =
    "The level coming out, before the limiter: the limiter still catches what goes over its ceiling.";
// The control starts at 100 %, so a new instance gives the changed sound alone and turning it down
// brings the dry sound in.
inline constexpr std::string_view mix =
    "How much of the changed sound is heard against the sound as it came in. "
    "Turn it down to blend the effect in gently, as on a parallel track.";
// Chain::blendDry computes K (wet - dry) + L dry. With L at 0 only the difference is left, scaled
// by K: wet 0.8, dry 0.5 and K 0.5 give 0.15.
inline constexpr std::string_view delta = "Only what the plugin changes, at this Mix, without the sound "
                                          "itself. Set it by ear with it, then turn it off "
                                          "again.";

// --- Hit tools ---
inline constexpr std::string_view hitSource =
    "What starts the hit tools: hits found in the sound, in the "
    "sidechain, or the notes of a MIDI clip on the notes input (exact).";
inline constexpr std::string_view hitSensitivity = "How quiet a hit may be and still be found. Raise it "
                                                   "until every kick is caught; lower it when hats or bass "
                                                   "set the tools off.";
inline constexpr std::string_view dropOn = "Starts every hit higher and lets its pitch fall back to where it "
                                           "was: the zap of a hard kick, on any kick.";
// The table gives this control the plain unit, so the word semitones has to stand here. Each 12
// doubles the pitch: at the default of 24 a hit of 50 Hz starts at 200 Hz.
inline constexpr std::string_view dropPitch =
    "How far above the hit's own pitch the drop starts, in semitones. 12 is an octave; 24 gives a hard zap.";
// Warns that a setting near the 500 ms end may not be played in full. The look-ahead it speaks of
// is part of the latency that the effect reports, see Chain::latencySamples.
inline constexpr std::string_view dropTime = "How long the pitch takes to fall back. Short is a zap, long a "
                                             "swoop; a very long or deep drop is shortened "
                                             "to fit the look-ahead.";
// Right and left are the positive and negative halves of a range from -100 to 100 %. The default
// of 50 already lies on the punchy side.
inline constexpr std::string_view dropCurve =
    "Right falls fast then slow (punchy), left slow then fast, the middle straight.";
inline constexpr std::string_view clickOn =
    "Lays a short click on the start of every hit, so the kick cuts through a busy mix.";
inline constexpr std::string_view clickTone =
    "The pitch of the click. Low sounds like a knock, high like a tick.";
inline constexpr std::string_view clickLength =
    "How long the click lasts. Short is a sharp tick, longer a fuller knock.";
inline constexpr std::string_view clickNoise =
    "Turns the click's tone into a burst of noise around the same pitch. Raise it for a snappier, less tonal "
    "attack.";
inline constexpr std::string_view clickLevel =
    "How loud the click is. Start low and raise it until the attack just pokes out.";
inline constexpr std::string_view tailOn =
    "Cuts every hit off a set time after it starts, so long tails stop before the next kick.";
// Free must stay the spelling used in kit::rateNames, the list that Tail Rate offers.
inline constexpr std::string_view tailLength =
    "How long every hit may ring before the tail gate closes, when Tail Rate is Free.";
// At 120 beats per minute a quarter note lasts 500 ms, so 1/8 closes the gate 250 ms after the
// hit; at 150 it would be 200 ms.
inline constexpr std::string_view tailRate =
    "The gate's length as a note value of the song (1/8 lets each kick "
    "ring an eighth), or Free for Tail Length in ms.";
// The promise for 0 needs a range that really reaches 0, which is why the table keeps this control
// linear instead of logarithmic.
inline constexpr std::string_view tailRelease =
    "How fast the tail gate closes. 0 cuts at once; a few ms avoid a click.";

// --- Bass ---
inline constexpr std::string_view boostOn =
    "Adds weight to the lows before the distortion, so the sub comes out thicker.";
// Peak and Shelf repeat the entries of boostShapes in ChainParams.cpp; rename them in both places.
inline constexpr std::string_view boostShape =
    "Peak lifts a band around Boost Hz; Shelf lifts everything below it.";
// The default of 55 Hz lies in the middle of the span advised here, and the control itself goes
// from 30 to 120 Hz.
inline constexpr std::string_view boostHz =
    "Where the boost sits. Tune it to the kick's own low note, often between 45 and 65 Hz.";
inline constexpr std::string_view boostGain = "How much the lows are lifted, or cut below 0 dB.";
inline constexpr std::string_view boostQ =
    "How narrow the boost is: low values lift a wide area, high values a tight band around Boost Hz.";
// The sub returns only after Feedback, Ring, Comb and Phaser, so while this is on those stages
// work without it too. Gate, EQ and the limiter act on the sum.
inline constexpr std::string_view cleanSubOn = "Keeps the lows below Clean Sub Hz out of the distortion and "
                                               "adds them back after it, so the sub stays round "
                                               "under a hard top.";
inline constexpr std::string_view cleanSubHz =
    "Below this the sub skips the distortion. Set it just above the kick's low note.";
inline constexpr std::string_view monoOn =
    "Sums both channels to mono below Mono Hz, so the lows hit the same on every system.";
// The advised span encloses the default of 120 Hz.
inline constexpr std::string_view monoHz =
    "Below this the sound is mono. 100 to 150 Hz keeps the sub centred without narrowing the top.";

// --- One EQ (the Pre EQ and the EQ) ---
inline constexpr std::string_view lowCutOn =
    "Removes everything below the low cut's frequency: rumble and mud that only eat headroom.";
inline constexpr std::string_view lowCutHz =
    "Where the low cut starts. Raise it until the kick thins, then back off a little.";
// The two slopes named are the ends of cutSlopes. One octave below the cut, 12 dB leaves about a
// quarter of the amplitude and 48 dB about 1/250.
inline constexpr std::string_view lowCutSlope =
    "How steeply the low cut falls: 12 dB per octave is gentle, 48 dB nearly a wall.";
inline constexpr std::string_view highCutOn =
    "Removes everything above the high cut's frequency: fizz and hiss that the kick does not need.";
inline constexpr std::string_view highCutHz = "Where the high cut starts. Lower it to darken harsh tops.";
inline constexpr std::string_view highCutSlope =
    "How steeply the high cut falls: 12 dB per octave darkens gently, 48 dB cuts like a wall.";
inline constexpr std::string_view bandOn = "Switches this band on, so it lifts or cuts around its frequency.";
// Names all four entries of bandShapes, so a shape added there needs a few words here as well.
inline constexpr std::string_view bandShape = "Bell works around the frequency, Low Shelf on everything "
                                              "below it, High Shelf on everything above it; Notch "
                                              "cuts a narrow hole.";
inline constexpr std::string_view bandHz =
    "The band's frequency. Sweep it with some gain to find the spot, then set the gain.";
// Both EQs and all their bands show this text, and the gain control stays in place for a notch;
// without the last sentence it would seem broken there.
inline constexpr std::string_view bandGain =
    "How much the band lifts (above 0 dB) or cuts (below). A notch ignores it.";
// By the usual definition the width is the frequency divided by Q: at 1000 Hz a Q of 10 acts on
// about 100 Hz, a Q of 0.5 on about 2000 Hz.
inline constexpr std::string_view bandQ =
    "How narrow the band is: low values act on a wide area, high values on a tight one.";

// --- One distortion stage ---
inline constexpr std::string_view disto1On = "Switches the first distortion stage on: the heart of Varlok.";
inline constexpr std::string_view disto2On =
    "Switches the second distortion stage on, after the first: stack a "
    "clip on a fold for the hardest kicks.";
// Auto Gain starts on, so by default more drive is heard as a change of tone. In amplitude 12 dB
// is a factor of about 4, and the top of 48 dB about 250.
inline constexpr std::string_view distoDrive = "How hard the sound is pushed into the curve: more drive, "
                                               "more distortion. With Auto Gain on the level stays "
                                               "about the same.";
inline constexpr std::string_view distoCurveA = "The curve that bends the sound: soft and hard clips, folds, "
                                                "rectifiers and crushers, or the curve drawn or "
                                                "loaded for it.";
// Morph starts at 0 in both stages, so choosing a Curve B alone changes nothing until Morph is
// raised.
inline constexpr std::string_view distoCurveB =
    "A second curve that Morph blends towards. With Morph at 0 it is not heard.";
inline constexpr std::string_view distoMorph =
    "Blends from Curve A (0 %) to Curve B (100 %). Modulate it to make the distortion move.";
// A curve that treats both halves alike makes odd overtones only; an offset breaks that symmetry.
// With a hard clip at 1, a swing of 0.8 either way shifted by 0.5 comes out as 1 and -0.3.
inline constexpr std::string_view distoBias = "Shifts the sound off centre before the curve, so top and "
                                              "bottom bend differently: even overtones, a rougher "
                                              "tone.";
inline constexpr std::string_view distoAutoGain =
    "Keeps the level steady as the drive changes, so you judge the tone and not the loudness.";
inline constexpr std::string_view distoTrim =
    "The stage's level after the curve. Set it so that switching the stage on is no louder.";
// The four words match stereoModes in ChainParams.cpp, in the same order.
inline constexpr std::string_view distoStereo = "What the stage bends: Linked both channels alike, Mid only "
                                                "the centre, Side only the width, Mid/Side centre "
                                                "and width apart.";

// --- Distortion bands and oversampling ---
inline constexpr std::string_view distoBands = "Splits the sound into 1, 2 or 3 bands before the distortion, "
                                               "each bent on its own: keep the lows tight while "
                                               "the top crunches.";
// Says the next band and not the mid band, because with 2 bands there is no mid band above this
// split.
inline constexpr std::string_view splitLow = "Where the low band ends and the next one begins.";
inline constexpr std::string_view splitHigh =
    "Where the mid band ends and the high band begins, with 3 bands.";
inline constexpr std::string_view distoBandOn = "Distorts this band; when it is off the band passes clean.";
// Decibels add, so a stage at 12 dB and a band at -6 dB push that band by 6 dB. One band drive
// counts for both stages.
inline constexpr std::string_view distoBandDrive =
    "More or less drive for this band, on top of each stage's Drive.";
// The constant latency agrees with Chain::latencySamples, which takes the sample rate and the mode
// but no oversampling factor.
inline constexpr std::string_view oversampling =
    "Runs the distortion at a higher rate while you play, so hard "
    "settings alias less. Costs CPU; the latency stays the same.";
// Same is the first entry of renderFactors. The pieces of the literal are joined without a
// separator, so each one has to end in its own space.
inline constexpr std::string_view renderOversampling =
    "The oversampling while the host renders (export, bounce): high quality for the file, light CPU while "
    "you "
    "play. Same uses the live setting.";

// --- Feedback, Ring and Comb (the tuning is shared) ---
inline constexpr std::string_view tunedNote = "The note the stage is tuned to while Follow is off. Tune it "
                                              "to the track's key or to the kick's own note.";
// The unit is plain in the table, so the scale is given here. The range of 100 either way reaches
// exactly to the neighbouring notes.
inline constexpr std::string_view tunedCents = "Fine-tunes the note in hundredths of a semitone.";
// The played note arrives through Chain::noteOn, which retunes all three tuned stages and ignores
// a negative key.
inline constexpr std::string_view tunedFollow = "Tunes to the played note (Varlok's keys, or a MIDI clip on "
                                                "Varlok FX's notes input) instead of Note.";
inline constexpr std::string_view tunedTranspose =
    "Shifts the played note by semitones while Follow is on: -12 tunes an octave below it.";
inline constexpr std::string_view feedbackOn =
    "Switches the feedback resonator on: it rings at a note, so the kick gets a tuned, singing tail.";
inline constexpr std::string_view feedbackAmount =
    "How long the note rings. High values sing; it never runs away.";
inline constexpr std::string_view feedbackDrive =
    "Distorts the ringing inside its loop: more drive, a dirtier and denser ring.";
inline constexpr std::string_view feedbackDamping =
    "Darkens the ringing on every round: lower values ring warmer and lose their highs sooner.";
inline constexpr std::string_view feedbackTone =
    "Tilts the added ringing: right keeps only what lies above about 1 kHz, left only what lies below.";
// Unlike the mixes of Ring and Comb, this one adds to the sound and replaces nothing, so 100 %
// does not remove the original.
inline constexpr std::string_view feedbackMix =
    "How much of the ringing is added; the sound itself always stays whole.";
inline constexpr std::string_view ringOn = "Switches the ring modulator on: it multiplies the sound with a "
                                           "sine at the note, for metallic, bell-like "
                                           "tones.";
// Multiplying by a sine gives the sums and differences of the frequencies: a sound at 100 Hz and a
// sine at 55 x 2 = 110 Hz give 10 and 210 Hz.
inline constexpr std::string_view ringRatio =
    "The sine's pitch against the note: 2 is an octave above, 0.5 an octave below; uneven ratios clang.";
inline constexpr std::string_view ringMix =
    "How much of the ring-modulated sound takes the place of the sound.";
inline constexpr std::string_view combOn =
    "Switches the comb filter on: it resonates at the note and its overtones, for a tuned, pipe-like tone.";
inline constexpr std::string_view combResonance =
    "How strongly the comb rings: low values colour the sound, high ones make it sing the note.";
// With its sign flipped, the loop repeats only after two rounds, which halves the lowest tone and
// drops the even multiples: a comb at 100, 200, 300 Hz becomes 50, 150, 250 Hz.
inline constexpr std::string_view combNegative =
    "Flips the comb: only odd overtones, an octave lower, hollow like a clarinet.";
inline constexpr std::string_view combMix = "How much of the comb's sound takes the place of the sound.";

// --- Phaser and Flanger ---
inline constexpr std::string_view phaserOn =
    "Switches the phaser or flanger on: sweeping notches that set the sound in motion.";
// Phaser and Flanger are the entries of phaserModes. The later texts name the mode they belong to,
// as some controls concern one mode only.
inline constexpr std::string_view phaserMode = "Phaser sweeps soft notches through the sound; Flanger sweeps "
                                               "a short delay for a metallic, jet-like comb.";
inline constexpr std::string_view phaserStages =
    "How many stages the phaser chains: more stages, more notches and a stronger sweep.";
// At 120 beats per minute 1/4 is a sweep every 500 ms, the same as 2 Hz in Free.
inline constexpr std::string_view phaserRate =
    "The sweep's speed as a note value locked to the song (1/4 sweeps once per beat), or Free for Phaser Hz.";
// The lowest setting, 0.02 Hz, takes 50 seconds for one sweep.
inline constexpr std::string_view phaserHz = "The sweep's speed in Hz while Phaser Rate is Free.";
// Three octaves are a factor of 8, so a centre of 1000 Hz moves between 125 and 8000 Hz. A flanger
// delay of 2 ms moves between 0.5 and 8 ms.
inline constexpr std::string_view phaserDepth = "How far the sweep goes: at 100 % the phaser moves three "
                                                "octaves either way, the flanger's delay up to four "
                                                "times longer or shorter.";
inline constexpr std::string_view phaserFeedback = "Feeds the output back in: more makes the notches sharper "
                                                   "and the sweep ring; below 0 it sounds hollower.";
inline constexpr std::string_view phaserCentre = "The frequency the phaser's notches sweep around.";
// A 2 ms delay mixed equally with the sound cuts at 250 Hz and then every 500 Hz; a shorter delay
// moves the notches up and further apart.
inline constexpr std::string_view phaserDelay = "The flanger's delay that the sweep moves around: short for "
                                                "a high, bright sweep, longer for a deeper one.";
inline constexpr std::string_view phaserSpread = "Moves the sweeps of the left and right channel apart for "
                                                 "width; at 100 % they move in opposite directions.";
// Notches come from the shifted sound cancelling the direct one, which is complete only when both
// are equally strong. That is why the control starts at 50 % and not at 100 %.
inline constexpr std::string_view phaserMix = "50 % makes the deepest notches.";

// --- Gate ---
inline constexpr std::string_view gateOn =
    "Switches the gate on: it silences the tail and noise between hits.";
inline constexpr std::string_view gateKey = "What the gate listens to: the Clean kick (before the "
                                            "distortion; it closes on the tail's real decay) or the "
                                            "distorted sound Itself.";
inline constexpr std::string_view gateThreshold =
    "The level above which the gate opens. Set it just below the quietest hit.";
// With the defaults the gate opens above -40 dB and, at 6 dB of hysteresis, starts to close only
// below -46 dB.
inline constexpr std::string_view gateHysteresis = "How far the level must fall below the threshold before "
                                                   "the gate closes, so it does not chatter on a fading "
                                                   "tail.";
inline constexpr std::string_view gateAttack =
    "How fast the gate opens. Short keeps the punch of the hit; longer softens it.";
inline constexpr std::string_view gateHold =
    "How long the gate stays open after the level has fallen, before it starts to close.";
inline constexpr std::string_view gateRelease =
    "How fast the gate closes. Short cuts the tail hard; longer lets it fade.";
// The minimum is -80 dB, which alone would leave 0.0001 of the amplitude. The table marks it as
// minus infinity, and this text depends on that mark.
inline constexpr std::string_view gateRange =
    "How far the closed gate turns the sound down. At the minimum it is silent.";

// --- Limiter ---
inline constexpr std::string_view limiterOn =
    "Switches the limiter on: it catches every peak, so the output never goes over the Ceiling.";
// The default of -0.3 dB is about 0.966 of full scale.
inline constexpr std::string_view ceiling =
    "The highest level the output may reach. A little below 0 dB leaves room for conversion to mp3.";
// A sine at a quarter of the sample rate can be sampled at 0.707 each time although it reaches 1
// in between, 3 dB that a look at the samples alone would miss.
inline constexpr std::string_view truePeak =
    "Also catches the peaks that form between samples when the sound is converted, so the file never clips.";
inline constexpr std::string_view autoRelease = "Lets the limiter choose its release: fast after a lone "
                                                "peak, slow while it keeps holding back, so it pumps "
                                                "less.";
// Auto Release starts on, so this control matters only after that switch is turned off.
inline constexpr std::string_view limiterRelease = "How fast the limiter lets go after a peak while Auto "
                                                   "Release is off. Short is louder but can distort the "
                                                   "lows.";

} // namespace qov::varlok::paramHelp
