// The effect's 51 factory presets, in browser order.
//
// Every preset keeps Disto 1 on and leaves the Pre EQ, Mix, Delta, the limiter, the gate's key, attack,
// hysteresis and range, LFO 2, and the stereo mode, auto gain and trim of both stages at their defaults;
// every macro rests at 0 %. Macro 1 is always "Drive" on disto1_drive, and each macro moves something that is
// switched on, so turning it is always heard.

#include "kit/dsp/Lfo.h"
#include "kit/dsp/ModulationParams.h"
#include "varlok/chain/ChainParams.h"
#include "varlok/chain/stages/HitSettings.h"
#include "varlok/effect/EffectParams.h"
#include "varlok/effect/EffectPresets.h"

namespace qov::varlok {
namespace {

using B = EffectPresetBuilder;

/// The library curves by name, numbered as the curve choices count them.
enum Curve : int {
    // Counting starts at 0, so SoftKnee is 0, GabberWall is 11 and BrokenLadder is 40. The presets
    // pass these positions on as the curve choice, so inserting, removing or reordering a name
    // shifts the later ones and silently gives presets another curve.
    SoftKnee,
    WarmRound,
    Arc,
    SineTop,
    Diode,
    LateKnee,
    SmoothWall,
    Crunch,
    FuzzWall,
    Brick,
    Rail,
    GabberWall,
    FoldOnce,
    FoldTwice,
    FoldDeep,
    SineFold,
    SineFoldDeep,
    Bounce,
    Cheb3,
    Cheb5,
    WrapSaw,
    WrapTight,
    HalfRect,
    FullRect,
    RectSoft,
    SoftHalf,
    OctaveUp,
    Lopsided,
    TubeLean,
    Crossover,
    HalfFold,
    OneBit,
    BitCrush3,
    BitCrush4,
    BitCrush6,
    BitCrush8,
    Stair5,
    Stair12,
    MuCrush,
    Teeth,
    BrokenLadder,
};

// Notes as note numbers (33 = A1).
constexpr int NoteE1 = 28;
// One step is one semitone, counted from the same base as A1 = 33: E1 is 28, F1 29, F sharp 1 30.
// In equal temperament with A at 440 Hz, F1 is about 43.7 Hz and G1 about 49 Hz.
constexpr int NoteF1 = 29;
constexpr int NoteFSharp1 = 30;
constexpr int NoteG1 = 31;
constexpr int NoteASharp1 = 34;
// An octave adds 12: E1 at 28 gives E2 at 40, and 45 plus 12 gives A3 at 57, which is 220 Hz.
constexpr int NoteE2 = 40;
constexpr int NoteA2 = 45;
constexpr int NoteA3 = 57;

// Note-value choices of the LFO, phaser and tail gate rates.
constexpr int RateBar = 1;           // "1/1"
// These are positions in a choice list, not lengths, so a larger number here means a shorter note.
// Halving a plain value moves three places (4, 7, 10, 13, 16), and the dotted eighth sits one
// above the plain eighth, 11 against 10.
constexpr int RateHalf = 4;          // "1/2"
constexpr int RateQuarter = 7;       // "1/4"
constexpr int RateEighth = 10;       // "1/8"
constexpr int RateDottedEighth = 11; // "1/8."
constexpr int RateSixteenth = 13;    // "1/16"
constexpr int RateThirtySecond = 16; // "1/32"

// The modulation's own parameters in the effect's table.
constexpr kit::ParamId ModLfo1Rate = effectFirstModParam + kit::Lfo1Rate;
// The kit numbers its modulation parameters from zero, so the first id after the chain's is added
// to reach the effect's table. Without the offset the value would land on one of the chain's
// parameters.
constexpr kit::ParamId ModLfo1Shape = effectFirstModParam + kit::Lfo1Shape;
constexpr kit::ParamId ModLfo1Retrigger = effectFirstModParam + kit::Lfo1Retrigger;
constexpr kit::ParamId ModEnvAttack = effectFirstModParam + kit::EnvAttack;
constexpr kit::ParamId ModEnvRelease = effectFirstModParam + kit::EnvRelease;

// Choice parameters go through the builder as plain numbers, so the wave's enumerator is turned
// into its numeric value here, in one place.
constexpr double wave(kit::LfoWave shape) {
    return static_cast<double>(shape);
}

constexpr BassBoostShape Peak = BassBoostPeak;
constexpr BassBoostShape Shelf = BassBoostShelf;

// The switch, the frequency and the slope are written together, so a preset can't set a cutoff and
// forget to turn the filter on. As a free function it can't sit inside a member chain, which is
// why presets break their chain into statements around it.
B& lowCut(B& b, double hz, EqSlope slope) {
    return b.set(EqLowCutOn, 1).set(EqLowCutHz, hz).set(EqLowCutSlope, slope);
}
// Same pattern as lowCut(). A macro aimed at EqHighCutHz relies on the switch being turned on
// here; otherwise it would move the cutoff of a filter that is off.
B& highCut(B& b, double hz, EqSlope slope) {
    return b.set(EqHighCutOn, 1).set(EqHighCutHz, hz).set(EqHighCutSlope, slope);
}
/// Oversampling 2x while playing, 8x while the host renders: for the hardest drives.
B& heavyOversampling(B& b) {
    // The values are choice positions, not factors: 1 stands for 2x and 3 for 8x. Hard clipping
    // and folding make harmonics above half the sample rate, which would fold back as unrelated
    // tones; a higher inner rate leaves them room to be filtered out.
    return b.set(Oversampling, 1).set(RenderOversampling, 3);
}
/// The tail gate cuts each kick after a note value of the song.
B& tailGate(B& b, int rateChoice, double releaseMs) {
    // The gate's length follows the tempo while its release is a fixed time, so the two have to
    // fit together. At 150 bpm a beat lasts 400 ms, an eighth 200 ms and a sixteenth 100 ms.
    return b.set(TailOn, 1).set(TailRate, rateChoice).set(TailRelease, releaseMs);
}
// A preset with a "Pitch" macro on DropPitch needs the drop switched on, either through this
// helper or by setting DropOn itself as followTheKey() and reverseSwell() do.
B& dropOn(B& b, double pitch, double timeMs, double curvePercent) {
    return b.set(DropOn, 1).set(DropPitch, pitch).set(DropTime, timeMs).set(DropCurve, curvePercent);
}
// The frequency is where the clean low end stops. Raising it through a "Sub" macro leaves more of
// the kick's bottom undistorted.
B& cleanSub(B& b, double hz) {
    return b.set(CleanSubOn, 1).set(CleanSubHz, hz);
}
// This only sets up the LFO. Nothing moves until the preset also calls route() with Lfo1 as the
// source. With retrigger true a kick restarts the wave; with false it runs with the song.
B& lfo1(B& b, int rateChoice, kit::LfoWave shape, bool retrigger) {
    return b.set(ModLfo1Rate, rateChoice)
        .set(ModLfo1Shape, wave(shape))
        .set(ModLfo1Retrigger, retrigger ? 1 : 0);
}

// --- Hardtekk: punchy and bouncy, 150 to 160 bpm
// --------------------------------------------------------------

B& tekkPunch(B& b) {
    // stage() counts from 0 while the parameter names count from 1, so stage(0, 18, ...) belongs
    // to Disto1Drive and stage(1, ...) to Disto2Drive. eqBand() is shifted the same way: eqBand(1,
    // ...) is the band behind EqBand2Gain.
    b.stage(0, 18, Crunch, SmoothWall, 0, 0)
        .boost(55, 3, 1.2, Peak)
        .set(EqBand2On, 1)
        .set(EqBand2Shape, EqBell)
        .set(EqBand2Hz, 1200)
        .set(EqBand2Gain, 2.5)
        .set(EqBand2Q, 1)
        .click(3500, -20, 2, 0)
        .set(EqLowCutOn, 1)
        .set(EqLowCutHz, 28)
        .set(EqLowCutSlope, 1);
    // The number beside a parameter is the value it reaches with the macro fully up, not an amount
    // added. Drive goes from 18 to 30, and Grit takes the morph from 0 to 100, from the Crunch
    // curve to SmoothWall.
    return b.macro(1, "Drive", {{Disto1Drive, 30}})
        .macro(2, "Grit", {{Disto1Morph, 100}})
        .macroBody(3, 8)
        .macroPunch(4, -8)
        .macroAir(5, 6);
}

// At 150 bpm the eighth-note gate closes after 200 ms, half a beat, which leaves room for the
// offbeat. With the Tail macro fully up the release is 120 ms, so the kick is gone by about 320
// ms, still before the next beat at 400 ms.
B& offbeatRubber(B& b) {
    b.stage(0, 16, Diode, Bounce, 20, 0).stage(1, 8, TubeLean, WarmRound, 0, 0).boost(52, 4, 1.4, Peak);
    tailGate(b, RateEighth, 30);
    lowCut(b, 30, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 28}})
        .macro(2, "Bounce", {{Disto1Morph, 80}})
        .macroBody(3, 10)
        .macro(4, "Tail", {{TailRelease, 120}});
}

