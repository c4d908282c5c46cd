/*
 * Exercises the modulation engine from its small parts up to the plugin: note lengths, parameter
 * definitions, LFO, envelope follower, then the matrix, its saved text and drops from the editor.
 * Most tests use a fixture that ties a store of 22 parameters to one Modulation. A test edits the
 * matrix and publishes it; the edit takes effect when process, refresh or reset picks it up, so
 * results are read after one of these calls. Stored values stay in the ParamStore, and the
 * modulation offers the moved values beside them.
 */
#include "kit/dsp/Modulation.h"

#include "kit/DragPayload.h"
#include "kit/dsp/ModulationParams.h"
#include "kit/dsp/NoteValue.h"
#include "tests/kit/TestProduct.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace kit {
namespace {

// A product's table in miniature: four targets, then the modulation's own parameters.
enum FixtureParam : ParamId { Drive, Morph, Mode, Cutoff, FirstMod, FixtureParamCount = FirstMod + 18 };

// Five names for the whole values 0 to 4 of Mode.
constexpr std::array<std::string_view, 5> modeNames{"A", "B", "C", "D", "E"};

std::array<ParamDef, FixtureParamCount> makeFixtureParams() {
    std::array<ParamDef, FixtureParamCount> defs{{
        {.id = Drive,
         .key = "drive",
         .name = "Drive",
         .unit = ParamUnit::Decibels,
         .minimum = -12,
         .maximum = 48,
         .defaultValue = 12},
        {.id = Morph,
         .key = "morph",
         .name = "Morph",
         .unit = ParamUnit::Percent,
         .maximum = 100,
         .defaultValue = 60},
        {.id = Mode,
         .key = "mode",
         .name = "Mode",
         .unit = ParamUnit::Choice,
         .maximum = 4,
         .choices = modeNames},
        {.id = Cutoff,
         .key = "cutoff",
         .name = "Cutoff",
         .unit = ParamUnit::Hertz,
         .minimum = 20,
         .maximum = 20000,
         .defaultValue = 1000,
         .logarithmic = true},
    }};
    // The four own targets fill slots 0 to 3, and the definitions from FirstMod on are written
    // into the rest. A span of fixed size needs exactly modulationParamCount slots, which is why
    // the enum reserves 18 after FirstMod.
    modulationParamDefs(
        std::span<ParamDef, modulationParamCount>(defs.data() + FirstMod, modulationParamCount), FirstMod);
    return defs;
}
const std::array<ParamDef, FixtureParamCount>& fixtureParams() {
    // Built on the first call and kept until the program ends, so every store in these tests works
    // from the same table.
    static const std::array<ParamDef, FixtureParamCount> defs = makeFixtureParams();
    return defs;
}

// Turns an offset within the modulation's own block into an id of this table, where the block
// starts at 4.
constexpr ParamId mod(ModParam offset) {
    return ParamId{FirstMod} + offset;
}

Transport stopped() {
    return {};
}
// The song position is in beats.
Transport playing(double songPosition, double tempo = 120) {
    return {.playing = true, .tempo = tempo, .songPosition = songPosition};
}

struct ModulationFixture : ::testing::Test {
    // Declared before `modulation`, which is constructed from it: members are built in this order
    // and destroyed in reverse.
    ParamStore store{fixtureParams()};
    Modulation modulation{store, FirstMod, 8};
    std::array<float, 32> silence{};

    ModulationFixture() { modulation.prepare(48000); }

