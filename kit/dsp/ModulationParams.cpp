/*
 * Keeps one constant table of the modulation's own parameters and copies it into a product's
 * definitions. The ids in the table are offsets from 0 to 17, so the block can start at whatever
 * id the product chooses; the copy adds that first id. Help texts and choice lists are shared by
 * entries of the same kind, so an edit to one shows at both LFOs or at all eight macros.
 */
#include "kit/dsp/ModulationParams.h"

#include "kit/dsp/NoteValue.h"

#include <array>
#include <string_view>

namespace kit {
namespace {

// A wave's position here is the value of the LFO Shape parameters, so reordering the list changes
// what a given value selects. A new wave belongs at the end, and the maximum of 5 in both LFO
// entries has to grow with it.
constexpr std::array<std::string_view, 6> lfoWaves{"Sine", "Tri", "Saw", "Square", "S&H", "Drawn"};

// The wording mirrors noteValueBeats, which multiplies by 1.5 for a dot and by 2/3 for T: 1/4.
// lasts 1.5 beats. Change the two together.
constexpr std::string_view rateHelp =
    "The LFO's rate as a note value locked to the song: 1/4 runs one cycle "
    "per beat, a dot makes a cycle half as long again, T two thirds as long. "
    "Free runs at LFO Hz instead.";
constexpr std::string_view hzHelp =
    "The LFO's rate in Hz when its Rate is Free. Slow for sweeps, fast for a wobble or a growl.";
constexpr std::string_view waveHelp =
    "The LFO's wave: sine, triangle, saw, square, S&H (a new random step each "
    "round) or the shape drawn for it.";
constexpr std::string_view retriggerHelp =
    "Starts the LFO again on every note instead of following the song. "
    "Turn it on so each kick gets the same sweep.";
constexpr std::string_view attackHelp = "How fast the envelope follower rises with the input's level. Short "
                                        "follows every hit, longer smooths them.";
constexpr std::string_view releaseHelp =
    "How fast the envelope follower falls when the input gets quieter. About "
    "a kick's length lets it breathe with the beat.";
constexpr std::string_view macroHelp =
    "Moves every parameter linked to it, each within its own range. Drag its key onto a knob to link one; "
    "automate it for a build-up. A preset names it for what it does: the name shows on its knob and key, "
    "while "
    "the host's list keeps \"Macro n\" (a plugin's parameter names are fixed).";

// Entries follow the order of ModParam, and LFO 2's four repeat the order of LFO 1's because
// lfoParamStride, 4, leads from one to the other: Lfo1Shape is 2, Lfo2Shape 6. A choice's maximum
// is its last index, 18 for the 19 rate names, and the default 7 selects 1/4, one beat. The
// frequency and time ranges are flagged logarithmic since they span large ratios: on a linear
// scale, everything below 1 Hz would get only about 2.5 percent of the 0.02 to 40 Hz range.
constexpr std::array<ParamDef, modulationParamCount> table{{
    {.id = Lfo1Rate,
     .key = "lfo1_rate",
     .name = "LFO 1 Rate",
     .unit = ParamUnit::Choice,
     .maximum = 18,
     .defaultValue = 7,
     .choices = rateNames,
     .help = rateHelp},
    {.id = Lfo1Hz,
     .key = "lfo1_hz",
     .name = "LFO 1 Hz",
     .unit = ParamUnit::Hertz,
     .minimum = 0.02,
     .maximum = 40,
     .defaultValue = 1,
     .logarithmic = true,
     .help = hzHelp},
    {.id = Lfo1Shape,
     .key = "lfo1_shape",
     .name = "LFO 1 Shape",
     .unit = ParamUnit::Choice,
     .maximum = 5,
     .choices = lfoWaves,
     .help = waveHelp},
    {.id = Lfo1Retrigger,
     .key = "lfo1_retrigger",
     .name = "LFO 1 Retrigger",
     .unit = ParamUnit::OnOff,
     .help = retriggerHelp},
    {.id = Lfo2Rate,
     .key = "lfo2_rate",
     .name = "LFO 2 Rate",
     .unit = ParamUnit::Choice,
     .maximum = 18,
     .defaultValue = 7,
     .choices = rateNames,
     .help = rateHelp},
    {.id = Lfo2Hz,
     .key = "lfo2_hz",
     .name = "LFO 2 Hz",
     .unit = ParamUnit::Hertz,
     .minimum = 0.02,
     .maximum = 40,
     .defaultValue = 1,
     .logarithmic = true,
     .help = hzHelp},
    {.id = Lfo2Shape,
     .key = "lfo2_shape",
     .name = "LFO 2 Shape",
     .unit = ParamUnit::Choice,
     .maximum = 5,
     .choices = lfoWaves,
     .help = waveHelp},
    {.id = Lfo2Retrigger,
     .key = "lfo2_retrigger",
     .name = "LFO 2 Retrigger",
     .unit = ParamUnit::OnOff,
     .help = retriggerHelp},
    {.id = EnvAttack,
     .key = "env_attack",
     .name = "Env Attack",
     .unit = ParamUnit::Milliseconds,
     .minimum = 0.1,
     .maximum = 100,
     .defaultValue = 5,
     .logarithmic = true,
     .help = attackHelp},
    {.id = EnvRelease,
     .key = "env_release",
     .name = "Env Release",
     .unit = ParamUnit::Milliseconds,
     .minimum = 5,
     .maximum = 2000,
     .defaultValue = 150,
     .logarithmic = true,
     .help = releaseHelp},
    {.id = Macro1,
     .key = "macro1",
     .name = "Macro 1",
     .unit = ParamUnit::Percent,
     .maximum = 100,
     .help = macroHelp},
    {.id = Macro2,
     .key = "macro2",
     .name = "Macro 2",
     .unit = ParamUnit::Percent,
     .maximum = 100,
     .help = macroHelp},
    {.id = Macro3,
     .key = "macro3",
     .name = "Macro 3",
     .unit = ParamUnit::Percent,
     .maximum = 100,
     .help = macroHelp},
    {.id = Macro4,
     .key = "macro4",
     .name = "Macro 4",
     .unit = ParamUnit::Percent,
     .maximum = 100,
     .help = macroHelp},
    {.id = Macro5,
     .key = "macro5",
     .name = "Macro 5",
     .unit = ParamUnit::Percent,
     .maximum = 100,
     .help = macroHelp},
    {.id = Macro6,
     .key = "macro6",
     .name = "Macro 6",
     .unit = ParamUnit::Percent,
     .maximum = 100,
     .help = macroHelp},
    {.id = Macro7,
     .key = "macro7",
     .name = "Macro 7",
     .unit = ParamUnit::Percent,
     .maximum = 100,
     .help = macroHelp},
    {.id = Macro8,
     .key = "macro8",
     .name = "Macro 8",
     .unit = ParamUnit::Percent,
     .maximum = 100,
     .help = macroHelp},
}};
// Checked while compiling, so an entry added or moved out of step with ModParam stops the build
// instead of putting a definition under another parameter's id.
static_assert(idsMatchPositions(table));

} // namespace

// Writes all eight macro definitions however many macros the product's Modulation is built with,
// so the block takes up 18 ids in any case.
void modulationParamDefs(std::span<ParamDef, modulationParamCount> definitions, ParamId firstId) {
    for (std::size_t i = 0; i < modulationParamCount; ++i) {
        definitions[i] = table[i];
        // Replaces the copied offset with the final id: with a firstId of 200, Macro1 at offset 10
        // becomes 210.
        definitions[i].id = firstId + table[i].id;
    }
}

} // namespace kit