// Grit moves DistoBand2Drive from -2 to 8, so it depends on the band split that bands() sets up.
// Scoop takes the 900 Hz bell from a boost of 3 through flat to a cut of 6.
B& raveHammer(B& b) {
    b.stage(0, 20, Brick, FuzzWall, 0, 0)
        .bands(180, 2500, 2, -2, 0, 0)
        .boost(58, 5, 1.1, Peak)
        .eqBand(1, EqBell, 900, 3, 1.2)
        .eqBand(3, EqHighShelf, 7000, 2, 0.707);
    lowCut(b, 30, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 32}})
        .macro(2, "Grit", {{DistoBand2Drive, 8}})
        .macroBody(3, 10)
        .macro(4, "Scoop", {{EqBand2Gain, -6}})
        .macroAir(5, 7);
}

// macroPunch() is paired with click(): here the click's -22 is carried to -10. A preset that drops
// its click() call should drop this macro too, or the macro would have no click setting to start
// from.
B& tekkSnap(B& b) {
    dropOn(b, 10, 22, 70);
    b.stage(0, 17, SineTop, Brick, 15, 0).click(4500, -22, 1.5, 20).boost(60, 3, 1.3, Peak);
    lowCut(b, 32, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 29}})
        .macro(2, "Pitch", {{DropPitch, 18}})
        .macroPunch(3, -10)
        .macroBody(4, 8);
}

// The Steel macro moves two parameters of the second stage at once, drive from 9 to 18 and morph
// from 25 to 80, so the fold comes in as the stage gets louder. There is no bass boost here, so
// the low end is handled by the clean sub and its macro.
B& steelToe(B& b) {
    b.stage(0, 19, Crunch, Rail, 0, 0).stage(1, 9, Cheb3, FoldOnce, 25, 0);
    cleanSub(b, 75);
    b.eqBand(1, EqBell, 1800, 3, 1.5).eqBand(3, EqHighShelf, 5500, 1.5, 0.707);
    lowCut(b, 30, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 31}})
        .macro(2, "Steel", {{Disto2Drive, 18}, {Disto2Morph, 80}})
        .macro(3, "Sub", {{CleanSubHz, 110}})
        .macroAir(4, 6);
}

// At 150 bpm a dotted eighth lasts 300 ms of a 400 ms beat, so the gate leaves a gap of about 100
// ms before the next kick. The 40 ms release fits inside it.
B& bounceCastle(B& b) {
    b.stage(0, 14, WarmRound, Bounce, 35, 0).boost(50, 6, 0.9, Peak);
    cleanSub(b, 65);
    tailGate(b, RateDottedEighth, 40);
    lowCut(b, 28, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 26}})
        .macro(2, "Bounce", {{Disto1Morph, 100}})
        .macro(3, "Sub", {{CleanSubHz, 100}})
        .macroBody(4, 12);
}

// A sixteenth is 100 ms at 150 bpm and about 94 ms at 160, so the 15 ms release lets the kick
// close almost at once. The Tail macro stretches that to 80 ms, which still ends before the next
// eighth.
B& tightSixteenth(B& b) {
    b.stage(0, 18, LateKnee, Brick, 10, 0).click(3000, -18, 1, 10);
    tailGate(b, RateSixteenth, 15);
    b.boost(62, 4, 1.5, Peak);
    lowCut(b, 35, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 30}})
        .macro(2, "Tail", {{TailRelease, 80}})
        .macroPunch(3, -8)
        .macroBody(4, 9)
        .macro(5, "Grit", {{Disto1Morph, 70}});
}

// The LFO and the Crunch macro both act on Disto1Morph: the sine sways it around the resting 30,
// and the macro moves the same parameter towards 100. Retrigger is on, so the sway starts afresh
// with a kick.
B& funfairThump(B& b) {
    b.stage(0, 15, WarmRound, Crunch, 30, 0).boost(50, 5, 1, Peak).eqBand(1, EqBell, 2500, 2, 0.8);
    lowCut(b, 28, EqSlope24Db);
    return b.set(ModLfo1Rate, RateQuarter)
        .set(ModLfo1Shape, wave(kit::LfoWave::Sine))
        .set(ModLfo1Retrigger, 1)
        .route(kit::ModSource::Lfo1, Disto1Morph, 0.2)
        .macro(1, "Drive", {{Disto1Drive, 27}})
        .macro(2, "Crunch", {{Disto1Morph, 100}})
        .macroBody(3, 10)
        .macroAir(4, 6);
}