    // Adds one route and publishes the matrix, but values move only with the next run, refresh or
    // reset. The index equals the id because the fixture's table is ordered by id. Routes pile up
    // until the matrix is cleared.
    void route(ModSource source, ParamId param, float amount, ModCurve curve = ModCurve::Linear) {
        modulation.matrix().addRoute({.source = static_cast<std::uint8_t>(source),
                                      .param = param,
                                      .amount = amount,
                                      .curve = static_cast<std::uint8_t>(curve),
                                      .index = static_cast<std::uint32_t>(param)});
        modulation.publishMatrix();
    }
    // Macros count from 0 here, so 1 means the parameter Macro2. The offset goes from `from` to
    // `to` as the macro goes from 0 to 100.
    void link(std::int32_t macro, ParamId param, float from, float to) {
        modulation.matrix().addLink({.macro = macro,
                                     .param = param,
                                     .from = from,
                                     .to = to,
                                     .index = static_cast<std::uint32_t>(param)});
        modulation.publishMatrix();
    }
    // One sub-block of 32 frames with the same buffer on both sides. A given input must hold at
    // least 32 samples; without one the follower hears silence.
    void run(const Transport& transport = stopped(), const float* input = nullptr) {
        const float* in = input != nullptr ? input : silence.data();
        modulation.process(transport, in, in, 32);
    }
    float source(ModSource s) const { return modulation.sources()[static_cast<std::size_t>(s)]; }
};

TEST(NoteValue, GivesTheBeatsOfEachChoice) {
    struct Row {
        std::int32_t index;
        double beats;
    };
    // From index 1 the choices come in threes, plain, dotted and triplet, and each group is half
    // as long as the one before: 4, 6 and 8/3 beats, then 2 and so on. Index 0, 19 and -1 give 0
    // beats, meaning no note length.
    constexpr Row rows[]{{0, 0},   {1, 4},       {2, 6},      {3, 8.0 / 3},   {4, 2},  {7, 1},
                         {8, 1.5}, {9, 2.0 / 3}, {16, 0.125}, {18, 1.0 / 12}, {19, 0}, {-1, 0}};
    for (const Row& row : rows) {
        EXPECT_DOUBLE_EQ(noteValueBeats(row.index), row.beats) << row.index;
    }
    EXPECT_EQ(rateNames[7], "1/4");
    EXPECT_EQ(rateNames[18], "1/32T");
}

TEST(ModulationParams, FillsEighteenDefinitionsFromTheFirstId) {
    std::array<ParamDef, modulationParamCount> effect{};
    std::array<ParamDef, modulationParamCount> instrument{};
    // Two different first ids: the ids must follow the given start, while the keys stay the same
    // in both tables.
    modulationParamDefs(effect, 158);
    modulationParamDefs(instrument, 210);
    for (std::size_t i = 0; i < modulationParamCount; ++i) {
        EXPECT_EQ(effect[i].id, 158 + i);
        EXPECT_EQ(instrument[i].id, 210 + i);
        EXPECT_EQ(effect[i].key, instrument[i].key);
        EXPECT_FALSE(effect[i].hidden || effect[i].minusInfinity) << effect[i].key;
        EXPECT_FALSE(effect[i].help.empty()) << effect[i].key;
        // A default outside its own range would be caught here for each of the definitions.
        EXPECT_LE(effect[i].minimum, effect[i].defaultValue);
        EXPECT_LE(effect[i].defaultValue, effect[i].maximum);
    }
    // The ModParam offsets serve as indices, so these lines also tie the enum order to the order
    // of the definitions.
    EXPECT_EQ(effect[Lfo1Rate].key, "lfo1_rate");
    EXPECT_EQ(effect[Lfo1Rate].toText(effect[Lfo1Rate].defaultValue), "1/4");
    EXPECT_EQ(effect[Lfo2Shape].toText(4), "S&H");
    EXPECT_TRUE(effect[EnvRelease].logarithmic);
    EXPECT_EQ(effect[Macro8].key, "macro8");
    EXPECT_EQ(effect[Macro8].name, "Macro 8");
}

TEST(Lfo, RunsAtTheTempoOrAtItsHz) {
    struct Row {
        std::int32_t rate;
        double hz;
        double cyclesPerSecond;
    };
    // At 120 bpm a beat lasts half a second: "1/4" runs at 2 cycles a second and ignores its 5 Hz,
    // a whole note of four beats at 0.5. Rates 0 and 19 have no beats and fall back to the Hz
    // value.
    constexpr Row rows[]{{7, 5, 2}, {0, 3, 3}, {19, 3, 3}, {1, 5, 0.5}};
    for (const Row& row : rows) {
        Lfo lfo;
        // One second of sub-blocks with the transport stopped at 120 bpm.
        for (int i = 0; i < 1500; ++i) {
            lfo.step({.rate = row.rate, .hz = row.hz, .wave = 0}, stopped(), 32, {});
        }
        // Whole cycles and the phase within the current one add up to the distance run, so
        // wrapping does not disturb the count.
        const double cycles = static_cast<double>(lfo.cycle) + lfo.phase;
        EXPECT_NEAR(cycles, row.cyclesPerSecond, 1e-9) << row.rate;
    }
}

TEST(Lfo, LocksToTheSongUnlessItRetriggers) {
    // 3.5 beats into the song at "1/2" (2 beats): one whole cycle done, three quarters into the next.
    struct Row {
        LfoWave wave;
        float value;
    };
    constexpr Row rows[]{
        {LfoWave::Square, -1}, {LfoWave::Triangle, -1}, {LfoWave::Saw, 0.5f}, {LfoWave::Sine, -1}};
    for (const Row& row : rows) {
        Lfo lfo;
        // A phase that the song position has to override; if it survived, the LFO would not be
        // locked.
        lfo.phase = 0.1;
        // With a length of 0 the LFO is read at the song position without moving on: 3.5 / 2 =
        // 1.75 gives cycle 1 and phase 0.75, where the saw stands at 2 * 0.75 - 1 = 0.5.
        const float value =
            lfo.step({.rate = 4, .wave = static_cast<std::int32_t>(row.wave)}, playing(3.5), 0, {});
        EXPECT_NEAR(value, row.value, 1e-5) << static_cast<int>(row.wave);
        EXPECT_DOUBLE_EQ(lfo.phase, 0.75);
        EXPECT_EQ(lfo.cycle, 1);
    }
    Lfo free;
    free.phase = 0.1;
    // With retrigger on, the song position is ignored, and a step of 0 samples leaves the phase
    // where it was.
    free.step({.rate = 4, .wave = 2, .retrigger = true}, playing(3.5), 0, {});
    EXPECT_DOUBLE_EQ(free.phase, 0.1);

    free.restart();
    EXPECT_EQ(free.phase, 0);
    // Restarting counts as the start of a new cycle, so the number goes from 0 to 1 instead of
    // back to 0.
    EXPECT_EQ(free.cycle, 1);
}

TEST(Lfo, SampleAndHoldRepeatsWithTheSongAndDiffersBetweenLfos) {
    // Each run starts with a new Lfo and feeds it the same song positions, so equal seeds must
    // give equal steps.
    const auto run = [](std::uint64_t seed) {
        Lfo lfo;
        lfo.seed = seed;
        std::vector<float> steps;
        steps.reserve(16 * 4);
        for (int quarter = 0; quarter < 16 * 4; ++quarter) {
            steps.push_back(lfo.step({.rate = 7, .wave = 4}, playing(quarter / 4.0), 32, {}));
        }
        return steps;
    };
    const std::vector<float> first = run(7937);
    EXPECT_EQ(first, run(7937));
    EXPECT_NE(first, run(12034));
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_GE(first[i], -1.0f);
        EXPECT_LT(first[i], 1.0f);
        // "1/4" holds one step per beat: four readings a beat, all the same.
        EXPECT_EQ(first[i], first[i / 4 * 4]);
    }
    EXPECT_NE(first[0], first[4]);
}

