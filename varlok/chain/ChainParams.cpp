/*
 * Describes the chain's parameters in two constant tables, one for the effect and one for the
 * instrument, computed by the compiler. build starts from an empty table and lets one helper after
 * another write its entries at the positions given by their ids; the EQ and distortion helpers run
 * twice with different first ids. Both tables have the same entries at the same positions, and the
 * instrument's differs only in hiding the hit tools. Static assertions check the result, so a
 * forgotten entry fails the build. The public functions hand out whole tables by value or write
 * one EQ or distortion section into the caller's table.
 */
#include "varlok/chain/ChainParams.h"

#include "kit/dsp/NoteValue.h"
#include "varlok/chain/ChainParamHelp.h"
#include "varlok/chain/ChoiceNames.h"

#include <string_view>

namespace qov::varlok {
namespace {

using kit::ParamDef;
using kit::ParamId;
using kit::ParamUnit;
using Choices = std::span<const std::string_view>;

// A choice has its position in such a list as its value, so the order is part of the parameter's
// meaning. Inserting a name in the middle would make a kept value of 1 point to another source.
// The definitions receive a span into the array, which therefore has to outlive them.
constexpr std::array<std::string_view, 3> hitSources{"Input", "Sidechain", "Notes"};
constexpr std::array<std::string_view, 2> boostShapes{"Peak", "Shelf"};
// Shared by the low and high cuts of both EQs, so a slope added here appears in four controls.
constexpr std::array<std::string_view, 3> cutSlopes{"12 dB", "24 dB", "48 dB"};
constexpr std::array<std::string_view, 4> bandShapes{"Bell", "Low Shelf", "High Shelf", "Notch"};
constexpr std::array<std::string_view, 4> stereoModes{"Linked", "Mid", "Side", "Mid/Side"};
constexpr std::array<std::string_view, 3> bandCounts{"1", "2", "3"};
// Position n stands for a factor of 2 to the power n, with position 0 as no oversampling: 3 is 8x.
constexpr std::array<std::string_view, 5> liveFactors{"Off", "2x", "4x", "8x", "16x"};
// Differs from liveFactors in its first entry only. The other positions have to keep the same
// factors in both lists.
constexpr std::array<std::string_view, 5> renderFactors{"Same", "2x", "4x", "8x", "16x"};
constexpr std::array<std::string_view, 2> phaserModes{"Phaser", "Flanger"};
// The value is a position and not the number of stages: position i stands for i + 4, so 0 is 4
// stages and 8 is 12.
constexpr std::array<std::string_view, 9> phaserStageCounts{"4", "5", "6", "7", "8", "9", "10", "11", "12"};
constexpr std::array<std::string_view, 2> gateKeys{"Clean", "Itself"};

// The hidden parameters are given as one run of ids. An id placed between these two ends is hidden
// in the instrument too, and a new hit tool placed outside them would show up there.
constexpr kit::ParamId firstHiddenInInstrument = HitSource;
// Belongs to the run itself; the loop in build includes it.
constexpr kit::ParamId lastHiddenInInstrument = TailRelease;

// The value is a double like every other one. Chain::paramOn takes anything above 0.5 as on, so a
// modulated 0.6 is on and exactly 0.5 is off.
constexpr ParamDef onOff(ParamId id, std::string_view key, std::string_view name, double initial,
                         std::string_view help) {
    // Designated initialisers must follow the order in which ParamDef declares its members; a
    // member not named here, such as the list of choices, keeps its default.
    return {.id = id,
            .key = key,
            .name = name,
            .unit = ParamUnit::OnOff,
            .minimum = 0,
            .maximum = 1,
            .defaultValue = initial,
            .help = help};
}

// The range follows from the list: three names give 0 to 2. The list must not be empty, since
// size() - 1 is unsigned and would wrap to a huge maximum. The default is a position too, and must
// lie below the number of names.
constexpr ParamDef choice(ParamId id, std::string_view key, std::string_view name, Choices choices,
                          double initial, std::string_view help) {
    return {.id = id,
            .key = key,
            .name = name,
            .unit = ParamUnit::Choice,
            .minimum = 0,
            .maximum = static_cast<double>(choices.size() - 1),
            .defaultValue = initial,
            .choices = choices,
            .help = help};
}

// A linear range. The caller has to keep the minimum below the maximum and the default between
// them. Controls that reach 0 or go below it use this one, because a logarithmic scale cannot
// contain 0.
constexpr ParamDef range(ParamId id, std::string_view key, std::string_view name, ParamUnit unit,
                         double minimum, double maximum, double initial, std::string_view help) {
    return {.id = id,
            .key = key,
            .name = name,
            .unit = unit,
            .minimum = minimum,
            .maximum = maximum,
            .defaultValue = initial,
            .help = help};
}

// For values heard as ratios, such as frequencies and long times. The minimum must be above 0. On
// such a scale the middle of 20 to 20000 Hz is about 632 Hz, where a linear one would give 10010
// Hz.
constexpr ParamDef logRange(ParamId id, std::string_view key, std::string_view name, ParamUnit unit,
                            double minimum, double maximum, double initial, std::string_view help) {
    // Goes through range so that both kinds are built alike and differ only in the flag set next.
    ParamDef def = range(id, key, name, unit, minimum, maximum, initial, help);
    def.logarithmic = true;
    return def;
}

// --- One EQ --------------------------------------------------------------------------------------------

struct KeyName {
    // The short identifier, kept apart from the shown name so that a control can be renamed on
    // screen without changing its key.
    std::string_view key;
    // The text shown for the control. It has to say which EQ or stage it belongs to, as the help
    // is the same for both.
    std::string_view name;
};

// Indexed by the EqOffset constants: six rows for the cuts, then five for each band. A row left
// out at the end leaves an empty name and fails the build, but two swapped rows would compile and
// label the wrong controls.
constexpr std::array<KeyName, eqParamCount> preEqNames{{
    {"pre_lowcut_on", "Pre Low Cut"},
    {"pre_lowcut_hz", "Pre Low Cut Hz"},
    {"pre_lowcut_slope", "Pre Low Cut Slope"},
    {"pre_highcut_on", "Pre High Cut"},
    {"pre_highcut_hz", "Pre High Cut Hz"},
    {"pre_highcut_slope", "Pre High Cut Slope"},
    {"pre_band1_on", "Pre Band 1"},
    {"pre_band1_shape", "Pre Band 1 Shape"},
    {"pre_band1_hz", "Pre Band 1 Hz"},
    {"pre_band1_gain", "Pre Band 1 Gain"},
    {"pre_band1_q", "Pre Band 1 Q"},
    {"pre_band2_on", "Pre Band 2"},
    {"pre_band2_shape", "Pre Band 2 Shape"},
    {"pre_band2_hz", "Pre Band 2 Hz"},
    {"pre_band2_gain", "Pre Band 2 Gain"},
    {"pre_band2_q", "Pre Band 2 Q"},
    {"pre_band3_on", "Pre Band 3"},
    {"pre_band3_shape", "Pre Band 3 Shape"},
    {"pre_band3_hz", "Pre Band 3 Hz"},
    {"pre_band3_gain", "Pre Band 3 Gain"},
    {"pre_band3_q", "Pre Band 3 Q"},
    {"pre_band4_on", "Pre Band 4"},
    {"pre_band4_shape", "Pre Band 4 Shape"},
    {"pre_band4_hz", "Pre Band 4 Hz"},
    {"pre_band4_gain", "Pre Band 4 Gain"},
    {"pre_band4_q", "Pre Band 4 Q"},
}};

// Must keep the same row order as preEqNames, as fillEq reads either list with the same offsets.
// Only the prefixes differ, which keeps the keys of the two EQs apart.
constexpr std::array<KeyName, eqParamCount> postEqNames{{
    {"eq_lowcut_on", "EQ Low Cut"},
    {"eq_lowcut_hz", "EQ Low Cut Hz"},
    {"eq_lowcut_slope", "EQ Low Cut Slope"},
    {"eq_highcut_on", "EQ High Cut"},
    {"eq_highcut_hz", "EQ High Cut Hz"},
    {"eq_highcut_slope", "EQ High Cut Slope"},
    {"eq_band1_on", "EQ Band 1"},
    {"eq_band1_shape", "EQ Band 1 Shape"},
    {"eq_band1_hz", "EQ Band 1 Hz"},
    {"eq_band1_gain", "EQ Band 1 Gain"},
    {"eq_band1_q", "EQ Band 1 Q"},
    {"eq_band2_on", "EQ Band 2"},
    {"eq_band2_shape", "EQ Band 2 Shape"},
    {"eq_band2_hz", "EQ Band 2 Hz"},
    {"eq_band2_gain", "EQ Band 2 Gain"},
    {"eq_band2_q", "EQ Band 2 Q"},
    {"eq_band3_on", "EQ Band 3"},
    {"eq_band3_shape", "EQ Band 3 Shape"},
    {"eq_band3_hz", "EQ Band 3 Hz"},
    {"eq_band3_gain", "EQ Band 3 Gain"},
    {"eq_band3_q", "EQ Band 3 Q"},
    {"eq_band4_on", "EQ Band 4"},
    {"eq_band4_shape", "EQ Band 4 Shape"},
    {"eq_band4_hz", "EQ Band 4 Hz"},
    {"eq_band4_gain", "EQ Band 4 Gain"},
    {"eq_band4_q", "EQ Band 4 Q"},
}};

// Spread by factors of 4 to 5, so the bands start evenly over a logarithmic range and do not lie
// on top of each other.
constexpr std::array<double, 4> bandDefaultHz{80, 400, 2000, 8000};

// Writes one EQ from firstId on; which selects the names only, so both EQs have equal ranges and
// defaults. There is no bounds check here: the caller has to make sure that firstId + eqParamCount
// does not pass the end of the table.
constexpr void fillEq(ChainParamTable& table, ParamId firstId, int which) {
    const auto& names = which == 0 ? preEqNames : postEqNames;
    // The makers below are called with id 0 and empty texts, and put fills these three fields from
    // the offset. With a firstId of 40, offset 1 lands at position 41 and takes row 1 of the
    // names, so id, position and name cannot drift apart.
    const auto put = [&](ParamId offset, ParamDef def) {
        def.id = firstId + offset;
        def.key = names[offset].key;
        def.name = names[offset].name;
        table[firstId + offset] = def;
    };
    // Both cuts and all four bands start switched off.
    put(EqOffsetLowCutOn, onOff(0, {}, {}, 0, paramHelp::lowCutOn));
    // The defaults of 30 Hz here and 18000 Hz for the high cut lie near the ends of the range, so
    // switching a cut on changes little until its frequency is moved.
    put(EqOffsetLowCutHz, logRange(0, {}, {}, ParamUnit::Hertz, 20, 20000, 30, paramHelp::lowCutHz));
    // Position 1 is 24 dB, the middle slope.
    put(EqOffsetLowCutSlope, choice(0, {}, {}, cutSlopes, 1, paramHelp::lowCutSlope));
    put(EqOffsetHighCutOn, onOff(0, {}, {}, 0, paramHelp::highCutOn));
    put(EqOffsetHighCutHz, logRange(0, {}, {}, ParamUnit::Hertz, 20, 20000, 18000, paramHelp::highCutHz));
    put(EqOffsetHighCutSlope, choice(0, {}, {}, cutSlopes, 1, paramHelp::highCutSlope));
    for (ParamId band = 0; band < 4; ++band) {
        // Distance of this band's entries from those of band 1. The name lists have five rows per
        // band, so eqBandStride has to be 5 for the names to fit; the third band then starts 10
        // entries after the first.
        const ParamId at = band * eqBandStride;
        put(at + EqOffsetBandOn, onOff(0, {}, {}, 0, paramHelp::bandOn));
        put(at + EqOffsetBandShape, choice(0, {}, {}, bandShapes, 0, paramHelp::bandShape));
        put(at + EqOffsetBandHz,
            logRange(0, {}, {}, ParamUnit::Hertz, 20, 20000, bandDefaultHz[band], paramHelp::bandHz));
        // At the default of 0 dB a bell or shelf that is switched on stays neutral until its gain
        // is moved.
        put(at + EqOffsetBandGain, range(0, {}, {}, ParamUnit::Decibels, -24, 24, 0, paramHelp::bandGain));
        put(at + EqOffsetBandQ, logRange(0, {}, {}, ParamUnit::Plain, 0.1, 18, 0.707, paramHelp::bandQ));
    }
}

// --- One distortion stage ------------------------------------------------------------------------------

constexpr std::array<std::array<KeyName, distoStageParamCount>, 2> distoNames{{
    {{{"disto1_on", "Disto 1"},
      {"disto1_drive", "Disto 1 Drive"},
      {"disto1_curve_a", "Disto 1 Curve A"},
      {"disto1_curve_b", "Disto 1 Curve B"},
      {"disto1_morph", "Disto 1 Morph"},
      {"disto1_bias", "Disto 1 Bias"},
      {"disto1_autogain", "Disto 1 Auto Gain"},
      {"disto1_trim", "Disto 1 Trim"},
      {"disto1_stereo", "Disto 1 Stereo"}}},
    {{{"disto2_on", "Disto 2"},
      {"disto2_drive", "Disto 2 Drive"},
      {"disto2_curve_a", "Disto 2 Curve A"},
      {"disto2_curve_b", "Disto 2 Curve B"},
      {"disto2_morph", "Disto 2 Morph"},
      {"disto2_bias", "Disto 2 Bias"},
      {"disto2_autogain", "Disto 2 Auto Gain"},
      {"disto2_trim", "Disto 2 Trim"},
      {"disto2_stereo", "Disto 2 Stereo"}}},
}};

/// What differs between the stages: the defaults of the first four entries and the on switch's help.
struct DistoStart {
    // 1 or 0, stored as a double because it goes into the definition's default unchanged.
    double on;
    // Has to lie in the drive's range of -12 to 48 dB, which fillDistoStage sets for both stages.
    double driveDb;
    // A position in curveNames. Reordering that list changes the curve a new instance starts with.
    double curveA;
    // The same kind of position; it comes into play once Morph leaves 0.
    double curveB;
    std::string_view onHelp;
};
// Indexed by stage. The first stage starts on with 12 dB of drive, the second off with 6 dB and
// the same curve on both sides, so its Morph has nothing to blend until one of them is changed.
constexpr std::array<DistoStart, 2> distoStarts{{
    {1, 12, 11, 12, paramHelp::disto1On}, // Gabber Wall into Fold Once
    {0, 6, 0, 0, paramHelp::disto2On},    // Soft Knee
}};

// Works like fillEq, but finds its first id itself. The stage must be 0 or 1, as it indexes two
// arrays of two rows without a check.
constexpr void fillDistoStage(ChainParamTable& table, int stage) {
    const ParamId firstId = distoStageFirstParam(stage);
    const auto& names = distoNames[static_cast<std::size_t>(stage)];
    const DistoStart& start = distoStarts[static_cast<std::size_t>(stage)];
    // Sets id, key and name from one offset, so the order of the rows in distoNames has to follow
    // the DistoOffset constants.
    const auto put = [&](ParamId offset, ParamDef def) {
        def.id = firstId + offset;
        def.key = names[offset].key;
        def.name = names[offset].name;
        table[firstId + offset] = def;
    };
    put(DistoOffsetOn, onOff(0, {}, {}, start.on, start.onHelp));
    // Leans towards more drive: at most 12 dB down but 48 dB up.
    put(DistoOffsetDrive,
        range(0, {}, {}, ParamUnit::Decibels, -12, 48, start.driveDb, paramHelp::distoDrive));
    // Both curve controls use the same list, so a position means the same curve in A and in B.
    put(DistoOffsetCurveA, choice(0, {}, {}, curveNames, start.curveA, paramHelp::distoCurveA));
    put(DistoOffsetCurveB, choice(0, {}, {}, curveNames, start.curveB, paramHelp::distoCurveB));
    put(DistoOffsetMorph, range(0, {}, {}, ParamUnit::Percent, 0, 100, 0, paramHelp::distoMorph));
    put(DistoOffsetBias, range(0, {}, {}, ParamUnit::Percent, -100, 100, 0, paramHelp::distoBias));
    // Starts on in both stages, so raising the drive does not also raise the level much.
    put(DistoOffsetAutoGain, onOff(0, {}, {}, 1, paramHelp::distoAutoGain));
    put(DistoOffsetTrim, range(0, {}, {}, ParamUnit::Decibels, -24, 24, 0, paramHelp::distoTrim));
    put(DistoOffsetStereo, choice(0, {}, {}, stereoModes, 0, paramHelp::distoStereo));
}

// --- The whole table -------------------------------------------------------------------------------------

constexpr void fillHead(ChainParamTable& t) {
    using U = ParamUnit;
    // Each entry gives its id twice, as the position in the table and as the first argument. The
    // two must agree, and the static assertion on the finished tables guards against a slip when
    // lines are copied.
    t[InputGain] = range(InputGain, "input_gain", "Input", U::Decibels, -24, 24, 0, paramHelp::inputGain);
    t[OutputGain] =
        range(OutputGain, "output_gain", "Output", U::Decibels, -24, 24, 0, paramHelp::outputGain);
    t[Mix] = range(Mix, "mix", "Mix", U::Percent, 0, 100, 100, paramHelp::mix);
    t[Delta] = onOff(Delta, "delta", "Delta", 0, paramHelp::delta);

    // First of the run that build hides in the instrument, which ends with TailRelease.
    t[HitSource] = choice(HitSource, "hit_source", "Hits From", hitSources, 0, paramHelp::hitSource);
    t[HitSensitivity] = range(HitSensitivity, "hit_sensitivity", "Sensitivity", U::Percent, 0, 100, 50,
                              paramHelp::hitSensitivity);
    t[DropOn] = onOff(DropOn, "drop_on", "Pitch Drop", 0, paramHelp::dropOn);
    // Semitones have no unit of their own here, so the value is plain and the help text names
    // them.
    t[DropPitch] = range(DropPitch, "drop_pitch", "Drop Pitch", U::Plain, 0, 48, 24, paramHelp::dropPitch);
    t[DropTime] =
        logRange(DropTime, "drop_time", "Drop Time", U::Milliseconds, 2, 500, 30, paramHelp::dropTime);
    t[DropCurve] =
        range(DropCurve, "drop_curve", "Drop Curve", U::Percent, -100, 100, 50, paramHelp::dropCurve);
    t[ClickOn] = onOff(ClickOn, "click_on", "Click", 0, paramHelp::clickOn);
    t[ClickTone] =
        logRange(ClickTone, "click_tone", "Click Tone", U::Hertz, 200, 12000, 3000, paramHelp::clickTone);
    // From 1 to 5 ms the span is short enough for a linear control.
    t[ClickLength] =
        range(ClickLength, "click_length", "Click Length", U::Milliseconds, 1, 5, 2, paramHelp::clickLength);
    t[ClickNoise] =
        range(ClickNoise, "click_noise", "Click Noise", U::Percent, 0, 100, 0, paramHelp::clickNoise);
    t[ClickLevel] =
        range(ClickLevel, "click_level", "Click Level", U::Decibels, -48, 0, -12, paramHelp::clickLevel);
    t[TailOn] = onOff(TailOn, "tail_on", "Tail Gate", 0, paramHelp::tailOn);
    t[TailLength] = logRange(TailLength, "tail_length", "Tail Length", U::Milliseconds, 5, 4000, 200,
                             paramHelp::tailLength);
    // Uses the same list as PhaserRate, so a position means the same note value in both controls.
    t[TailRate] = choice(TailRate, "tail_rate", "Tail Rate", kit::rateNames, 0, paramHelp::tailRate);
    // Linear because 0 is allowed and means an immediate cut.
    t[TailRelease] = range(TailRelease, "tail_release", "Tail Release", U::Milliseconds, 0, 500, 20,
                           paramHelp::tailRelease);

    t[BoostOn] = onOff(BoostOn, "boost_on", "Sub Boost", 0, paramHelp::boostOn);
    t[BoostShape] = choice(BoostShape, "boost_shape", "Boost Shape", boostShapes, 0, paramHelp::boostShape);
    t[BoostHz] = logRange(BoostHz, "boost_hz", "Boost Hz", U::Hertz, 30, 120, 55, paramHelp::boostHz);
    // Allows more lift than cut, 18 dB against 12, and starts at 6 dB, so switching the boost on
    // is heard at once.
    t[BoostGain] =
        range(BoostGain, "boost_gain", "Boost Gain", U::Decibels, -12, 18, 6, paramHelp::boostGain);
    t[BoostQ] = logRange(BoostQ, "boost_q", "Boost Q", U::Plain, 0.3, 6, 1, paramHelp::boostQ);
    t[CleanSubOn] = onOff(CleanSubOn, "clean_sub_on", "Clean Sub", 0, paramHelp::cleanSubOn);
    t[CleanSubHz] =
        logRange(CleanSubHz, "clean_sub_hz", "Clean Sub Hz", U::Hertz, 30, 300, 80, paramHelp::cleanSubHz);
    t[MonoOn] = onOff(MonoOn, "mono_on", "Mono Below", 0, paramHelp::monoOn);
    t[MonoHz] = logRange(MonoHz, "mono_hz", "Mono Hz", U::Hertz, 20, 500, 120, paramHelp::monoHz);
}

constexpr void fillMiddle(ChainParamTable& t) {
    using U = ParamUnit;
    // The value is one less than the number of bands: the default of 0 is a single band, 2 is
    // three bands.
    t[DistoBands] = choice(DistoBands, "disto_bands", "Disto Bands", bandCounts, 0, paramHelp::distoBands);
    // Both splits share one range. The defaults of 150 and 2500 Hz are in rising order, low split
    // first.
    t[SplitLow] = logRange(SplitLow, "split_low", "Split Low", U::Hertz, 20, 16000, 150, paramHelp::splitLow);
    t[SplitHigh] =
        logRange(SplitHigh, "split_high", "Split High", U::Hertz, 20, 16000, 2500, paramHelp::splitHigh);
    t[DistoBand1On] = onOff(DistoBand1On, "disto_band1_on", "Disto Low Band", 1, paramHelp::distoBandOn);
    // 0 dB leaves each stage's own drive as it is, so splitting into bands does not by itself
    // change how hard they are pushed.
    t[DistoBand1Drive] = range(DistoBand1Drive, "disto_band1_drive", "Disto Low Drive", U::Decibels, -24, 24,
                               0, paramHelp::distoBandDrive);
    t[DistoBand2On] = onOff(DistoBand2On, "disto_band2_on", "Disto Mid Band", 1, paramHelp::distoBandOn);
    t[DistoBand2Drive] = range(DistoBand2Drive, "disto_band2_drive", "Disto Mid Drive", U::Decibels, -24, 24,
                               0, paramHelp::distoBandDrive);
    t[DistoBand3On] = onOff(DistoBand3On, "disto_band3_on", "Disto High Band", 1, paramHelp::distoBandOn);
    t[DistoBand3Drive] = range(DistoBand3Drive, "disto_band3_drive", "Disto High Drive", U::Decibels, -24, 24,
                               0, paramHelp::distoBandDrive);
    // Position 0 is Off, so playing starts without the extra load.
    t[Oversampling] =
        choice(Oversampling, "oversampling", "Oversampling", liveFactors, 0, paramHelp::oversampling);
    // Position 2 is 4x, so by default a render is oversampled although live playing is not.
    t[RenderOversampling] = choice(RenderOversampling, "render_oversampling", "Render Oversampling",
                                   renderFactors, 2, paramHelp::renderOversampling);

    t[FeedbackOn] = onOff(FeedbackOn, "feedback_on", "Feedback", 0, paramHelp::feedbackOn);
    // A position in noteNames. Ring and Comb start at the same 33, so the three stages are in tune
    // with each other when first switched on.
    t[FeedbackNote] =
        choice(FeedbackNote, "feedback_note", "Feedback Note", noteNames, 33, paramHelp::tunedNote);
    t[FeedbackCents] = range(FeedbackCents, "feedback_cents", "Feedback Cents", U::Plain, -100, 100, 0,
                             paramHelp::tunedCents);
    t[FeedbackFollow] =
        onOff(FeedbackFollow, "feedback_follow", "Feedback Follow", 0, paramHelp::tunedFollow);
    // Whole range in semitones: 48 is four octaves either way.
    t[FeedbackTranspose] = range(FeedbackTranspose, "feedback_transpose", "Feedback Transpose", U::Plain, -48,
                                 48, 0, paramHelp::tunedTranspose);
    t[FeedbackAmount] = range(FeedbackAmount, "feedback_amount", "Feedback Amount", U::Percent, 0, 100, 50,
                              paramHelp::feedbackAmount);
    t[FeedbackDrive] = range(FeedbackDrive, "feedback_drive", "Feedback Drive", U::Decibels, 0, 24, 0,
                             paramHelp::feedbackDrive);
    t[FeedbackDamping] = logRange(FeedbackDamping, "feedback_damping", "Feedback Damping", U::Hertz, 200,
                                  20000, 8000, paramHelp::feedbackDamping);
    t[FeedbackTone] = range(FeedbackTone, "feedback_tone", "Feedback Tone", U::Percent, -100, 100, 0,
                            paramHelp::feedbackTone);
    t[FeedbackMix] =
        range(FeedbackMix, "feedback_mix", "Feedback Mix", U::Percent, 0, 100, 100, paramHelp::feedbackMix);

    t[RingOn] = onOff(RingOn, "ring_on", "Ring", 0, paramHelp::ringOn);
    t[RingNote] = choice(RingNote, "ring_note", "Ring Note", noteNames, 33, paramHelp::tunedNote);
    t[RingCents] =
        range(RingCents, "ring_cents", "Ring Cents", U::Plain, -100, 100, 0, paramHelp::tunedCents);
    t[RingFollow] = onOff(RingFollow, "ring_follow", "Ring Follow", 0, paramHelp::tunedFollow);
    t[RingTranspose] = range(RingTranspose, "ring_transpose", "Ring Transpose", U::Plain, -48, 48, 0,
                             paramHelp::tunedTranspose);
    // Logarithmic, from three octaves below the note to four above, with 1 as the note itself. On
    // a linear scale the ratios below 1 would fill under 6 % of the travel; here they fill three
    // sevenths.
    t[RingRatio] =
        logRange(RingRatio, "ring_ratio", "Ring Ratio", U::Plain, 0.125, 16, 1, paramHelp::ringRatio);
    t[RingMix] = range(RingMix, "ring_mix", "Ring Mix", U::Percent, 0, 100, 100, paramHelp::ringMix);

    t[CombOn] = onOff(CombOn, "comb_on", "Comb", 0, paramHelp::combOn);
    t[CombNote] = choice(CombNote, "comb_note", "Comb Note", noteNames, 33, paramHelp::tunedNote);
    t[CombCents] =
        range(CombCents, "comb_cents", "Comb Cents", U::Plain, -100, 100, 0, paramHelp::tunedCents);
    t[CombFollow] = onOff(CombFollow, "comb_follow", "Comb Follow", 0, paramHelp::tunedFollow);
    t[CombTranspose] = range(CombTranspose, "comb_transpose", "Comb Transpose", U::Plain, -48, 48, 0,
                             paramHelp::tunedTranspose);
    // Ends at 99, where the other percentages of this stage end at 100.
    t[CombResonance] = range(CombResonance, "comb_resonance", "Comb Resonance", U::Percent, 0, 99, 80,
                             paramHelp::combResonance);
    t[CombNegative] = onOff(CombNegative, "comb_negative", "Comb Negative", 0, paramHelp::combNegative);
    t[CombMix] = range(CombMix, "comb_mix", "Comb Mix", U::Percent, 0, 100, 100, paramHelp::combMix);

    t[PhaserOn] = onOff(PhaserOn, "phaser_on", "Phaser", 0, paramHelp::phaserOn);
    t[PhaserMode] = choice(PhaserMode, "phaser_mode", "Phaser Mode", phaserModes, 0, paramHelp::phaserMode);
    // Position 2 is the entry 6, so the phaser starts with six stages.
    t[PhaserStages] =
        choice(PhaserStages, "phaser_stages", "Phaser Stages", phaserStageCounts, 2, paramHelp::phaserStages);
    t[PhaserRate] =
        choice(PhaserRate, "phaser_rate", "Phaser Rate", kit::rateNames, 7, paramHelp::phaserRate);
    t[PhaserHz] = logRange(PhaserHz, "phaser_hz", "Phaser Hz", U::Hertz, 0.02, 20, 0.5, paramHelp::phaserHz);
    t[PhaserDepth] =
        range(PhaserDepth, "phaser_depth", "Phaser Depth", U::Percent, 0, 100, 50, paramHelp::phaserDepth);
    // Runs to both sides of 0 because the sign changes the sound, and stops at 95 % either way.
    t[PhaserFeedback] = range(PhaserFeedback, "phaser_feedback", "Phaser Feedback", U::Percent, -95, 95, 0,
                              paramHelp::phaserFeedback);
    t[PhaserCentre] = logRange(PhaserCentre, "phaser_centre", "Phaser Centre", U::Hertz, 40, 12000, 1000,
                               paramHelp::phaserCentre);
    // The shown name says Flanger, as the delay belongs to that mode, while the key keeps the
    // prefix of the whole stage.
    t[PhaserDelay] = logRange(PhaserDelay, "phaser_delay", "Flanger Delay", U::Milliseconds, 0.2, 10, 2,
                              paramHelp::phaserDelay);
    t[PhaserSpread] = range(PhaserSpread, "phaser_spread", "Phaser Spread", U::Percent, 0, 100, 25,
                            paramHelp::phaserSpread);
    // Starts at 50 % and not at 100 % like Feedback, Ring and Comb, because the notches are
    // deepest at equal parts.
    t[PhaserMix] = range(PhaserMix, "phaser_mix", "Phaser Mix", U::Percent, 0, 100, 50, paramHelp::phaserMix);

    t[GateOn] = onOff(GateOn, "gate_on", "Gate", 0, paramHelp::gateOn);
    t[GateKey] = choice(GateKey, "gate_key", "Gate Key", gateKeys, 0, paramHelp::gateKey);
    t[GateThreshold] = range(GateThreshold, "gate_threshold", "Gate Threshold", U::Decibels, -80, 0, -40,
                             paramHelp::gateThreshold);
    t[GateHysteresis] = range(GateHysteresis, "gate_hysteresis", "Gate Hysteresis", U::Decibels, 0, 24, 6,
                              paramHelp::gateHysteresis);
    t[GateAttack] = logRange(GateAttack, "gate_attack", "Gate Attack", U::Milliseconds, 0.1, 50, 0.5,
                             paramHelp::gateAttack);
    // Linear because a hold of 0 is allowed; attack and release have minimums above 0 and are
    // logarithmic.
    t[GateHold] = range(GateHold, "gate_hold", "Gate Hold", U::Milliseconds, 0, 500, 25, paramHelp::gateHold);
    t[GateRelease] = logRange(GateRelease, "gate_release", "Gate Release", U::Milliseconds, 1, 2000, 60,
                              paramHelp::gateRelease);
    t[GateRange] =
        range(GateRange, "gate_range", "Gate Range", U::Decibels, -80, 0, -80, paramHelp::gateRange);
    // range has no argument for this flag, so it is set afterwards. It turns the lowest value,
    // which is also the default, from -80 dB into full silence.
    t[GateRange].minusInfinity = true;
}

constexpr void fillTail(ChainParamTable& t) {
    using U = ParamUnit;
    // One of the few switches that start on, so a new instance is held to the ceiling from the
    // start.
    t[LimiterOn] = onOff(LimiterOn, "limiter_on", "Limiter", 1, paramHelp::limiterOn);
    t[Ceiling] = range(Ceiling, "ceiling", "Ceiling", U::Decibels, -24, 0, -0.3, paramHelp::ceiling);
    t[TruePeak] = onOff(TruePeak, "true_peak", "True Peak", 1, paramHelp::truePeak);
    t[AutoRelease] = onOff(AutoRelease, "auto_release", "Auto Release", 1, paramHelp::autoRelease);
    // Has an effect only with Auto Release off, which is not the default.
    t[LimiterRelease] = logRange(LimiterRelease, "limiter_release", "Limiter Release", U::Milliseconds, 1,
                                 1000, 50, paramHelp::limiterRelease);
}

// Each helper writes only its own ids, so their order among themselves is free. An id that no
// helper writes keeps the empty entry from the initialisation, which everyEntryFilled finds.
constexpr ChainParamTable build(bool effect) {
    ChainParamTable table{};
    fillHead(table);
    fillEq(table, eqFirstParam(0), 0);
    fillDistoStage(table, 0);
    fillDistoStage(table, 1);
    fillMiddle(table);
    fillEq(table, eqFirstParam(1), 1);
    fillTail(table);
    // Has to come after the helpers: they assign whole definitions and would wipe out a flag set
    // before.
    if (!effect) {
        // Hidden entries stay in the table with their ids, so the positions of all later
        // parameters are the same in both plug-ins.
        for (ParamId id = firstHiddenInInstrument; id <= lastHiddenInInstrument; ++id) {
            table[id].hidden = true;
        }
    }
    return table;
}

// Built by the compiler: constant data of the module, nothing runs when it loads.
constexpr ChainParamTable effectTable = build(true);
constexpr ChainParamTable instrumentTable = build(false);

// Finds ids that were added to the table's size but never defined, as well as rows missing from
// the name lists. It does not look at ranges or defaults.
constexpr bool everyEntryFilled(const ChainParamTable& table) {
    for (const ParamDef& def : table) {
        if (def.key.empty() || def.name.empty() || def.help.empty()) {
            return false;
        }
    }
    return true;
}
// Both tables are tested here, as other code may use an id directly as a position.
static_assert(kit::idsMatchPositions(effectTable) && kit::idsMatchPositions(instrumentTable));
// Testing one table is enough, since the two differ only in the hidden flag.
static_assert(everyEntryFilled(effectTable));

} // namespace

// Returns a copy, so the caller may change or extend its table without touching the constant one.
ChainParamTable chainParamDefs(bool effect) {
    return effect ? effectTable : instrumentTable;
}

// Gives the same content as chainParamDefs but goes through build on the call instead of copying
// the finished table.
ChainParamTable buildChainParamDefs(bool effect) {
    return build(effect);
}

// Writes an EQ at a place the caller chooses, replacing what was there. If it would run past the
// end, the table is left untouched and nothing is reported; the last firstId that fits is
// chainParamCount - eqParamCount. Any value of which other than 0 takes the names of the second
// EQ.
void addEqParamDefs(ChainParamTable& table, kit::ParamId firstId, int which) {
    if (firstId + eqParamCount <= chainParamCount) {
        fillEq(table, firstId, which == 0 ? 0 : 1);
    }
}

// Needs no range check: each stage has a fixed place in the table, and any stage other than 0 is
// taken as the second, which keeps the index inside the two-row arrays.
void addDistoStageParamDefs(ChainParamTable& table, int stage) {
    fillDistoStage(table, stage == 0 ? 0 : 1);
}

} // namespace qov::varlok
