/*
 * Builds the instrument's fifty factory presets in six categories and hands them out as one shared
 * read-only list. A category template fills a PresetRecord with the settings and macros its
 * presets share, and each preset starts from that record, often overwriting a few values. add()
 * then turns the finished record into state text for the list, so every change to a record has to
 * come before that call. instrumentPresets() runs the whole chain on first use and returns a view
 * of the same vector from then on.
 */
#include "varlok/instrument/InstrumentPresets.h"

#include <utility>

namespace qov::varlok {

using enum KickParam;

// --- Macros ----------------------------------------------------------------------------------------------

MacroDef macroClick() {
    // The Subtle template carries this macro next to macroPunch(), so two macros of one preset
    // reach the same click level. Kick parameters pass through paramId() to become table ids,
    // while chain parameters such as Disto1Morph go in as they are.
    return {"Click", {{paramId(MainClickLevel), 0, 0.3}}};
}

// Shares its only target with macroGrit() but reaches further, 0.8 against 0.6. No template
// carries both, so the two do not meet on Disto1Morph.
MacroDef macroCrush() {
    return {"Crush", {{Disto1Morph, 0, 0.8}}};
}

// Every template carries this macro. The second stage gets the smaller amount, 0.15 against 0.25.
// The Hardstyle and Subtle templates leave Disto2On alone; among their presets, Raw Tail switches
// it on.
MacroDef macroDrive() {
    return {"Drive", {{Disto1Drive, 0, 0.25}, {Disto2Drive, 0, 0.15}}};
}

// Belongs to the Hardstyle template, which also sets Legato to 1 and gives Glide a starting value
// of 100.
MacroDef macroGlide() {
    return {"Glide", {{paramId(Glide), 0, 0.3}}};
}

// Bias moves together with the morph here. In a Hardtekk or Hardstyle preset bias starts from the
// parameter default, because neither template sets it.
MacroDef macroGrit() {
    return {"Grit", {{Disto1Morph, 0, 0.6}, {Disto1Bias, 0, 0.25}}};
}

// Moves the level alone, so the noise itself has to be on. The Industrial template, which carries
// this macro, sets MainNoise to 1 for its presets.
MacroDef macroNoise() {
    return {"Noise", {{paramId(MainNoiseLevel), 0, 0.3}}};
}

// The decay target overlaps with macroTail(), and the Hardtekk template carries both, so its
// presets have two macros on OffbeatDecay. Changing either amount alters how far they reach
// together.
MacroDef macroOffbeat() {
    return {
        "Offbeat",
        {{paramId(OffbeatLevel), 0, 0.1}, {paramId(OffbeatDecay), 0, 0.1}, {paramId(OffbeatDrive), 0, 0.4}}};
}

// Only the offbeat half's offset moves, so the main half keeps its pitch. Most Hardtekk presets
// begin at the template's 5 or at their own value, such as 12 in Offbeat Octave.
MacroDef macroPitch() {
    return {"Pitch", {{paramId(OffbeatOffset), 0, 0.25}}};
}

// The pitch time amount is negative while the other two are positive: turning the macro up raises
// the pitch and the click but shortens the pitch time. Amounts in these macros stay within -1 to
// 1, unlike set(), which takes values such as 55 for the same parameter.
MacroDef macroPunch() {
    return {"Punch",
            {{paramId(MainPitch), 0, 0.15},
             {paramId(MainPitchTime), 0, -0.1},
             {paramId(MainClickLevel), 0, 0.2}}};
}

// Needs the ring effect that the Industrial template sets up with ring(). A preset such as Ring
// Foundry changes RingMix afterwards, which also changes where this macro starts.
MacroDef macroRing() {
    return {"Ring", {{RingMix, 0, 0.6}}};
}

// The amount is negative, so turning the macro up lowers the band's gain. The Gabber template
// already has that band on at -7, and the macro deepens this dip.
MacroDef macroScoop() {
    return {"Scoop", {{EqBand2Gain, 0, -0.2}}};
}

// Three feedback values rise together. The Hardstyle template prepares them with feedback(), and
// its presets then adjust single ones before the macro acts on them.
MacroDef macroScreech() {
    return {"Screech", {{FeedbackAmount, 0, 0.4}, {FeedbackDrive, 0, 0.3}, {FeedbackMix, 0, 0.3}}};
}

// Used by the Hardcore and Gabber templates, which both set BoostOn to 1 and give BoostGain a
// starting value, 5 and 3.
MacroDef macroSub() {
    return {"Sub", {{BoostGain, 0, 0.25}}};
}

// Lengthens both halves together, with a smaller amount for the offbeat decay than for the main
// one, 0.08 against 0.12. Hold is moved for the main half only.
MacroDef macroTail() {
    return {"Tail",
            {{paramId(MainHold), 0, 0.1}, {paramId(MainDecay), 0, 0.12}, {paramId(OffbeatDecay), 0, 0.08}}};
}

// --- Drawn waves -----------------------------------------------------------------------------------------

kit::Shape spikeWave() {
    // Draws a slow rise to 0.9 at 0.45, a notch down to 0.3 at the middle, a jump to 1 at 0.55 and
    // a slow fall. The notch is only a tenth of the cycle wide, which makes the wave bright. Both
    // ends sit at 0, so the repeated cycle joins without a step.
    kit::Shape shape; // curve mode, sixteen steps at 1
    shape.movePoint(0, 0, 0);
    shape.addPoint(0.45f, 0.9f); // added points take the default tension 0.5 of the segment they split
    shape.addPoint(0.5f, 0.3f);
    shape.addPoint(0.55f, 1);
    // The index is read after the points were added, since each one moves the last point further
    // back. Index 0 needs no such care because every added point lies to its right.
    shape.movePoint(shape.pointCount - 1, 1, 0);
    return shape;
}

kit::Shape tokWave() {
    // Draws a square-like wave with sloped edges: high from 0.08 to 0.42, low from 0.58 to 0.92.
    // Start and end both sit at 0.5, so the rise runs on across the seam. It covers 0.16 of the
    // cycle there, as much as the fall in the middle, which keeps the two halves balanced.
    kit::Shape shape;
    shape.movePoint(0, 0, 0.5f);
    shape.addPoint(0.08f, 1);
    shape.addPoint(0.42f, 1);
    shape.addPoint(0.58f, 0);
    shape.addPoint(0.92f, 0);
    shape.movePoint(shape.pointCount - 1, 1, 0.5f);
    // Tension belongs to the segment that starts at a point, so six points have five segments and
    // i runs from 0 to 4. The loop follows the last addPoint() because a new point shifts the
    // indices behind it. Writing i + 1 on the left also avoids the unsigned wrap that pointCount -
    // 1 would have at zero.
    for (std::size_t i = 0; i + 1 < shape.pointCount; ++i) {
        shape.setTension(i, 0.4f); // the last point keeps 0
    }
    return shape;
}

// --- Category templates ------------------------------------------------------------------------------------

PresetRecord hardtekkPreset(std::string name) {
    // Both halves are shaped here, so a preset can change one without restating the other. Values
    // a preset leaves alone come from this template, and those set in neither place stay at the
    // parameter defaults, such as the first distortion's two curves.
    PresetRecord r(std::move(name), "Hardtekk");
    r.set(BoostOn, 1).set(BoostGain, 4).set(PreLowCutOn, 1).set(PreLowCutHz, 25);
    // Curves are picked by their shown names. The names are plain strings, so the compiler cannot
    // catch a misspelled or renamed one.
    r.set(Disto1On, 1)
        .set(Disto1Drive, 18)
        .set(Disto1Morph, 10)
        .set(Disto2On, 1)
        .choice(Disto2CurveA, "Brick");
    r.set(EqLowCutOn, 1).set(EqLowCutHz, 28).set(EqHighCutOn, 1).set(EqHighCutHz, 15000);
    r.set(EqBand2On, 1).set(EqBand2Hz, 350).set(EqBand2Gain, -3).set(EqBand2Q, 1.2);
    r.set(OffbeatOffset, 5);
    r.set(MainPitch, 30).set(MainPitchTime, 55).set(MainPitchCurve, 60);
    r.set(MainAttack, 0.3).set(MainHold, 40).set(MainDecay, 200).set(MainDecayCurve, 20);
    r.set(MainDrive, 35).set(MainClickLevel, -12);
    r.set(OffbeatPitchTime, 30).set(OffbeatAttack, 0.2).set(OffbeatHold, 0).set(OffbeatDecay, 140);
    r.set(OffbeatDecayCurve, 50).set(OffbeatDrive, 20).set(OffbeatClickLevel, -10);
    // The noise is switched on here, so Rave Tok can raise it from -26 to -20 by setting the level
    // alone.
    r.set(OffbeatNoise, 1).set(OffbeatNoiseLevel, -26).set(OffbeatLevel, -2);
    // macroDrive() is added first in every template, so keep that order when adding a macro if the
    // categories are to stay alike.
    r.macro(macroDrive()).macro(macroPunch()).macro(macroTail()).macro(macroOffbeat()).macro(macroPitch());
    r.macro(macroGrit());
    return r;
}

// The main half is long, with a hold of 220 and a decay of 700. The negative decay curve is the
// opposite sign to Hardtekk's 20. The offbeat half gets its own model and nearly the same lengths.
PresetRecord hardcorePreset(std::string name) {
    PresetRecord r(std::move(name), "Hardcore");
    r.set(BoostOn, 1).set(BoostHz, 50).set(BoostGain, 5).set(PreLowCutOn, 1).set(PreLowCutHz, 25);
    r.set(Disto1On, 1).set(Disto1Drive, 28).choice(Disto1CurveB, "Brick").set(Disto1Morph, 25);
    r.set(Disto2On, 1).set(Disto2Drive, 10).choice(Disto2CurveA, "Rail");
    r.set(EqLowCutOn, 1).set(EqHighCutOn, 1).set(EqHighCutHz, 13000);
    r.set(EqBand2On, 1).set(EqBand2Hz, 500).set(EqBand2Gain, -4).set(EqBand2Q, 0.9);
    r.set(EqBand3On, 1).set(EqBand3Hz, 3000).set(EqBand3Gain, 2).set(EqBand3Q, 1);
    r.kickMode("One Wave");
    r.set(MainPitch, 40).set(MainPitchTime, 110).set(MainPitchCurve, 55);
    r.set(MainHold, 220).set(MainDecay, 700).set(MainDecayCurve, -30).set(MainDrive, 50);
    r.model(Half::Offbeat, "Gabber");
    r.set(OffbeatPitch, 36).set(OffbeatPitchTime, 90).set(OffbeatPitchCurve, 50);
    r.set(OffbeatAttack, 0.5).set(OffbeatHold, 150).set(OffbeatDecay, 600).set(OffbeatDecayCurve, -20);
    r.macro(macroDrive()).macro(macroPunch()).macro(macroTail()).macro(macroSub()).macro(macroGrit());
    return r;
}

// No offbeat value is set here or in any Gabber preset, so that half stays at its defaults
// throughout the category. The sound comes from the main half, the two distortions and the deep
// dip at 600.
PresetRecord gabberPreset(std::string name) {
    PresetRecord r(std::move(name), "Gabber");
    r.set(BoostOn, 1).set(BoostGain, 3).set(PreLowCutOn, 1).set(PreLowCutHz, 25);
    r.set(Disto1On, 1)
        .set(Disto1Drive, 24)
        .choice(Disto1CurveA, "Tube Lean")
        .choice(Disto1CurveB, "Smooth Wall");
    // This bias carries over to each preset that does not replace it. Four of the presets below
    // set it back to 0 when they choose other curves.
    r.set(Disto1Morph, 20).set(Disto1Bias, 10);
    r.set(Disto2On, 1).set(Disto2Drive, 8).choice(Disto2CurveA, "Brick");
    r.set(EqLowCutOn, 1);
    r.set(EqBand2On, 1).set(EqBand2Hz, 600).set(EqBand2Gain, -7).set(EqBand2Q, 0.8);
    r.set(EqBand3On, 1).set(EqBand3Hz, 2500).set(EqBand3Gain, 3).set(EqBand3Q, 1);
    r.kickMode("One Wave").model(Half::Main, "909");
    r.set(MainPitch, 26).set(MainPitchTime, 45).set(MainPitchCurve, 55);
    r.set(MainAttack, 0.3).set(MainHold, 90).set(MainDecay, 450).set(MainDecayCurve, 0);
    r.set(MainDrive, 15).set(MainClickLevel, -10);
    r.macro(macroDrive()).macro(macroPunch()).macro(macroTail()).macro(macroScoop()).macro(macroSub());
    return r;
}

// Short hits with a separate tail: the main decay is only 90, while MainTail is on at -5. Presets
// change the tail through MainTailLevel, for example -3 in Feedback Anthem, and need not switch it
// on.
PresetRecord hardstylePreset(std::string name) {
    PresetRecord r(std::move(name), "Hardstyle");
    r.set(BoostOn, 1).set(BoostGain, 3).set(PreLowCutOn, 1).set(PreLowCutHz, 25);
    r.set(Disto1On, 1)
        .set(Disto1Drive, 14)
        .choice(Disto1CurveA, "Soft Knee")
        .choice(Disto1CurveB, "Gabber Wall");
    r.set(Disto1Morph, 30);
    // One call prepares the whole feedback group. Presets afterwards replace single values, so
    // Glide Ride sets FeedbackTranspose to 0 and still keeps the drive given here.
    r.feedback(12, 40, 6, 5000, 60);
    r.set(EqLowCutOn, 1).set(EqHighCutOn, 1).set(EqHighCutHz, 16000);
    r.kickMode("One Wave").set(Legato, 1).set(Glide, 100);
    r.model(Half::Main, "Hardstyle");
    r.set(MainPitch, 40).set(MainPitchTime, 25).set(MainPitchCurve, 60);
    r.set(MainAttack, 0.2).set(MainHold, 10).set(MainDecay, 90).set(MainDecayCurve, 30);
    r.set(MainDrive, 10).set(MainClickLevel, -12).set(MainTail, 1).set(MainTailLevel, -5);
    r.model(Half::Offbeat, "Hardstyle");
    r.set(OffbeatPitch, 36).set(OffbeatPitchTime, 25).set(OffbeatAttack, 0.2).set(OffbeatDecay, 90);
    r.set(OffbeatDecayCurve, 30);
    r.macro(macroDrive()).macro(macroPunch()).macro(macroTail()).macro(macroScreech()).macro(macroGlide());
    r.macro(macroGrit());
    return r;
}

// Ring, gate and main noise are all on from the start, so presets only move their values.
// MainPitch is left at its default, unlike in the other five templates.
PresetRecord industrialPreset(std::string name) {
    PresetRecord r(std::move(name), "Industrial");
    r.set(PreLowCutOn, 1);
    r.set(Disto1On, 1).set(Disto1Drive, 20).choice(Disto1CurveA, "Teeth").choice(Disto1CurveB, "Bit Crush 6");
    r.set(Disto1Morph, 20).set(Disto2On, 1).choice(Disto2CurveA, "Rail");
    r.ring(3.5, 30);
    r.set(GateOn, 1).set(GateThreshold, -45);
    r.set(EqLowCutOn, 1).set(EqLowCutHz, 35);
    r.kickMode("One Wave");
    r.set(MainPitchTime, 70)
        .set(MainAttack, 0.3)
        .set(MainHold, 60)
        .set(MainDecay, 350)
        .set(MainDecayCurve, 20);
    r.set(MainDrive, 40).set(MainClickLevel, -10).set(MainNoise, 1).set(MainNoiseLevel, -18);
    r.set(OffbeatPitchTime, 30).set(OffbeatAttack, 0.2).set(OffbeatHold, 0).set(OffbeatDecay, 150);
    r.set(OffbeatDecayCurve, 50);
    r.macro(macroDrive()).macro(macroCrush()).macro(macroRing()).macro(macroNoise()).macro(macroTail());
    return r;
}

// The lightest setup: one distortion stage at a drive of 4, with no boost or equalizer settings. A
// preset that wants more has to switch it on itself, as Warm Thump does with BoostOn.
PresetRecord subtlePreset(std::string name) {
    PresetRecord r(std::move(name), "Subtle");
    r.set(Disto1On, 1)
        .set(Disto1Drive, 4)
        .choice(Disto1CurveA, "Soft Knee")
        .choice(Disto1CurveB, "Warm Round");
    r.kickMode("One Wave").model(Half::Main, "909");
    r.set(MainPitch, 22).set(MainPitchTime, 40).set(MainPitchCurve, 60);
    r.set(MainAttack, 0.3).set(MainHold, 20).set(MainDecay, 320).set(MainDecayCurve, 30).set(MainDrive, 5);
    // The offbeat half is prepared even though the mode is "One Wave". Gentle Split and Wood Tok
    // change to "Two Voices" and build on these values, such as the decay of 180.
    r.set(OffbeatPitch, 22).set(OffbeatPitchTime, 30).set(OffbeatHold, 0).set(OffbeatDecay, 180);
    r.set(OffbeatLevel, -4);
    r.macro(macroDrive()).macro(macroPunch()).macro(macroTail()).macro(macroClick());
    return r;
}

// --- The list --------------------------------------------------------------------------------------------

namespace {

// Accepts a template's record directly or the result of a chain of setters. Such a record is a
// temporary that lives until the call ends, so its text has to be made here and no reference to
// the record may be kept.
void add(std::vector<kit::FactoryPreset>& out, const PresetRecord& record) {
    out.push_back({record.name, record.category, record.toStateText()});
}

// Each line relies on a later set() of a parameter winning over the template's. In Offbeat Octave
// the offset is first 5, then 12, and the level first -2, then -4; only the final values should
// count.
void addHardtekk(std::vector<kit::FactoryPreset>& out) {
    add(out, hardtekkPreset("Split Personality"));
    add(out, hardtekkPreset("Offbeat Octave").set(OffbeatOffset, 12).set(OffbeatLevel, -4));
    // Main hold and decay drop from 40 and 200 to 10 and 120, which suits the closer "1/16" split.
    // Twice Over uses the same mode but leaves the split at its default.
    add(out, hardtekkPreset("Sixteenth Stomp")
                 .kickMode("Twice")
                 .split("1/16")
                 .set(OffbeatOffset, 3)
                 .set(MainHold, 10)
                 .set(MainDecay, 120)
                 .set(MainDecayCurve, 40));
    add(out, hardtekkPreset("Rave Tok")
                 .set(OffbeatOffset, 7)
                 .set(OffbeatAttack, 0.1)
                 .set(OffbeatDecay, 90)
                 .set(OffbeatDecayCurve, 60)
                 .set(OffbeatClickLevel, -6)
                 .set(OffbeatNoiseLevel, -20));
    add(out, hardtekkPreset("Tekk Pusher")
                 .set(BoostGain, 6)
                 .set(Disto1Drive, 24)
                 .choice(Disto1CurveB, "Fold Twice")
                 .set(Disto1Morph, 15)
                 .set(Disto2Drive, 8)
                 .choice(Disto2CurveA, "Fold Once"));
    add(out, hardtekkPreset("Dotted Drift").split("1/8.").set(OffbeatOffset, 3).set(OffbeatDecay, 110));
    add(out, hardtekkPreset("Shuffle Hammer").split("1/4T").set(OffbeatDrive, 40));
    add(out, hardtekkPreset("Twice Over")
                 .set(Disto1Drive, 20)
                 .choice(Disto1CurveA, "Crunch")
                 .choice(Disto1CurveB, "Gabber Wall")
                 .set(Disto1Morph, 20)
                 .kickMode("Twice")
                 .set(OffbeatOffset, 12));
    add(out, hardtekkPreset("Fairground Bang")
                 .set(Disto1Drive, 26)
                 .choice(Disto1CurveB, "Brick")
                 .set(Disto1Morph, 30)
                 .feedback(12, 25, 4, 6000, 40)
                 .set(OffbeatOffset, 7));
    // The offset returns to 0 because the template's 5 would otherwise remain. The offbeat half
    // also gets a longer body, its decay going from 140 to 220 and its hold from 0 to 30.
    add(out, hardtekkPreset("Bass Bounce")
                 .set(CleanSubOn, 1)
                 .set(CleanSubHz, 70)
                 .set(Disto1Drive, 14)
                 .choice(Disto1CurveA, "Warm Round")
                 .choice(Disto1CurveB, "Gabber Wall")
                 .set(Disto1Morph, 20)
                 .set(OffbeatOffset, 0)
                 .model(Half::Offbeat, "Gabber")
                 .set(OffbeatAttack, 0.3)
                 .set(OffbeatHold, 30)
                 .set(OffbeatDecay, 220)
                 .set(OffbeatDecayCurve, 20));
}

void addHardcore(std::vector<kit::FactoryPreset>& out) {
    add(out, hardcorePreset("Concrete Floor"));
    add(out, hardcorePreset("Doomsday Drum")
                 .set(BoostHz, 45)
                 .set(BoostGain, 6)
                 .set(Disto1Drive, 34)
                 .choice(Disto1CurveB, "Rail")
                 .set(Disto1Morph, 40));
    add(out, hardcorePreset("Long Fall")
                 .set(MainPitch, 48)
                 .set(MainPitchTime, 250)
                 .set(MainPitchCurve, 40)
                 .set(MainHold, 300)
                 .set(MainDecay, 900)
                 .set(MainDecayCurve, -40));
    add(out, hardcorePreset("Warehouse Wall")
                 .set(Disto2Drive, 14)
                 .choice(Disto2CurveA, "Brick")
                 .set(EqBand2Hz, 450)
                 .set(EqBand2Gain, -6)
                 .set(EqBand2Q, 0.8));
    add(out, hardcorePreset("Deep Drop")
                 .set(BoostHz, 45)
                 .set(BoostGain, 7)
                 .set(CleanSubOn, 1)
                 .set(CleanSubHz, 60)
                 .set(MainPitch, 44)
                 .set(MainPitchTime, 160)
                 .set(MainPitchCurve, 70));
    // Replaces the template's long body along with its mode: hold falls from 220 to 40 and decay
    // from 700 to 160. Without these lines each hit would keep lengths meant for "One Wave".
    add(out, hardcorePreset("Terror Lite")
                 .set(Disto1Drive, 30)
                 .choice(Disto1CurveA, "Fuzz Wall")
                 .set(Disto1Morph, 20)
                 .kickMode("Twice")
                 .split("1/16")
                 .set(MainAttack, 0.3)
                 .set(MainHold, 40)
                 .set(MainDecay, 160)
                 .set(MainDecayCurve, 20));
    add(out, hardcorePreset("Iron Lung")
                 .set(Disto1Drive, 26)
                 .choice(Disto1CurveA, "Fold Twice")
                 .choice(Disto1CurveB, "Gabber Wall")
                 .set(Disto1Morph, 35)
                 .set(Disto1Bias, 15)
                 .set(MainClickLevel, -8));
    // The longest preset of the category, with decay raised from 700 to 1200 and hold from 220 to
    // 400. It is also the only preset in the list that sets MainLength.
    add(out, hardcorePreset("Endless Body")
                 .set(MainAttack, 0.8)
                 .set(MainHold, 400)
                 .set(MainDecay, 1200)
                 .set(MainDecayCurve, -50)
                 .set(MainLength, 1.3));
}

void addGabber(std::vector<kit::FactoryPreset>& out) {
    add(out, gabberPreset("Classic Scoop"));
    add(out, gabberPreset("Tube Thump")
                 .set(Disto1Drive, 20)
                 .choice(Disto1CurveB, "Warm Round")
                 .set(Disto1Morph, 30)
                 .set(Disto1Bias, 15)
                 .set(Disto2Drive, 4)
                 .choice(Disto2CurveA, "Soft Knee"));
    // Changes only the template's dip, from -7 at 600 to -10 at 700. The lower Q widens it
    // slightly, and the band is already on.
    add(out, gabberPreset("Mid Hollow").set(EqBand2Hz, 700).set(EqBand2Gain, -10).set(EqBand2Q, 0.7));
    add(out, gabberPreset("Mainline")
                 .set(BoostGain, 5)
                 .set(Disto1Drive, 28)
                 .choice(Disto1CurveB, "Gabber Wall")
                 .set(Disto1Morph, 35)
                 .set(Disto1Bias, 0));
    add(out, gabberPreset("Overdriven 909")
                 .set(Disto1Drive, 30)
                 .choice(Disto1CurveA, "Smooth Wall")
                 .choice(Disto1CurveB, "Brick")
                 .set(Disto1Morph, 25)
                 .set(Disto1Bias, 0)
                 .set(MainPitch, 24)
                 .set(MainPitchTime, 35)
                 .set(MainPitchCurve, 60));
    // The Gabber template does not switch the high cut on, so this preset has to do it as well as
    // choose the frequency. Band 3 is already on and only needs new values.
    add(out, gabberPreset("Paper Cone")
                 .set(EqHighCutOn, 1)
                 .set(EqHighCutHz, 14000)
                 .set(EqBand3Hz, 3500)
                 .set(EqBand3Gain, 5)
                 .set(EqBand3Q, 1.2));
    add(out, gabberPreset("Speaker Ripper")
                 .set(Disto1Drive, 32)
                 .choice(Disto1CurveB, "Fuzz Wall")
                 .set(Disto1Morph, 40)
                 .set(Disto1Bias, 0)
                 .set(Disto2Drive, 12)
                 .choice(Disto2CurveA, "Rail"));
    add(out, gabberPreset("Early Nineties")
                 .set(MainHold, 140)
                 .set(MainDecay, 550)
                 .set(MainDecayCurve, -10)
                 .set(MainDrive, 25));
    add(out, gabberPreset("Stomp Box")
                 .set(Disto1Drive, 22)
                 .choice(Disto1CurveA, "Crunch")
                 .choice(Disto1CurveB, "Tube Lean")
                 .set(Disto1Morph, 50)
                 .set(Disto1Bias, 0)
                 .set(MainPitch, 30)
                 .set(MainPitchTime, 60)
                 .set(MainPitchCurve, 50));
}

void addHardstyle(std::vector<kit::FactoryPreset>& out) {
    add(out, hardstylePreset("Tonal Tail"));
    add(out, hardstylePreset("Screech Glide")
                 .set(FeedbackAmount, 60)
                 .set(FeedbackDrive, 10)
                 .set(FeedbackDamping, 7000)
                 .set(FeedbackMix, 70)
                 .set(Glide, 180));
    add(out, hardstylePreset("Euphoric Punch")
                 .set(MainPitch, 44)
                 .set(MainPitchTime, 20)
                 .set(MainPitchCurve, 70)
                 .set(MainTailLevel, -4));
    add(out, hardstylePreset("Pitched Thunder")
                 .set(BoostHz, 50)
                 .set(BoostGain, 5)
                 .set(Disto1Drive, 20)
                 .choice(Disto1CurveA, "Gabber Wall")
                 .choice(Disto1CurveB, "Fold Once")
                 .set(Disto1Morph, 25));
    // The template leaves the second distortion alone, so it is switched on here before its curve
    // has a use. macroDrive() already includes that stage's drive.
    add(out, hardstylePreset("Raw Tail")
                 .set(Disto1Drive, 22)
                 .choice(Disto1CurveA, "Fuzz Wall")
                 .set(Disto1Morph, 40)
                 .set(Disto2On, 1)
                 .choice(Disto2CurveA, "Rail")
                 .set(FeedbackAmount, 50)
                 .set(FeedbackDrive, 12)
                 .set(FeedbackDamping, 4000)
                 .set(FeedbackMix, 70));
    add(out, hardstylePreset("Glide Ride")
                 .set(FeedbackTranspose, 0)
                 .set(FeedbackAmount, 45)
                 .set(FeedbackDamping, 3000)
                 .set(FeedbackMix, 50)
                 .set(Glide, 250));
    add(out, hardstylePreset("Comb Singer").comb(12, 85, 40, false));
    add(out, hardstylePreset("Feedback Anthem")
                 .set(FeedbackTranspose, 19)
                 .set(FeedbackAmount, 55)
                 .set(FeedbackDrive, 8)
                 .set(FeedbackDamping, 6000)
                 .set(FeedbackMix, 65)
                 .set(MainTailLevel, -3));
}

void addIndustrial(std::vector<kit::FactoryPreset>& out) {
    add(out, industrialPreset("Rust Hammer"));
    add(out, industrialPreset("Crushed Signal")
                 .set(Disto1Drive, 22)
                 .choice(Disto1CurveA, "Bit Crush 4")
                 .choice(Disto1CurveB, "Bit Crush 3")
                 .set(Disto1Morph, 30));
    add(out, industrialPreset("Ring Foundry").set(RingRatio, 7).set(RingMix, 50).set(MainNoiseLevel, -22));
    add(out, industrialPreset("Metal Press").set(RingRatio, 1.5).set(RingMix, 20).comb(7, 90, 50, true));
    // Noise rises from -18 to -12 and the gate threshold from -45 to -38, so the gate closes at a
    // higher level than in the other Industrial presets.
    add(out, industrialPreset("Sparks")
                 .flanger(1.2, 60, 70, 40)
                 .set(GateThreshold, -38)
                 .set(GateRelease, 40)
                 .set(MainNoiseLevel, -12));
    add(out, industrialPreset("Broken Machine")
                 .set(Disto1Drive, 24)
                 .choice(Disto1CurveA, "Broken Ladder")
                 .choice(Disto1CurveB, "Stair 5")
                 .set(Disto1Morph, 40));
    add(out, industrialPreset("Bitrot")
                 .set(Disto1Drive, 18)
                 .choice(Disto1CurveA, "Mu Crush")
                 .choice(Disto1CurveB, "1 Bit")
                 .set(Disto1Morph, 15)
                 .set(RingRatio, 2)
                 .set(RingMix, 15));
    // The drawn wave travels inside the record like the other settings, so add() has to turn it
    // into state text too. Only the main half gets it.
    add(out, industrialPreset("Blade Buzz")
                 .set(Disto1Drive, 16)
                 .choice(Disto1CurveB, "Wrap Saw")
                 .set(Disto1Morph, 25)
                 .drawnWave(Half::Main, spikeWave()));
}

void addSubtle(std::vector<kit::FactoryPreset>& out) {
    add(out, subtlePreset("Clean 909"));
    add(out, subtlePreset("Warm Thump")
                 .set(BoostOn, 1)
                 .set(BoostGain, 3)
                 .set(Disto1Drive, 6)
                 .choice(Disto1CurveA, "Warm Round")
                 .choice(Disto1CurveB, "Tube Lean")
                 .set(Disto1Morph, 30));
    add(out, subtlePreset("Round Kick")
                 .set(MainAttack, 1)
                 .set(MainHold, 40)
                 .set(MainDecay, 400)
                 .set(MainDecayCurve, 10)
                 .noClick(Half::Main));
    add(out, subtlePreset("Soft Punch")
                 .set(MainPitch, 28)
                 .set(MainPitchTime, 30)
                 .set(MainPitchCurve, 70)
                 .set(MainClickLevel, -10));
    add(out, subtlePreset("Tight Click")
                 .set(MainAttack, 0.2)
                 .set(MainHold, 0)
                 .set(MainDecay, 180)
                 .set(MainDecayCurve, 60)
                 .set(MainClickLevel, -8));
    // Gentle Split and Wood Tok both leave the template's "One Wave" mode. Each sets its own
    // offset, since the Subtle template gives none.
    add(out, subtlePreset("Gentle Split").kickMode("Two Voices").set(OffbeatOffset, 5).set(MainDecay, 200));
    add(out, subtlePreset("Wood Tok")
                 .kickMode("Two Voices")
                 .set(OffbeatOffset, 7)
                 .set(OffbeatLevel, -3)
                 .drawnWave(Half::Offbeat, tokWave()));
}

} // namespace

// The order of these calls is the order of the list, and each category stays together. The reserve
// only saves reallocations: a count that is too small still keeps every preset, and one that is
// too large adds no empty entries.
std::vector<kit::FactoryPreset> buildFactoryPresets() {
    std::vector<kit::FactoryPreset> out;
    out.reserve(instrumentPresetCount);
    addHardtekk(out);
    addHardcore(out);
    addGabber(out);
    addHardstyle(out);
    addIndustrial(out);
    addSubtle(out);
    return out;
}

// The first call builds all the state texts, so it allocates memory and makes other threads that
// arrive meanwhile wait. Later calls only return the view. It stays valid because the vector is
// static and const, so it neither moves nor changes while the program runs.
std::span<const kit::FactoryPreset> instrumentPresets() {
    static const std::vector<kit::FactoryPreset> presets = buildFactoryPresets(); // thread-safe, built once
    return presets;
}

} // namespace qov::varlok