TEST(Lfo, DrawnDefaultShapeRisesOverOneCycle) {
    Shape shape;
    Modulation::LfoTable table{};
    shape.render(table);
    Lfo lfo;
    // Below anything the wave can give, so the first comparison passes.
    float previous = -2;
    for (int step = 0; step < 64; ++step) {
        const double phase = step / 64.0;
        lfo.phase = phase;
        // The table holds heights from 0 to 1 and the wave spreads them over -1 to 1, hence the 2
        // * height - 1 in the check below.
        const float value = lfo.value(static_cast<std::int32_t>(LfoWave::Drawn), table);
        EXPECT_GT(value, previous) << phase;
        previous = value;
    }
    // Halfway up the default curve: 0.5^(6^-0.5), about 0.754.
    lfo.phase = 0.5;
    EXPECT_NEAR(lfo.value(5, table), 2 * std::pow(0.5, 1 / std::sqrt(6.0)) - 1, 1e-3);
    lfo.phase = 0;
    EXPECT_LT(lfo.value(5, table), -0.9f);
    lfo.phase = 0.9999;
    EXPECT_GT(lfo.value(5, table), 0.99f);
    // A wave number past the drawn one, or {} in place of a table, gives 0, the middle of the
    // range.
    EXPECT_EQ(lfo.value(6, table), 0.0f);
    EXPECT_EQ(lfo.value(5, {}), 0.0f);
}

TEST(EnvelopeFollower, ArrivesAndIgnoresNonFiniteInput) {
    EnvelopeFollower follower;
    follower.setTimes(0.1, 5);
    std::array<float, 32> loud{};
    loud.fill(1);
    for (int i = 0; i < 20; ++i) {
        // A null second channel is allowed and means mono.
        follower.process(loud.data(), nullptr, 32);
    }
    EXPECT_EQ(follower.envelope, 1.0f); // arrives exactly, no float stall below the level

    std::array<float, 32> broken{};
    broken.fill(std::numeric_limits<float>::quiet_NaN());
    // One infinity among the NaNs, so both kinds of non-finite sample go through the follower,
    // this time on both channels.
    broken[3] = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 2000; ++i) {
        follower.process(broken.data(), broken.data(), 32);
    }
    EXPECT_EQ(follower.envelope, 0.0f); // falls like silence, right down to 0
}