// The second stage rests on BitCrush8 with morph 0, and Crush takes it fully to BitCrush6 while
// raising its drive from 5 to 12. Wall does the same for the first stage's morph, so the two
// macros stay independent.
B& neonStomp(B& b) {
    b.stage(0, 21, Arc, FuzzWall, 0, 0)
        .stage(1, 5, BitCrush8, BitCrush6, 0, 0)
        .bands(160, 3000, 0, 3, 0, 0)
        .boost(56, 4, 1.2, Peak)
        .set(MonoOn, 1)
        .set(MonoHz, 140);
    lowCut(b, 30, EqSlope24Db);
    b.eqBand(3, EqHighShelf, 8000, 2, 0.707);
    return b.macro(1, "Drive", {{Disto1Drive, 33}})
        .macro(2, "Crush", {{Disto2Morph, 100}, {Disto2Drive, 12}})
        .macroBody(3, 9)
        .macro(4, "Wall", {{Disto1Morph, 100}})
        .macroAir(5, 7);
}

// --- Hardcore and uptempo: loud walls, heavy distortion ---------------------------------------------------

B& wallOfDoom(B& b) {
    // Both curves of the first stage are GabberWall, so its morph has nothing to change and no
    // macro points at it. The morphing is left to the second stage, where Fold moves from
    // FoldTwice to FoldDeep. Give the first stage two different curves before adding a macro on
    // Disto1Morph.
    b.stage(0, 30, GabberWall, GabberWall, 0, 0)
        .stage(1, 12, FoldTwice, FoldDeep, 0, 0)
        .boost(50, 8, 1.2, Peak)
        .set(CleanSubOn, 1)
        .set(CleanSubHz, 70)
        .eqBand(1, EqBell, 500, -4, 1);
    lowCut(b, 30, EqSlope24Db);
    // The same two values as heavyOversampling(). The four presets that raise oversampling are the
    // ones whose first stage starts at a drive of 30 or more; a new preset in that range belongs
    // with them.
    b.set(Oversampling, 1).set(RenderOversampling, 3);
    return b.macro(1, "Drive", {{Disto1Drive, 42}})
        .macro(2, "Fold", {{Disto2Drive, 24}, {Disto2Morph, 100}})
        .macroBody(3, 14)
        .macro(4, "Sub", {{CleanSubHz, 110}})
        .macroAir(5, 6);
}

// The cut at 700 Hz is already -3 at rest and Scoop deepens it to -9, so this macro starts from a
// scooped sound instead of turning a boost into a cut as in raveHammer().
B& concreteCore(B& b) {
    b.stage(0, 28, FuzzWall, GabberWall, 20, 0).stage(1, 10, Brick, FoldOnce, 0, 0).boost(48, 7, 1.1, Peak);
    cleanSub(b, 80);
    b.eqBand(1, EqBell, 700, -3, 0.9).eqBand(3, EqHighShelf, 6500, -1.5, 0.707);
    lowCut(b, 30, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 40}})
        .macro(2, "Wall", {{Disto1Morph, 100}})
        .macro(3, "Fold", {{Disto2Morph, 100}})
        .macroBody(4, 12)
        .macro(5, "Scoop", {{EqBand2Gain, -9}});
}

// Heat raises the second stage's bias from 5 to 20 along with its drive. Bias shifts the wave off
// centre before the curve, so its two halves are shaped differently and even harmonics grow.
B& uptempoFurnace(B& b) {
    dropOn(b, 14, 18, 75);
    b.stage(0, 32, Rail, FuzzWall, 0, 0).stage(1, 14, TubeLean, Lopsided, 30, 5).boost(52, 6, 1.3, Peak);
    cleanSub(b, 90);
    b.gate(-40, 15, 90, GateKeyClean);
    lowCut(b, 35, EqSlope48Db);
    heavyOversampling(b);
    return b.macro(1, "Drive", {{Disto1Drive, 44}})
        .macro(2, "Heat", {{Disto2Drive, 22}, {Disto2Bias, 20}})
        .macro(3, "Pitch", {{DropPitch, 22}})
        .macroBody(4, 11)
        .macro(5, "Tail", {{GateRelease, 220}});
}

// The gate follows the song: at 200 bpm an eighth is 150 ms of a 300 ms beat. With Tail fully up
// the release is 90 ms, so the kick ends near 240 ms and still clears the next one.
B& frenchcoreFist(B& b) {
    b.stage(0, 27, Crunch, GabberWall, 25, 0).stage(1, 12, FoldOnce, SineFold, 0, 0).click(2500, -16, 3, 30);
    tailGate(b, RateEighth, 25);
    b.boost(54, 6, 1.0, Peak);
    cleanSub(b, 85);
    lowCut(b, 30, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 38}})
        .macro(2, "Fold", {{Disto2Drive, 22}, {Disto2Morph, 100}})
        .macroPunch(3, -6)
        .macroBody(4, 12)
        .macro(5, "Tail", {{TailRelease, 90}})
        .macro(6, "Sub", {{CleanSubHz, 120}});
}

// The high cut at 12 kHz trims the fizz of two hard stages. Air opens it to 18 kHz, so it works by
// moving the filter's cutoff and not by adding a shelf.
B& terrorEngine(B& b) {
    b.stage(0, 34, GabberWall, Rail, 0, 0).stage(1, 16, FoldDeep, Rail, 20, 0).boost(45, 6, 1.4, Peak);
    cleanSub(b, 70);
    lowCut(b, 35, EqSlope24Db);
    highCut(b, 12000, EqSlope24Db);
    b.eqBand(1, EqBell, 3200, 3, 1.4);
    heavyOversampling(b);
    return b.macro(1, "Drive", {{Disto1Drive, 46}})
        .macro(2, "Fold", {{Disto2Morph, 100}})
        .macroBody(3, 12)
        .macro(4, "Air", {{EqHighCutHz, 18000}});
}

B& ironLung(B& b) {
    b.stage(0, 26, SmoothWall, FoldOnce, 20, 0).bands(200, 2500, -2, 4, 0, 0).boost(50, 6, 1.0, Peak);
    cleanSub(b, 75);
    lowCut(b, 30, EqSlope24Db);
    b.eqBand(3, EqHighShelf, 5000, -2, 0.707);
    // A slow breath over each bar.
    lfo1(b, RateBar, kit::LfoWave::Sine, false);
    // Route depth is a fraction, while the macro gives an end value in the parameter's own units.
    // Both aim at Disto1Morph: the LFO sways it by 0.25 and Fold moves it from 20 to 70, which
    // leaves headroom below 100 for the sway.
    return b.route(kit::ModSource::Lfo1, Disto1Morph, 0.25)
        .macro(1, "Drive", {{Disto1Drive, 36}})
        .macro(2, "Fold", {{Disto1Morph, 70}})
        .macroBody(3, 11)
        .macro(4, "Grit", {{DistoBand2Drive, 10}})
        .macroAir(5, 4);
}

