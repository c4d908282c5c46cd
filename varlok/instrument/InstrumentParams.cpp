/*
 * Builds the instrument's parameter table, in which a parameter's position equals its id.
 * instrumentBaseParams copies the chain's definitions first, then places the kick's own ten and
 * both halves by id, and buildInstrumentParams appends the modulation's. The halves share one list
 * of rows, whose keys and names are joined with a prefix at compile time. instrumentParams keeps
 * the finished table, and its references stay good because the texts that the definitions view
 * have static storage.
 */
#include "varlok/instrument/InstrumentParams.h"

#include "varlok/chain/ChainParams.h"
#include "varlok/chain/ChoiceNames.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qov::varlok {
namespace {

using kit::ParamDef;
using kit::ParamId;
using kit::ParamUnit;
using Choices = std::span<const std::string_view>;

// A choice is stored as its position, so inserting or reordering names changes what saved values
// mean. The maximum in the parameter's row has to be the number of names less one: three names
// here, maximum 2.
constexpr std::array<std::string_view, 3> kickModes{"Two Voices", "Twice", "One Wave"};
constexpr std::array<std::string_view, 2> mappings{"Note to Pitch", "Note to Voice"};
// Dice finds its splits in this list by their exact text, so renaming one here means renaming it
// there.
constexpr std::array<std::string_view, 7> splits{"1/8", "1/16", "1/8.", "1/16.", "1/8T", "1/4T", "Free"};
// In the order of KickSource, whose values are these positions: Drawn is 3 in both.
constexpr std::array<std::string_view, 4> sources{"Synth", "Sample", "Layer", "Drawn"};
// Dice switches the tail on from position 2, so the third name has to remain the model that brings
// a tail.
constexpr std::array<std::string_view, 3> models{"909", "Gabber", "Hardstyle"};

// This and the next text replace the chain's own help for Mix and Delta, which in the instrument
// act on a kick.
constexpr std::string_view mixHelp = "How much of the chain is heard against the bare kick. Turn it down to "
                                     "blend a clean kick under the distorted one.";
constexpr std::string_view deltaHelp =
    "Only what the chain adds to the kick, at this Mix. Set it by ear with it, then turn it off again.";

// --- The kick's own ten --------------------------------------------------------------------------------

struct KickRow {
    // Decides where the row lands in the table, so the order of the rows is free.
    KickParam id;
    std::string_view key;
    std::string_view name;
    ParamUnit unit;
    double minimum;
    double maximum;
    double initial;
    // The rows that set this start above zero, here and among the halves, because a logarithmic
    // scale has no place for zero.
    bool logarithmic;
    Choices choices;
    std::string_view help;
};

// The size has to match the rows. A missing row would be filled with zeros without an error, and
// its id of 0 would overwrite the first of the chain's parameters.
constexpr std::array<KickRow, 10> kickRows{{
    {KickParam::KickMode, "kick_mode", "Kick Mode", ParamUnit::Choice, 0, 2, 0, false, kickModes,
     "How a note plays the halves: Two Voices (main and offbeat, each its own sound), Twice (the main sound "
     "again on the offbeat, on one voice), One Wave (the main alone, a sample that already holds both)."},
    {KickParam::Mapping, "mapping", "Mapping", ParamUnit::Choice, 0, 1, 0, false, mappings,
     "Note to Pitch: the key is the kick's pitch. Note to Voice: Main Key plays the main half, Offbeat Key "
     "the offbeat."},
    {KickParam::Split, "split", "Split", ParamUnit::Choice, 0, 6, 0, false, splits,
     "Where the offbeat starts after the note, in song tempo: 1/8 is the classic hardtekk offbeat, 1/4T a "
     "shuffled one."},
    {KickParam::SplitFree,
     "split_free",
     "Free Split",
     ParamUnit::Percent,
     1,
     99,
     50,
     false,
     {},
     "The split as a share of the beat when Split is Free."},
    {KickParam::OffbeatOffset,
     "offbeat_offset",
     "Offbeat Offset",
     ParamUnit::Plain,
     -24,
     24,
     0,
     false,
     {},
     "The offbeat's pitch in semitones from the note: 12 an octave up."},
    {KickParam::MainKey, "main_key", "Main Key", ParamUnit::Choice, 0, 127, 36, false, noteNames,
     "With Note to Voice: the key that plays the main half at its own pitch."},
    {KickParam::OffbeatKey, "offbeat_key", "Offbeat Key", ParamUnit::Choice, 0, 127, 38, false, noteNames,
     "With Note to Voice: the key that plays the offbeat half at once."},
    {KickParam::Velocity,
     "velocity",
     "Velocity",
     ParamUnit::Percent,
     0,
     100,
     50,
     false,
     {},
     "How much softer a soft note plays: 0 every note alike. Velocity is a modulation source too."},
    {KickParam::Legato,
     "legato",
     "Legato",
     ParamUnit::OnOff,
     0,
     1,
     0,
     false,
     {},
     "A note while the kick sounds glides its pitch there instead of starting a new kick."},
    {KickParam::Glide,
     "glide",
     "Glide",
     ParamUnit::Milliseconds,
     1,
     2000,
     80,
     true,
     {},
     "How long a legato glide takes."},
}};

// --- One half --------------------------------------------------------------------------------------------

/// One of a half's 21 parameters; the offbeat help is empty where the halves share the main one.
struct HalfRow {
    // Joined with a prefix for each half: "pitch_time" becomes "main_pitch_time" and
    // "offbeat_pitch_time". The key ends up in songs, so a released suffix must not change.
    std::string_view keySuffix;
    std::string_view nameSuffix;
    ParamUnit unit;
    double minimum;
    double maximum;
    // Indexed by halfIndex, and the one value in a row, besides the help, that can differ between
    // the halves.
    std::array<double, halfCount> initial; // main, offbeat
    bool logarithmic;
    Choices choices;
    std::string_view help;
    std::string_view offbeatHelp;
};

// The length's floor is the single-precision 0.1, so that a value the editor keeps as float reads back
// unchanged.
constexpr double shortestLength = static_cast<double>(0.1f);

// The order is that of HalfParamOffset, since a row's position is used as its offset. The fourth
// row, pitch_time, has offset 3 and so gets id 168 + 3 = 171 for the main half and 189 + 3 = 192
// for the offbeat. Two swapped rows would still compile, but each would put its key, range and
// help under the other's id.
constexpr std::array<HalfRow, halfParamCount> halfRows{{
    {"source",
     "Source",
     ParamUnit::Choice,
     0,
     3,
     {0, 0},
     false,
     sources,
     "What the main kick plays: the Synth, the Sample in its slot, both layered, or the Drawn wave as the "
     "synth's oscillator.",
     "What the offbeat plays: the Synth, the Sample in its slot (drop a WAV from FL on it), both layered, or "
     "the Drawn wave."},
    {"model",
     "Model",
     ParamUnit::Choice,
     0,
     2,
     {1, 0},
     false,
     models,
     "The synth's character where the knobs do not reach: the click's tone, the noise's colour, the tail "
     "layer's tuning and envelope.",
     {}},
    {"pitch",
     "Pitch",
     ParamUnit::Plain,
     0,
     48,
     {36, 24},
     false,
     {},
     "How many semitones above the note the kick starts before it falls: the 'pew'. 24 is two octaves.",
     {}},
    {"pitch_time",
     "Pitch Time",
     ParamUnit::Milliseconds,
     1,
     2000,
     {90, 40},
     true,
     {},
     "How long the pitch takes to fall to the note. Short for a punch, long for a laser.",
     {}},
    {"pitch_curve",
     "Pitch Curve",
     ParamUnit::Percent,
     -100,
     100,
     {50, 60},
     false,
     {},
     "Right falls fast then slow (punchy), left slow then fast, the middle straight.",
     {}},
    {"attack",
     "Attack",
     ParamUnit::Milliseconds,
     0.1,
     100,
     {0.5, 0.3},
     true,
     {},
     "How fast the body rises. A little more softens the click of the start.",
     {}},
    {"hold",
     "Hold",
     ParamUnit::Milliseconds,
     0,
     2000,
     {150, 10},
     false,
     {},
     "How long the body stays full before it decays: long holds make the gabber's wall.",
     {}},
    {"decay",
     "Decay",
     ParamUnit::Milliseconds,
     1,
     5000,
     {600, 350},
     true,
     {},
     "How long the body takes to die away after the hold.",
     {}},
    {"decay_curve",
     "Decay Curve",
     ParamUnit::Percent,
     -100,
     100,
     {-20, 40},
     false,
     {},
     "Right falls fast then slow (a tight kick), left holds then falls (a fat one).",
     {}},
    {"drive",
     "Drive",
     ParamUnit::Percent,
     0,
     100,
     {30, 0},
     false,
     {},
     "Rounds the body's sine towards a square before the chain distorts it.",
     {}},
    {"click",
     "Click",
     ParamUnit::OnOff,
     0,
     1,
     {1, 1},
     false,
     {},
     "A short click on top of the start, so the kick cuts through.",
     {}},
    {"click_level",
     "Click Level",
     ParamUnit::Decibels,
     -48,
     0,
     {-14, -14},
     false,
     {},
     "How loud the click is.",
     {}},
    {"noise",
     "Noise",
     ParamUnit::OnOff,
     0,
     1,
     {0, 1},
     false,
     {},
     "A burst of filtered noise with the kick: air and grit.",
     {}},
    {"noise_level",
     "Noise Level",
     ParamUnit::Decibels,
     -48,
     0,
     {-28, -28},
     false,
     {},
     "How loud the noise is.",
     {}},
    {"tail",
     "Tail",
     ParamUnit::OnOff,
     0,
     1,
     {0, 0},
     false,
     {},
     "A second sine under the body, long and tonal: the hardstyle tail. The model sets its tuning and "
     "envelope.",
     {}},
    {"tail_level",
     "Tail Level",
     ParamUnit::Decibels,
     -48,
     0,
     {-6, -6},
     false,
     {},
     "How loud the tail layer is.",
     {}},
    {"length",
     "Length",
     ParamUnit::Plain,
     shortestLength,
     4,
     {1, 1},
     true,
     {},
     "Stretches or shortens the whole half: every hold and decay times this. Below 1 it also cuts a sample "
     "short.",
     {}},
    {"until_next",
     "Until Next",
     ParamUnit::OnOff,
     0,
     1,
     {1, 1},
     false,
     {},
     "Ends the main kick just before the offbeat starts, so the two never smear.",
     "Ends the offbeat just before the next beat's kick."},
    {"sample_root",
     "Sample Root",
     ParamUnit::Choice,
     0,
     127,
     {36, 36},
     false,
     noteNames,
     "The key at which the sample plays at its own speed and pitch; other keys play it faster or slower.",
     {}},
    {"sample_level",
     "Sample Level",
     ParamUnit::Decibels,
     -48,
     12,
     {0, 0},
     false,
     {},
     "How loud the sample plays.",
     {}},
    {"level",
     "Level",
     ParamUnit::Decibels,
     -48,
     12,
     {0, -3},
     false,
     {},
     "The main kick's synth level, against the offbeat.",
     "The offbeat's synth level, against the main kick."},
}};

// The prefixed keys and names, joined at compile time into static text the definitions can point at.
constexpr std::size_t joinedCapacity = 512;

// The texts lie end to end in one array with no terminator between them, so a text can only be
// read by its start together with its size. Sixteen bits are ample for positions within a capacity
// of 512.
struct JoinedTexts {
    std::array<char, joinedCapacity> chars{};
    std::array<std::uint16_t, halfParamCount> starts{};
    std::array<std::uint16_t, halfParamCount> sizes{};
};

enum class Suffix { Key, Name };

// For the prefix "main_", the first key is "main_source" with start 0 and size 11, and the second
// is "main_model" with start 11 and size 10.
constexpr JoinedTexts joinTexts(std::string_view prefix, Suffix which) {
    JoinedTexts out{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < halfParamCount; ++i) {
        const std::string_view suffix = which == Suffix::Key ? halfRows[i].keySuffix : halfRows[i].nameSuffix;
        // Noted before the prefix is written, so that the text begins with the prefix.
        out.starts[i] = static_cast<std::uint16_t>(at);
        for (const char c : prefix) {
            out.chars.at(at++) = c; // at() stops the compile when the capacity is too small
        }
        for (const char c : suffix) {
            out.chars.at(at++) = c;
        }
        // The distance covered since the start, which counts prefix and suffix together.
        out.sizes[i] = static_cast<std::uint16_t>(at - out.starts[i]);
    }
    return out;
}

// Indexed by half: main, offbeat.
constexpr std::array<JoinedTexts, halfCount> halfKeys{joinTexts("main_", Suffix::Key),
                                                      joinTexts("offbeat_", Suffix::Key)};
// The space belongs to the prefix, as nothing is put between the two parts: "Offbeat " and "Pitch
// Time" give "Offbeat Pitch Time".
constexpr std::array<JoinedTexts, halfCount> halfNames{joinTexts("Main ", Suffix::Name),
                                                       joinTexts("Offbeat ", Suffix::Name)};

// The result points into the texts passed in, so they have to outlive it. The static arrays above
// do; a temporary would leave the view dangling.
std::string_view joinedText(const JoinedTexts& texts, std::size_t i) {
    return {texts.chars.data() + texts.starts[i], texts.sizes[i]};
}

InstrumentParamTable buildInstrumentParams() {
    std::array<ParamDef, kit::modulationParamCount> modulation{};
    // Numbered from 210, right after the last offbeat parameter.
    kit::modulationParamDefs(modulation, firstInstrumentModParam);
    // The base has to come first. It fills positions 0 to 209, so the modulation's first
    // definition lands at 210, the id it was given; lookups such as instrumentParams()[id] rely on
    // that match.
    return kit::joinParamDefs(instrumentBaseParams(), modulation);
}

} // namespace