TEST_F(ModulationFixture, EnvelopeRouteShapesAndClampsToTheRange) {
    // Morph sits at 0.6 of its range; the follower at 1 with a square curve moves it by the whole amount.
    store.setValue(mod(EnvAttack), 0.1);
    std::array<float, 32> loud{};
    loud.fill(1);
    route(ModSource::Env, Morph, -0.5f, ModCurve::Square);
    // Gives the follower time to climb to exactly 1 at the short attack set above.
    for (int i = 0; i < 20; ++i) {
        run(stopped(), loud.data());
    }
    EXPECT_EQ(source(ModSource::Env), 1.0f);
    // In normalised units 0.6 - 0.5 * 1^2 = 0.1, which is 10 percent of a 0 to 100 range;
    // knobPosition gives the same place as 0.1.
    EXPECT_NEAR(modulation.value(Morph), 10, 1e-4);
    EXPECT_NEAR(modulation.knobPosition(Morph), 0.1f, 1e-6f);
    EXPECT_TRUE(modulation.isActive());

    // Editing the matrix in place does nothing to the values until it is published and a sub-block
    // runs. Now 0.6 + 0.5 = 1.1 is held at the top of the range.
    modulation.matrix().routes[0].amount = 0.5f;
    modulation.publishMatrix();
    run(stopped(), loud.data());
    EXPECT_EQ(modulation.value(Morph), 100);
    EXPECT_EQ(modulation.knobPosition(Morph), 1.0f);
    EXPECT_EQ(modulation.value(Drive), 12); // untargeted: the stored value
    // -1 lies outside the 0 to 1 of real positions and marks a parameter that nothing moves.
    EXPECT_EQ(modulation.knobPosition(Drive), -1.0f);
    EXPECT_EQ(modulation.value(999), 0);
}

TEST_F(ModulationFixture, CurvesBendTheSourceAndKeepItsSign) {
    // The note source of key 90 is 0.5; of key 30, -0.5.
    struct Row {
        ModCurve curve;
        std::int32_t key;
        double offset; // in normalised units, amount 1
    };
    // Square and SquareRoot work on the size and put the sign back, so key 30 gives -0.25 and not
    // 0.25. Smoothstep, 3x^2 - 2x^3, leaves 0.5 at 0.5.
    const Row rows[]{{ModCurve::Linear, 90, 0.5},
                     {ModCurve::Square, 90, 0.25},
                     {ModCurve::SquareRoot, 90, std::sqrt(0.5)},
                     {ModCurve::Smoothstep, 90, 0.5},
                     {ModCurve::Square, 30, -0.25},
                     {ModCurve::Smoothstep, 30, -0.5}};
    for (const Row& row : rows) {
        // Without this the routes of earlier rows would add to the new one.
        modulation.matrix().clear();
        route(ModSource::Note, Morph, 1.0f, row.curve);
        // A note is only noted here; its key and velocity become sources with the next sub-block.
        modulation.noteOn(row.key, 1.0f);
        run();
        // Morph rests at 60, so Square at key 90 gives 60 + 25 = 85 and at key 30 gives 35. Sums
        // beyond 100 are held there, as the engine does.
        EXPECT_NEAR(modulation.value(Morph), std::clamp(60 + 100 * row.offset, 0.0, 100.0), 1e-4)
            << static_cast<int>(row.curve) << " key " << row.key;
    }
}

TEST_F(ModulationFixture, MacroLinksMoveBetweenTheirEnds) {
    store.setValue(mod(Macro2), 50);
    link(1, Drive, 0.2f, -0.2f);
    run();
    EXPECT_NEAR(modulation.value(Drive), 12, 1e-4); // halfway between +0.2 and -0.2 adds nothing
    // The span tells how far the links could move the target, not where the macro stands, so it
    // reaches both ends although the offset is 0 now.
    const ModSpan reach = modulation.span(Drive);
    EXPECT_TRUE(reach.any);
    EXPECT_FLOAT_EQ(reach.down, -0.2f);
    EXPECT_FLOAT_EQ(reach.up, 0.2f);

    // A choice receives whole numbers: 0.125 of a 0..4 range is 0.5, rounded away from zero.
    link(1, Mode, 0, 0.25f);
    run();
    EXPECT_EQ(modulation.value(Mode), 1);
    // A logarithmic target moves in its own normalised units: +0.1 of 20..20000 Hz is a factor 1000^0.1.
    link(1, Cutoff, 0, 0.2f);
    run();
    // Macro2 at 50 takes half of the 0.2. The factor is about 1.995, so the cutoff lands near 1995
    // Hz.
    const double expectedHz = 1000 * std::pow(1000.0, 0.1);
    EXPECT_NEAR(modulation.value(Cutoff), expectedHz, 1e-6 * expectedHz);
}

TEST_F(ModulationFixture, SpanReachesBothWaysForBipolarSources) {
    route(ModSource::Lfo1, Drive, -0.3f);
    route(ModSource::Vel, Drive, -0.2f);
    route(ModSource::Env, Drive, 0.1f);
    // The LFO swings both ways, so -0.3 reaches 0.3 down and 0.3 up. Velocity and envelope run
    // from 0 to 1 and reach towards the sign of their amount: down to -0.3 - 0.2, up to 0.3 + 0.1.
    // No sub-block is needed first.
    const ModSpan reach = modulation.span(Drive);
    EXPECT_FLOAT_EQ(reach.down, -0.5f);
    EXPECT_FLOAT_EQ(reach.up, 0.4f);
    EXPECT_FALSE(modulation.span(Morph).any);
}