// A low shelf lifts everything below its corner and has no lower edge of its own, unlike the peak
// used by most of the louder presets. The steep low cut at 28 Hz gives the lift a floor, so it
// doesn't feed rumble into the drive.
B& pressureHull(B& b) {
    b.stage(0, 29, Diode, GabberWall, 40, 0).stage(1, 8, SoftKnee, SmoothWall, 0, 0).boost(44, 5, 0.8, Shelf);
    cleanSub(b, 60);
    b.set(MonoOn, 1).set(MonoHz, 160);
    lowCut(b, 28, EqSlope48Db);
    return b.macro(1, "Drive", {{Disto1Drive, 40}})
        .macro(2, "Wall", {{Disto2Drive, 18}})
        .macroBody(3, 10)
        .macro(4, "Sub", {{CleanSubHz, 100}})
        .macro(5, "Pressure", {{Disto1Morph, 100}});
}

// The curves reduce the signal to very few levels, which also brings up quiet noise between kicks.
// The gate closes those gaps, and the Tail macro lets it close more slowly, from 120 up to 300.
B& overloadCore(B& b) {
    b.stage(0, 33, Rail, OneBit, 15, 0).stage(1, 18, MuCrush, BitCrush4, 0, 0).boost(55, 7, 1.2, Peak);
    cleanSub(b, 95);
    b.gate(-42, 20, 120, GateKeyClean);
    lowCut(b, 32, EqSlope24Db);
    b.eqBand(3, EqHighShelf, 9000, -3, 0.707);
    heavyOversampling(b);
    return b.macro(1, "Drive", {{Disto1Drive, 45}})
        .macro(2, "Crush", {{Disto2Morph, 100}})
        .macroBody(3, 13)
        .macro(4, "Tail", {{GateRelease, 300}})
        .macroAir(5, 3);
}

// The deepest and longest pitch drop in the bank, 20 over 45 ms, which gives the kick its falling
// start. Pitch raises the depth to 30 but leaves the time alone, so the drop gets steeper, not
// longer.
B& crater(B& b) {
    dropOn(b, 20, 45, 55);
    b.stage(0, 25, Arc, GabberWall, 45, 0).boost(42, 8, 0.9, Peak);
    cleanSub(b, 55);
    b.eqBand(1, EqBell, 350, -5, 0.8).eqBand(2, EqBell, 2500, 3, 1.2).eqBand(3, EqHighShelf, 7000, 1, 0.707);
    lowCut(b, 25, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 37}})
        .macro(2, "Pitch", {{DropPitch, 30}})
        .macroBody(3, 14)
        .macro(4, "Scoop", {{EqBand2Gain, -11}})
        .macro(5, "Sub", {{CleanSubHz, 90}});
}

// --- Gabber: the classic square-ish kick -------------------------------------------------------------------

B& classicGabber(B& b) {
    // GabberWall into Brick, both named as hard limits, gives the flat-topped wave of this group.
    // Scoop turns the 1 kHz bell from +3 to -6, passing through flat, so the preset goes from
    // mid-forward to hollow with one control.
    b.stage(0, 24, GabberWall, Brick, 0, 0)
        .boost(52, 6, 1.2, Peak)
        .eqBand(1, EqBell, 1000, 3, 1.0)
        .eqBand(2, EqBell, 3500, 2, 1.5)
        .eqBand(3, EqHighShelf, 8000, -2, 0.707);
    lowCut(b, 30, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 36}})
        .macro(2, "Wall", {{Disto1Morph, 100}})
        .macroBody(3, 10)
        .macro(4, "Scoop", {{EqBand2Gain, -6}})
        .macroAir(5, 4);
}

// Heat works on the second stage's drive, 10 to 20, and leaves its curves alone, while Wall morphs
// the first stage from 30 to 100. Keep the two on separate stages so that one doesn't hide the
// other.
B& tubeGabber(B& b) {
    b.stage(0, 22, TubeLean, GabberWall, 30, 0)
        .stage(1, 10, WarmRound, SoftKnee, 0, 0)
        .boost(50, 5, 1.0, Peak)
        .eqBand(1, EqBell, 800, 2.5, 0.9);
    lowCut(b, 30, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 34}})
        .macro(2, "Wall", {{Disto1Morph, 100}})
        .macro(3, "Heat", {{Disto2Drive, 20}})
        .macroBody(4, 10)
        .macro(5, "Scoop", {{EqBand2Gain, -6}});
}

// A quarter-note gate lasts a whole beat, so with a kick on every beat the next one arrives as the
// gate closes. Tail raises the release from 50 to 200 ms, which is heard when kicks are further
// apart.
B& hakkenFloor(B& b) {
    b.stage(0, 26, GabberWall, FuzzWall, 10, 0).stage(1, 8, Brick, Rail, 0, 0);
    tailGate(b, RateQuarter, 50);
    b.boost(55, 6, 1.1, Peak).eqBand(1, EqBell, 1200, 3, 1.3);
    lowCut(b, 32, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 38}})
        .macro(2, "Wall", {{Disto2Drive, 18}})
        .macroBody(3, 11)
        .macro(4, "Tail", {{TailRelease, 200}})
        .macro(5, "Scoop", {{EqBand2Gain, -5}});
}

B& mainstreamBoom(B& b) {
    b.stage(0, 21, SineTop, GabberWall, 10, 0).click(3800, -20, 2, 10).boost(48, 7, 1.0, Peak);
    cleanSub(b, 70);
    b.eqBand(1, EqBell, 600, -3, 0.8).eqBand(3, EqHighShelf, 6000, 2, 0.707);
    lowCut(b, 28, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 33}})
        .macroPunch(2, -10)
        .macroBody(3, 13)
        .macro(4, "Sub", {{CleanSubHz, 110}})
        .macroAir(5, 6);
}

// This preset sets all four EQ bands, so there is no spare one for an added tone. The scoop rests
// at -7 around 550 Hz with a wide Q of 0.7, and the macro doubles it to -14.
B& scooped909(B& b) {
    b.stage(0, 23, Brick, GabberWall, 20, 0)
        .boost(56, 5, 1.3, Peak)
        .eqBand(0, EqLowShelf, 90, 2, 0.707)
        .eqBand(1, EqBell, 550, -7, 0.7)
        .eqBand(2, EqBell, 2200, 3, 1.4)
        .eqBand(3, EqHighShelf, 7500, 2, 0.707);
    lowCut(b, 30, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 35}})
        .macro(2, "Scoop", {{EqBand2Gain, -14}})
        .macroBody(3, 10)
        .macro(4, "Wall", {{Disto1Morph, 100}})
        .macroAir(5, 6);
}