// Fills the 21 entries of one half and leaves the rest of the table alone. The offbeat takes its
// own help where a row has one and otherwise falls back to the shared text, as with "pitch"; the
// main half takes the shared text in each case.
void addHalfParamDefs(InstrumentBaseTable& table, Half half) {
    const std::size_t h = halfIndex(half);
    for (std::size_t i = 0; i < halfParamCount; ++i) {
        const HalfRow& row = halfRows[i];
        // The loop index is the offset, so the row, the joined key and the joined name at i belong
        // to the same parameter.
        const ParamId id = halfParam(half, static_cast<HalfParamOffset>(i));
        table[id] =
            ParamDef{.id = id,
                     .key = joinedText(halfKeys[h], i),
                     .name = joinedText(halfNames[h], i),
                     .unit = row.unit,
                     .minimum = row.minimum,
                     .maximum = row.maximum,
                     .defaultValue = row.initial[h],
                     .choices = row.choices,
                     .logarithmic = row.logarithmic,
                     .help = half == Half::Offbeat && !row.offbeatHelp.empty() ? row.offbeatHelp : row.help};
    }
}

// Puts the definitions together from three sources that don't overlap: 0 to 157 from the chain,
// 158 to 167 from the kick rows, and 168 to 209 from the two halves. Together they leave no entry
// empty.
InstrumentBaseTable instrumentBaseParams() {
    InstrumentBaseTable table{};
    const ChainParamTable chain = chainParamDefs(false);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        table[i] = chain[i];
    }
    // Has to follow the copy, which would otherwise put the chain's own help back.
    table[Mix].help = mixHelp;
    table[Delta].help = deltaHelp;
    for (const KickRow& row : kickRows) {
        // The id is both the position and a field of the definition, so the two can't drift apart.
        const ParamId id = paramId(row.id);
        table[id] = ParamDef{.id = id,
                             .key = row.key,
                             .name = row.name,
                             .unit = row.unit,
                             .minimum = row.minimum,
                             .maximum = row.maximum,
                             .defaultValue = row.initial,
                             .choices = row.choices,
                             .logarithmic = row.logarithmic,
                             .help = row.help};
    }
    addHalfParamDefs(table, Half::Main);
    addHalfParamDefs(table, Half::Offbeat);
    return table;
}

// Hands out the same table on each call, so references and views into it can be kept while the
// module is loaded.
const InstrumentParamTable& instrumentParams() {
    // The first call comes while the module loads, when other static objects may still be waiting
    // for their turn. The rows and joined texts of this file are constexpr and so are already in
    // place by then.
    static const InstrumentParamTable table = buildInstrumentParams(); // thread-safe, built once
    return table;
}

namespace {
// Fills the table while the module loads, so no instance ever waits for it. What it allocates cannot run
// out at that point; were it to, no host call would be there to tell.
[[maybe_unused]] const InstrumentParamTable& loadedTable = instrumentParams(); // NOLINT(cert-err58-cpp)
} // namespace

} // namespace qov::varlok