TEST_F(ModulationFixture, RemovingTheLastRouteGivesTheStoredValueBack) {
    route(ModSource::Note, Drive, 0.5f);
    // Key 120 puts the note source at its top, 1, so the route adds half of the 60 dB range.
    modulation.noteOn(120, 1);
    run();
    EXPECT_GT(modulation.value(Drive), 12);
    modulation.matrix().clear();
    modulation.publishMatrix();
    // The sub-block after the empty matrix has to put the stored value back, as there is no route
    // left that would write to Drive.
    run();
    EXPECT_EQ(modulation.value(Drive), 12);
    EXPECT_EQ(modulation.knobPosition(Drive), -1.0f);
    EXPECT_FALSE(modulation.isActive());
}

TEST_F(ModulationFixture, ResetAndRefreshModulateBeforeTheFirstSubBlock) {
    // A bounce: the matrix arrives, the host resets, and the settings read next must carry the macro.
    store.setValue(mod(Macro1), 100);
    link(0, Drive, 0, 0.5f);
    EXPECT_TRUE(modulation.matrixWaiting());
    modulation.reset();
    EXPECT_FALSE(modulation.matrixWaiting());
    // The macro at 100 adds the full 0.5 of a 60 dB range: 12 + 30 = 42, without any sub-block
    // having run.
    EXPECT_NEAR(modulation.value(Drive), 42, 1e-9);
    EXPECT_TRUE(modulation.isActive());

    // refresh reads the sources without moving them: a saw LFO keeps its phase.
    store.setValue(mod(Lfo1Shape), static_cast<double>(LfoWave::Saw));
    store.setValue(mod(Lfo1Rate), 0);
    route(ModSource::Lfo1, Morph, 0.5f);
    // Called twice, because an LFO moved by the first call would show a different value after the
    // second.
    modulation.refresh();
    modulation.refresh();
    // The saw starts at -1, so Morph goes to 0.6 - 0.5 = 0.1 of its range.
    EXPECT_EQ(source(ModSource::Lfo1), -1.0f);
    EXPECT_NEAR(modulation.value(Morph), 10, 1e-4);
}