// The high cut at 9 kHz gives the duller top of an older recording. Air raises the cutoff to 16
// kHz, which brings the harmonics of the fuzz back in.
B& earlyRaveGabber(B& b) {
    b.stage(0, 20, Diode, FuzzWall, 25, 0).boost(58, 4, 1.1, Peak);
    highCut(b, 9000, EqSlope12Db);
    b.eqBand(1, EqBell, 1500, 4, 1.0);
    lowCut(b, 35, EqSlope12Db);
    return b.macro(1, "Drive", {{Disto1Drive, 32}})
        .macro(2, "Fuzz", {{Disto1Morph, 100}})
        .macroBody(3, 9)
        .macro(4, "Air", {{EqHighCutHz, 16000}});
}

// The phaser's second argument is its depth: 60 here, raised to 95 by Sweep. The phaser must stay
// on for that macro to be heard.
B& hooverStomp(B& b) {
    b.stage(0, 24, GabberWall, SineFold, 15, 0)
        .boost(52, 5, 1.2, Peak)
        .phaser(RateEighth, 60, 40, 900, 45, 8)
        .eqBand(1, EqBell, 1000, 2, 1.0);
    lowCut(b, 30, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 36}})
        .macro(2, "Sweep", {{PhaserDepth, 95}})
        .macroBody(3, 10)
        .macro(4, "Fold", {{Disto1Morph, 80}});
}

// The second stage is a light one at drive 7, and Wall lifts it to 16 while the first stage keeps
// its own setting. Tail stretches the gate's release from 180 to 400, so late in its travel a tail
// can reach into the next kick at fast tempos.
B& stadiumGabber(B& b) {
    b.stage(0, 25, GabberWall, SmoothWall, 0, 0)
        .stage(1, 7, SoftKnee, Crunch, 20, 0)
        .boost(50, 7, 1.0, Peak)
        .gate(-44, 35, 180, GateKeyClean)
        .eqBand(1, EqBell, 2800, 3, 1.2)
        .eqBand(3, EqHighShelf, 9000, 3, 0.707);
    lowCut(b, 30, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 37}})
        .macro(2, "Wall", {{Disto2Drive, 16}})
        .macroBody(3, 12)
        .macro(4, "Tail", {{GateRelease, 400}})
        .macroAir(5, 7);
}

B& distortedHeart(B& b) {
    b.stage(0, 22, GabberWall, Bounce, 25, 0).boost(54, 6, 1.1, Peak).eqBand(1, EqBell, 1100, 3, 1.1);
    lowCut(b, 30, EqSlope24Db);
    // A heartbeat: each kick starts a triangle that rises and falls over two beats.
    lfo1(b, RateHalf, kit::LfoWave::Triangle, true);
    // The morph rests at 25, inside the range, so the triangle can move it without sitting at the
    // GabberWall end. Bounce stops at 75 and leaves room above in the same way.
    return b.route(kit::ModSource::Lfo1, Disto1Morph, 0.25)
        .macro(1, "Drive", {{Disto1Drive, 34}})
        .macro(2, "Bounce", {{Disto1Morph, 75}})
        .macroBody(3, 11)
        .macro(4, "Scoop", {{EqBand2Gain, -5}});
}

// --- Hardstyle: pitched, tonal tails and a gate ------------------------------------------------------------

B& tonalTailF(B& b) {
    // The feedback loop is tuned to F1, about 43.7 Hz, and the boost sits at 44 Hz, so the tail
    // and the bass lift share one pitch. Change the note and the boost frequency together.
    dropOn(b, 12, 35, 50);
    b.stage(0, 20, SmoothWall, GabberWall, 10, 0)
        .feedback(NoteF1, 65, 6, 6000, 50, 10)
        .boost(44, 4, 1.0, Peak)
        .gate(-46, 60, 240, GateKeyClean);
    lowCut(b, 28, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 31}})
        .macro(2, "Tail", {{FeedbackAmount, 88}})
        .macro(3, "Pitch", {{DropPitch, 19}})
        .macroBody(4, 9)
        .macro(5, "Screech", {{FeedbackDrive, 16}});
}

// Screech raises the loop's drive from 14 to 24 and its damping frequency from 12 to 18 kHz, so
// more of the new harmonics survive each pass. Tail raises the amount fed back, from 72 to 92,
// which makes the note ring longer.
B& screechKick(B& b) {
    dropOn(b, 16, 25, 65);
    b.stage(0, 24, Crunch, FuzzWall, 20, 0)
        .feedback(NoteG1, 72, 14, 12000, 55, 40)
        .boost(48, 3, 1.2, Peak)
        .gate(-44, 45, 200, GateKeyClean);
    lowCut(b, 32, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 35}})
        .macro(2, "Screech", {{FeedbackDrive, 24}, {FeedbackDamping, 18000}})
        .macro(3, "Tail", {{FeedbackAmount, 92}})
        .macro(4, "Pitch", {{DropPitch, 26}})
        .macroBody(5, 8);
}

// The tone comes from a comb tuned to A sharp 1 instead of the feedback loop. This is the one
// Hardstyle preset that sets no gate, so the comb's resonance decides how long the tail lasts.
// Tail therefore moves resonance from 70 to 88 together with mix.
B& euphoricPunch(B& b) {
    dropOn(b, 9, 40, 45);
    b.stage(0, 16, WarmRound, SmoothWall, 20, 0)
        .click(5000, -24, 2, 25)
        .comb(NoteASharp1, 70, 30, false)
        .boost(46, 4, 1.0, Peak);
    lowCut(b, 28, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 27}})
        .macroPunch(2, -12)
        .macro(3, "Tail", {{CombMix, 60}, {CombResonance, 88}})
        .macro(4, "Pitch", {{DropPitch, 15}})
        .macroBody(5, 9);
}

// There is no bass boost, so the low end rests on the clean sub at 65 Hz and its macro takes the
// place of macroBody(). E1 is about 41 Hz, which puts the loop's fundamental below that split.
B& rawPitch(B& b) {
    dropOn(b, 18, 28, 70);
    b.stage(0, 26, FuzzWall, Rail, 15, 0)
        .stage(1, 11, FoldOnce, FoldTwice, 30, 0)
        .feedback(NoteE1, 70, 10, 9000, 60, -10);
    cleanSub(b, 65);
    b.gate(-42, 40, 160, GateKeyClean);
    lowCut(b, 30, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 38}})
        .macro(2, "Fold", {{Disto2Drive, 20}, {Disto2Morph, 100}})
        .macro(3, "Tail", {{FeedbackAmount, 90}})
        .macro(4, "Pitch", {{DropPitch, 28}})
        .macro(5, "Sub", {{CleanSubHz, 95}});
}

// F sharp 1 is about 46.2 Hz, matching the boost at 46 Hz. The morph rests at 25, mostly on
// Lopsided, and Saw carries it all the way to WrapSaw.
B& sawTail(B& b) {
    dropOn(b, 11, 32, 55);
    b.stage(0, 21, Lopsided, WrapSaw, 25, 0)
        .feedback(NoteFSharp1, 60, 9, 7000, 50, 30)
        .boost(46, 4, 1.1, Peak)
        .gate(-45, 55, 260, GateKeyClean);
    lowCut(b, 28, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 32}})
        .macro(2, "Saw", {{Disto1Morph, 100}})
        .macro(3, "Tail", {{FeedbackAmount, 85}})
        .macro(4, "Pitch", {{DropPitch, 18}})
        .macroBody(5, 9);
}

// Resonance and mix have separate macros here: Tail takes resonance from 82 to 95 and Hollow takes
// mix from 45 to 75. The comb rings longer with the first and gets louder with the second.
B& hollowComb(B& b) {
    dropOn(b, 10, 35, 50);
    b.stage(0, 18, SineTop, Cheb3, 15, 0)
        .comb(NoteG1, 82, 45, true)
        .boost(46, 5, 1.0, Peak)
        .gate(-46, 50, 220, GateKeyClean);
    lowCut(b, 28, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 29}})
        .macro(2, "Tail", {{CombResonance, 95}})
        .macro(3, "Hollow", {{CombMix, 75}})
        .macro(4, "Pitch", {{DropPitch, 17}})
        .macroBody(5, 10);
}

// Hits come from notes, and the feedback loop follows the played key with no transposition. The
// ring and the comb get the same follow settings although this function doesn't switch them on, so
// turning either on later finds it already tracking the key. A new tuned stage would need its
// follow setting here too.
B& followTheKey(B& b) {
    b.set(HitSource, HitSettings::Notes)
        .set(HitSensitivity, 50)
        .set(DropOn, 1)
        .set(DropPitch, 12)
        .set(DropTime, 40)
        .set(DropCurve, 60)
        .stage(0, 22, SmoothWall, FuzzWall, 0, 0)
        .feedback(NoteF1, 60, 8, 8000, 45, 0)
        .set(FeedbackFollow, 1)
        .set(FeedbackTranspose, 0)
        .set(RingFollow, 1)
        .set(RingTranspose, 0)
        .set(CombFollow, 1)
        .set(CombTranspose, 0)
        .boost(46, 4, 1, Peak)
        .gate(-45, 40, 200, GateKeyClean);
    lowCut(b, 28, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 32}})
        .macro(2, "Tail", {{FeedbackAmount, 85}})
        .macro(3, "Screech", {{FeedbackDrive, 18}, {FeedbackDamping, 14000}})
        .macro(4, "Pitch", {{DropPitch, 20}})
        .macroBody(5, 9);
}

// The loop and the comb are tuned to the same F sharp 1, so they reinforce one tone; two different
// notes would beat against each other. Tail raises both together, feedback from 50 to 80 and comb
// mix from 25 to 50.
B& reverseSwell(B& b) {
    b.set(DropOn, 1)
        .set(DropPitch, 8)
        .set(DropTime, 30)
        .set(DropCurve, 40)
        .stage(0, 19, LateKnee, GabberWall, 0, 0)
        .feedback(NoteFSharp1, 50, 4, 5000, 40, -20)
        .comb(NoteFSharp1, 75, 25, false)
        .boost(46, 5, 1, Peak)
        .gate(-46, 50, 260, GateKeyClean);
    lowCut(b, 28, EqSlope24Db);
    // The envelope opens quickly and falls back slowly, 5 against 250, so the morph leans towards
    // GabberWall at the hit and returns during the tail. The times have no effect without the
    // route() that follows them.
    return b.set(ModEnvAttack, 5)
        .set(ModEnvRelease, 250)
        .route(kit::ModSource::Env, Disto1Morph, 0.5)
        .macro(1, "Drive", {{Disto1Drive, 30}})
        .macro(2, "Tail", {{FeedbackAmount, 80}, {CombMix, 50}})
        .macro(3, "Wall", {{Disto1Morph, 100}})
        .macro(4, "Pitch", {{DropPitch, 16}})
        .macroBody(5, 10)
        .macroAir(6, 5);
}

// --- Industrial: metallic, ring, comb, phaser and flanger --------------------------------------------------

B& rustRing(B& b) {
    // The ring's frequency is its note times the ratio: A2 is 110 Hz, so 1.5 gives 165 Hz, a fifth
    // above. Metal moves the ratio to 3.7, about 407 Hz, which no longer lines up with the note's
    // harmonics and sounds clangorous.
    b.stage(0, 22, Diode, Crossover, 30, 0)
        .set(RingOn, 1)
        .set(RingNote, NoteA2)
        .set(RingRatio, 1.5)
        .set(RingMix, 35)
        .boost(50, 5, 1.2, Peak)
        .gate(-42, 30, 140, GateKeyClean);
    lowCut(b, 32, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 34}})
        .macro(2, "Ring", {{RingMix, 70}})
        .macro(3, "Metal", {{RingRatio, 3.7}})
        .macroBody(4, 10)
        .macro(5, "Rust", {{Disto1Morph, 100}});
}

// The phaser's feedback is negative, so Sweep must aim at a negative value as well: -50 goes to
// -85. A positive target would pass through zero and weaken the effect halfway.
B& factoryFloor(B& b) {
    b.stage(0, 23, Crunch, Teeth, 20, 0);
    cleanSub(b, 80);
    b.phaser(RateSixteenth, 55, -50, 1800, 40, 10).eqBand(3, EqHighShelf, 6000, 2, 0.707);
    lowCut(b, 35, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 35}})
        .macro(2, "Sweep", {{PhaserDepth, 90}, {PhaserFeedback, -85}})
        .macro(3, "Teeth", {{Disto1Morph, 100}})
        .macro(4, "Sub", {{CleanSubHz, 120}})
        .macroAir(5, 7);
}

// E2 is about 82 Hz, just above the clean sub's 70 Hz, so the comb's fundamental stays clear of
// the clean low end. Metal takes resonance from 88 to 97, where small changes make the ring much
// longer.
B& metalPress(B& b) {
    b.stage(0, 27, Rail, FoldDeep, 20, 0);
    cleanSub(b, 70);
    b.comb(NoteE2, 88, 40, false).gate(-40, 20, 110, GateKeyClean).eqBand(3, EqHighShelf, 5000, 3, 0.707);
    lowCut(b, 32, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 39}})
        .macro(2, "Metal", {{CombResonance, 97}, {CombMix, 60}})
        .macro(3, "Fold", {{Disto1Morph, 100}})
        .macro(4, "Tail", {{GateRelease, 260}})
        .macroAir(5, 8);
}