TEST_F(ModulationFixture, RetriggerRestartsTheLfoOnANote) {
    store.setValue(mod(Lfo1Shape), static_cast<double>(LfoWave::Saw));
    store.setValue(mod(Lfo1Rate), 0);
    store.setValue(mod(Lfo1Hz), 40);
    // 320 samples at 40 Hz are about a quarter of a cycle, so the saw has left its foot but not
    // wrapped back to it.
    for (int i = 0; i < 10; ++i) {
        run();
    }
    EXPECT_GT(source(ModSource::Lfo1), -1.0f);
    modulation.noteOn(60, 0.5f); // retrigger off: the LFO runs on
    run();
    EXPECT_GT(source(ModSource::Lfo1), -1.0f);

    store.setValue(mod(Lfo1Retrigger), 1);
    modulation.noteOn(72, 0.75f);
    run();
    EXPECT_EQ(source(ModSource::Lfo1), -1.0f); // the saw starts again at its foot
    EXPECT_EQ(source(ModSource::Vel), 0.75f);
    // The note source is (key - 60) / 60: key 72 gives 0.2, and key 0 further down gives -1.
    EXPECT_FLOAT_EQ(source(ModSource::Note), 0.2f);
    // A velocity that is not a number has to arrive as 0, or it would spread through every route
    // that uses it.
    modulation.noteOn(0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(modulation.sources()[static_cast<std::size_t>(ModSource::Vel)],
              0.75f); // until the next sub-block
    run();
    EXPECT_EQ(source(ModSource::Vel), 0.0f);
    EXPECT_EQ(source(ModSource::Note), -1.0f);
}

// --- State text ------------------------------------------------------------------------------------------

std::vector<StateText> saved(const Modulation& modulation) {
    std::vector<StateText> texts;
    modulation.saveState(texts);
    return texts;
}

// The pointer leads into `texts`, so it holds as long as the vector lives unchanged. Null means
// that the key was not saved, which some tests expect.
const StateText* find(const std::vector<StateText>& texts, std::string_view key) {
    for (const StateText& entry : texts) {
        if (entry.key == key) {
            return &entry;
        }
    }
    return nullptr;
}

TEST_F(ModulationFixture, MatrixTextRoundTrips) {
    route(ModSource::Lfo1, Drive, 0.25f);
    link(2, Morph, 0, 0.5f);
    // Goes past the helper to set a curve and an amount with more digits than the text keeps.
    modulation.matrix().addRoute(
        {.source = 3, .param = Cutoff, .amount = -0.123456f, .curve = 3, .index = Cutoff});
    const std::vector<StateText> texts = saved(modulation);
    ASSERT_NE(find(texts, "mod"), nullptr);
    // Records are separated by semicolons, routes first, then links. A route is s, source,
    // parameter key, amount, curve; a link is m, macro, key, from, to. The macro is counted from 1
    // in the text, so index 2 is written as 3.
    EXPECT_EQ(find(texts, "mod")->text, "s,lfo1,drive,0.25,0;s,vel,cutoff,-0.1235,3;m,3,morph,0,0.5");
    EXPECT_EQ(find(texts, "mod.lfo1")->text, Shape{}.toText());
    EXPECT_NE(find(texts, "mod.lfo2"), nullptr);
    // A macro without a name leaves no entry.
    EXPECT_EQ(find(texts, "macro.1.name"), nullptr);

    ParamStore otherStore{fixtureParams()};
    Modulation other{otherStore, FirstMod, 8};
    other.loadState(texts);
    ASSERT_EQ(other.matrix().routeCount, 2u);
    ASSERT_EQ(other.matrix().linkCount, 1u);
    EXPECT_EQ(other.matrix().routes[1].param, Cutoff);
    // The text holds the key but no index, so loading has to look the index up again.
    EXPECT_EQ(other.matrix().routes[1].index, Cutoff);
    EXPECT_FLOAT_EQ(other.matrix().routes[1].amount, -0.1235f);
    EXPECT_EQ(other.matrix().routes[1].curve, 3);
    EXPECT_EQ(other.matrix().links[0].macro, 2);
    EXPECT_EQ(other.matrix().links[0].to, 0.5f);
    EXPECT_TRUE(other.matrixWaiting()); // loading publishes
    // The amount was rounded by the first save, so a second round trip must not change the text
    // any further.
    EXPECT_EQ(saved(other).front().text, texts.front().text);
}

TEST_F(ModulationFixture, MalformedRecordsAreSkipped) {
    struct Row {
        const char* text;
        std::uint64_t routes;
        std::uint64_t links;
        // Compared just when one route or one link came through; rows that leave nothing carry 0
        // as a filler.
        float value; // the amount or the link's `to` of the one entry read
    };
    const Row rows[]{
        {"s,lfo1,drive,0.25", 0, 0, 0},         // four fields
        {"s,lfo9,drive,0.25,0", 0, 0, 0},       // no such source
        {"s,env,drive,3,0", 1, 0, 1},           // amount clamped
        {"s,env,drive,-3,1.9,extra", 1, 0, -1}, // curve's whole part 1; fields after the fifth ignored
        {"s,env,drive,0.5,4", 0, 0, 0},         // no curve 4
        {"s,env,drive,nan,0", 1, 0, 0},         // not finite counts as 0
        {"s,env,drive,inf,0", 1, 0, 0},
        {"s,env,drive,abc,0", 1, 0, 0},   // not a number counts as 0
        {"s,env,lfo1_hz,0.5,0", 0, 0, 0}, // the modulation's own parameter
        {"s,env,macro3,0.5,0", 0, 0, 0},
        {"s,env,nothing,0.5,0", 0, 0, 0}, // unknown key
        {"x,env,drive,0.5,0", 0, 0, 0},   // unknown kind
        {"ss,env,drive,0.5,0", 0, 0, 0},
        {"m,9,drive,0,0.5", 0, 0, 0}, // macro 9 of 8
        {"m,0,drive,0,0.5", 0, 0, 0},
        {"m,8,drive,0,0.5", 0, 1, 0.5f},
        {"m,1.7,drive,-5,nan", 0, 1, 0},
        {";;m,1,drive,0,0.25;", 0, 1, 0.25f}, // empty records
        {"", 0, 0, 0},
    };
    for (const Row& row : rows) {
        // Loading replaces the matrix, so each row starts from nothing and its counts are its own.
        modulation.loadState({{"mod", row.text}});
        const ModMatrix& matrix = modulation.matrix();
        EXPECT_EQ(matrix.routeCount, row.routes) << row.text;
        EXPECT_EQ(matrix.linkCount, row.links) << row.text;
        if (matrix.routeCount == 1) {
            EXPECT_EQ(matrix.routes[0].amount, row.value) << row.text;
        }
        if (matrix.linkCount == 1) {
            EXPECT_EQ(matrix.links[0].to, row.value) << row.text;
        }
    }
    // Nine routes in the text: the list keeps eight, no duplicate test on load.
    std::string nine;
    for (int i = 0; i < 9; ++i) {
        nine += "s,lfo1,drive,0.1,0;";
    }
    modulation.loadState({{"mod", nine}});
    EXPECT_EQ(modulation.matrix().routeCount, 8u);
}

TEST_F(ModulationFixture, MacroNamesAndShapesTravelInTheState) {
    Shape steps;
    steps.mode = ShapeMode::Steps;
    // Index 1 is the second LFO, stored under mod.lfo2. Keys in the text count from 1, indices
    // from 0.
    modulation.setLfoShape(1, steps);
    // Set before loading, so the loaded name has to replace it.
    modulation.setMacroName(0, "Punch");
    modulation.setMacroName(8, "Nobody"); // beyond the macros
    modulation.loadState({{"macro.1.name", "Thirteen char"},
                          {"macro.2.name", "a\nb\rc"},
                          {"macro.5.name", "Bässe Süß und mehr"},
                          {"macro.6.name", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
                                           "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
                          {"macro.9.name", "x"},
                          {"mod.lfo2", steps.toText()},
                          {"mod.lfo1", "not a shape"}});
    // Names are cut to eight characters, and line breaks inside them turn into spaces. The sixth
    // name has nine characters of three bytes each; eight stay whole, which is 24 bytes.
    EXPECT_EQ(modulation.macroName(0), "Thirteen");
    EXPECT_EQ(modulation.macroName(1), "a b c");
    EXPECT_EQ(modulation.macroName(4), "Bässe Sü"); // eight characters, not eight bytes
    EXPECT_EQ(modulation.macroName(5), "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
                                       "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(modulation.macroName(8), "");
    EXPECT_EQ(macroLabel(modulation, 1), "a b c");
    // A macro without a name is labelled with M and its number counted from 1.
    EXPECT_EQ(macroLabel(modulation, 2), "M3");
    EXPECT_EQ(macroNameKey(7), "macro.8.name");
    // Text that is no shape leaves the first LFO with the default one.
    EXPECT_EQ(modulation.lfoShape(0).toText(), Shape{}.toText());
    EXPECT_EQ(modulation.lfoShape(1).mode, ShapeMode::Steps);

    const std::vector<StateText> texts = saved(modulation);
    EXPECT_EQ(find(texts, "macro.1.name")->text, "Thirteen");
    EXPECT_EQ(find(texts, "macro.3.name"), nullptr);

    // A state without modulation entries leaves nothing behind.
    modulation.loadState({});
    EXPECT_EQ(modulation.macroName(0), "");
    EXPECT_EQ(modulation.lfoShape(1).mode, ShapeMode::Curve);
    EXPECT_TRUE(modulation.matrix().empty());
}

TEST_F(ModulationFixture, DrawnLfoTableReachesTheAudioThread) {
    // Steps at 0.25 everywhere: a flat Drawn wave at 2 * 0.25 - 1.
    Shape flat;
    flat.mode = ShapeMode::Steps;
    flat.steps.fill(0.25f);
    modulation.setLfoShape(0, flat);
    store.setValue(mod(Lfo1Shape), static_cast<double>(LfoWave::Drawn));
    // setLfoShape needs no publishing call of its own in this test; the next sub-block already
    // plays the new table.
    run();
    EXPECT_EQ(source(ModSource::Lfo1), -0.5f);
}

// --- Drops from the editor ---------------------------------------------------------------------------------

class ModProduct : public Plugin {
public:
    // The engine is built from the base class's params(), which works because the base is
    // constructed before the members. It exists even when withEngine is false; modulation() then
    // hides it from the plugin.
    explicit ModProduct(const clap_host* host, bool withEngine)
        : Plugin(host, &testing::testDescriptor, fixtureParams()), engine_(params(), FirstMod, 8),
          withEngine_(withEngine) {}
    void activate(double) override {}
    void process(ProcessContext&) override {}
    ViewSize defaultViewSize() const override { return {100, 100}; }
    void buildView(ui::View&) override {}
    Modulation* modulation() override { return withEngine_ ? &engine_ : nullptr; }
    Modulation engine_;

private:
    bool withEngine_;
};

// Index 0 to 4 stands for a source and 100 to 107 for a macro, and the third field is left empty.
ui::DragPayload payload(std::int32_t index, std::string kind = "modulation") {
    return {std::move(kind), index, ""};
}

TEST_F(ModulationFixture, MovedIdsNameEachTargetOnceAndModulatedValuesFollowTheirKnobs) {
    const std::uint64_t before = modulation.matrixRevision();
    route(ModSource::Lfo1, Cutoff, 0.1f);
    link(0, Cutoff, 0, 0.1f);
    route(ModSource::Vel, Drive, 0.25f);
    run();
    // The revision is a way to notice edits without comparing matrices; it has to have risen after
    // the three publishing calls.
    EXPECT_GT(modulation.matrixRevision(), before);
    const std::span<const ParamId> moved = modulation.movedIds();
    // Cutoff has a route and a link but appears once. The order of the ids is left open, hence the
    // searches.
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_NE(std::find(moved.begin(), moved.end(), Cutoff), moved.end());
    EXPECT_NE(std::find(moved.begin(), moved.end(), Drive), moved.end());

    // The knob moves under a steady modulation: the modulated value moves with it.
    modulation.noteOn(60, 0.8f);
    run();
    const double driveBefore = modulation.value(Drive);
    store.setValue(Drive, 20);
    store.setValue(Cutoff, 4000);
    run();
    // Velocity adds 0.8 * 0.25 of 60 dB, 12 dB, before and after. The result goes from 24 to 32
    // and stays below the maximum of 48, so the difference is exactly the knob's own 8 dB.
    EXPECT_NEAR(modulation.value(Drive) - driveBefore, 20 - 12, 1e-9);
    // Here the LFO moves on between sub-blocks, so the expected factor is worked out from its
    // current value.
    const double expectedHz = 4000 * std::pow(1000.0, 0.1 * static_cast<double>(source(ModSource::Lfo1)));
    EXPECT_NEAR(modulation.value(Cutoff), expectedHz, 1e-4 * expectedHz);
    std::array<double, 2> values{};
    // Fills the span with neighbouring ids from the first one on, here Drive and Morph.
    modulation.readValues(Drive, values);
    EXPECT_EQ(values[0], modulation.value(Drive));
    EXPECT_EQ(values[1], modulation.value(Drive + 1));
}

TEST(PluginModulation, AcceptsSourcesAndMacrosOnTargetsOnly) {
    testing::TestHost host;
    ModProduct product(host.get(), true);
    struct Row {
        ParamId id{};
        ui::DragPayload payload;
        bool accepted{};
    };
    // The rows sit on both sides of each limit: 4 and 5 for sources, 99, 100, 107 and 108 for
    // macros. The kind must match to the letter, capitals included. The modulation's own
    // parameters are refused as targets, and so is the first id past the table.
    const Row rows[]{
        {Drive, payload(0), true},
        {Drive, payload(4), true},
        {Drive, payload(5), false},
        {Drive, payload(-1), false},
        {Drive, payload(100), true},
        {Drive, payload(107), true},
        {Drive, payload(108), false},
        {Drive, payload(99), false},
        {Drive, payload(0, "Modulation"), false},
        {Drive, payload(0, "file"), false},
        {mod(Lfo1Hz), payload(0), false},
        {mod(Macro3), payload(100), false},
        {mod(Macro8), payload(0), false},
        {FixtureParamCount, payload(0), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(product.acceptsModulationDrop(row.id, row.payload), row.accepted)
            << row.id << " " << row.payload.kind << " " << row.payload.index;
    }

    // A product whose modulation() is null refuses the drop, ignores one made anyway and reports
    // nothing as modulated.
    ModProduct bare(host.get(), false);
    EXPECT_FALSE(bare.acceptsModulationDrop(Drive, payload(0)));
    bare.dropModulation(Drive, payload(0));
    EXPECT_FALSE(bare.isModulated(Drive));
}

TEST(PluginModulation, DropAddsEachPairOnceUntilTheListIsFull) {
    testing::TestHost host;
    ModProduct product(host.get(), true);
    Modulation& engine = product.engine_;

    product.dropModulation(Morph, payload(1));
    EXPECT_TRUE(engine.matrixWaiting());
    // Takes the waiting matrix, so that matrixWaiting below can only be set by a new publication.
    engine.refresh();
    product.dropModulation(Morph, payload(1)); // the same pair: nothing changes, nothing is published
    EXPECT_FALSE(engine.matrixWaiting());
    ASSERT_EQ(engine.matrix().routeCount, 1u);
    const ModRoute& made = engine.matrix().routes[0];
    EXPECT_EQ(made.source, 1);
    EXPECT_EQ(made.param, Morph);
    // A dropped source starts with a small positive amount and the linear curve, a dropped macro
    // below with a link from 0 to 0.5.
    EXPECT_EQ(made.amount, 0.25f);
    EXPECT_EQ(made.curve, 0);
    EXPECT_EQ(made.index, Morph);
    EXPECT_TRUE(product.isModulated(Morph));
    EXPECT_FALSE(product.isModulated(Drive));

    product.dropModulation(Cutoff, payload(103));
    product.dropModulation(Cutoff, payload(103));
    ASSERT_EQ(engine.matrix().linkCount, 1u);
    // 103 - 100 = 3, counted from 0.
    EXPECT_EQ(engine.matrix().links[0].macro, 3);
    EXPECT_EQ(engine.matrix().links[0].from, 0.0f);
    EXPECT_EQ(engine.matrix().links[0].to, 0.5f);

    // Eight routes fill the list; the ninth is refused.
    for (std::int32_t source = 0; source < 5; ++source) {
        product.dropModulation(Drive, payload(source));
    }
    product.dropModulation(Mode, payload(0));
    product.dropModulation(Mode, payload(2));
    EXPECT_EQ(engine.matrix().routeCount, 8u);
    engine.refresh();
    product.dropModulation(Mode, payload(3));
    EXPECT_EQ(engine.matrix().routeCount, 8u);
    // The refused ninth drop must not publish either, just like the repeated pair above.
    EXPECT_FALSE(engine.matrixWaiting());

    // The modulation's own parameters take no links, so the count stays at the one made on Cutoff.
    product.dropModulation(mod(Lfo1Hz), payload(100));
    EXPECT_EQ(engine.matrix().linkCount, 1u);
}

} // namespace
} // namespace kit