B& jetFlange(B& b) {
    b.stage(0, 21, SmoothWall, SineFoldDeep, 10, 0).boost(52, 4, 1.2, Peak);
    // The clean sub keeps the lows out of the flanger's comb.
    cleanSub(b, 90);
    // phaser() fills in the rate, depth and feedback, and the two set() calls then turn the same
    // effect into a flanger with a short delay. Jet and Sweep keep using the phaser's parameter
    // names for that reason.
    b.phaser(RateHalf, 70, 70, 1000, 50, 6).set(PhaserMode, PhaserSettings::Flanger).set(PhaserDelay, 3.5);
    lowCut(b, 30, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 33}})
        .macro(2, "Jet", {{PhaserFeedback, 92}})
        .macro(3, "Sweep", {{PhaserDepth, 100}})
        .macro(4, "Sub", {{CleanSubHz, 130}})
        .macroBody(5, 9);
}

B& brokenMachine(B& b) {
    b.stage(0, 24, BitCrush4, BrokenLadder, 30, 0).boost(55, 4, 1.3, Peak);
    cleanSub(b, 75);
    b.gate(-40, 15, 90, GateKeyClean).eqBand(3, EqHighShelf, 7000, -2, 0.707);
    lowCut(b, 32, EqSlope24Db);
    // A new random morph every sixteenth, the same steps at the same place of the song.
    lfo1(b, RateSixteenth, kit::LfoWave::SampleHold, false);
    // The depth of 0.4 is the largest of the LFO routes in this bank, so the steps are clearly
    // heard as separate settings. The morph starts from 30, and Crush stops at 90.
    return b.route(kit::ModSource::Lfo1, Disto1Morph, 0.4)
        .macro(1, "Drive", {{Disto1Drive, 36}})
        .macro(2, "Crush", {{Disto1Morph, 90}})
        .macro(3, "Sub", {{CleanSubHz, 110}})
        .macro(4, "Tail", {{GateRelease, 240}})
        .macroAir(5, 5);
}

// Two coarse stages in a row make a lot of high harsh content, so the high cut sits low, at 7 kHz.
// Air opens it to 14 kHz, while Decay raises the second stage's drive from 9 to 20 and its morph
// from 0 to 100.
B& signalDecay(B& b) {
    b.stage(0, 22, MuCrush, BitCrush6, 20, 0).stage(1, 9, BitCrush3, Stair5, 0, 0).boost(50, 5, 1.0, Peak);
    cleanSub(b, 85);
    lowCut(b, 30, EqSlope24Db);
    highCut(b, 7000, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 34}})
        .macro(2, "Decay", {{Disto2Drive, 20}, {Disto2Morph, 100}})
        .macro(3, "Air", {{EqHighCutHz, 14000}})
        .macroBody(4, 10)
        .macro(5, "Sub", {{CleanSubHz, 120}});
}

B& bellSmash(B& b) {
    b.stage(0, 25, SineFoldDeep, Cheb5, 20, 0);
    cleanSub(b, 70);
    // An inharmonic ratio, as a struck bell's partials are.
    b.set(RingOn, 1)
        .set(RingNote, NoteA3)
        .set(RingRatio, 2.76)
        .set(RingMix, 30)
        .comb(NoteA2, 80, 30, false)
        .gate(-40, 25, 150, GateKeyClean);
    lowCut(b, 32, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 37}})
        .macro(2, "Bell", {{RingMix, 65}})
        .macro(3, "Metal", {{CombResonance, 96}})
        .macro(4, "Fold", {{Disto1Morph, 100}})
        .macro(5, "Tail", {{GateRelease, 350}});
}

B& staticPulse(B& b) {
    b.stage(0, 23, Crossover, OneBit, 15, 0).boost(54, 4, 1.1, Peak);
    cleanSub(b, 80);
    b.phaser(RateThirtySecond, 40, 55, 2500, 35, 12);
    lowCut(b, 30, EqSlope24Db);
    highCut(b, 11000, EqSlope24Db);
    // The morph jumps between two settings every eighth.
    lfo1(b, RateEighth, kit::LfoWave::Square, false);
    // A square wave has two levels, so the route gives two morph settings with nothing between
    // them. Static moves the same parameter from 15 to 80 and so shifts where the pair sits.
    return b.route(kit::ModSource::Lfo1, Disto1Morph, 0.3)
        .macro(1, "Drive", {{Disto1Drive, 35}})
        .macro(2, "Static", {{Disto1Morph, 80}})
        .macro(3, "Sweep", {{PhaserDepth, 85}})
        .macroBody(4, 9);
}

// --- Subtle: light glue ------------------------------------------------------------------------------------

B& busWarmth(B& b) {
    // The subtle presets start with a drive of 3 to 8, and their Drive macros end between 10 and
    // 18. Keeping new ones in that range stops a fully raised macro from turning glue into
    // distortion.
    b.stage(0, 5, WarmRound, TubeLean, 20, 0).boost(60, 1.5, 0.8, Shelf);
    lowCut(b, 25, EqSlope12Db);
    b.eqBand(3, EqHighShelf, 10000, -1, 0.707);
    return b.macro(1, "Drive", {{Disto1Drive, 14}})
        .macro(2, "Warm", {{Disto1Morph, 70}})
        .macroBody(3, 4)
        .macroAir(4, 2);
}

B& tapeTouch(B& b) {
    // The head bump of tape, a soft top and a gentle roll-off.
    b.stage(0, 6, SoftKnee, Diode, 15, 0).boost(65, 1.5, 0.7, Peak);
    lowCut(b, 22, EqSlope12Db);
    // Air moves this cutoff from 15 to 20 kHz, the upper edge of hearing, so with the macro fully
    // up the roll-off is hardly noticeable.
    highCut(b, 15000, EqSlope12Db);
    return b.macro(1, "Drive", {{Disto1Drive, 15}})
        .macro(2, "Tape", {{Disto1Morph, 60}})
        .macroBody(3, 4)
        .macro(4, "Air", {{EqHighCutHz, 20000}});
}

B& gentleGlue(B& b) {
    // No helper is needed here, so the preset is one unbroken chain. Glue raises the output gain
    // from 1 to 4: it makes the result louder and leaves the curve alone.
    return b.stage(0, 3, Arc, SoftKnee, 0, 0)
        .set(OutputGain, 1)
        .macro(1, "Drive", {{Disto1Drive, 10}})
        .macro(2, "Glue", {{OutputGain, 4}})
        .macroBody(3, 3)
        .macroAir(4, 3);
}

B& evenShine(B& b) {
    // A curve that leans to one side adds even harmonics: shine without edge.
    return b.stage(0, 4, TubeLean, SoftHalf, 0, 0)
        .boost(50, 1, 1.0, Peak)
        .eqBand(3, EqHighShelf, 8000, 1.5, 0.707)
        .macro(1, "Drive", {{Disto1Drive, 12}})
        .macro(2, "Shine", {{Disto1Morph, 50}})
        .macroBody(3, 4)
        .macroAir(4, 4);
}

// The 300 Hz bell is already cut by 2, and Scoop deepens it to -6. macroPunch() raises the click
// from -30 to -18, so even fully up it stays below the resting level of the click in tekkPunch().
B& kickPolish(B& b) {
    b.stage(0, 6, Arc, LateKnee, 0, 0)
        .click(4000, -30, 1.5, 15)
        .boost(55, 2, 1.2, Peak)
        .eqBand(1, EqBell, 300, -2, 1.0)
        .eqBand(3, EqHighShelf, 7000, 1.5, 0.707);
    lowCut(b, 25, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 15}})
        .macroPunch(2, -18)
        .macroBody(3, 5)
        .macro(4, "Scoop", {{EqBand2Gain, -6}})
        .macroAir(5, 4);
}

// Sub and Mono move separate frequencies: the clean low end grows from 100 to 160 Hz, and the mono
// range from 150 to 300 Hz. Both need their switches, which the helper and the MonoOn call turn
// on.
B& subKeeper(B& b) {
    b.stage(0, 8, SoftKnee, WarmRound, 0, 0);
    cleanSub(b, 100);
    b.set(MonoOn, 1).set(MonoHz, 150);
    lowCut(b, 22, EqSlope24Db);
    return b.macro(1, "Drive", {{Disto1Drive, 18}})
        .macro(2, "Sub", {{CleanSubHz, 160}})
        .macro(3, "Mono", {{MonoHz, 300}})
        .macro(4, "Warm", {{Disto1Morph, 100}});
}

// Soft runs downwards, from 14 to 8 kHz, where the other macros on EqHighCutHz open the filter.
// This works because a macro takes an end value, which may lie below the resting one.
B& softEdge(B& b) {
    b.stage(0, 5, SineTop, SoftKnee, 0, 0).boost(58, 1, 1.0, Peak);
    highCut(b, 14000, EqSlope12Db);
    b.eqBand(3, EqBell, 4000, -1.5, 0.8);
    return b.macro(1, "Drive", {{Disto1Drive, 13}})
        .macro(2, "Soft", {{EqHighCutHz, 8000}})
        .macroBody(3, 4)
        .macroAir(4, 2);
}

// The split at 250 Hz and 3 kHz holds the low band's drive back by 3 and pushes the middle by 2,
// so the crunch stays out of the bass. Crunch then lifts the middle band alone, to 7.
B& lightCrunch(B& b) {
    b.stage(0, 8, Crunch, Brick, 0, 0).bands(250, 3000, -3, 2, 0, 0);
    lowCut(b, 28, EqSlope24Db);
    b.eqBand(3, EqHighShelf, 6500, 1, 0.707);
    return b.macro(1, "Drive", {{Disto1Drive, 18}})
        .macro(2, "Crunch", {{DistoBand2Drive, 7}})
        .macro(3, "Grit", {{Disto1Morph, 60}})
        .macroAir(4, 4);
}

} // namespace

// The rows hold names and function pointers, so constinit can demand that the table is ready at
// compile time, with no dependence on load order. A preset's function runs when its row is used.
// Row order is browser order, with each category's presets kept together: 9 Hardtekk, 9 Hardcore,
// 9 Gabber, then 8 each of Hardstyle, Industrial and Subtle, 51 in all. Change effectPresetCount
// with the rows: too many won't compile, but too few still would, leaving unfilled entries at the
// end.
constinit const std::array<EffectPresetRow, effectPresetCount> effectPresetRows{{
    {"Tekk Punch", "Hardtekk", tekkPunch},
    {"Offbeat Rubber", "Hardtekk", offbeatRubber},
    {"Rave Hammer", "Hardtekk", raveHammer},
    {"Tekk Snap", "Hardtekk", tekkSnap},
    {"Steel Toe", "Hardtekk", steelToe},
    {"Bounce Castle", "Hardtekk", bounceCastle},
    {"Tight Sixteenth", "Hardtekk", tightSixteenth},
    {"Funfair Thump", "Hardtekk", funfairThump},
    {"Neon Stomp", "Hardtekk", neonStomp},
    {"Wall Of Doom", "Hardcore", wallOfDoom},
    {"Concrete Core", "Hardcore", concreteCore},
    {"Uptempo Furnace", "Hardcore", uptempoFurnace},
    {"Frenchcore Fist", "Hardcore", frenchcoreFist},
    {"Terror Engine", "Hardcore", terrorEngine},
    {"Iron Lung", "Hardcore", ironLung},
    {"Pressure Hull", "Hardcore", pressureHull},
    {"Overload Core", "Hardcore", overloadCore},
    {"Crater", "Hardcore", crater},
    {"Classic Gabber", "Gabber", classicGabber},
    {"Tube Gabber", "Gabber", tubeGabber},
    {"Hakken Floor", "Gabber", hakkenFloor},
    {"Mainstream Boom", "Gabber", mainstreamBoom},
    {"Scooped 909", "Gabber", scooped909},
    {"Early Rave Gabber", "Gabber", earlyRaveGabber},
    {"Hoover Stomp", "Gabber", hooverStomp},
    {"Stadium Gabber", "Gabber", stadiumGabber},
    {"Distorted Heart", "Gabber", distortedHeart},
    {"Tonal Tail F", "Hardstyle", tonalTailF},
    {"Screech Kick", "Hardstyle", screechKick},
    {"Euphoric Punch", "Hardstyle", euphoricPunch},
    {"Raw Pitch", "Hardstyle", rawPitch},
    {"Saw Tail", "Hardstyle", sawTail},
    {"Hollow Comb", "Hardstyle", hollowComb},
    {"Follow The Key", "Hardstyle", followTheKey},
    {"Reverse Swell", "Hardstyle", reverseSwell},
    {"Rust Ring", "Industrial", rustRing},
    {"Factory Floor", "Industrial", factoryFloor},
    {"Metal Press", "Industrial", metalPress},
    {"Jet Flange", "Industrial", jetFlange},
    {"Broken Machine", "Industrial", brokenMachine},
    {"Signal Decay", "Industrial", signalDecay},
    {"Bell Smash", "Industrial", bellSmash},
    {"Static Pulse", "Industrial", staticPulse},
    {"Bus Warmth", "Subtle", busWarmth},
    {"Tape Touch", "Subtle", tapeTouch},
    {"Gentle Glue", "Subtle", gentleGlue},
    {"Even Shine", "Subtle", evenShine},
    {"Kick Polish", "Subtle", kickPolish},
    {"Sub Keeper", "Subtle", subKeeper},
    {"Soft Edge", "Subtle", softEdge},
    {"Light Crunch", "Subtle", lightCrunch},
}};

} // namespace qov::varlok
